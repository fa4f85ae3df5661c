// Text through the drawing context: one line with colour codes and
// justification, word-wrapped paragraphs, and their measurement. The test
// font is 10 pixels a character with ascent 8, padding 1, descent 4 and line
// spacing 14, and logs each piece it draws as a "Text" line.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "support/FixedWidthFont.h"
#include "support/RecordingImage.h"

namespace {

using Kit::Color;
using Kit::Graphics;
using Kit::Rect;
using test::FixedWidthFont;
using test::RecordingImage;
using Calls = std::vector<std::string>;

// The RGBA every test's context starts with, as RecordingImage logs it. Pieces drawn in another
// colour pass their own string.
const std::string kInk = "c=1,2,3,200"; // the context's colour in these tests

// Builds one log line in RecordingImage's format, so expected and recorded calls compare as plain
// strings.
std::string Text(const std::string& text, int x, int y, const std::string& color = kInk) {
  return "Text \"" + text + "\" at " + std::to_string(x) + "," + std::to_string(y) + " " + color;
}

class TextLayout : public ::testing::Test {
protected:
  // The context draws on the recording screen with the fixed-width font, so every width below is
  // 10 per character.
  TextLayout() : g(&screen) {
    g.SetFont(&font);
    g.SetColor(Color(1, 2, 3, 200));
  }

  RecordingImage screen{200, 200, "screen"};
  FixedWidthFont font;
  Graphics g;
};

// After Translate(5, 5) the font still receives (3, 12), while the clip it gets is shifted: (0, 0,
// 50, 40) becomes (5, 5, 50, 40).
TEST_F(TextLayout, DrawStringHandsTheFontTheUntranslatedPositionAndTheClip) {
  g.Translate(5, 5);
  g.ClipRect(0, 0, 50, 40);
  g.DrawString("hi", 3, 12);
  EXPECT_EQ(Calls{Text("hi", 3, 12)}, screen.mCalls);
  EXPECT_EQ(Rect(5, 5, 50, 40), font.mLastClip);

  screen.mCalls.clear();
  // Without a font, DrawString draws nothing, and WriteString returns 0 and logs nothing.
  g.SetFont(nullptr);
  g.DrawString("hi", 3, 12);
  EXPECT_EQ(0, g.WriteString("hi", 0, 0, 100, -1));
  EXPECT_TRUE(screen.mCalls.empty());
}

TEST_F(TextLayout, WriteStringReadsColourCodes) {
  struct Case {
    const char* name;
    std::string text;
    Calls pieces;
    int32_t width;
    Color after; // the context's colour afterwards
  };
  const std::string red = "c=255,0,0,200", green = "c=0,255,0,200";
  // A '^' starts a code only when at least eight characters, itself included, remain: '^', six hex
  // digits and one skipped character. Fewer than eight ends the line. In "ab^FF0000^" the '^' at
  // index 2 has exactly eight left, so it is read. Each code first flushes the text before it as
  // its own piece, even an empty one.
  const Case cases[] = {
      {"a code before the text",
       "^FF0000^red",
       {Text("", 5, 20), Text("red", 5, 20, red)},
       30,
       Color(255, 0, 0, 200)},
      {"a code as the last eight characters only changes the colour",
       "ab^FF0000^",
       {Text("ab", 5, 20), Text("", 25, 20, red)},
       20,
       Color(255, 0, 0, 200)},
      {"codes between pieces",
       "a^FF0000^b^00FF00^c",
       {Text("a", 5, 20), Text("b", 15, 20, red), Text("c", 25, 20, green)},
       30,
       Color(0, 255, 0, 200)},
      {"lower-case digits, and the eighth character is skipped whatever it is",
       "x^00ff00zy",
       {Text("x", 5, 20), Text("y", 15, 20, green)},
       20,
       Color(0, 255, 0, 200)},
      {"bad digits count as 0",
       "^GG0000^x",
       {Text("", 5, 20), Text("x", 5, 20, "c=0,0,0,200")},
       10,
       Color(0, 0, 0, 200)},
      {"^^ writes one ^", "a^^bcdefg", {Text("a^bcdefg", 5, 20)}, 80, Color(1, 2, 3, 200)},
      {"^^ with fewer than eight characters left ends the line",
       "a^^b",
       {Text("a", 5, 20)},
       10,
       Color(1, 2, 3, 200)},
      {"^^ at the very end ends the line", "100^^", {Text("100", 5, 20)}, 30, Color(1, 2, 3, 200)},
      {"a code cut short by the end ends the line",
       "ab^FF00",
       {Text("ab", 5, 20)},
       20,
       Color(1, 2, 3, 200)},
  };
  for (const Case& c : cases) {
    screen.mCalls.clear();
    g.SetColor(Color(1, 2, 3, 200));
    // The width is 10 per written character, and codes add nothing: "^FF0000^red" writes 3
    // characters and gives 30.
    EXPECT_EQ(c.width, g.WriteString(c.text, 5, 20, 100, -1)) << c.name;
    EXPECT_EQ(c.pieces, screen.mCalls) << c.name;
    // The colour set by the last code stays in the context after WriteString returns.
    EXPECT_EQ(c.after, g.mColor) << c.name;
  }
}

TEST_F(TextLayout, WriteStringWritesAPartOfTheText) {
  struct Case {
    const char* name;
    std::string text;
    int32_t offset, length;
    std::string written;
  };
  const Case cases[] = {
      {"a range", "abcdefgh", 2, 3, "cde"},
      {"a negative length runs to the end", "abcdefgh", 5, -1, "fgh"},
      {"a length past the end runs to the end", "abcdefgh", 6, 50, "gh"},
      {"an offset past the end writes nothing", "abcdefgh", 9, 2, ""},
      {"a negative offset starts at the beginning", "abc", -4, -1, "abc"},
      // The end of the range, not of the text, decides whether a code fits.
      {"the last seven characters of a range never start a code", "ab^FF0000^cd", 0, 8, "ab"},
      {"nor a ^^", "ab^^cdefghij", 0, 8, "ab"},
  };
  for (const Case& c : cases) {
    screen.mCalls.clear();
    // Left-justified and drawn. Offset and length pick the range, clamped to the text's bounds.
    const int32_t width = g.WriteString(c.text, 0, 9, 100, -1, true, c.offset, c.length);
    EXPECT_EQ(10 * static_cast<int32_t>(c.written.size()), width) << c.name;
    EXPECT_EQ(Calls{Text(c.written, 0, 9)}, screen.mCalls) << c.name;
  }
}

TEST_F(TextLayout, WriteStringJustifies) {
  struct Case {
    const char* name;
    std::string text;
    int32_t width, justification;
    int32_t x; // of the first piece
  };
  // Centring adds half the free room to x, and right adds all of it. "abc" is 30 wide in a box of
  // 100: centred 5 + 35 = 40, right 5 + 70 = 75. "abcdefghijk" is 110 wide in 99: centred 5 + (-11
  // / 2 = -5) = 0, right 5 - 11 = -6.
  const Case cases[] = {
      {"left", "abc", 100, -1, 5},
      {"any other value is left", "abc", 100, 7, 5},
      {"centred", "abc", 100, 0, 40},
      {"right", "abc", 100, 1, 75},
      {"codes take no room when centring", "^000000^abc", 100, 0, 40},
      {"centred wider than the box: half the excess, toward zero", "abcdefghijk", 99, 0, 0},
      {"right, wider than the box", "abcdefghijk", 99, 1, -6},
  };
  for (const Case& c : cases) {
    screen.mCalls.clear();
    g.SetColor(Color(1, 2, 3, 200));
    g.WriteString(c.text, 5, 20, c.width, c.justification);
    ASSERT_FALSE(screen.mCalls.empty()) << c.name;
    // Strips an eight-character code at the start so the text compared is what the last piece
    // writes. Only the last call is checked, because a leading code logs an empty piece first.
    EXPECT_EQ(0u, screen.mCalls.back().find("Text \"" + c.text.substr(c.text[0] == '^' ? 8 : 0) +
                                            "\" at " + std::to_string(c.x) + ",20"))
        << c.name << ": " << screen.mCalls.back();
  }
}

TEST_F(TextLayout, WriteStringWithoutDrawingOnlyMeasures) {
  // Without drawing, codes take no width and the context's colour is left alone: "ab" and "cde"
  // give 50, whatever the box width of 10 or the centring.
  EXPECT_EQ(50, g.WriteString("^FF0000^ab^00FF00^cde", 0, 0, 10, 0, false));
  EXPECT_TRUE(screen.mCalls.empty());
  EXPECT_EQ(Color(1, 2, 3, 200), g.mColor);
}

// One wrapping case. Its expected lines are replayed through WriteString, so the comparison covers
// both colour codes and positions.
struct WrapCase {
  const char* name;
  std::string text;
  int32_t width;
  std::vector<std::string> lines; // each written at x 5, a line apart
  int32_t widest;
};

TEST_F(TextLayout, WordWrapBreaksAtBlanksAndLineFeeds) {
  // "abcdefgh" in 35: three characters (30) fit and four (40) do not, giving "abc", "def", "gh".
  // "a bb ccc dd" in 65: "a bb ccc" would be 80, so the break falls at the blank before "ccc", and
  // "ccc dd" is 60.
  const WrapCase cases[] = {
      {"two words that do not fit together", "one two", 35, {"one", "two"}, 30},
      {"the blanks after a break are skipped", "one    two", 35, {"one", "two"}, 30},
      {"a word longer than the width is cut", "abcdefgh", 35, {"abc", "def", "gh"}, 30},
      {"a character wider than the width is a line of its own", "ab", 5, {"a", "b"}, 10},
      {"an empty line between two line feeds", "a\n\nb", 100, {"a", "", "b"}, 10},
      {"a final line feed gives no empty line", "a\n", 100, {"a"}, 10},
      {"a line feed breaks at any width",
       "a\nb",
       std::numeric_limits<int32_t>::max(),
       {"a", "b"},
       10},
      {"leading blanks are written", "  lead", 100, {"  lead"}, 60},
      {"blanks after a line feed are written", "ab\n  cd", 100, {"ab", "  cd"}, 40},
      {"a break at the last blank that fits", "a bb ccc dd", 65, {"a bb", "ccc dd"}, 60},
      {"codes take no width", "^FF0000^abc ^00FF00^de", 60, {"^FF0000^abc ^00FF00^de"}, 60},
  };
  for (const WrapCase& c : cases) {
    RecordingImage lines(200, 200, "lines");
    Graphics g2(&lines);
    g2.SetFont(&font);
    // Starts at -1 so each case shows that WriteWordWrapped sets it.
    int32_t widest = -1;
    const int32_t height = g2.WriteWordWrapped(Rect(5, 10, c.width, 0), c.text, -1, -1, &widest);
    const int32_t n = static_cast<int32_t>(c.lines.size());
    // The first baseline is the rect's top plus 7 (ascent 8 less padding 1). Each further line
    // adds 14, and descent 4 closes the height: two lines give 7 + 14 + 4 = 25.
    EXPECT_EQ(7 + (n - 1) * 14 + 4, height) << c.name;
    EXPECT_EQ(c.widest, widest) << c.name;

    // Each line is one WriteString from the line's start at the rect's x.
    RecordingImage expected(200, 200, "lines");
    Graphics g3(&expected);
    g3.SetFont(&font);
    // Each line's baseline is 10 + 7 = 17, plus 14 per earlier line.
    for (int32_t k = 0; k < n; ++k) g3.WriteString(c.lines[k], 5, 10 + 7 + 14 * k, c.width, -1);
    EXPECT_EQ(expected.mCalls, lines.mCalls) << c.name;
  }
}

TEST_F(TextLayout, WordWrapCarriesColoursAcrossLinesAndRestoresTheColourAfter) {
  // Width 45 holds "red" but not "red blue" (80). The lines are "^FF0000^red", "blue" and "^^x",
  // measured as "^x", 20 wide.
  const int32_t height = g.WriteWordWrapped(Rect(5, 10, 45, 0), "^FF0000^red blue ^^x");
  const std::string red = "c=255,0,0,200";
  // The wrap measures "^^" as one '^', but writing stops at a '^' this close
  // to the end of its line: the last line comes out empty.
  EXPECT_EQ((Calls{Text("", 5, 17), Text("red", 5, 17, red), Text("blue", 5, 31, red),
                   Text("", 5, 45, red)}),
            screen.mCalls);
  // Three lines: 7 + 2 × 14 + 4.
  EXPECT_EQ(7 + 2 * 14 + 4, height);
  // The colour the text's code set does not outlive the call.
  EXPECT_EQ(Color(1, 2, 3, 200), g.mColor);
}

TEST_F(TextLayout, WordWrapJustifiesEachLineWithinTheWidth) {
  // "one" is 30 and "four" 40 wide in width 45. Centred: 5 + 15 / 2 = 12 and 5 + 5 / 2 = 7. Right:
  // 5 + 15 = 20 and 5 + 5 = 10.
  g.WriteWordWrapped(Rect(5, 10, 45, 0), "one four", -1, 0);
  g.WriteWordWrapped(Rect(5, 10, 45, 0), "one four", -1, 1);
  EXPECT_EQ(
      (Calls{Text("one", 12, 17), Text("four", 7, 31), Text("one", 20, 17), Text("four", 10, 31)}),
      screen.mCalls);
}

TEST_F(TextLayout, WordWrapUsesTheGivenLineSpacing) {
  // With spacing 20, three lines give 7 + 2 × 20 + 4 = 51, with baselines at 7, 27 and 47.
  EXPECT_EQ(7 + 2 * 20 + 4, g.WriteWordWrapped(Rect(0, 0, 35, 0), "one two six", 20));
  EXPECT_EQ((Calls{Text("one", 0, 7), Text("two", 0, 27), Text("six", 0, 47)}), screen.mCalls);
}

// Every line starts measuring afresh: with 'l' after 'l' kerned to 5 pixels,
// a line that starts on an 'l' measures it whole.
TEST_F(TextLayout, KerningStartsAfreshOnEachLine) {
  // These settings make an 'l' that follows an 'l' measure 5 instead of 10.
  font.mKernAfter = 'l';
  font.mKernChar = 'l';
  font.mKernBy = 5;
  // In width 15: "x" plus "l" would be 20, so "x" ends its line. "l" plus a kerned "l" is 15 and
  // fits, but a third would make 20. The last "l" starts a line and measures 10, not 5.
  g.WriteWordWrapped(Rect(0, 0, 15, 0), "xlll");
  EXPECT_EQ((Calls{Text("x", 0, 7), Text("ll", 0, 21), Text("l", 0, 35)}), screen.mCalls);
}

TEST_F(TextLayout, AnEmptyTextIsOneLineSpacingShortOfAFontHeight) {
  int32_t widest = -1;
  // No line is counted, so the height is the first-line offset 7, minus one spacing of 14, plus
  // descent 4, giving -3.
  EXPECT_EQ(7 - 14 + 4, g.WriteWordWrapped(Rect(0, 0, 100, 0), "", -1, -1, &widest));
  EXPECT_EQ(0, widest);
  EXPECT_TRUE(screen.mCalls.empty());
  EXPECT_EQ(7 - 14 + 4, g.GetWordWrappedHeight(100, ""));
}

TEST_F(TextLayout, MeasuringDrawsNothingAndAlwaysReadsColourCodes) {
  int32_t widest = -1;
  // "one two" in 35 wraps to two lines: 7 + 14 + 4 = 25, with widest 30.
  EXPECT_EQ(7 + 14 + 4, g.GetWordWrappedHeight(35, "one two", -1, &widest));
  EXPECT_EQ(30, widest);
  EXPECT_TRUE(screen.mCalls.empty());
  EXPECT_EQ(Color(1, 2, 3, 200), g.mColor);

  // With this context's switch off the codes would be characters; the
  // measurement reads them anyway.
  g.mWriteColoredString = false;
  // The measurement reads the code, leaving "abc" at 30, which fits in 35: one line, 7 + 4.
  EXPECT_EQ(7 + 4, g.GetWordWrappedHeight(35, "^FF0000^abc"));
  // Writing treats all eleven characters as text, three to a line of 35: four lines, 7 + 3 × 14 +
  // 4 = 53.
  EXPECT_EQ(7 + 3 * 14 + 4, g.WriteWordWrapped(Rect(0, 0, 35, 0), "^FF0000^abc"));

  g.SetFont(nullptr);
  // Without a font the height is 0, and widest is set to 0.
  EXPECT_EQ(0, g.GetWordWrappedHeight(35, "one two", -1, &widest));
  EXPECT_EQ(0, widest);
}

} // namespace

// Font descriptors loaded into font data: the commands, their argument forms,
// and the message each bad command gives.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/app/AppBase.h"
#include "framework/app/StringUtils.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/FontData.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/headless/message_box_script.h"
#include "platform/window.h"
#include "support/AppWithDisplay.h"
#include "support/TempDir.h"

namespace {

using Kit::Color;
using Kit::DescParser;
using Kit::FontData;
using Kit::FontLayer;

// Keeps every message; the font data itself keeps only the last.
class RecordingFontData : public FontData {
public:
  // The base call runs first so that mError already holds the full message with file, line and
  // command; that text is then appended to messages.
  bool Error(const std::string& text) override {
    FontData::Error(text);
    messages.push_back(mError);
    return false;
  }
  // Every reported message in order, including ones after which loading carried on.
  std::vector<std::string> messages;
};

class FontDataTest : public ::testing::Test {
protected:
  RecordingFontData& Load(const std::string& text) {
    dir.write("font.txt", text);
    // For a first load, Load returns true even when the file is missing or a command fails. A
    // failure shows in mInitialized, and Load returns false only on a repeat load.
    EXPECT_TRUE(font.Load(nullptr, path()));
    return font;
  }
  std::string path() const { return dir.file("font.txt"); }
  std::string Message(const std::string& text, int line, const std::string& command) const {
    return "Font Descriptor Error in " + path() + "\r\n" + text + " on Line " +
           std::to_string(line) + ":\r\n\r\n" + command;
  }
  // Layer names are looked up as stored, in upper case: a layer created as "Main" is found under
  // "MAIN".
  FontLayer& Layer(const std::string& name) {
    auto found = font.mFontLayerMap.find(name);
    EXPECT_NE(font.mFontLayerMap.end(), found) << name;
    return *found->second;
  }
  std::string Define(const std::string& name) {
    const Kit::DataElement* value = font.FindDefine(name);
    return value ? DescParser::DataToString(value) : "<none>";
  }

  testsupport::TempDir dir;
  RecordingFontData font;
};

TEST_F(FontDataTest, ErrorNamesFileLineAndCommandAsWritten) {
  Load("CreateLayer Main;\n\nLayerSetDrawMode Main\n   2;\nCreateLayer Later;");
  EXPECT_FALSE(font.mInitialized);
  EXPECT_EQ(std::vector<std::string>{Message("Invalid Paramater Type", 3,
                                             "LayerSetDrawMode Main\n2")},
            font.messages);
  // What came before the failure stays; nothing after it runs.
  EXPECT_EQ(1u, font.mFontLayerList.size());
  // Once loading stops, the line counter reads 0 again.
  EXPECT_EQ(0, font.mCurrentLineNum);
}

// Some inputs give two messages with the same line and command. A failed layer lookup or define
// dereference is reported first, then "Invalid Paramater Type" for the command itself.
TEST_F(FontDataTest, BadCommandsReportTheirTexts) {
  const struct {
    const char* text;
    std::vector<std::string> errors;
    int line;
    const char* command;
  } cases[] = {
      {"Bogus 1;", {"Unknown Command"}, 1, "Bogus 1"},
      {"CreateLayer;", {"Invalid Number of Parameters"}, 1, "CreateLayer"},
      {"CreateLayer A B;", {"Invalid Number of Parameters"}, 1, "CreateLayer A B"},
      {"CreateLayer (A);", {"Invalid Paramater Type"}, 1, "CreateLayer (A)"},
      {"CreateLayer M;\nLayerSetDrawMode M 2;", {"Invalid Paramater Type"}, 2,
       "LayerSetDrawMode M 2"},
      {"SetCharMap ('a', 'b') ('c');", {"List Size Mismatch"}, 1, "SetCharMap ('a', 'b') ('c')"},
      // Bare words in lists are text when they name no define.
      {"SetCharMap (a, b) (c);", {"List Size Mismatch"}, 1, "SetCharMap (a, b) (c)"},
      {"SetCharMap (ab) (c);", {"Invalid Paramater Type"}, 1, "SetCharMap (ab) (c)"},
      {"CreateLayer Main; LayerSetImageMap Main (a) ((0, 0, 10, 10));", {"Layer image not set"},
       1, "LayerSetImageMap Main (a) ((0, 0, 10, 10))"},
      {"SetCharMap ('ab') ('c');", {"Invalid Paramater Type"}, 1, "SetCharMap ('ab') ('c')"},
      {"SetCharMap Chars (c);",
       {"Unable to Dereference \"Chars\"", "Invalid Paramater Type"}, 1,
       "SetCharMap Chars (c)"},
      {"CreateLayer M;\nLayerSetImageMap M ('a') ((0, 0, 10, 10));", {"Layer image not set"}, 2,
       "LayerSetImageMap M ('a') ((0, 0, 10, 10))"},
      {"CreateLayer M; LayerSetImageMap M ('a', 'b') ((0, 0, 10, 10));", {"List Size Mismatch"}, 1,
       "LayerSetImageMap M ('a', 'b') ((0, 0, 10, 10))"},
      {"CreateLayer M; LayerSetSpacing M +2;", {"Invalid Paramater Type"}, 1,
       "LayerSetSpacing M +2"},
      {"CreateLayer M; LayerSetSpacing M '2';", {"Invalid Paramater Type"}, 1,
       "LayerSetSpacing M '2'"},
      {"Define 5x 1;", {"Invalid Paramater Type"}, 1, "Define 5x 1"},
      {"Define 'x' 1;", {"Invalid Paramater Type"}, 1, "Define 'x' 1"},
      {"CreateLayer M; Define Size 12; LayerSetPointSize M Size;", {"Invalid Paramater Type"},
       1, "LayerSetPointSize M Size"},
      {"CreateLayer M; LayerSetImage M Nowhere;", {"Failed to Load Image"}, 1,
       "LayerSetImage M Nowhere"},
      {"LayerSetSpacing Other 2;", {"Undefined Layer", "Invalid Paramater Type"}, 1,
       "LayerSetSpacing Other 2"},
      {"CreateLayerFrom A Other;", {"Undefined Layer", "Invalid Paramater Type"}, 1,
       "CreateLayerFrom A Other"},
      {"CreateLayer M; LayerSetColorMult M (1, 0.5, 0);", {"Invalid Paramater Type"}, 1,
       "LayerSetColorMult M (1, 0.5, 0)"},
      {"CreateLayer M; LayerSetColorAdd M (1, x, 0, 1);", {"Invalid Paramater Type"}, 1,
       "LayerSetColorAdd M (1, x, 0, 1)"},
      {"CreateLayer M; LayerSetOffset M (1e3, 2);", {"Invalid Paramater Type"}, 1,
       "LayerSetOffset M (1e3, 2)"},
      {"CreateHorzSpanRectList D (0, 0, 0) (1);", {"Invalid Paramater Type"}, 1,
       "CreateHorzSpanRectList D (0, 0, 0) (1)"},
      // A define holding one word is no list.
      {"Define L 'x'; CreateLayer M; LayerSetCharWidths M L (1);", {"Invalid Paramater Type"},
       1, "LayerSetCharWidths M L (1)"},
      {"CreateLayer M; LayerSetKerningPairs M ('A') (1);", {"Invalid Paramater Type"}, 1,
       "LayerSetKerningPairs M ('A') (1)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // A fresh object is used for each case, since a FontData loads only once and layers or defines
    // must not carry over.
    RecordingFontData fresh;
    dir.write("font.txt", c.text);
    EXPECT_TRUE(fresh.Load(nullptr, path()));
    EXPECT_FALSE(fresh.mInitialized);
    std::vector<std::string> expected;
    // Each expected message differs only in its error text; all share the case's line and command.
    for (const std::string& error : c.errors) expected.push_back(Message(error, c.line, c.command));
    EXPECT_EQ(expected, fresh.messages);
  }
}

// Layer names clash regardless of case, so "main" collides with "Main". That is reported, yet
// loading goes on, and mInitialized stays true.
TEST_F(FontDataTest, LayerAlreadyExistsIsShownAndLoadingGoesOn) {
  Load("CreateLayer Main; CreateLayer main; SetDefaultPointSize 12;");
  EXPECT_TRUE(font.mInitialized);
  EXPECT_EQ(std::vector<std::string>{Message("Layer Already Exists", 1, "CreateLayer main")},
            font.messages);
  // The duplicate still adds a second list entry, but the map keeps one key, pointing at the first
  // layer created.
  EXPECT_EQ(2u, font.mFontLayerList.size());
  ASSERT_EQ(1u, font.mFontLayerMap.size());
  EXPECT_EQ(&font.mFontLayerList.front(), font.mFontLayerMap["MAIN"]);
  EXPECT_EQ(12, font.mDefaultPointSize);
}

TEST_F(FontDataTest, DefinesAndSpanRects) {
  // Span rects are laid side by side from the first list's x and y with its fourth value as
  // height: widths 5, 7, 6 start at x 0, 0 + 5 = 5 and 5 + 7 = 12. An empty width list gives an
  // empty list.
  Load("CreateHorzSpanRectList Digits (0, 0, 0, 20) (5, 7, 6);\n"
       "CreateHorzSpanRectList None (1, 2, 3, 4) ();\n"
       "Define Q 'q'; Define Copy Q; Define Raw 0x10; Define Pair (Q, \"a b\", (-1));\n"
       "Define Pair2 Pair; Define Q 'r';");
  // If loading fails, the first recorded message is printed with the failure.
  EXPECT_TRUE(font.mInitialized) << (font.messages.empty() ? "" : font.messages[0]);
  EXPECT_EQ("((0, 0, 5, 20), (5, 0, 7, 20), (12, 0, 6, 20))", Define("digits"));
  EXPECT_EQ("()", Define("NONE"));
  // "Copy" was defined from Q while Q was 'q'. Redefining Q afterwards is accepted without error
  // and changes only Q.
  EXPECT_EQ("'q'", Define("copy")); // a copy, untouched by the later redefinition
  EXPECT_EQ("'r'", Define("q"));
  // A hex value prints back in its hex form, and a double-quoted string prints without its quotes.
  EXPECT_EQ("0x10", Define("raw"));
  EXPECT_EQ("('q', a b, (-1))", Define("pair"));
  EXPECT_EQ("('q', a b, (-1))", Define("pair2"));
}

TEST_F(FontDataTest, LayerCommandsSetTheLayer) {
  // Command names ignore case ("layersetspacing"). CreateLayerFrom copies Main part way through,
  // and the last line then changes only Main.
  Load("SetDefaultPointSize 14;\n"
       "SetCharMap ('a', 'b', \"'\") (\"A\", 'B', 'x');\n"
       "CreateLayer Main;\n"
       "layersetspacing Main 2;\n"
       "LayerRequireTags Main ('bold', \"Big One\");\n"
       "Define Tags ('thin'); LayerExcludeTags Main Tags;\n"
       "LayerPointRange Main 10 -1; LayerSetPointSize Main 16;\n"
       "LayerSetAscent Main 9; LayerSetAscentPadding Main 2; LayerSetLineSpacingOffset Main -1;\n"
       "LayerSetOffset Main (3, -4); LayerSetBaseOrder Main 0x10;\n"
       "LayerSetDrawMode Main 1;\n"
       "LayerSetColorMult Main (1, 0.5, 0, 1); LayerSetColorAdd Main (2, -1, 0.1, 0);\n"
       "Define Chars ('a', 'b'); LayerSetCharWidths Main Chars (4, 5);\n"
       "LayerSetCharOrders Main ('x') (7);\n"
       "LayerSetCharOffsets Main ('a', 'b') ((1, 2), (3, -4));\n"
       "LayerSetKerningPairs Main ('AV', \"AW\", \"V'\") (-2, 200, 127);\n"
       "CreateLayerFrom Copy Main;\n"
       "LayerSetSpacing Main 5; LayerSetCharWidths Main ('a') (9);");
  ASSERT_TRUE(font.mInitialized) << (font.messages.empty() ? "" : font.messages[0]);
  EXPECT_EQ(14, font.mDefaultPointSize);
  // Unmapped characters map to themselves, as 'c' shows; a double-quoted "'" works as a
  // one-character entry.
  EXPECT_EQ('A', font.mCharMap[uint8_t{'a'}]);
  EXPECT_EQ('B', font.mCharMap[uint8_t{'b'}]);
  EXPECT_EQ('x', font.mCharMap[uint8_t{'\''}]);
  EXPECT_EQ('c', font.mCharMap[uint8_t{'c'}]);

  // Both layers are checked against the same values because the copy took every setting Main had
  // when it was made.
  for (const char* name : {"MAIN", "COPY"}) {
    SCOPED_TRACE(name);
    FontLayer& layer = Layer(name);
    EXPECT_EQ(&font, layer.mFontData);
    // Tags are stored upper-cased and in the order given, whether they were written inline or
    // through a define.
    EXPECT_EQ((std::vector<std::string>{"BOLD", "BIG ONE"}), layer.mRequiredTags);
    EXPECT_EQ(std::vector<std::string>{"THIN"}, layer.mExcludedTags);
    EXPECT_EQ(10, layer.mMinPointSize);
    EXPECT_EQ(-1, layer.mMaxPointSize);
    EXPECT_EQ(16, layer.mPointSize);
    EXPECT_EQ(9, layer.mAscent);
    EXPECT_EQ(2, layer.mAscentPadding);
    EXPECT_EQ(-1, layer.mLineSpacingOffset);
    EXPECT_EQ(3, layer.mOffsetX);
    EXPECT_EQ(-4, layer.mOffsetY);
    // LayerSetBaseOrder 0x10 stores 16.
    EXPECT_EQ(16, layer.mBaseOrder);
    EXPECT_EQ(1, layer.mDrawMode);
    // Multipliers scale by 255 and truncate: 0.5 * 255 = 127.5 becomes 127.
    EXPECT_EQ(Color(255, 127, 0, 255).ToInt(), layer.mColorMult.ToInt());
    const Color& add = layer.mColorAdd;
    // Compared channel by channel since the additions leave the byte range unclamped: 2 * 255 =
    // 510, -1 * 255 = -255, 0.1 * 255 = 25.5 becomes 25.
    EXPECT_EQ((std::vector<int>{510, -255, 25, 0}),
              (std::vector<int>{add.mRed, add.mGreen, add.mBlue, add.mAlpha}));
    EXPECT_EQ(5, layer.mCharData[uint8_t{'b'}].mWidth);
    EXPECT_EQ(7, layer.mCharData[uint8_t{'x'}].mOrder);
    EXPECT_EQ(1, layer.mCharData[uint8_t{'a'}].mOffsetX);
    EXPECT_EQ(2, layer.mCharData[uint8_t{'a'}].mOffsetY);
    EXPECT_EQ(-4, layer.mCharData[uint8_t{'b'}].mOffsetY);
    EXPECT_EQ(-2, layer.mCharData[uint8_t{'A'}].mKerningOffsets[uint8_t{'V'}]);
    // 200 does not fit a signed byte and reads back as 200 - 256 = -56.
    EXPECT_EQ(-56, layer.mCharData[uint8_t{'A'}].mKerningOffsets[uint8_t{'W'}]);
    EXPECT_EQ(127, layer.mCharData[uint8_t{'V'}].mKerningOffsets[uint8_t{'\''}]);
    // A pair sets kerning one way only: "AV" sets A before V, while V before A stays 0.
    EXPECT_EQ(0, layer.mCharData[uint8_t{'V'}].mKerningOffsets[uint8_t{'A'}]);
  }
  // The copy keeps what the source had when it was made.
  EXPECT_EQ(5, Layer("MAIN").mSpacing);
  EXPECT_EQ(9, Layer("MAIN").mCharData[uint8_t{'a'}].mWidth);
  EXPECT_EQ(2, Layer("COPY").mSpacing);
  EXPECT_EQ(4, Layer("COPY").mCharData[uint8_t{'a'}].mWidth);
}

TEST_F(FontDataTest, BareWordsInListsAreTextUnlessTheyNameADefine) {
  // Bare words a, b, AV, x, q and r are used as text. V names a define, so its value W is used
  // instead. Z stays a word inside Y's list.
  Load("CreateLayer Main;\n"
       "Define Chars (a, b); LayerSetCharWidths Main Chars (4, 5);\n"
       "LayerSetKerningPairs Main (AV) (-2);\n"
       "Define V W; LayerSetCharOrders Main (V, x) (3, 1);\n"
       "Define Y (Z); SetCharMap (q) (r);");
  ASSERT_TRUE(font.mInitialized) << (font.messages.empty() ? "" : font.messages[0]);
  FontLayer& layer = Layer("MAIN");
  EXPECT_EQ("(a, b)", Define("chars"));
  EXPECT_EQ(4, layer.mCharData[uint8_t{'a'}].mWidth);
  EXPECT_EQ(5, layer.mCharData[uint8_t{'b'}].mWidth);
  EXPECT_EQ(-2, layer.mCharData[uint8_t{'A'}].mKerningOffsets[uint8_t{'V'}]);
  // A define wins over the word's own text.
  EXPECT_EQ(3, layer.mCharData[uint8_t{'W'}].mOrder);
  // V itself gets no order because its entry was replaced by the define's value.
  EXPECT_EQ(0, layer.mCharData[uint8_t{'V'}].mOrder);
  EXPECT_EQ(1, layer.mCharData[uint8_t{'x'}].mOrder);
  EXPECT_EQ("(Z)", Define("y"));
  EXPECT_EQ('r', font.mCharMap[uint8_t{'q'}]);
}

TEST_F(FontDataTest, ListEntriesOfTheWrongFormAreSkippedButTheRestApplies) {
  // 'bc' has two characters and is rejected. The other entries still pair by position, so 'a' gets
  // 1 and 'd' gets 3 while the width 2 is dropped, and the error still leaves the font
  // uninitialised.
  Load("CreateLayer M; LayerSetCharWidths M ('a', 'bc', 'd') (1, 2, 3);");
  EXPECT_FALSE(font.mInitialized);
  EXPECT_EQ(std::vector<std::string>{Message("Invalid Paramater Type", 1,
                                             "LayerSetCharWidths M ('a', 'bc', 'd') (1, 2, 3)")},
            font.messages);
  FontLayer& layer = Layer("M");
  EXPECT_EQ(1, layer.mCharData[uint8_t{'a'}].mWidth);
  EXPECT_EQ(3, layer.mCharData[uint8_t{'d'}].mWidth);
}

TEST_F(FontDataTest, LoadsOnlyOnce) {
  Load("CreateLayer M;");
  ASSERT_TRUE(font.mInitialized);
  dir.write("other.txt", "CreateLayer N;");
  // A second Load returns false and changes nothing: no layer N is added, and mSourceFile keeps
  // the first path.
  EXPECT_FALSE(font.Load(nullptr, dir.file("other.txt")));
  EXPECT_EQ(1u, font.mFontLayerList.size());
  EXPECT_EQ(path(), font.mSourceFile);
}

TEST_F(FontDataTest, MissingFileLeavesItUninitialisedWithoutMessage) {
  // A missing file produces no call to Error at all, so nothing is recorded.
  EXPECT_TRUE(font.Load(nullptr, dir.file("missing.txt")));
  EXPECT_FALSE(font.mInitialized);
  EXPECT_TRUE(font.messages.empty());
}

TEST(FontData, IsValueStart) {
  // Both lists are judged only by how each text starts: a digit, quote, plus or minus counts even
  // when what follows is not a number ("9x", "+"). Empty text, a letter, an underscore, a dot, a
  // parenthesis or a leading space does not.
  for (const char* yes : {"0", "9x", "\"a", "'a", "+", "-1"}) EXPECT_TRUE(FontData::IsValueStart(yes)) << yes;
  for (const char* no : {"", "a", "_1", ".5", "(", " 1"}) EXPECT_FALSE(FontData::IsValueStart(no)) << no;
}

} // namespace

namespace {

// Loads the one glyph image it knows: a 16 x 8 picture of two colours.
class GlyphApp : public Kit::AppBase {
public:
  GlyphApp() { mDDInterface = new Kit::DDInterface(this); }

  // Records every requested name and lets AppBase make or find the shared record. A local flag is
  // passed instead of isNew, so the check works even when the caller gives null. Only a newly made
  // record for knownFile gets a picture; other names get none, which is how "Nowhere" fails to
  // load.
  Kit::SharedImageRef GetSharedImage(const std::string& fileName, const std::string& variant,
                                     bool* isNew) override {
    requests.push_back(fileName);
    bool made = false;
    Kit::SharedImageRef ref = AppBase::GetSharedImage(fileName, variant, &made);
    if (made && fileName == knownFile) {
      auto* image = new Kit::MemoryImage(this);
      image->Create(16, 8);
      uint32_t* bits = image->GetBits();
      // i % 3 is zero at 0, 3, 6 and so on, so every third pixel is 0x00000000 and the rest
      // 0xFFFFFFFF: exactly two distinct values.
      for (int i = 0; i < 16 * 8; ++i) bits[i] = i % 3 ? 0xFFFFFFFF : 0x00000000;
      image->BitsChanged();
      // The image is stored in the app's shared record and freed by the fixture's destructor, not
      // by the layers.
      ref.mSharedImage->mImage = image;
    }
    if (isNew) *isNew = made;
    return ref;
  }

  std::string knownFile;
  std::vector<std::string> requests;
};

class FontDataImageTest : public ::testing::Test {
protected:
  ~FontDataImageTest() override {
    font.reset(); // layers let go of their images before the application goes
    // Every image placed in a shared record is deleted here, and the map is emptied afterwards.
    for (auto& record : app.mSharedImageMap) delete record.second.mImage;
    app.mSharedImageMap.clear();
  }

  RecordingFontData& Load(const std::string& text) {
    dir.write("fonts/font.txt", text);
    // The descriptor names 'glyphs.png' relative to its own folder, so the known file is that name
    // resolved against the fonts directory. A request for any other path gets no image.
    app.knownFile = Kit::GetFullPath("glyphs.png", dir.file("fonts"));
    EXPECT_TRUE(font->Load(&app, dir.file("fonts/font.txt")));
    return *font;
  }
  std::string Message(const std::string& text, const std::string& command) const {
    return "Font Descriptor Error in " + dir.file("fonts/font.txt") + "\r\n" + text +
           " on Line 1:\r\n\r\n" + command;
  }

  testsupport::TempDir dir;
  GlyphApp app;
  // Held through a pointer so the destructor can release it first and each case can swap in a
  // fresh one.
  std::unique_ptr<RecordingFontData> font = std::make_unique<RecordingFontData>();
};

TEST_F(FontDataImageTest, ImageMapSetsRectsAndHeight) {
  Load("CreateLayer Main; LayerSetImage Main 'glyphs.png';"
       "LayerSetCharOffsets Main ('a') ((0, 3));"
       "LayerSetImageMap Main ('a', 'b', 'c') ((0, 0, 4, 5), (4, 0, 4, 8), (8, 1, 8, 7));"
       "LayerSetCharOffsets Main ('b') ((0, 9));"
       "CreateLayerFrom Copy Main;");
  ASSERT_TRUE(font->mInitialized) << (font->messages.empty() ? "" : font->messages[0]);
  // Only one request is made: CreateLayerFrom shares the existing image reference rather than
  // loading it again.
  EXPECT_EQ(std::vector<std::string>{app.knownFile}, app.requests);
  FontLayer& layer = *font->mFontLayerMap["MAIN"];
  Kit::Image* image = layer.mImage.GetImage();
  ASSERT_NE(nullptr, image);
  // A freshly loaded image is turned into a palette image.
  EXPECT_NE(nullptr, static_cast<Kit::MemoryImage*>(image)->mColorTable);
  // The reference count is 2: one count for Main and one for Copy, which share the same record.
  EXPECT_EQ(2, layer.mImage.mSharedImage->mRefCount); // the copy holds it too
  const Kit::Rect& b = layer.mCharData[uint8_t{'b'}].mImageRect;
  EXPECT_EQ((std::vector<int>{4, 0, 4, 8}), (std::vector<int>{b.mX, b.mY, b.mWidth, b.mHeight}));
  EXPECT_EQ(8, layer.mCharData[uint8_t{'c'}].mImageRect.mWidth);
  // Offsets count as they were when the map was set: 'a' 5 + 3, not 'b' 8 + 9.
  EXPECT_EQ(8, layer.mHeight);
}

TEST_F(FontDataImageTest, EachReportIsOneFatalErrorBox) {
  const struct {
    const char* text;
    std::vector<std::string> boxes; // the exact texts shown
  } cases[] = {
      {"CreateLayer M;\n\n  LayerSetSpacing M\n\tx;\nCreateLayer N;",
       {"Font Descriptor Error in " + dir.file("fonts/font.txt") +
        "\r\nInvalid Paramater Type on Line 3:\r\n\r\nLayerSetSpacing M\nx"}},
      {"LayerSetSpacing Other 2;",
       {Message("Undefined Layer", "LayerSetSpacing Other 2"),
        Message("Invalid Paramater Type", "LayerSetSpacing Other 2")}},
      {"CreateLayer M; CreateLayer m; Bogus;",
       {Message("Layer Already Exists", "CreateLayer m"), Message("Unknown Command", "Bogus")}},
      {"CreateLayer M; SetDefaultPointSize 3;", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The log is cleared so that only boxes raised by this case's load are compared.
    platform::headless::clear_message_box_log();
    font = std::make_unique<RecordingFontData>();
    Load(c.text);
    // In these cases the font ends up initialised exactly when no box was shown.
    EXPECT_EQ(c.boxes.empty(), font->mInitialized);
    std::vector<std::string> shown;
    for (const auto& box : platform::headless::message_box_log()) {
      EXPECT_EQ("FATAL ERROR", box.caption);
      EXPECT_EQ(unsigned{platform::window::mb_iconerror}, box.type);
      shown.push_back(box.text);
    }
    EXPECT_EQ(c.boxes, shown);
  }
}

TEST_F(FontDataImageTest, MissingDescriptorShowsNoBox) {
  platform::headless::clear_message_box_log();
  // A missing descriptor shows no box at all, matching the unrecorded message in the file-only
  // test.
  EXPECT_TRUE(font->Load(&app, dir.file("fonts/none.txt")));
  EXPECT_FALSE(font->mInitialized);
  EXPECT_TRUE(platform::headless::message_box_log().empty());
}

// The glyph image is 16 by 8. A height of 10 exceeds it, x = -1 lies left of it, and 1 +
// 2147483647 passes the int range; all three are reported as out of bounds.
TEST_F(FontDataImageTest, ImageErrors) {
  const struct {
    const char* commands;
    const char* error;
    const char* command;
  } cases[] = {
      {"CreateLayer M; LayerSetImage M Nowhere;", "Failed to Load Image", "LayerSetImage M Nowhere"},
      {"CreateLayer M; LayerSetImage M 'glyphs.png'; LayerSetImageMap M ('a') ((0, 0, 10, 10));",
       "Image rectangle out of bounds", "LayerSetImageMap M ('a') ((0, 0, 10, 10))"},
      {"CreateLayer M; LayerSetImage M 'glyphs.png'; LayerSetImageMap M ('a') ((-1, 0, 1, 1));",
       "Image rectangle out of bounds", "LayerSetImageMap M ('a') ((-1, 0, 1, 1))"},
      {"CreateLayer M; LayerSetImage M 'glyphs.png';"
       "LayerSetImageMap M ('a') ((1, 0, 2147483647, 1));",
       "Image rectangle out of bounds", "LayerSetImageMap M ('a') ((1, 0, 2147483647, 1))"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.commands);
    font = std::make_unique<RecordingFontData>();
    Load(c.commands);
    EXPECT_FALSE(font->mInitialized);
    EXPECT_EQ(std::vector<std::string>{Message(c.error, c.command)}, font->messages);
  }
}

} // namespace

namespace {

struct Glyph {
  char c;
  int x, width, advance; // image rect x and width; rects span the image height
};

// The widths file starts with a space width and an ascent, then character and width pairs. Glyph
// rects go left to right from x 0 and span the image height. A width that cannot be read, or is
// negative, ends the list, but glyphs before it stay and the load still succeeds.
TEST(FontDataWidths, GlyphsStandSideBySide) {
  const struct {
    const char* name;
    const char* text;
    int space, ascent;
    std::vector<Glyph> glyphs;
  } cases[] = {
      {"lines", "8 14\nA 10\nB 9\n", 8, 14, {{'A', 0, 10, 10}, {'B', 10, 9, 9}}},
      {"one line, CR LF", "3 5 a 1\r\nb 2 c 3", 3, 5,
       {{'a', 0, 1, 1}, {'b', 1, 2, 2}, {'c', 3, 3, 3}}},
      {"a width that cannot be read ends the list", "1 2 a 4 b x c 5", 1, 2, {{'a', 0, 4, 4}}},
      {"a negative width ends the list", "1 2 a 4 b -3 c 5", 1, 2, {{'a', 0, 4, 4}}},
      {"cut at the right edge, the advance stays", "1 2 a 20 b 15 c 1", 1, 2,
       {{'a', 0, 20, 20}, {'b', 20, 12, 15}, {'c', 32, 0, 1}}},
      {"huge widths", "1 2 a 99999999999 b 2147483647 c 1", 1, 2,
       {{'a', 0, 32, 2147483647}, {'b', 32, 0, 2147483647}, {'c', 32, 0, 1}}},
      {"no header", "x 1", 0, 8, {}},
  };
  testsupport::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::AppWithDisplay app;
    Kit::MemoryImage image(&app.app);
    image.Create(32, 8);
    dir.write("widths.txt", c.text);
    FontData font;
    EXPECT_TRUE(font.InitFromImageAndWidths(&image, dir.file("widths.txt")));
    EXPECT_TRUE(font.mInitialized);
    EXPECT_EQ(dir.file("widths.txt"), font.mSourceFile);
    ASSERT_EQ(1u, font.mFontLayerList.size());
    FontLayer& layer = *font.mFontLayerMap.at("");
    EXPECT_EQ(&image, layer.mImage.GetImage());
    // The layer uses the caller's image without owning it.
    EXPECT_FALSE(layer.mImage.mOwnsUnshared);
    EXPECT_EQ(8, layer.mHeight);
    EXPECT_EQ(c.ascent, layer.mAscent);
    EXPECT_EQ(c.space, layer.mCharData[uint8_t{' '}].mWidth);
    int withWidth = 0;
    for (const Kit::LayerChar& ch : layer.mCharData) withWidth += ch.mWidth != 0;
    // Every listed glyph counts, even c with a zero-width rect, since mWidth holds the advance.
    // The space counts only if its width is nonzero.
    EXPECT_EQ(c.glyphs.size() + (c.space != 0), static_cast<std::size_t>(withWidth));
    for (const Glyph& g : c.glyphs) {
      SCOPED_TRACE(g.c);
      const Kit::LayerChar& ch = layer.mCharData[static_cast<uint8_t>(g.c)];
      EXPECT_EQ((std::vector<int>{g.x, 0, g.width, 8, g.advance}),
                (std::vector<int>{ch.mImageRect.mX, ch.mImageRect.mY, ch.mImageRect.mWidth,
                                  ch.mImageRect.mHeight, ch.mWidth}));
    }
  }
}

TEST(FontDataWidths, LetterCaseFallbackAndRefusals) {
  testsupport::TempDir dir;
  testsupport::AppWithDisplay app;
  Kit::MemoryImage image(&app.app);
  image.Create(40, 6);
  dir.write("widths.txt", "4 5\nA 3 b 4 C 5 c 6\n");
  FontData font;
  // Even a failed call builds the single unnamed layer from the image first, so its ascent is the
  // image height, 6.
  EXPECT_FALSE(font.InitFromImageAndWidths(&image, dir.file("missing.txt")));
  EXPECT_FALSE(font.mInitialized);
  EXPECT_EQ(6, font.mFontLayerMap.at("")->mAscent); // the layer stays, from the image
  FontData loaded;
  ASSERT_TRUE(loaded.InitFromImageAndWidths(&image, dir.file("widths.txt")));
  // A character without a width maps to its other case when that case has one: 'a' goes to 'A' and
  // 'B' goes to 'b'. If both cases or neither have a width, the character maps to itself.
  EXPECT_EQ('A', loaded.mCharMap[uint8_t{'a'}]);
  EXPECT_EQ('b', loaded.mCharMap[uint8_t{'B'}]);
  EXPECT_EQ('C', loaded.mCharMap[uint8_t{'C'}]); // both have widths
  EXPECT_EQ('c', loaded.mCharMap[uint8_t{'c'}]);
  EXPECT_EQ('d', loaded.mCharMap[uint8_t{'d'}]); // neither has
  // A second call on initialised data returns false and adds no layer.
  EXPECT_FALSE(loaded.InitFromImageAndWidths(&image, dir.file("widths.txt")));
  EXPECT_EQ(1u, loaded.mFontLayerList.size());
}

} // namespace

// The drawing context: its state and stack, and how each call is translated,
// clipped and handed to one operation of the destination image.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "support/FixedWidthFont.h"
#include "support/RecordingImage.h"

namespace {

using Kit::Color;
using Kit::DrawMode;
using Kit::Graphics;
using Kit::Rect;
using test::RecordingImage;
using Calls = std::vector<std::string>;

// A new context clips to the whole destination (100 x 50 here) and draws opaque black with no font
// in the normal mode; of the four image flags only coloured-string writing starts on.
TEST(Graphics, StartsWithTheWholeDestinationAndTheDefaultState) {
  RecordingImage screen(100, 50, "screen");
  const Graphics g(&screen);
  EXPECT_EQ(&screen, g.mDestImage);
  EXPECT_EQ(Rect(0, 0, 100, 50), g.mClipRect);
  EXPECT_EQ(0.0f, g.mTransX);
  EXPECT_EQ(0.0f, g.mTransY);
  EXPECT_EQ(Color(0, 0, 0, 255), g.mColor);
  EXPECT_EQ(nullptr, g.GetFont());
  EXPECT_EQ(DrawMode::Normal, g.GetDrawMode());
  EXPECT_FALSE(g.mColorizeImages);
  EXPECT_FALSE(g.mFastStretch);
  EXPECT_TRUE(g.mWriteColoredString);
  EXPECT_FALSE(g.mLinearBlend);
}

// A context over no image stands on a shared empty image and clips every call
// away.
TEST(Graphics, NoDestinationDrawsNothingWithoutFailing) {
  // No image is given, so the context takes the shared empty image: zero width and height, yet one
  // row and one column of cells.
  Graphics g(nullptr);
  ASSERT_NE(nullptr, g.mDestImage);
  EXPECT_EQ(0, g.mDestImage->mWidth);
  EXPECT_EQ(0, g.mDestImage->mHeight);
  EXPECT_EQ(1, g.mDestImage->mNumRows);
  EXPECT_EQ(1, g.mDestImage->mNumCols);
  EXPECT_EQ(Rect(0, 0, 0, 0), g.mClipRect);
  // A second context over no image gets the same shared image, not a new one.
  EXPECT_EQ(g.mDestImage, Graphics(nullptr).mDestImage);

  RecordingImage sprite(10, 10, "sprite");
  test::FixedWidthFont font;
  g.SetFont(&font);
  g.FillRect(0, 0, 5, 5);
  g.DrawRect(0, 0, 5, 5);
  g.DrawLine(0, 0, 5, 5);
  g.DrawImage(&sprite, 0, 0);
  g.DrawImageStretched(&sprite, 0, 0, 20, 20);
  g.DrawImageRotated(&sprite, 0, 0, 1.0);
  g.DrawImageBoxWhole(Rect(0, 0, 50, 50), &sprite);
  // Still measured: "one", "two", "thr", "ee".
  EXPECT_EQ(7 + 3 * 14 + 4, g.WriteWordWrapped(Rect(0, 0, 30, 0), "one two three"));
  // The sprite is the source of every call above, and none of them recorded a call on it.
  EXPECT_TRUE(sprite.mCalls.empty());
}

// Integer positions add the float translation in double precision and
// truncate toward zero; float positions add it as float.
TEST(Graphics, PositionsAreTranslatedAndTruncatedTowardZero) {
  // The translation is added to both axes and x is used for both coordinates, so column is the
  // expected position on each axis.
  struct Case {
    float translation;
    int32_t x;
    int32_t column;
  };
  // Worked: -0.5 + 0 = -0.5 truncates to 0, where flooring would give -1; 0.5 + (-1) = -0.5 also
  // gives 0; -0.25 + (-2) = -2.25 gives -2; 10 + 5 = 15.
  const Case cases[] = {
      {-0.5f, 0, 0}, {-1.5f, 0, -1}, {0.75f, 3, 3}, {0.5f, -1, 0}, {-0.25f, -2, -2}, {10.0f, 5, 15},
  };
  RecordingImage sprite(4, 4, "sprite");
  for (const Case& c : cases) {
    RecordingImage screen(100, 100, "screen");
    Graphics g(&screen);
    g.mTransX = c.translation;
    g.mTransY = c.translation;
    // The stretched draw records its destination rect as given, so the translated position shows
    // without any clipping of the source.
    g.DrawImageStretched(&sprite, c.x, c.x, 8, 8);
    const std::string at = std::to_string(c.column) + "," + std::to_string(c.column);
    EXPECT_EQ(Calls{"BlitStretched sprite to " + at +
                    ",8,8 from 0,0,4,4 clip 0,0,100,100 c=255,255,255,255 m0 fast0"},
              screen.mCalls)
        << c.translation << " + " << c.x;
  }

  // This context is built after the loop, so it starts untranslated and unclipped.
  RecordingImage screen(100, 100, "screen");
  Graphics g(&screen);
  g.mTransX = 0.5f;
  g.mTransY = -0.25f;
  // Float positions keep their fraction: 1.25 + 0.5 = 1.75 and 2.0 - 0.25 = 1.75.
  g.DrawImageAtFloat(&sprite, 1.25f, 2.0f);
  EXPECT_EQ(Calls{"BlitAtFloat sprite at 1.75,1.75 from 0,0,4,4 clip 0,0,100,100 "
                  "c=255,255,255,255 m0"},
            screen.mCalls);
}

// The clip is stored in destination coordinates, so a later ClipRect is translated once when set
// and then stays put.
TEST(Graphics, TranslateMovesDrawingButNotTheClipAndClipRectOnlyShrinks) {
  RecordingImage screen(100, 100, "screen");
  Graphics g(&screen);
  g.Translate(10, 10);
  EXPECT_EQ(Rect(0, 0, 100, 100), g.mClipRect);
  // After Translate(10, 10), the rect (0, 0, 5, 5) lands at (10, 10).
  g.ClipRect(0, 0, 5, 5);
  EXPECT_EQ(Rect(10, 10, 5, 5), g.mClipRect);
  // A larger rect is intersected with the current clip, so it cannot widen it.
  g.ClipRect(-100, -100, 1000, 1000);
  EXPECT_EQ(Rect(10, 10, 5, 5), g.mClipRect);
  g.Translate(-3, 2);
  EXPECT_EQ(7.0f, g.mTransX);
  EXPECT_EQ(12.0f, g.mTransY);
  // Worked: the translation is now (7, 12), so (0, 0, 5, 5) becomes (7, 12, 5, 5); intersected
  // with (10, 10, 5, 5) that leaves x 10..12 and y 12..15, i.e. (10, 12, 2, 3).
  g.ClipRect(0, 0, 5, 5);
  EXPECT_EQ(Rect(10, 12, 2, 3), g.mClipRect);
}

TEST(Graphics, StatesArePushedAndPoppedWhole) {
  RecordingImage screen(100, 100, "screen");
  RecordingImage other(30, 30, "other");
  test::FixedWidthFont font;
  Graphics g(&screen);
  // Popping with nothing pushed leaves the context exactly as it was.
  g.PopState(); // an empty stack: nothing happens
  EXPECT_EQ(&screen, g.mDestImage);
  EXPECT_EQ(Rect(0, 0, 100, 100), g.mClipRect);

  g.SetColor(Color(10, 20, 30, 40));
  g.PushState();
  g.SetColor(Color(1, 1, 1, 1));
  g.Translate(5, 6);
  g.ClipRect(0, 0, 10, 10);
  g.SetFont(&font);
  g.SetDrawMode(DrawMode::Additive);
  g.SetColorizeImages(true);
  g.SetFastStretch(true);
  g.SetLinearBlend(true);
  g.mWriteColoredString = false;
  g.mDestImage = &other;
  // The pop undoes every change made since the push, including the destination image and the
  // coloured-string flag, which the test sets directly.
  g.PopState();

  EXPECT_EQ(Color(10, 20, 30, 40), g.mColor); // alpha too
  EXPECT_EQ(0.0f, g.mTransX);
  EXPECT_EQ(0.0f, g.mTransY);
  EXPECT_EQ(Rect(0, 0, 100, 100), g.mClipRect);
  EXPECT_EQ(nullptr, g.GetFont());
  EXPECT_EQ(DrawMode::Normal, g.GetDrawMode());
  EXPECT_FALSE(g.mColorizeImages);
  EXPECT_FALSE(g.mFastStretch);
  EXPECT_FALSE(g.mLinearBlend);
  EXPECT_TRUE(g.mWriteColoredString);
  EXPECT_EQ(&screen, g.mDestImage);

  // Last in, first out.
  g.SetColor(Color(1, 0, 0));
  // Each push saves the whole state, so nested pushes are undone in reverse order.
  g.PushState();
  g.SetColor(Color(2, 0, 0));
  g.PushState();
  g.SetColor(Color(3, 0, 0));
  g.PopState();
  EXPECT_EQ(Color(2, 0, 0), g.mColor);
  g.PopState();
  EXPECT_EQ(Color(1, 0, 0), g.mColor);
  // This third pop finds the stack empty, so the colour set before the first push survives.
  g.PopState();
  EXPECT_EQ(Color(1, 0, 0), g.mColor);
}

// Create gives a heap copy and the copy constructor a stack copy; both must carry the current
// state.
TEST(Graphics, CopiesTakeTheStateButNotTheStack) {
  RecordingImage screen(100, 100, "screen");
  test::FixedWidthFont font;
  Graphics g(&screen);
  g.SetFont(&font);
  g.Translate(3, 4);
  g.ClipRect(0, 0, 50, 50);
  g.SetColor(Color(9, 8, 7, 6));
  g.PushState();
  g.SetColor(Color(1, 2, 3, 4));

  std::unique_ptr<Graphics> heap(g.Create());
  const Graphics stacked(g);
  for (const Graphics* copy : {static_cast<const Graphics*>(heap.get()), &stacked}) {
    EXPECT_EQ(&screen, copy->mDestImage);
    EXPECT_EQ(&font, copy->GetFont());
    EXPECT_EQ(3.0f, copy->mTransX);
    EXPECT_EQ(4.0f, copy->mTransY);
    // The copies keep the clip as stored: the rect was translated by (3, 4) when it was set.
    EXPECT_EQ(Rect(3, 4, 50, 50), copy->mClipRect);
    EXPECT_EQ(Color(1, 2, 3, 4), copy->mColor);
  }
  // The copy's stack starts empty, so popping it changes nothing; the original still holds the
  // pushed state and gets its colour back.
  heap->PopState();
  EXPECT_EQ(Color(1, 2, 3, 4), heap->mColor);
  g.PopState();
  EXPECT_EQ(Color(9, 8, 7, 6), g.mColor);
}

// One drawing case: a name for failure messages, the calls to make on the context, and the calls
// the destination must record.
struct CallCase {
  const char* name;
  std::function<void(Graphics&)> draw;
  Calls expected;
};

// Each case gets a fresh 100 x 100 screen. The clip is set before the colour, so every expected
// call carries the colour 200,100,50,255.
void RunCases(const std::vector<CallCase>& cases, const Rect& clip) {
  for (const CallCase& c : cases) {
    RecordingImage screen(100, 100, "screen");
    Graphics g(&screen);
    g.ClipRect(clip.mX, clip.mY, clip.mWidth, clip.mHeight);
    g.SetColor(Color(200, 100, 50, 255));
    c.draw(g);
    EXPECT_EQ(c.expected, screen.mCalls) << c.name;
  }
}

// The clipped fill's numbers: (-5, 5, 20, 200) against (0, 0, 100, 100) keeps x 0..15 and y
// 5..100, giving (0, 5, 15, 95).
TEST(Graphics, FillsAndOutlines) {
  const std::string red = " c=200,100,50,255 m0";
  RunCases(
      {
          {"a fill is clipped",
           [](Graphics& g) { g.FillRect(-5, 5, 20, 200); },
           {"FillRect 0,5,15,95" + red}},
          {"a fill outside the clip still reaches the destination, empty",
           [](Graphics& g) { g.FillRect(200, 0, 10, 10); },
           {"FillRect 0,0,0,0" + red}},
          {"a fill in a transparent colour makes no call",
           [](Graphics& g) {
             // Fills and outlines skip a colour with zero alpha entirely, while lines still draw
             // with one.
             g.SetColor(Color(255, 255, 255, 0));
             g.FillRect(0, 0, 10, 10);
           },
           {}},
          {"an outline in a transparent colour makes no call",
           [](Graphics& g) {
             g.SetColor(Color(255, 255, 255, 0));
             g.DrawRect(0, 0, 10, 10);
           },
           {}},
          {"an outline inside the clip is one call, whose base draws four fills",
           [](Graphics& g) { g.DrawRect(0, 0, 9, 9); },
           {"DrawRect 0,0,9,9" + red, "FillRect 0,0,10,1" + red, "FillRect 0,9,10,1" + red,
            "FillRect 0,1,1,8" + red, "FillRect 9,1,1,8" + red}},
          {"an outline touching the clip's edge becomes four clipped fills",
           [](Graphics& g) {
             // Worked: the outline covers columns 0..9, but the clip's width of 9 ends before
             // column 9, so the box is split into fills. The right fill at x 9 is cut to width 0,
             // and the others to width 9.
             g.ClipRect(0, 0, 9, 10);
             g.DrawRect(0, 0, 9, 9);
           },
           {"FillRect 0,0,9,1" + red, "FillRect 0,9,9,1" + red, "FillRect 0,1,1,8" + red,
            "FillRect 9,1,0,8" + red}},
          {"the fills of a crossing outline are translated once",
           [](Graphics& g) {
             // The outline spans columns 95..104. The top and bottom fills are cut to width 5, and
             // the right edge at 104 lies wholly outside the clip, so it becomes the empty rect.
             g.Translate(95, 0);
             g.DrawRect(0, 0, 9, 9);
           },
           {"FillRect 95,0,5,1" + red, "FillRect 95,9,5,1" + red, "FillRect 95,1,1,8" + red,
            "FillRect 0,0,0,0" + red}},
          {"the draw mode goes with every call",
           [](Graphics& g) {
             // Additive shows as m1; the normal mode shows as m0.
             g.SetDrawMode(DrawMode::Additive);
             g.FillRect(1, 2, 3, 4);
           },
           {"FillRect 1,2,3,4 c=200,100,50,255 m1"}},
      },
      Rect(0, 0, 100, 100));
}

// The clip (10, 0, 50, 10) holds columns 10..59 and rows 0..9, so a point on the right or bottom
// edge lies outside it.
TEST(Graphics, LinesAreClippedWithTheirEndPointsOnTheLastColumnAndRow) {
  const std::string red = " c=200,100,50,255 m0";
  RunCases(
      {
          {"horizontal, cut at both sides",
           [](Graphics& g) { g.DrawLine(0, 0, 100, 0); },
           {"DrawLine 10,0 59,0" + red}},
          {"vertical on the right edge is outside",
           [](Graphics& g) { g.DrawLine(60, 0, 60, 9); },
           {}},
          {"vertical on the left edge is inside",
           [](Graphics& g) { g.DrawLine(10, 0, 10, 9); },
           {"DrawLine 10,0 10,9" + red}},
          {"vertical, cut at the bottom",
           [](Graphics& g) { g.DrawLine(30, 5, 30, 50); },
           {"DrawLine 30,5 30,9" + red}},
          {"wholly left of the clip", [](Graphics& g) { g.DrawLine(0, 0, 9, 9); }, {}},
          {"wholly below the clip", [](Graphics& g) { g.DrawLine(20, 10, 40, 30); }, {}},
          {"a diagonal cut at the left and the bottom",
           [](Graphics& g) { g.DrawLine(5, -5, 20, 10); },
           {"DrawLine 10,0 19,9" + red}},
          {"a rising line comes out ordered by y",
           [](Graphics& g) { g.DrawLine(12, 8, 16, 4); },
           {"DrawLine 16,4 12,8" + red}},
          {"a transparent colour still draws",
           [](Graphics& g) {
             // This line is drawn even with zero alpha, unlike the fills and outlines above.
             g.SetColor(Color(1, 2, 3, 0));
             g.DrawLine(20, 1, 30, 1);
           },
           {"DrawLine 20,1 30,1 c=1,2,3,0 m0"}},
      },
      Rect(10, 0, 50, 10));

  // End points are translated as doubles, without truncation; one between
  // the last column and the right edge is not moved.
  RunCases({{"half-pixel translation",
             [](Graphics& g) {
               // In the clip (0, 0, 60, 6), the end at 59 + 0.5 = 59.5 lies between the last
               // column and the edge, so it is kept as it is.
               g.mTransX = 0.5f;
               g.DrawLine(0, 5, 59, 5);
             },
             {"DrawLine 0.5,5 59.5,5" + red}},
            {"an anti-diagonal cut on all four sides",
             [](Graphics& g) { g.DrawLine(15, -10, -15, 20); },
             {"DrawLine 5,0 0,5" + red}}},
           Rect(0, 0, 60, 6));
}

// Plain and part blits are clipped by cutting both the destination and the source rect. Stretched,
// float, rotated and matrix blits pass their full geometry and hand the clip to the image.
TEST(Graphics, ImagesGoToTheirBlitsTranslatedAndClipped) {
  RecordingImage sprite(10, 10, "sprite");
  RecordingImage odd(7, 5, "odd");
  const std::string white = " c=255,255,255,255 m0";
  const std::string clip = " clip 0,0,100,100";
  RunCases(
      {
          {"an image cut at the left edge",
           [&](Graphics& g) { g.DrawImage(&sprite, -4, 0); },
           {"Blit sprite at 0,0 from 4,0,6,10" + white}},
          {"an image cut at the bottom right",
           [&](Graphics& g) { g.DrawImage(&sprite, 95, 97); },
           {"Blit sprite at 95,97 from 0,0,5,3" + white}},
          {"an image wholly outside", [&](Graphics& g) { g.DrawImage(&sprite, 100, 0); }, {}},
          {"a part cut at the right and top",
           [&](Graphics& g) { g.DrawImagePart(&sprite, 98, -1, Rect(2, 3, 5, 5)); },
           {"Blit sprite at 98,0 from 2,4,2,4" + white}},
          {"a part that reaches past the image's right edge",
           [&](Graphics& g) { g.DrawImagePart(&sprite, 0, 0, Rect(5, 0, 6, 10)); },
           {}},
          {"a part that reaches past the image's bottom edge",
           [&](Graphics& g) { g.DrawImagePart(&sprite, 0, 0, Rect(0, 1, 10, 10)); },
           {}},
          {"a part that fits exactly",
           [&](Graphics& g) { g.DrawImagePart(&sprite, 0, 0, Rect(4, 0, 6, 10)); },
           {"Blit sprite at 0,0 from 4,0,6,10" + white}},
          // The kernels would read before the source's first column or row.
          {"a part starting left of the image",
           [&](Graphics& g) { g.DrawImagePart(&sprite, 0, 0, Rect(-1, 0, 4, 4)); },
           {}},
          {"a part starting above the image",
           [&](Graphics& g) { g.DrawImagePart(&sprite, 0, 0, Rect(0, -2, 4, 4)); },
           {}},
          {"stretched",
           [&](Graphics& g) { g.DrawImageStretched(&sprite, -5, 3, 40, 20); },
           {"BlitStretched sprite to -5,3,40,20 from 0,0,10,10" + clip + white + " fast0"}},
          {"a part stretched, with fast stretching",
           [&](Graphics& g) {
             g.Translate(2, 1);
             g.SetFastStretch(true);
             g.DrawImagePartStretched(&sprite, Rect(0, 0, 30, 30), Rect(1, 1, 5, 5));
           },
           {"BlitStretched sprite to 2,1,30,30 from 1,1,5,5" + clip + white + " fast1"}},
          {"at a float position",
           [&](Graphics& g) { g.DrawImageAtFloat(&sprite, 2.5f, -1.25f); },
           {"BlitAtFloat sprite at 2.5,-1.25 from 0,0,10,10" + clip + white}},
          {"a part at a float position",
           [&](Graphics& g) { g.DrawImagePartAtFloat(&sprite, 2.5f, 3, Rect(1, 2, 3, 4)); },
           {"BlitAtFloat sprite at 2.5,3 from 1,2,3,4" + clip + white}},
          {"rotated about a given centre",
           [&](Graphics& g) {
             const Rect part(2, 2, 6, 6);
             // The centre and the part rect are passed on unchanged along with the angle.
             g.DrawImageRotatedAround(&sprite, 20.5f, 30, 0.5, 1.5f, 2.5f, &part);
           },
           {"BlitRotated sprite at 20.5,30 from 2,2,6,6" + clip + white +
            " angle 0.5 centre 1.5,2.5"}},
          {"rotated about whole-number coordinates",
           [&](Graphics& g) { g.DrawImageRotatedAroundInt(&sprite, 20, 30, -1, 4, 6); },
           {"BlitRotated sprite at 20,30 from 0,0,10,10" + clip + white + " angle -1 centre 4,6"}},
          {"rotated about the middle pixel of an odd-sized image",
           [&](Graphics& g) { g.DrawImageRotatedAtFloat(&odd, 1.5f, 2, 2); },
           {"BlitRotated odd at 1.5,2 from 0,0,7,5" + clip + white + " angle 2 centre 3,2"}},
          {"rotated about the middle of a part",
           [&](Graphics& g) {
             const Rect part(1, 1, 5, 3);
             g.Translate(10, 0);
             // Without an explicit centre the middle of the part is used, halved in integers: 5/2
             // = 2 and 3/2 = 1; the translation moves x from 1 to 11.
             g.DrawImageRotated(&odd, 1, 2, 2, &part);
           },
           {"BlitRotated odd at 11,2 from 1,1,5,3" + clip + white + " angle 2 centre 2,1"}},
          {"under a matrix, with linear blending",
           [&](Graphics& g) {
             // The matrix is recorded by its first two rows. The position 10.5, 20 gains the (1,
             // 1) translation to give 11.5, 21.
             Kit::Matrix3 m;
             Kit::Matrix3Scale(m, 2, 3);
             g.SetLinearBlend(true);
             g.Translate(1, 1);
             g.DrawImageMatrix(&sprite, m, Rect(0, 0, 4, 4), 10.5f, 20);
           },
           {"BlitMatrix sprite at 11.5,21 [2 0 0 0 3 0]" + clip + white + " from 0,0,4,4 linear1"}},
          {"tinted with the colour when colorizing, in the draw mode",
           [&](Graphics& g) {
             // Colourising sends the context colour instead of white, together with the draw mode.
             g.SetColorizeImages(true);
             g.SetColor(Color(10, 20, 30, 40));
             g.SetDrawMode(DrawMode::Additive);
             g.DrawImage(&sprite, 0, 0);
           },
           {"Blit sprite at 0,0 from 0,0,10,10 c=10,20,30,40 m1"}},
          {"a null image draws nothing",
           [&](Graphics& g) {
             g.DrawImage(nullptr, 0, 0);
             g.DrawImagePart(nullptr, 0, 0, Rect(0, 0, 1, 1));
             g.DrawImageStretched(nullptr, 0, 0, 5, 5);
             g.DrawImagePartStretched(nullptr, Rect(0, 0, 5, 5), Rect(0, 0, 1, 1));
             g.DrawImageAtFloat(nullptr, 0, 0);
             g.DrawImagePartAtFloat(nullptr, 0, 0, Rect(0, 0, 1, 1));
             g.DrawImageRotated(nullptr, 0, 0, 1);
             g.DrawImageRotatedAroundInt(nullptr, 0, 0, 1, 0, 0);
             g.DrawImageMatrix(nullptr, Kit::Matrix3(), Rect(0, 0, 1, 1), 0, 0);
             g.DrawImageBox(Rect(0, 0, 3, 3), Rect(0, 0, 9, 9), nullptr);
             g.DrawImageBoxWhole(Rect(0, 0, 9, 9), nullptr);
           },
           {}},
      },
      Rect(0, 0, 100, 100));
}

// Turns box positions into the expected blit lines from the "skin" image, each drawn in plain
// white with the normal mode.
Calls Blits(std::vector<std::string> lines) {
  for (std::string& line : lines) line = "Blit skin at " + line + " c=255,255,255,255 m0";
  return lines;
}

// Each corner takes a third of the source side, in integers, and the middle takes the rest. The
// pieces are drawn as: four corners, then top and bottom pairs across, then left and right pairs
// down, then the centre column by column. Worked: the 55-wide box has a middle of 55 - 20 = 35,
// which gives three 10-pixel tiles and one cut to 5; the right corner sits at 10 + 55 - 10 = 55.
TEST(Graphics, NinePartBoxDrawsCornersThenEdgePairsThenTheCentreByColumns) {
  RecordingImage skin(30, 30, "skin");
  RunCases(
      {
          // Corners 10 x 10; four tiles across, the last cut to 5 pixels by the
          // edge clip; one tile down.
          {"a 30 x 30 source into 55 x 30",
           [&](Graphics& g) { g.DrawImageBoxWhole(Rect(10, 20, 55, 30), &skin); },
           Blits({"10,20 from 0,0,10,10", "55,20 from 20,0,10,10", "10,40 from 0,20,10,10",
                  "55,40 from 20,20,10,10", "20,20 from 10,0,10,10", "20,40 from 10,20,10,10",
                  "30,20 from 10,0,10,10", "30,40 from 10,20,10,10", "40,20 from 10,0,10,10",
                  "40,40 from 10,20,10,10", "50,20 from 10,0,5,10", "50,40 from 10,20,5,10",
                  "10,30 from 0,10,10,10", "55,30 from 20,10,10,10", "20,30 from 10,10,10,10",
                  "30,30 from 10,10,10,10", "40,30 from 10,10,10,10", "50,30 from 10,10,5,10"})},
          // Narrower than two corners: the corners overlap, no top, bottom or
          // centre tiles.
          {"into a box narrower than two corners",
           [&](Graphics& g) { g.DrawImageBox(Rect(0, 0, 30, 30), Rect(0, 0, 15, 30), &skin); },
           Blits({"0,0 from 0,0,10,10", "5,0 from 20,0,10,10", "0,20 from 0,20,10,10",
                  "5,20 from 20,20,10,10", "0,10 from 0,10,10,10", "5,10 from 20,10,10,10"})},
          // A part of the image: the pieces are cut from the source rect, the
          // middle takes the remainder (7 = 2 + 3 + 2), and the box moves with
          // the translation.
          {"a 7 x 4 part into 12 x 5, translated",
           [&](Graphics& g) {
             // Here the corners are 7/3 = 2 wide and 4/3 = 1 high. The box's middle of 12 - 4 = 8
             // tiles as 3, 3, 2 across; 5 - 2 = 3 tiles as 2, 1 down.
             g.Translate(1, 2);
             g.DrawImageBox(Rect(20, 10, 7, 4), Rect(0, 0, 12, 5), &skin);
           },
           Blits({"1,2 from 20,10,2,1",  "11,2 from 25,10,2,1", "1,6 from 20,13,2,1",
                  "11,6 from 25,13,2,1", "3,2 from 22,10,3,1",  "3,6 from 22,13,3,1",
                  "6,2 from 22,10,3,1",  "6,6 from 22,13,3,1",  "9,2 from 22,10,2,1",
                  "9,6 from 22,13,2,1",  "1,3 from 20,11,2,2",  "11,3 from 25,11,2,2",
                  "1,5 from 20,11,2,1",  "11,5 from 25,11,2,1", "3,3 from 22,11,3,2",
                  "3,5 from 22,11,3,1",  "6,3 from 22,11,3,2",  "6,5 from 22,11,3,1",
                  "9,3 from 22,11,2,2",  "9,5 from 22,11,2,1"})},
          // The tile counts divide by the middle's size.
          {"a source of no width draws nothing",
           [&](Graphics& g) { g.DrawImageBox(Rect(0, 0, 0, 30), Rect(0, 0, 50, 50), &skin); },
           {}},
          {"a source of no height draws nothing",
           [&](Graphics& g) { g.DrawImageBox(Rect(0, 0, 30, 0), Rect(0, 0, 50, 50), &skin); },
           {}},
          {"a source of negative size draws nothing",
           [&](Graphics& g) { g.DrawImageBox(Rect(0, 0, -3, -3), Rect(0, 0, 50, 50), &skin); },
           {}},
          {"a one-pixel source has no corners and tiles its one pixel",
           [&](Graphics& g) { g.DrawImageBox(Rect(4, 5, 1, 1), Rect(0, 0, 2, 1), &skin); },
           Blits({"0,0 from 4,5,1,1", "1,0 from 4,5,1,1"})},
      },
      Rect(0, 0, 100, 100));

  // The copies used for the tiles leave the caller's clip as it was.
  RecordingImage screen(100, 100, "screen");
  Graphics g(&screen);
  g.ClipRect(0, 0, 90, 90);
  // The box lies inside the 90 x 90 clip, and each tile draws through its own copy.
  g.DrawImageBoxWhole(Rect(10, 20, 55, 30), &skin);
  EXPECT_EQ(Rect(0, 0, 90, 90), g.mClipRect);
}

} // namespace

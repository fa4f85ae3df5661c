// The image base: cel arithmetic, copies of the animation, and the outline and
// span fills that every image inherits.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/AnimInfo.h"
#include "framework/graphics/Image.h"
#include "support/RecordingImage.h"

namespace {

using Kit::AnimInfo;
using Kit::Color;
using Kit::DrawMode;
using Kit::Image;
using Kit::Rect;
using test::RecordingImage;

// Tests build images either through Grid, which sets the size and cel grid fields directly, or
// through a RecordingImage, whose mCalls list records each drawing call as text. The cel cases
// check that GetCelRect, GetCelWidth and GetCelHeight agree with one another. The copy cases check
// that the copy constructor and CopyAttributes each give the target its own AnimInfo. The drawing
// cases check which FillRect calls the base DrawRect and FillSpans make.
Image Grid(int32_t width, int32_t height, int32_t rows, int32_t cols) {
  Image image;
  image.mWidth = width;
  image.mHeight = height;
  image.mNumRows = rows;
  image.mNumCols = cols;
  return image;
}

TEST(Image, CelsAreNumberedAcrossARowFirst) {
  struct Case {
    const char* name;
    int32_t width, height, rows, cols, cel;
    Rect expected;
  };
  // Cel n sits at column n % cols and row n / cols, with size width / cols by height / rows. For
  // example, cel 6 of a 2 x 5 grid over 100 x 40 is at column 1, row 1, giving Rect(20, 20, 20,
  // 20).
  const Case cases[] = {
      {"second row", 100, 40, 2, 5, 6, Rect(20, 20, 20, 20)},
      {"end of the first row", 100, 40, 2, 5, 4, Rect(80, 0, 20, 20)},
      {"first cel", 100, 40, 2, 5, 0, Rect(0, 0, 20, 20)},
      {"a width that does not divide: the last pixel column is in no cel", 101, 40, 2, 5, 4,
       Rect(80, 0, 20, 20)},
      {"a still image is one cel", 7, 3, 1, 1, 0, Rect(0, 0, 7, 3)},
      {"no columns: cels of no size", 100, 40, 2, 0, 3, Rect(0, 0, 0, 20)},
      {"no rows: cels of no height", 100, 40, 0, 5, 6, Rect(20, 0, 20, 0)},
  };
  // Each case also checks that the width and height accessors match the expected rect, and the
  // case name labels any failure.
  for (const Case& c : cases) {
    const Image image = Grid(c.width, c.height, c.rows, c.cols);
    EXPECT_EQ(c.expected, image.GetCelRect(c.cel)) << c.name;
    EXPECT_EQ(c.expected.mWidth, image.GetCelWidth()) << c.name;
    EXPECT_EQ(c.expected.mHeight, image.GetCelHeight()) << c.name;
  }
}

TEST(Image, TheLiveCountFollowsMadeCopiedAndDestroyedImages) {
  // The count is taken relative to this value, so images still alive from elsewhere do not affect
  // the test.
  const int32_t before = Image::GetLiveCount();
  {
    const Image plain;
    const Image grid = Grid(100, 40, 2, 5);
    const Image copy(grid);
    auto recording = std::make_unique<RecordingImage>();
    // The four images are plain, grid, copy and the recording image.
    EXPECT_EQ(Image::GetLiveCount(), before + 4);
    // Resetting the pointer destroys the RecordingImage before the scope ends, so its share of the
    // count can be seen on its own.
    recording.reset();
    EXPECT_EQ(Image::GetLiveCount(), before + 3) << "a derived image counts once";
  }
  // Leaving the scope destroys the other three images.
  EXPECT_EQ(Image::GetLiveCount(), before);
}

// Returns a raw new AnimInfo, which the tests store in an Image's mAnimInfo. Compute runs last,
// after the delays and frame map are set.
AnimInfo* Looping(std::vector<int32_t> delays) {
  auto* anim = new AnimInfo;
  anim->mAnimType = Kit::AnimType::Loop;
  anim->mFrameDelay = 3;
  anim->mPerFrameDelay = std::move(delays);
  anim->mFrameMap = {2, 0, 1};
  anim->Compute(3, 0, 0);
  return anim;
}

// Also compares mFrameCount and mTotalAnimTime, which Looping never sets directly.
void ExpectSameAnimation(const AnimInfo& expected, const AnimInfo& actual) {
  EXPECT_EQ(expected.mAnimType, actual.mAnimType);
  EXPECT_EQ(expected.mFrameDelay, actual.mFrameDelay);
  EXPECT_EQ(expected.mFrameCount, actual.mFrameCount);
  EXPECT_EQ(expected.mPerFrameDelay, actual.mPerFrameDelay);
  EXPECT_EQ(expected.mFrameMap, actual.mFrameMap);
  EXPECT_EQ(expected.mTotalAnimTime, actual.mTotalAnimTime);
}

TEST(Image, ACopyOwnsADeepCopyOfTheAnimation) {
  Image original = Grid(60, 20, 1, 3);
  original.mAnimInfo = Looping({5, 6, 7});
  const Image copy(original);
  EXPECT_EQ(60, copy.mWidth);
  EXPECT_EQ(20, copy.mHeight);
  EXPECT_EQ(1, copy.mNumRows);
  EXPECT_EQ(3, copy.mNumCols);
  ASSERT_NE(nullptr, copy.mAnimInfo);
  // Distinct pointers show that the copy holds a separate AnimInfo rather than sharing the
  // original's.
  ASSERT_NE(original.mAnimInfo, copy.mAnimInfo);
  ExpectSameAnimation(*original.mAnimInfo, *copy.mAnimInfo);

  // Changing the original's vectors after the copy shows that the vectors themselves were copied:
  // the copy still reads 5 and 2.
  original.mAnimInfo->mPerFrameDelay[0] = 99;
  original.mAnimInfo->mFrameMap[0] = 99;
  EXPECT_EQ(5, copy.mAnimInfo->mPerFrameDelay[0]);
  EXPECT_EQ(2, copy.mAnimInfo->mFrameMap[0]);

  const Image still(Grid(4, 4, 1, 1));
  const Image stillCopy(still);
  // An image with no animation copies to a null mAnimInfo.
  EXPECT_EQ(nullptr, stillCopy.mAnimInfo);
}

TEST(Image, CopyAttributesTakesTheGridAndTheAnimationButNotTheSize) {
  Image source = Grid(60, 20, 2, 3);
  source.mAnimInfo = Looping({4, 4, 4});
  Image target = Grid(10, 10, 1, 1);
  target.mAnimInfo = Looping({1, 1, 1});

  // The target keeps its 10 x 10 size but takes the 2 x 3 grid, and its previous animation is
  // replaced.
  target.CopyAttributes(&source);
  EXPECT_EQ(10, target.mWidth);
  EXPECT_EQ(10, target.mHeight);
  EXPECT_EQ(2, target.mNumRows);
  EXPECT_EQ(3, target.mNumCols);
  ASSERT_NE(nullptr, target.mAnimInfo);
  ASSERT_NE(source.mAnimInfo, target.mAnimInfo);
  ExpectSameAnimation(*source.mAnimInfo, *target.mAnimInfo);

  const Image still = Grid(5, 5, 1, 1);
  // Copying from a still image clears the target's animation and resets its grid to 1 x 1.
  target.CopyAttributes(&still);
  EXPECT_EQ(nullptr, target.mAnimInfo);
  EXPECT_EQ(1, target.mNumRows);
  EXPECT_EQ(1, target.mNumCols);
}

TEST(Image, OutlineIsFourFillsTopBottomLeftRight) {
  const Color red(255, 0, 0, 128);
  struct Case {
    const char* name;
    Rect rect;
    std::vector<std::string> fills;
  };
  // For Rect(10, 20, 5, 3), the top and bottom rows are 5 + 1 = 6 wide, at y = 20 and y = 20 + 3 =
  // 23. The sides start at y = 21, are 3 - 1 = 2 high, and sit at x = 10 and x = 10 + 5 = 15.
  const Case cases[] = {
      {"a 6 x 4 outline of a 5 x 3 rect",
       Rect(10, 20, 5, 3),
       {"FillRect 10,20,6,1 c=255,0,0,128 m1", "FillRect 10,23,6,1 c=255,0,0,128 m1",
        "FillRect 10,21,1,2 c=255,0,0,128 m1", "FillRect 15,21,1,2 c=255,0,0,128 m1"}},
      // The pixel is filled twice; the sides have height -1 and cover nothing.
      {"a rect of no size",
       Rect(10, 10, 0, 0),
       {"FillRect 10,10,1,1 c=255,0,0,128 m1", "FillRect 10,10,1,1 c=255,0,0,128 m1",
        "FillRect 10,11,1,-1 c=255,0,0,128 m1", "FillRect 10,11,1,-1 c=255,0,0,128 m1"}},
  };
  for (const Case& c : cases) {
    RecordingImage image(100, 100);
    image.DrawRect(c.rect, red, DrawMode::Additive);
    // The recording lists the DrawRect call itself before the fills it makes; m1 is Additive and
    // m0 is Normal.
    std::vector<std::string> expected{"DrawRect " + test::Str(c.rect) + " c=255,0,0,128 m1"};
    expected.insert(expected.end(), c.fills.begin(), c.fills.end());
    EXPECT_EQ(expected, image.mCalls) << c.name;
  }
}

TEST(Image, SpansAreFilledOneRowEachInArrayOrder) {
  const Kit::Span spans[] = {{5, 2, 3}, {4, -1, 10}, {5, 8, 0}};
  RecordingImage image(100, 100);
  image.FillSpans(spans, 3, Color(1, 2, 3), DrawMode::Normal);
  // Each span is read as y, x, width, so {5, 2, 3} becomes FillRect 2,5,3,1. A negative x and a
  // zero width are passed through unchanged.
  const std::vector<std::string> expected{
      "FillSpans n=3 c=1,2,3,255 m0", "FillRect 2,5,3,1 c=1,2,3,255 m0",
      "FillRect -1,4,10,1 c=1,2,3,255 m0", "FillRect 8,5,0,1 c=1,2,3,255 m0"};
  EXPECT_EQ(expected, image.mCalls);
}

TEST(Image, PolygonsAreNotHandledByTheBase) {
  const Kit::Point triangle[] = {{0, 0}, {10, 0}, {0, 10}};
  Image image = Grid(20, 20, 1, 1);
  // The base TryFillPolygon returns false for a plain single-cel image.
  EXPECT_FALSE(image.TryFillPolygon(triangle, 3, Rect(0, 0, 20, 20), Color(), DrawMode::Normal, 0,
                                    0, false));
}

} // namespace

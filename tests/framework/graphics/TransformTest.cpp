// Transforms: which steps stay simple and what matrix they build, and the
// blit the drawing context picks for each kind of transform.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Transform.h"
#include "support/RecordingImage.h"

namespace {

using Kit::Graphics;
using Kit::Rect;
using Kit::Transform;
using test::RecordingImage;
using Calls = std::vector<std::string>;

// A quarter turn in radians. The rotate case below maps (1, 0) to (0, -1), so a positive angle
// turns the x axis toward negative y.
const float kHalfPi = static_cast<float>(M_PI / 2);

// Each case runs its steps on a fresh Transform, then checks the three flags and where the built
// matrix sends one point. A case is complex once its steps can no longer be kept as plain
// translate, rotate and scale parameters.
TEST(Transform, StepsStaySimpleUntilTheyCannot) {
  struct Case {
    const char* name;
    std::function<void(Transform&)> steps;
    bool complex, rotated, scaled;
    // x and y are the input point; toX and toY are the expected result, compared within 1e-5
    // because sin and cos of kHalfPi are not exact in float.
    float x, y, toX, toY; // a point and where the matrix maps it
  };
  const Case cases[] = {
      {"nothing", [](Transform&) {}, false, false, false, 3, 4, 3, 4},
      {"translate", [](Transform& t) { t.Translate(5, 7); }, false, false, false, 0, 0, 5, 7},
      {"rotate", [](Transform& t) { t.Rotate(kHalfPi); }, false, true, false, 1, 0, 0, -1},
      {"a translation before a rotation is rotated",
       [](Transform& t) {
         // The translation happens first and is then turned: (0, 0) goes to (10, 0), then the
         // quarter turn takes it to (0, -10).
         t.Translate(10, 0);
         t.Rotate(kHalfPi);
       },
       false, true, false, 0, 0, 0, -10},
      {"a translation after a rotation is not",
       [](Transform& t) {
         // The rotation leaves the origin in place, so only the translation moves it, to (10, 0).
         t.Rotate(kHalfPi);
         t.Translate(10, 0);
       },
       false, true, false, 0, 0, 10, 0},
      {"rotations add up",
       [](Transform& t) {
         // Two quarter turns make a half turn, so (1, 0) lands on (-1, 0).
         t.Rotate(kHalfPi);
         t.Rotate(kHalfPi);
       },
       false, true, false, 1, 0, -1, 0},
      {"scales multiply",
       [](Transform& t) {
         // Each axis multiplies on its own: x by 2 * 2 = 4 and y by 3 * 1 = 3, so (1, 1) goes to
         // (4, 3).
         t.Scale(2, 3);
         t.Scale(2, 1);
       },
       false, false, true, 1, 1, 4, 3},
      {"a translation after a scale is not scaled",
       [](Transform& t) {
         // (1, 1) is scaled to (2, 2), then shifted to (3, 3); the offset itself is not doubled.
         t.Scale(2, 2);
         t.Translate(1, 1);
       },
       false, false, true, 1, 1, 3, 3},
      {"a scale after a translation is complex",
       [](Transform& t) {
         // The origin ends at (2, 0), so the earlier offset was doubled. Because that cannot be
         // kept as simple parameters, all three flags are off and only mComplex is set.
         t.Translate(1, 0);
         t.Scale(2, 2);
       },
       true, false, false, 0, 0, 2, 0},
      {"a mirror is complex", [](Transform& t) { t.Scale(-1, 1); }, true, false, false, 3, 4, -3,
       4},
      {"a scale after a rotation is complex and scales the rotated points",
       [](Transform& t) {
         // (1, 0) is turned to (0, -1), then y is scaled by 3 to give (0, -3). mRotated stays set
         // from the first step, but mScaled is not set.
         t.Rotate(kHalfPi);
         t.Scale(2, 3);
       },
       true, true, false, 1, 0, 0, -3},
      {"a rotation after a scale is complex and turns the scaled points",
       [](Transform& t) {
         // (1, 0) is scaled to (2, 0), then turned to (0, -2). Here mScaled stays set and mRotated
         // does not.
         t.Scale(2, 3);
         t.Rotate(kHalfPi);
       },
       true, false, true, 1, 0, 0, -2},
      {"once complex, steps act on the matrix and leave the flags",
       [](Transform& t) {
         // The mirror makes the transform complex, and later steps set no flags. Traced: (1, 0)
         // mirrors to (-1, 0), turns to (0, 1), doubles to (0, 2), and shifts to (1, 3).
         t.Scale(-1, 1);
         t.Rotate(kHalfPi);
         t.Scale(2, 2);
         t.Translate(1, 1);
       },
       true, false, false, 1, 0, 1, 3},
      {"reset forgets everything",
       [](Transform& t) {
         // Reset clears the complex state and all flags, so only the later translation counts: the
         // origin goes to (1, 2).
         t.Scale(-1, 1);
         t.Rotate(1);
         t.Reset();
         t.Translate(1, 2);
       },
       false, false, false, 0, 0, 1, 2},
  };
  for (const Case& c : cases) {
    Transform t;
    c.steps(t);
    EXPECT_EQ(c.complex, t.mComplex) << c.name;
    EXPECT_EQ(c.rotated, t.mRotated) << c.name;
    EXPECT_EQ(c.scaled, t.mScaled) << c.name;
    // GetMatrix is where the steps meet a real point. The flag checks alone do not prove the steps
    // were composed in the right order.
    const Kit::Vector2 p = t.GetMatrix().TransformPoint(c.x, c.y);
    EXPECT_NEAR(c.toX, p.x, 1e-5) << c.name;
    EXPECT_NEAR(c.toY, p.y, 1e-5) << c.name;
  }
}

// A translation before the first rotation goes into the first slot and one after it into the
// second. Rotations add into mRot: 0.25 + 0.5 = 0.75, which is exact in float, so EXPECT_EQ is
// enough.
TEST(Transform, SimpleStepsAreKeptAsParameters) {
  Transform t;
  t.Translate(1, 2);
  t.Rotate(0.25f);
  t.Translate(3, 4);
  t.Rotate(0.5f);
  EXPECT_EQ(1.0f, t.mTransX1);
  EXPECT_EQ(2.0f, t.mTransY1);
  EXPECT_EQ(3.0f, t.mTransX2);
  EXPECT_EQ(4.0f, t.mTransY2);
  EXPECT_EQ(0.75f, t.mRot);
  // Every step sets mDirty, and GetMatrix clears it.
  EXPECT_TRUE(t.mDirty);
  t.GetMatrix();
  EXPECT_FALSE(t.mDirty);
}

// Where the centre of a 20 x 10 source rect lands at (100, 50) after each
// transform, and which blit draws it.
TEST(Graphics, TransformedImagesTakeTheCheapestBlit) {
  // Each case runs twice: once through the whole-pixel call and once through the float call, each
  // with its own expected log.
  struct Case {
    const char* name;
    std::function<void(Transform&)> steps;
    Rect srcRect;
    float x;
    Calls withInts, withFloats; // use-float off, on
  };
  const std::string white = " c=255,255,255,255 m0";
  // The untransformed whole-pixel blit logs no clip. The other blits log the 200 x 200 screen as
  // their clip.
  const std::string clip = " clip 0,0,200,200";
  const Case cases[] = {
      // 100 - 10 + 0.5 and 50 - 5 + 0.5 truncate to whole positions.
      {"untransformed",
       [](Transform&) {},
       Rect(0, 0, 20, 10),
       100,
       {"Blit sprite at 90,45 from 0,0,20,10" + white},
       {"BlitAtFloat sprite at 90.5,45.5 from 0,0,20,10" + clip + white}},
      {"translated",
       [](Transform& t) { t.Translate(3, 4); },
       Rect(5, 5, 20, 10),
       100,
       {"Blit sprite at 93,49 from 5,5,20,10" + white},
       {"BlitAtFloat sprite at 93.5,49.5 from 5,5,20,10" + clip + white}},
      // -20 - 10 + 0.5 = -29.5 truncates toward zero, to -29, then the
      // context's translation of 50 moves it to 21.
      {"a negative position truncates toward zero",
       [](Transform&) {},
       Rect(0, 0, 20, 10),
       -20,
       {"Blit sprite at 21,45 from 0,0,20,10" + white},
       {"BlitAtFloat sprite at 20.5,45.5 from 0,0,20,10" + clip + white}},
      {"rotated, then translated",
       [](Transform& t) {
         // Position 93,49 is 100 - 10 + 3 and 50 - 5 + 4. The centre 10,5 is half of the 20 x 10
         // source rect.
         t.Rotate(0.5f);
         t.Translate(3, 4);
       },
       Rect(0, 0, 20, 10),
       100,
       {"BlitRotated sprite at 93,49 from 0,0,20,10" + clip + white + " angle 0.5 centre 10,5"},
       {"BlitRotated sprite at 93.5,49.5 from 0,0,20,10" + clip + white +
        " angle 0.5 centre 10,5"}},
      // The first translation moves the centre of the rotation.
      {"translated, then rotated",
       [](Transform& t) {
         // The earlier translation of (2, 1) moves the centre from 10,5 to 8,4 and moves the
         // position from 90,45 to 92,46.
         t.Translate(2, 1);
         t.Rotate(0.5f);
       },
       Rect(0, 0, 20, 10),
       100,
       {"BlitRotated sprite at 92,46 from 0,0,20,10" + clip + white + " angle 0.5 centre 8,4"},
       {"BlitRotated sprite at 92.5,46.5 from 0,0,20,10" + clip + white + " angle 0.5 centre 8,4"}},
      // Position and centre are truncated each on its own.
      {"rotated, an odd width",
       [](Transform& t) { t.Rotate(1); },
       Rect(0, 0, 21, 10),
       100,
       {"BlitRotated sprite at 90,45 from 0,0,21,10" + clip + white + " angle 1 centre 10,5"},
       {"BlitRotated sprite at 90,45.5 from 0,0,21,10" + clip + white + " angle 1 centre 10.5,5"}},
      {"scaled, then translated",
       [](Transform& t) {
         // The destination is 20 * 2 by 10 * 3 = 40 x 30, placed at 100 - 20 + 5 = 85 and 50 - 15
         // + 6 = 41. Both modes log the same call, so the float path does not change the stretched
         // blit.
         t.Scale(2, 3);
         t.Translate(5, 6);
       },
       Rect(0, 0, 20, 10),
       100,
       {"BlitStretched sprite to 85,41,40,30 from 0,0,20,10" + clip + white + " fast0"},
       {"BlitStretched sprite to 85,41,40,30 from 0,0,20,10" + clip + white + " fast0"}},
      {"scaled by a fraction",
       [](Transform& t) { t.Scale(1.5f, 1.5f); },
       Rect(0, 0, 20, 10),
       100,
       {"BlitStretched sprite to 85,42,30,15 from 0,0,20,10" + clip + white + " fast0"},
       {"BlitStretched sprite to 85,42,30,15 from 0,0,20,10" + clip + white + " fast0"}},
      {"complex: the matrix blit",
       [](Transform& t) {
         // This complex transform passes the call point 100,50 through unchanged and hands the
         // whole matrix to the image.
         t.Translate(1, 0);
         t.Scale(2, 2);
       },
       Rect(0, 0, 20, 10),
       100,
       {"BlitMatrix sprite at 100,50 [2 0 2 0 2 0]" + clip + white + " from 0,0,20,10 linear0"},
       {"BlitMatrix sprite at 100,50 [2 0 2 0 2 0]" + clip + white + " from 0,0,20,10 linear0"}},
  };
  // The sprite is shared by all runs. A fresh screen per run keeps each log to that run's calls.
  RecordingImage sprite(40, 40, "sprite");
  for (const Case& c : cases) {
    for (bool useFloat : {false, true}) {
      RecordingImage screen(200, 200, "screen");
      Graphics g(&screen);
      // Only the negative-position case moves the context, so that its truncated result of -29
      // lands at 21.
      if (c.x < 0) g.Translate(50, 0);
      Transform t;
      c.steps(t);
      if (useFloat)
        g.DrawImageTransformAtFloat(&sprite, t, c.srcRect, c.x, 50, true);
      else
        g.DrawImageTransform(&sprite, t, c.srcRect, c.x, 50);
      EXPECT_EQ(useFloat ? c.withFloats : c.withInts, screen.mCalls)
          << c.name << (useFloat ? ", floats" : ", whole pixels");
    }
  }
}

} // namespace

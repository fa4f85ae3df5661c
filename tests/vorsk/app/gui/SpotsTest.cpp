// Spots: wrapped text layout, cached one-line text, image parts and scales,
// and frame animations over a strip, drawn into a recording image.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "support/AppWithDisplay.h"
#include "support/FixedWidthFont.h"
#include "support/RecordingImage.h"
#include "vorsk/app/gui/AnimationSpot.h"
#include "vorsk/app/gui/BasicSpot.h"

namespace {

using test::RecordingImage;
using vorsk::app::AnimationSpot;
using vorsk::app::ImageSpot;
using vorsk::app::StringSpot;
using vorsk::app::TextSpot;

struct LayoutCase {
  const char* text;
  int32_t width;
  std::vector<std::string> lines;
};

// Every glyph is 10 pixels wide.
TEST(TextSpot, LaysTextOutAtItsWidth) {
  const LayoutCase cases[] = {
      {"one two", 100, {"one two"}},
      {"one\\ntwo", 100, {"one\n", "two"}},
      {"one\\ttwo", 100, {"one two"}},
      {"aaa bbb ccc", 70, {"aaa bbb", "ccc"}},      // overflow at a space: the space goes
      {"abcdefghij", 40, {"abcd", "efgh", "ij"}},   // a word wider than the spot breaks
      {"ab cdefg", 40, {"ab", "cdef", "g"}},
      {"aaa bbbb", 70, {"aaa", "bbbb"}},            // overflow on the last character
      {"W", 5, {"", "W"}},                          // one glyph wider than the spot
      {"a\\n\\nb", 100, {"a\n", "\n", "b"}},
      {"", 100, {}},
  };
  test::FixedWidthFont font(10);
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.text);
    TextSpot spot;
    spot.set_font(&font);
    spot.set_size({c.width, 50});
    spot.set_text(c.text);
    EXPECT_EQ(c.lines, spot.lines());
  }
}

TEST(TextSpot, FitsItselfToItsTextAndLaysOutAgain) {
  test::FixedWidthFont font(10);
  TextSpot spot;
  spot.set_font(&font);
  spot.set_size({200, 100});
  spot.set_text("ab\\ncd efg");
  spot.fit_to_text();
  EXPECT_EQ(60, spot.size().width);  // the widest line, "cd efg"
  EXPECT_EQ(24, spot.size().height); // two lines of 12
  // Laid out anew at the new width, the text keeps its lines.
  EXPECT_EQ((std::vector<std::string>{"ab\n", "cd efg"}), spot.lines());
}

TEST(TextSpot, DrawsEachLineAtTheFontsHeightCentredWhenAsked) {
  test::FixedWidthFont font(10);
  RecordingImage dest(200, 200);
  Kit::Graphics g(&dest);
  TextSpot spot;
  spot.set_font(&font);
  spot.set_position({5, 7});
  spot.set_size({100, 50});
  spot.set_text("ab\\ncdef");
  spot.set_color(Kit::Color(1, 2, 3));
  spot.set_centered(true);
  spot.draw(&g);
  EXPECT_EQ((std::vector<std::string>{"Text \"ab\" at 45,15 c=1,2,3,255",
                                      "Text \"cdef\" at 35,27 c=1,2,3,255"}),
            dest.mCalls);
}

TEST(TextSpot, WithoutTextOrFontDrawsNothing) {
  test::FixedWidthFont font;
  RecordingImage dest(100, 100);
  Kit::Graphics g(&dest);
  TextSpot noFont;
  noFont.set_text("x");
  noFont.set_size({50, 50});
  noFont.draw(&g);
  TextSpot noText;
  noText.set_font(&font);
  noText.set_size({50, 50});
  noText.draw(&g);
  EXPECT_TRUE(dest.mCalls.empty());
}

class Spots : public ::testing::Test {
protected:
  testsupport::AppWithDisplay display;
};

TEST_F(Spots, StringSpotDrawsTheLeftPartOfItsCacheAndCentresOnItsLeftEdge) {
  test::FixedWidthFont font(10);
  RecordingImage dest(400, 100);
  Kit::Graphics g(&dest);
  StringSpot spot;
  spot.set_font(&font);
  spot.set_text("abcd"); // 40 wide, the cache 60 x 12
  EXPECT_EQ(60, spot.text_extent().width);
  EXPECT_EQ(12, spot.text_extent().height);
  spot.set_position({100, 10});
  spot.set_size({25, 5}); // narrower than the cache, lower than the font
  spot.draw(&g);
  spot.set_size({80, 5});
  spot.set_centered();
  spot.draw(&g);
  ASSERT_EQ(2u, dest.mCalls.size());
  EXPECT_NE(std::string::npos, dest.mCalls[0].find(" at 100,10 from 0,0,25,12 "));
  EXPECT_NE(std::string::npos, dest.mCalls[1].find(" at 60,10 from 0,0,60,12 "));
}

TEST_F(Spots, StringSpotRendersItsTextOnceTenPixelsIn) {
  test::FixedWidthFont font(10);
  RecordingImage dest(400, 100);
  Kit::Graphics g(&dest);
  StringSpot spot;
  spot.set_font(&font);
  spot.set_text("ab");
  spot.set_size({100, 20});
  spot.draw(&g);
  EXPECT_EQ(20, font.mLastClip.mWidth); // the text's own width, the font's height
  EXPECT_EQ(12, font.mLastClip.mHeight);
  font.mLastClip = Kit::Rect();
  spot.draw(&g); // from the cache
  EXPECT_EQ(0, font.mLastClip.mWidth);
  spot.set_color(Kit::Color(9, 9, 9));
  spot.draw(&g); // a new colour renders again
  EXPECT_EQ(20, font.mLastClip.mWidth);
}

// A line far wider than any screen (a long name): the spot keeps the
// text's extent for its owner, renders no more than the destination can show
// at any angle (its width and height together) and draws that part.
TEST_F(Spots, ALineWiderThanTheScreenRendersOnlyWhatCanBeSeen) {
  test::FixedWidthFont font(10);
  const std::string text(2000, 'n'); // 20000 pixels, beyond any image's side
  StringSpot plain;
  StringSpot outlined;
  outlined.set_outlined();
  outlined.set_color(Kit::Color(200, 200, 200, 128));
  vorsk::app::OrientedString turned;
  turned.set_angle(0.5f);
  const struct {
    const char* name;
    vorsk::app::BasicSpot* spot;
    const char* drawn;
  } cases[] = {
      // 100 pixels of the line are left of the screen.
      {"plain", &plain, " at 0,10 from 100,0,800,12 "},
      {"outlined", &outlined, " at 0,9 from 100,0,800,14 "},
      {"turned", &turned, " from 0,0,1400,12 "},
  };
  plain.set_font(&font);
  plain.set_text(text);
  outlined.set_font(&font);
  outlined.set_text(text);
  turned.set_font(&font);
  turned.set_text(text);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingImage dest(800, 600);
    Kit::Graphics g(&dest);
    const vorsk::app::Size extent =
        c.spot == &turned ? turned.text_extent() : static_cast<StringSpot*>(c.spot)->text_extent();
    EXPECT_EQ(20020, extent.width);
    c.spot->set_size(extent);
    c.spot->set_position({-100, 10});
    ASSERT_NO_THROW(c.spot->draw(&g));
    ASSERT_EQ(1u, dest.mCalls.size());
    EXPECT_NE(std::string::npos, dest.mCalls[0].find(c.drawn)) << dest.mCalls[0];
  }
}

TEST_F(Spots, ImageSpotShowsItsSizeOfTheImageOrTheScaledSpot) {
  RecordingImage dest(400, 400);
  RecordingImage picture(64, 32, "pic");
  Kit::Graphics g(&dest);
  ImageSpot spot;
  spot.draw(&g); // no image: nothing
  spot.set_image(&picture);
  EXPECT_EQ(64, spot.image_size().width);
  spot.set_position({3, 4});
  spot.set_size({20, 10});
  spot.draw(&g);
  spot.set_scale(1.5f);
  spot.draw(&g);
  ASSERT_EQ(2u, dest.mCalls.size());
  EXPECT_NE(std::string::npos, dest.mCalls[0].find("Blit pic at 3,4 from 0,0,20,10"));
  EXPECT_NE(std::string::npos, dest.mCalls[1].find("BlitStretched pic to 3,4,30,15 from 0,0,64,32"));
}

// A strip of 4 x 2 cels of 10 x 20.
class Animation : public Spots {
protected:
  Animation() {
    strip.mNumCols = 4;
    strip.mNumRows = 2;
  }
  RecordingImage strip{40, 40, "strip"};
};

TEST_F(Animation, StepsThroughTheCelsRowByRowAndStopsAfterItsDuration) {
  AnimationSpot spot;
  spot.set_animation(&strip);
  spot.set_duration(0.8f);
  EXPECT_EQ(100, spot.frame_time_ms());
  spot.restart();
  struct Step {
    float dt;
    bool changed;
    int32_t x, y;
  };
  const Step steps[] = {{0.05f, false, 0, 0}, {0.05f, true, 10, 0}, {0.25f, true, 30, 0},
                        {0.3f, true, 20, 20}, {0.15f, true, 0, 0}, // at the duration: cel 0
                        {0.05f, true, 0, 0}};                       // past it: stopped
  for (const Step& s : steps) {
    SCOPED_TRACE(s.dt);
    EXPECT_EQ(s.changed, spot.update(s.dt));
    EXPECT_EQ(s.x, spot.source().x);
    EXPECT_EQ(s.y, spot.source().y);
  }
  EXPECT_FALSE(spot.is_playing()); // 0.85 s
  RecordingImage dest(100, 100);
  Kit::Graphics g(&dest);
  spot.draw(&g);
  EXPECT_TRUE(dest.mCalls.empty());
}

TEST_F(Animation, LoopsBackToTheFirstCel) {
  AnimationSpot spot;
  spot.set_animation(&strip);
  spot.set_duration(0.8f);
  spot.set_loop(true);
  spot.restart();
  spot.update(0.75f);
  EXPECT_EQ(7, spot.current_frame());
  EXPECT_TRUE(spot.update(0.1f));
  EXPECT_TRUE(spot.is_playing());
  EXPECT_EQ(0, spot.source().x);
  EXPECT_EQ(0, spot.source().y);
  spot.stop();
  EXPECT_FALSE(spot.update(0.1f));
}

TEST_F(Animation, AShortOrMissingDurationGivesOneHundredMillisecondsACel) {
  AnimationSpot tooShort;
  tooShort.set_animation(&strip);
  tooShort.set_duration(0.003f);
  EXPECT_EQ(100, tooShort.frame_time_ms());

  AnimationSpot noImage;
  noImage.set_duration(0.5f);
  EXPECT_EQ(500, noImage.frame_time_ms()); // one cel without an image

  AnimationSpot noDuration;
  noDuration.set_animation(&strip);
  noDuration.set_loop(true);
  noDuration.restart();
  EXPECT_EQ(0, noDuration.current_frame());
  noDuration.update(0.25f); // past its zero duration: back to the start, no division by zero
  EXPECT_TRUE(noDuration.is_playing());
  EXPECT_EQ(0, noDuration.current_frame());
}

// The drawing path follows the transform and the 3D flag.
TEST_F(Animation, DrawsPlainScaledOrTransformed) {
  struct Case {
    bool accelerated;
    float angle, scale, fx;
    const char* call;
  };
  const Case cases[] = {
      {true, 0.0f, 1.0f, 0.0f, "Blit strip at 50,60 from 10,0,10,20"},
      {false, 0.5f, 1.0f, 0.25f, "Blit strip at 50,60 from 10,0,10,20"}, // no rotation in software
      {false, 0.0f, 2.0f, 0.0f, "BlitStretched strip to 46,51,20,40 from 10,0,10,20"},
      {true, 0.0f, 2.0f, 0.0f, "BlitMatrix strip"},
      {true, 0.0f, 1.0f, 0.25f, "BlitMatrix strip"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    display.display().mIs3D = c.accelerated;
    AnimationSpot spot;
    spot.set_animation(&strip);
    spot.set_duration(0.8f);
    spot.set_angle(c.angle);
    spot.set_scale(c.scale);
    spot.set_float_position(50.0f + c.fx, 60.0f);
    spot.restart();
    spot.seek(0.1f);
    RecordingImage dest(200, 200);
    Kit::Graphics g(&dest);
    spot.draw(&g);
    ASSERT_EQ(1u, dest.mCalls.size());
    EXPECT_EQ(0u, dest.mCalls[0].find(c.call)) << dest.mCalls[0];
    display.display().mIs3D = false;
  }
}

TEST_F(Animation, AdditiveDrawingRestoresTheModeAndAMoveDropsTheFraction) {
  AnimationSpot spot;
  spot.set_animation(&strip);
  spot.set_duration(0.8f);
  spot.set_additive();
  spot.restart();
  RecordingImage dest(200, 200);
  Kit::Graphics g(&dest);
  spot.draw(&g);
  EXPECT_NE(std::string::npos, dest.mCalls.at(0).find(" m1"));
  EXPECT_EQ(Kit::DrawMode::Normal, g.GetDrawMode());

  spot.set_float_position(1.75f, 2.5f);
  float x = 0, y = 0;
  spot.float_position(x, y);
  EXPECT_FLOAT_EQ(1.75f, x);
  EXPECT_FLOAT_EQ(2.5f, y);
  spot.set_position({4, 4});
  spot.float_position(x, y);
  EXPECT_FLOAT_EQ(4.0f, x);
}

TEST_F(Animation, ACloneIsStoppedWithTheSameStripAndLooks) {
  AnimationSpot spot;
  spot.set_animation(&strip);
  spot.set_duration(0.8f);
  spot.set_loop(true);
  spot.set_scale(0.5f);
  spot.set_position({7, 7});
  spot.restart();
  std::unique_ptr<AnimationSpot> copy(spot.clone());
  EXPECT_EQ(&strip, copy->image());
  EXPECT_EQ(800, copy->duration_ms());
  EXPECT_FALSE(copy->is_playing());
  EXPECT_EQ(0, copy->position().x);
  copy->restart();
  copy->update(0.85f);
  EXPECT_TRUE(copy->is_playing()); // the loop came along
}

} // namespace

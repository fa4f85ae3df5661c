// One frame drawn the way a screen draws: a panel in nested states with a
// fill, a nine-part box, clipped lines, a tinted additive sprite, a rotated
// and a scaled sprite and a colour-coded paragraph, then a frame outline.
// The destination's log is the exact sequence of drawing calls.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Transform.h"
#include "support/FixedWidthFont.h"
#include "support/RecordingImage.h"

namespace {

using Kit::Color;
using Kit::Graphics;
using Kit::Rect;
using Kit::Transform;

TEST(TracedFrame, GivesExactlyTheDrawingCallsOfTheFrame) {
  test::RecordingImage screen(320, 240, "screen");
  test::RecordingImage skin(30, 30, "skin");
  test::RecordingImage ball(16, 16, "ball");
  test::FixedWidthFont font; // 10 pixels a character, line spacing 14
  Graphics g(&screen);
  g.SetFont(&font);

  g.PushState(); // the panel
  g.Translate(20, 10);
  g.ClipRect(0, 0, 200, 100);
  g.SetColor(Color(0, 0, 0, 128));
  g.FillRect(-5, -5, 300, 20);
  g.DrawImageBox(Rect(0, 0, 30, 30), Rect(0, 0, 55, 30), &skin);

  g.PushState(); // lines
  g.SetColor(Color(255, 255, 0));
  g.DrawLine(-10, 50, 250, 50);
  g.DrawLine(100, 80, 140, 120);
  g.PopState();

  g.PushState(); // a glow
  g.SetColorizeImages(true);
  g.SetColor(Color(255, 128, 0, 200));
  g.SetDrawMode(Kit::DrawMode::Additive);
  g.DrawImage(&ball, 190, 90);
  g.PopState();

  Transform turn;
  turn.Rotate(0.5f);
  turn.Translate(2, 3);
  g.DrawImageTransform(&ball, turn, Rect(0, 0, 16, 16), 100, 40);
  Transform grow;
  grow.Scale(2, 2);
  g.DrawImageTransform(&ball, grow, Rect(0, 0, 16, 16), 150, 40);

  int32_t widest = 0;
  const int32_t height = g.WriteWordWrapped(
      Rect(10, 60, 120, 0), "^FF0000^Big^FFFFFF^ sale\nx^^2 + y = 1 today", -1, -1, &widest);
  EXPECT_EQ(Color(0, 0, 0, 128), g.mColor);
  g.PopState();

  g.DrawRect(0, 0, 319, 239);
  g.ClipRect(0, 0, 100, 100);
  g.DrawRect(90, 90, 20, 5);

  const std::string white = " c=255,255,255,255 m0";
  const std::string skinAt = "Blit skin at ";
  const std::string panel = " clip 20,10,200,100";
  const std::vector<std::string> expected{
      "FillRect 20,10,200,15 c=0,0,0,128 m0",
      // The box: corners, then top and bottom tiles, left and right, centre.
      skinAt + "20,10 from 0,0,10,10" + white,
      skinAt + "65,10 from 20,0,10,10" + white,
      skinAt + "20,30 from 0,20,10,10" + white,
      skinAt + "65,30 from 20,20,10,10" + white,
      skinAt + "30,10 from 10,0,10,10" + white,
      skinAt + "30,30 from 10,20,10,10" + white,
      skinAt + "40,10 from 10,0,10,10" + white,
      skinAt + "40,30 from 10,20,10,10" + white,
      skinAt + "50,10 from 10,0,10,10" + white,
      skinAt + "50,30 from 10,20,10,10" + white,
      skinAt + "60,10 from 10,0,5,10" + white,
      skinAt + "60,30 from 10,20,5,10" + white,
      skinAt + "20,20 from 0,10,10,10" + white,
      skinAt + "65,20 from 20,10,10,10" + white,
      skinAt + "30,20 from 10,10,10,10" + white,
      skinAt + "40,20 from 10,10,10,10" + white,
      skinAt + "50,20 from 10,10,10,10" + white,
      skinAt + "60,20 from 10,10,5,10" + white,
      // Lines end on the clip's last column and row.
      "DrawLine 20,60 219,60 c=255,255,0,255 m0",
      "DrawLine 120,90 139,109 c=255,255,0,255 m0",
      "Blit ball at 210,100 from 0,0,10,10 c=255,128,0,200 m1",
      // Rotated about its centre at (94.5, 35.5), truncated, then translated.
      "BlitRotated ball at 114,45 from 0,0,16,16" + panel + white + " angle 0.5 centre 8,8",
      "BlitStretched ball to 154,34,32,32 from 0,0,16,16" + panel + white + " fast0",
      // Text positions reach the font untranslated; colours carry across
      // lines, and "^^" writes one '^'.
      "Text \"\" at 10,67 c=0,0,0,128",
      "Text \"Big\" at 10,67 c=255,0,0,128",
      "Text \" sale\" at 40,67 c=255,255,255,128",
      "Text \"x^2 + y = 1\" at 10,81 c=255,255,255,128",
      "Text \"today\" at 10,95 c=255,255,255,128",
      // The frame outline fits: one call, drawn by the image as four fills.
      "DrawRect 0,0,319,239 c=0,0,0,255 m0",
      "FillRect 0,0,320,1 c=0,0,0,255 m0",
      "FillRect 0,239,320,1 c=0,0,0,255 m0",
      "FillRect 0,1,1,238 c=0,0,0,255 m0",
      "FillRect 319,1,1,238 c=0,0,0,255 m0",
      // One that crosses the clip is four clipped fills.
      "FillRect 90,90,10,1 c=0,0,0,255 m0",
      "FillRect 90,95,10,1 c=0,0,0,255 m0",
      "FillRect 90,91,1,4 c=0,0,0,255 m0",
      "FillRect 0,0,0,0 c=0,0,0,255 m0",
  };
  EXPECT_EQ(expected, screen.mCalls);
  EXPECT_EQ(7 + 2 * 14 + 4, height);
  EXPECT_EQ(110, widest);
}

} // namespace

// The full-screen letterbox: a frame fitted whole into an output of any size,
// and the pointer mapped back onto the pixel drawn under it.
#include <gtest/gtest.h>

#include "platform/letterbox.h"

#include <cstdlib>

namespace {

using platform::fit_frame;
using platform::frame_point;
using platform::Letterbox;
using platform::output_point;
namespace pw = platform::window;

struct Fit {
  int frame_w, frame_h, out_w, out_h;
  pw::Rect shown;
};

// Outputs as wide, wider, taller, smaller and of odd sizes.
const Fit fits[] = {
    {800, 600, 800, 600, {0, 0, 800, 600}},       {800, 600, 1024, 768, {0, 0, 1024, 768}},
    {800, 600, 1920, 1080, {240, 0, 1680, 1080}}, {800, 600, 1366, 768, {171, 0, 1195, 768}},
    {800, 600, 1280, 1024, {0, 32, 1280, 992}},   {800, 600, 1080, 1920, {0, 555, 1080, 1365}},
    {800, 600, 1001, 333, {278, 0, 722, 333}},    {800, 600, 333, 1001, {0, 375, 333, 625}},
    {800, 600, 400, 300, {0, 0, 400, 300}},       {640, 480, 801, 601, {0, 0, 801, 601}},
    {200, 150, 1023, 767, {0, 0, 1023, 767}},     {3, 1, 7, 7, {0, 2, 7, 4}},
};

TEST(Letterbox, FitsTheFrameWholeAndCentred) {
  for (const Fit& f : fits) {
    const Letterbox box = fit_frame(f.frame_w, f.frame_h, f.out_w, f.out_h);
    SCOPED_TRACE(::testing::Message()
                 << f.frame_w << "x" << f.frame_h << " in " << f.out_w << "x" << f.out_h);
    EXPECT_EQ(box.shown, f.shown) << box.shown.left << "," << box.shown.top << ","
                                  << box.shown.right << "," << box.shown.bottom;
    // One side fills the output; the bars on the other differ by a pixel at most.
    const int bar_x = f.out_w - box.shown.width(), bar_y = f.out_h - box.shown.height();
    EXPECT_TRUE(bar_x == 0 || bar_y == 0);
    EXPECT_LE(std::abs((f.out_w - box.shown.right) - box.shown.left), 1);
    EXPECT_LE(std::abs((f.out_h - box.shown.bottom) - box.shown.top), 1);
  }
}

TEST(Letterbox, NothingIsShownWhenEitherSizeIsEmpty) {
  const int sizes[][4] = {{0, 600, 800, 600},
                          {800, 0, 800, 600},
                          {800, 600, 0, 600},
                          {800, 600, 800, 0},
                          {800, 600, -5, 600}};
  for (const auto& s : sizes) {
    const Letterbox box = fit_frame(s[0], s[1], s[2], s[3]);
    EXPECT_EQ(box.shown, pw::Rect{}) << s[0] << " " << s[1] << " " << s[2] << " " << s[3];
    EXPECT_EQ(frame_point(box, pw::Point{17, 5}), (pw::Point{17, 5}));
  }
}

TEST(Letterbox, EveryShownPixelMapsIntoTheFrameAndTheBarsOutside) {
  for (const Fit& f : fits) {
    const Letterbox box = fit_frame(f.frame_w, f.frame_h, f.out_w, f.out_h);
    SCOPED_TRACE(::testing::Message()
                 << f.frame_w << "x" << f.frame_h << " in " << f.out_w << "x" << f.out_h);
    int last = -1;
    for (int x = box.shown.left; x < box.shown.right; ++x) {
      const pw::Point p = frame_point(box, pw::Point{x, box.shown.top});
      ASSERT_GE(p.x, last) << x;
      ASSERT_LT(p.x, f.frame_w) << x;
      last = p.x;
    }
    last = -1;
    for (int y = box.shown.top; y < box.shown.bottom; ++y) {
      const pw::Point p = frame_point(box, pw::Point{box.shown.left, y});
      ASSERT_GE(p.y, last) << y;
      ASSERT_LT(p.y, f.frame_h) << y;
      last = p.y;
    }
    // The corners: exact when enlarged, within the pixels one output pixel
    // covers when shrunk.
    const int slack = box.shown.width() >= f.frame_w ? 0 : f.frame_w / box.shown.width();
    const pw::Point first = frame_point(box, pw::Point{box.shown.left, box.shown.top});
    EXPECT_LE(first.x, slack);
    EXPECT_LE(first.y, slack);
    const pw::Point last_pixel =
        frame_point(box, pw::Point{box.shown.right - 1, box.shown.bottom - 1});
    EXPECT_GE(last_pixel.x, f.frame_w - 1 - slack);
    EXPECT_GE(last_pixel.y, f.frame_h - 1 - slack);
    const pw::Point before = frame_point(box, pw::Point{box.shown.left - 1, box.shown.top - 1});
    EXPECT_LT(before.x, 0);
    EXPECT_LT(before.y, 0);
    const pw::Point after = frame_point(box, pw::Point{box.shown.right, box.shown.bottom});
    EXPECT_GE(after.x, f.frame_w);
    EXPECT_GE(after.y, f.frame_h);
  }
}

TEST(Letterbox, PointerMapsBackOntoTheDrawnPixel) {
  for (const Fit& f : fits) {
    const Letterbox box = fit_frame(f.frame_w, f.frame_h, f.out_w, f.out_h);
    SCOPED_TRACE(::testing::Message()
                 << f.frame_w << "x" << f.frame_h << " in " << f.out_w << "x" << f.out_h);
    const bool enlarged = box.shown.width() >= f.frame_w;
    if (enlarged) {
      // Each frame pixel is drawn where a click reaches it again.
      for (int x = 0; x < f.frame_w; ++x)
        ASSERT_EQ(frame_point(box, output_point(box, pw::Point{x, 0})).x, x) << x;
      for (int y = 0; y < f.frame_h; ++y)
        ASSERT_EQ(frame_point(box, output_point(box, pw::Point{0, y})).y, y) << y;
    } else {
      // Shrunk: a click comes back within the output pixel next to it.
      for (int x = box.shown.left; x < box.shown.right; ++x) {
        const pw::Point back = output_point(box, frame_point(box, pw::Point{x, box.shown.top}));
        ASSERT_LE(std::abs(back.x - x), 1) << x;
      }
    }
    // A click on the centre of a drawn button lands on that button.
    const pw::Rect button{f.frame_w / 4, f.frame_h / 4, f.frame_w - f.frame_w / 4,
                          f.frame_h - f.frame_h / 4};
    const pw::Point at = output_point(
        box, pw::Point{(button.left + button.right) / 2, (button.top + button.bottom) / 2});
    EXPECT_TRUE(box.shown.contains(at));
    EXPECT_TRUE(button.contains(frame_point(box, at)));
  }
}

} // namespace

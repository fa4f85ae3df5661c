#include <gtest/gtest.h>

#include "platform/desktop.h"
#include "platform/headless/desktop_control.h"

namespace {

struct Reset {
  ~Reset() { platform::headless::reset_desktop_mode(); }
};

TEST(Desktop, HeadlessStartsAt800x600In32BitsAndTakesTheModeATestSets) {
  Reset reset;
  const auto start = platform::desktop::current_mode();
  EXPECT_EQ(start.width, 800);
  EXPECT_EQ(start.height, 600);
  EXPECT_EQ(start.bits_per_pixel, 32);
  EXPECT_EQ(start.red_mask, 0x00FF0000u);
  EXPECT_EQ(start.refresh_hz, 60);

  platform::headless::set_desktop_mode(platform::desktop::mode_rgb565(1024, 768, 75));
  const auto set = platform::desktop::current_mode();
  EXPECT_EQ(set.width, 1024);
  EXPECT_EQ(set.bits_per_pixel, 16);
  EXPECT_EQ(set.green_mask, 0x07E0u);
  EXPECT_EQ(set.refresh_hz, 75);
}

} // namespace

/*
 * Checks that the headless desktop starts in 1024 × 768 at 32 bits and 60 Hz with red in bits 16
 * to 23, and that current_mode then reports a mode set through the headless control.
 */
#include <gtest/gtest.h>

#include "platform/desktop.h"
#include "platform/headless/desktop_control.h"

namespace {

// Puts the default mode back when the test leaves, even through a failed assertion, so later tests
// see the start mode.
struct Reset {
  ~Reset() { platform::headless::reset_desktop_mode(); }
};

// The start holds a windowed 800 x 600 game with its frame.
TEST(Desktop, HeadlessStartsAt1024x768In32BitsAndTakesTheModeATestSets) {
  Reset reset;
  const auto start = platform::desktop::current_mode();
  EXPECT_EQ(start.width, 1024);
  EXPECT_EQ(start.height, 768);
  EXPECT_EQ(start.bits_per_pixel, 32);
  EXPECT_EQ(start.red_mask, 0x00FF0000u);
  EXPECT_EQ(start.refresh_hz, 60);

  platform::headless::set_desktop_mode(platform::desktop::mode_rgb565(1280, 1024, 75));
  const auto set = platform::desktop::current_mode();
  EXPECT_EQ(set.width, 1280);
  EXPECT_EQ(set.bits_per_pixel, 16);
  EXPECT_EQ(set.green_mask, 0x07E0u);
  EXPECT_EQ(set.refresh_hz, 75);
}

} // namespace

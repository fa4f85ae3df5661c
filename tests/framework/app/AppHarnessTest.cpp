// The application run end to end on the headless platform: exactly N updates
// of the real main loop, the presented frame, the same run twice, and the
// settings a closed run leaves for the next start.

#include <gtest/gtest.h>

#include "framework/app/AppHarness.h"
#include "framework/graphics/DDInterface.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/ddraw.h"
#include "platform/headless/debugger_control.h"
#include "platform/headless/faults.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

namespace win = platform::window;
using testsupport::AppHarness;

// An opaque fill as the screen shows it: a 32-bit surface keeps c x 255 / 256
// of each channel; a 16-bit one keeps the top bits of c + 1, which the
// capture widens by repeating them.
uint32_t Argb(const Kit::Color& c, int depth) {
  if (depth == 32) {
    auto keep = [](int v) { return uint32_t(v * 255 >> 8); };
    return 0xFF000000u | keep(c.mRed) << 16 | keep(c.mGreen) << 8 | keep(c.mBlue);
  }
  auto top = [](int v, int bits) {
    const uint32_t mask = (1u << bits) - 1;
    const uint32_t kept = (uint32_t(v + 1) * mask >> 8) & mask;
    return (kept << (8 - bits) | kept >> (2 * bits - 8)) & 0xFF;
  };
  return 0xFF000000u | top(c.mRed, 5) << 16 | top(c.mGreen, 6) << 8 | top(c.mBlue, 5);
}

// The harness's picture after a number of updates, drawn here rectangle by
// rectangle: background, the bar grown one pixel per update, the box.
std::vector<uint32_t> ExpectedFrame(const testsupport::HarnessApp& app, int updates,
                                    bool boxClicked, int depth = 32) {
  const int w = app.mWidth, h = app.mHeight;
  std::vector<uint32_t> pixels(size_t(w) * size_t(h), Argb(app.mBackground.mColor, depth));
  auto fill = [&](int x0, int y0, int rw, int rh, uint32_t color) {
    for (int y = y0; y < y0 + rh; ++y)
      for (int x = x0; x < x0 + rw; ++x) pixels[size_t(y) * size_t(w) + size_t(x)] = color;
  };
  const int barWidth = w - 20;
  const int filled = std::min(updates, barWidth);
  fill(10, 10, filled, 20, Argb(app.mBar.mBar, depth));
  fill(10 + filled, 10, barWidth - filled, 20, Argb(app.mBar.mRest, depth));
  fill(10, 40, 60, 40, Argb(boxClicked ? app.mBox.mClickedColor : app.mBox.mColor, depth));
  return pixels;
}

// Where two frames differ, for the failure message.
std::string Difference(const std::vector<uint32_t>& expected, const std::vector<uint32_t>& actual,
                       int width) {
  if (expected.size() != actual.size())
    return "sizes " + std::to_string(expected.size()) + " and " + std::to_string(actual.size());
  int count = 0;
  std::string first;
  for (size_t i = 0; i < expected.size(); ++i) {
    if (expected[i] == actual[i]) continue;
    if (count++ == 0) {
      char text[96];
      std::snprintf(text, sizeof text, "first at (%d, %d): %08X, not %08X", int(i) % width,
                    int(i) / width, actual[i], expected[i]);
      first = text;
    }
  }
  return count == 0 ? "" : std::to_string(count) + " pixels differ, " + first;
}

TEST(AppHarness, RunsExactlyNUpdatesAndPresentsTheirFrame) {
  AppHarness harness;
  ASSERT_TRUE(harness.RunUpdates(37));
  EXPECT_EQ(37, harness.app().mUpdateCount);
  EXPECT_EQ(37, harness.app().mBar.mUpdates);

  // The reference goes through a PNG file like the frame, so both are
  // compared as files of the same writer and reader.
  const std::string reference = harness.folder() + "/reference.png";
  ASSERT_TRUE(testsupport::WritePng(reference, 320, 240, ExpectedFrame(harness.app(), 37, false)));
  const std::string frame = harness.folder() + "/frame.png";
  ASSERT_TRUE(harness.WriteFramePng(frame));
  int32_t rw = 0, rh = 0, fw = 0, fh = 0;
  std::vector<uint32_t> expected, actual;
  ASSERT_TRUE(testsupport::ReadPng(reference, &rw, &rh, &expected));
  ASSERT_TRUE(testsupport::ReadPng(frame, &fw, &fh, &actual));
  EXPECT_EQ(320, fw);
  EXPECT_EQ(240, fh);
  EXPECT_EQ("", Difference(expected, actual, 320));

  // Going on adds exactly the updates asked for.
  ASSERT_TRUE(harness.RunUpdates(3));
  EXPECT_EQ(40, harness.app().mUpdateCount);
  EXPECT_EQ("", Difference(ExpectedFrame(harness.app(), 40, false), harness.Frame(), 320));
}

struct RunResult {
  std::string trace;
  std::vector<uint32_t> frame;
  std::vector<int32_t> clicks;
};

RunResult RunWithAClick() {
  AppHarness harness;
  RunResult run;
  harness.RunUpdates(10);
  harness.Post(win::wm_mousemove, 0, AppHarness::At(30, 50));
  harness.Post(win::wm_lbuttondown, win::mk_lbutton, AppHarness::At(30, 50));
  harness.Post(win::wm_lbuttonup, 0, AppHarness::At(30, 50));
  harness.RunUpdates(30);
  run.trace = harness.app().mTrace;
  run.frame = harness.Frame();
  run.clicks = harness.app().mBox.mClicks;
  EXPECT_EQ("", Difference(ExpectedFrame(harness.app(), 40, true), run.frame, 320));
  return run;
}

TEST(AppHarness, TwoRunsGiveTheSameTraceAndPixels) {
  const RunResult first = RunWithAClick();
  const RunResult second = RunWithAClick();
  EXPECT_EQ(std::vector<int32_t>{1}, first.clicks);
  EXPECT_EQ(first.trace, second.trace);
  EXPECT_TRUE(first.frame == second.frame);
  EXPECT_EQ(40, std::count(first.trace.begin(), first.trace.end(), 'U'));
  // One update per interval: a sleep between every two updates.
  EXPECT_EQ(std::string::npos, first.trace.find("UU")) << first.trace;
  EXPECT_NE(std::string::npos, first.trace.find("URS")) << first.trace;
}

// Alt+Enter goes to full screen; Alt+F4 then closes the run, whose settings
// the next start reads back.
TEST(AppHarness, AltF4ClosesAndTheNextStartReadsTheSettings) {
  AppHarness harness;
  harness.RunUpdates(3);
  harness.app().SetMusicVolume(0.4);
  harness.app().SetSfxVolume(0.25);
  harness.Send(win::wm_syskeydown, win::vk_return, 1 << 29);
  EXPECT_FALSE(harness.app().mIsWindowed);
  harness.Send(win::wm_syskeydown, win::vk_f4, 1 << 29);
  EXPECT_FALSE(harness.RunUpdates(100));
  EXPECT_TRUE(harness.app().mShutdown);
  EXPECT_TRUE(harness.app().mClosing);
  EXPECT_LT(harness.app().mUpdateCount, 100);

  harness.Restart();
  EXPECT_FALSE(harness.app().mIsWindowed);
  EXPECT_FALSE(harness.app().mIsPhysWindowed);
  EXPECT_DOUBLE_EQ(0.4, harness.app().mMusicVolume);
  EXPECT_DOUBLE_EQ(0.25, harness.app().mSfxVolume);
  // The full-screen frame, in the 16 bits asked of a full-screen display.
  ASSERT_TRUE(harness.RunUpdates(5));
  EXPECT_EQ("", Difference(ExpectedFrame(harness.app(), 5, false, 16), harness.Frame(), 320));
}

TEST(AppHarness, TheRunEndsWithItsStatistics) {
  std::vector<std::string> lines;
  platform::process::set_debug_output_hook([&](const std::string& s) { lines.push_back(s); });
  {
    AppHarness harness;
    harness.RunUpdates(50);
  }
  platform::process::set_debug_output_hook(nullptr);
  auto find = [&](const std::string& start) {
    for (const std::string& line : lines)
      if (line.compare(0, start.size(), start) == 0) return line;
    return std::string();
  };
  EXPECT_EQ("Update Count  = 50\r\n", find("Update Count"));
  EXPECT_EQ("Seconds       = 0.5\r\n", find("Seconds"));
  // The first interval is slept before the first update.
  EXPECT_EQ("Sleep Count   = 50\r\n", find("Sleep Count"));
  // On the virtual clock drawing takes no time: no frame rate to give.
  EXPECT_EQ("Draw Time     = 0\r\n", find("Draw Time"));
  EXPECT_EQ("Screen Blt    = 0\r\n", find("Screen Blt"));
  EXPECT_EQ("", find("Avg FPS"));
  EXPECT_NE("", find("Draw Count    = "));
}

// A 3D display that cannot start falls back to 2D without a word, and the
// run goes on drawing.
TEST(AppHarness, AFailing3DStartFallsBackTo2DSilently) {
  AppHarness harness;
  harness.RunUpdates(2);
  harness.ScriptBoxes({});
  platform::faults::inject("d3d.CreateDevice", 1, uint32_t(platform::DDERR_INVALIDOBJECT));
  harness.app().Set3DAcceleration(true);
  EXPECT_FALSE(harness.app().Is3DAccelerated());
  EXPECT_TRUE(harness.app().mDDInterface->mInitialized);
  EXPECT_TRUE(harness.app().mUserChanged3DSetting);
  EXPECT_EQ(std::vector<std::string>{}, harness.BoxTexts());
  ASSERT_TRUE(harness.RunUpdates(3));
  EXPECT_EQ("", Difference(ExpectedFrame(harness.app(), 5, false), harness.Frame(), 320));
}

} // namespace

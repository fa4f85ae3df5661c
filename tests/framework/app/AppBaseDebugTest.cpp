// The debug keys and what they show: screenshots, the image report, the
// overlay in the frame's corner, video statistics, the profiler, single
// steps and speed; the 3D verdict and the questions about acceleration.

#include <gtest/gtest.h>

#include "framework/app/AppHarness.h"
#include "framework/app/DebugOverlay.h"
#include "framework/app/PerfReport.h"
#include "framework/graphics/D3DInterface.h"
#include "framework/graphics/D3DTester.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/TextureData.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/headless/ddraw_control.h"
#include "platform/headless/message_box_script.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace win = platform::window;
using testsupport::AppHarness;

// Each test gets a fresh harness; its folder receives the screenshots and the image report.
class DebugKeys : public ::testing::Test {
protected:
  Kit::AppBase& app() { return harness.app(); }
  // A key as the user gives it: queued, then handled by the loop's next steps.
  void Key(int key, bool down = true) {
    harness.Send(down ? win::wm_keydown : win::wm_keyup, win::WParam(key));
    // Deferred messages are drained until none is left, so a key's effect is complete before the
    // test looks.
    while (app().ProcessDeferredMessages(true)) {
    }
  }
  // Holds the modifiers around one key press.
  void Press(std::vector<int> modifiers, int key) {
    for (int m : modifiers) Key(m);
    Key(key);
    Key(key, false);
    // Modifiers go up in the order they went down, after the key itself is released.
    for (int m : modifiers) Key(m, false);
  }
  // Ctrl+Alt+D toggles, so a second call turns the debug keys off again.
  void TurnOn() { Press({win::vk_control, win::vk_menu}, 'D'); }
  bool Exists(const std::string& name) const {
    return std::filesystem::exists(harness.folder() + "/" + name);
  }

  AppHarness harness;
};

TEST_F(DebugKeys, CtrlAltDTogglesThemAndF11WritesTheNextScreenshot) {
  // Two updates first, so there is a frame to capture.
  harness.RunUpdates(2);
  Press({}, win::vk_f11);
  EXPECT_FALSE(Exists("_screenshots")); // off: an ordinary key
  TurnOn();
  EXPECT_TRUE(app().mDebugKeysEnabled);
  Press({}, win::vk_f11);
  Press({}, win::vk_f11);
  // Screenshots are numbered from 1, one file per press.
  EXPECT_TRUE(Exists("_screenshots/image1.png"));
  EXPECT_TRUE(Exists("_screenshots/image2.png"));
  // Shift+F11 writes the image report instead of a screenshot, so no third image appears.
  Press({win::vk_shift}, win::vk_f11);
  EXPECT_TRUE(Exists("_dump/imagelist.html"));
  EXPECT_FALSE(Exists("_screenshots/image3.png"));
  TurnOn();
  EXPECT_FALSE(app().mDebugKeysEnabled);
  Press({}, win::vk_f11);
  EXPECT_FALSE(Exists("_screenshots/image3.png"));
}

// Which keys are consumed and which go on to the widgets.
TEST_F(DebugKeys, ConsumedKeysDoNotReachTheWidgets) {
  TurnOn();
  // No answers scripted: the boxes some keys show are only logged.
  harness.ScriptBoxes({});
  const struct {
    std::vector<int> modifiers;
    int key;
    bool consumed;
  } cases[] = {
      {{}, win::vk_f8, true},           {{}, win::vk_f10, true},
      {{win::vk_shift}, win::vk_f10, true}, {{}, win::vk_f11, true},
      {{}, win::vk_f2, false},          {{}, win::vk_f2, false},
      {{}, win::vk_f3, false},          {{}, win::vk_f3, false},
      {{win::vk_menu}, 'R', false},     {{}, 'R', false},
      {{}, win::vk_f1, false},
  };
  for (const auto& c : cases) {
    for (int m : c.modifiers) Key(m);
    Key(c.key);
    // A key the debug handling consumes never reaches the widget manager, so IsKeyDown shows
    // whether it was passed on. F2 and F3 come twice so the second press undoes the first one's
    // toggle.
    EXPECT_EQ(!c.consumed, app().mWidgetManager->IsKeyDown(c.key)) << c.key;
    Key(c.key, false);
    for (int m : c.modifiers) Key(m, false);
  }
}

TEST_F(DebugKeys, F10StepsAndSlowsTheLoop) {
  TurnOn();
  Press({}, win::vk_f10);
  EXPECT_EQ(1, app().mStepMode);
  // The loop's steps: messages, then the one update, then held.
  const int32_t before = app().mUpdateCount;
  // Six loop steps in step mode give exactly one update; the mode then moves to 2, holding the
  // loop.
  for (int i = 0; i < 6; ++i) app().ProcessStep(nullptr);
  EXPECT_EQ(before + 1, app().mUpdateCount);
  EXPECT_EQ(2, app().mStepMode);
  // Shift+F10 leaves step mode altogether.
  Press({win::vk_shift}, win::vk_f10);
  EXPECT_EQ(0, app().mStepMode);
  // Ctrl+F10 toggles the update multiplier between a quarter and full speed.
  Press({win::vk_control}, win::vk_f10);
  EXPECT_EQ(0.25, app().mUpdateMultiplier);
  Press({win::vk_control}, win::vk_f10);
  EXPECT_EQ(1.0, app().mUpdateMultiplier);
}

TEST_F(DebugKeys, F2ProfilesUntilPressedAgain) {
  TurnOn();
  harness.ScriptBoxes({});
  Press({}, win::vk_f2);
  EXPECT_TRUE(Kit::PerfReport::IsRunning());
  harness.RunUpdates(3);
  // The second press stops profiling and shows the results in one box whose text starts with the
  // total time.
  Press({}, win::vk_f2);
  EXPECT_FALSE(Kit::PerfReport::IsRunning());
  const auto boxes = platform::headless::message_box_log();
  ASSERT_EQ(1u, boxes.size());
  EXPECT_EQ("Perf Results", boxes[0].caption);
  EXPECT_EQ(0u, boxes[0].text.find("Total Time: ")) << boxes[0].text;
}

TEST_F(DebugKeys, ShiftF8SwitchesTheRendererAndSaysSo) {
  TurnOn();
  harness.ScriptBoxes({});
  Press({win::vk_shift}, win::vk_f8);
  // Read after the switch, so the box is expected to report the new mode.
  const std::string mode = app().Is3DAccelerated() ? "ON" : "OFF";
  EXPECT_EQ(std::vector<std::string>{"[Mode Switch] 3D-Mode: " + mode}, harness.BoxTexts());
  // The flag marks a user change, which the end-of-run acceleration question looks at.
  EXPECT_TRUE(app().mUserChanged3DSetting);
}

// F3 shows the frame rate in the frame's corner; Shift+F3 switches to the
// mouse position.
TEST_F(DebugKeys, TheOverlaySitsInTheCornerOfEachFrame) {
  TurnOn();
  Press({}, win::vk_f3);
  EXPECT_TRUE(app().mShowFPS);
  // 150 updates on the virtual clock give the overlay time to measure its rate.
  harness.RunUpdates(150);
  ASSERT_NE(nullptr, app().mStatsOverlay);
  Kit::DDImage* image = app().mStatsOverlay->GetImage();
  ASSERT_NE(nullptr, image);
  EXPECT_EQ(50, image->mWidth);
  // One frame per update on the virtual clock: about 100 a second.
  const std::string rate = app().mStatsOverlay->GetText();
  ASSERT_EQ(0u, rate.find("FPS: ")) << rate;
  EXPECT_NEAR(100, std::stoi(rate.substr(5)), 1) << rate;
  const std::vector<uint32_t> frame = harness.Frame();
  const int w = app().mWidth, h = app().mHeight;
  // The overlay sits 10 pixels in from the right and bottom: with its width of 50, left = w - 60;
  // for an 800-wide frame x runs 740 to 789.
  const int left = w - 60, top = h - image->mHeight - 10;
  int black = 0, white = 0;
  for (int y = top; y < h - 10; ++y)
    for (int x = left; x < w - 10; ++x) {
      // The alpha byte is masked off before comparing colours.
      const uint32_t p = frame[size_t(y * w + x)] & 0xFFFFFF;
      black += p == 0;
      white += (p & 0xFF) >= 0xC0 && (p >> 8 & 0xFF) >= 0xC0 && (p >> 16) >= 0xC0;
    }
  // Over half the overlay's pixels must be its black background, and more than five near-white for
  // the text.
  EXPECT_GT(black, 50 * image->mHeight / 2);
  EXPECT_GT(white, 5);
  // Outside it the background stays.
  EXPECT_EQ(frame[size_t((top - 1) * w + left)], frame[size_t(5 * w + 5)]);

  // The mouse position is posted before the switch, so mode 1 shows "12,34".
  harness.Post(win::wm_mousemove, 0, AppHarness::At(12, 34));
  Press({win::vk_shift}, win::vk_f3);
  EXPECT_EQ(1, app().mShowFPSMode);
  harness.RunUpdates(2);
  EXPECT_EQ("12,34", app().mStatsOverlay->GetText());
  Press({win::vk_shift}, win::vk_f3);
  EXPECT_EQ(0, app().mShowFPSMode);
  Press({}, win::vk_f3);
  EXPECT_FALSE(app().mShowFPS);
}

// A texture record of an image, as the renderer would leave it.
void GiveTextures(Kit::MemoryImage& image, int32_t format, int32_t bytes) {
  image.mTextureData = new Kit::TextureData();
  image.mTextureData->mPixelFormat = format;
  image.mTextureData->mTexMemSize = bytes;
}

TEST_F(DebugKeys, F8ShowsTheVideoStatistics) {
  // A 64 MiB budget for this test; the end sets 256 MiB back for the tests after it.
  platform::headless::set_video_memory_budget(64u << 20);
  auto a = std::make_unique<Kit::MemoryImage>(&app());
  auto b = std::make_unique<Kit::MemoryImage>(&app());
  auto c = std::make_unique<Kit::MemoryImage>(&app());
  // The expected report follows from these sizes: A8R8G8B8 holds 2048 + 512 = 2,560 KB in two
  // images, Palette8 66,560 bytes = 65 KB, together 2,625 KB.
  GiveTextures(*a, Kit::TEXTURE_FORMAT_A8R8G8B8, 2048 * 1024);
  GiveTextures(*b, Kit::TEXTURE_FORMAT_A8R8G8B8, 512 * 1024);
  GiveTextures(*c, Kit::TEXTURE_FORMAT_PALETTE8, 65536 + 1024);
  TurnOn();
  harness.ScriptBoxes({});
  Press({}, win::vk_f8);
  const uint64_t total = platform::headless::video_memory_budget();
  const uint64_t used = platform::headless::video_memory_in_use();
  ASSERT_GT(used, 0u); // the window's surfaces
  // Thousands separated by commas, inserted from the right: "2625" becomes "2,625".
  auto kb = [](uint64_t bytes) {
    std::string digits = std::to_string(bytes / 1024);
    for (int i = int(digits.size()) - 3; i > 0; i -= 3) digits.insert(size_t(i), ",");
    return digits;
  };
  EXPECT_EQ(std::vector<std::string>{
                "[Video Stats] 3D-Mode is Off (3D is Unsupported on this system)\r\n\r\n"
                "Video Memory: " + kb(used) + "/" + kb(total) + " KB\r\n\r\n"
                "Texture Memory: 2,625 KB\r\n"
                "A8R8G8B8: 2 - 2,560 KB\r\n"
                "A4R4G4B4: 0 - 0 KB\r\n"
                "R5G6B5: 0 - 0 KB\r\n"
                "Palette8: 1 - 65 KB\r\n"},
            harness.BoxTexts());
  platform::headless::set_video_memory_budget(256u << 20);
}

// The test's verdict in the statistics and the recommendation.
TEST_F(DebugKeys, TheTestsVerdict) {
  // No tester, or a tester with a failure, shows Unsupported and recommends nothing; a warning
  // alone shows Supported, neither shows Recommended, and both of these are recommended.
  const struct {
    bool tester;
    const char* failure;
    const char* warning;
    const char* shown;
    bool recommended;
  } cases[] = {
      {false, "", "", "Unsupported", false},
      {true, "Not enough video memory.", "", "Unsupported", false},
      {true, "", "Low video memory.", "Supported", true},
      {true, "", "", "Recommended", true},
  };
  TurnOn();
  for (const auto& c : cases) {
    Kit::DDInterface& display = *app().mDDInterface;
    display.mD3DTester.reset(c.tester ? new Kit::D3DTester() : nullptr);
    if (c.tester) {
      display.mD3DTester->mFailureReason = c.failure;
      display.mD3DTester->mWarning = c.warning;
    }
    EXPECT_EQ(c.recommended, app().Is3DAccelerationRecommended()) << c.shown;
    harness.ScriptBoxes({});
    Press({}, win::vk_f8);
    const auto texts = harness.BoxTexts();
    ASSERT_EQ(1u, texts.size());
    EXPECT_EQ(0u, texts[0].find(std::string("[Video Stats] 3D-Mode is Off (3D is ") + c.shown +
                                " on this system)"))
        << texts[0];
  }
  // Without a tester there is no recommendation.
  app().mDDInterface->mD3DTester.reset();
  EXPECT_FALSE(app().Is3DAccelerationRecommended());
}

// At the end of a run: keep 3D, asked when nothing else decides.
TEST(HardwareAccelerationQuestions, AskedAndAnsweredIntoTheRegistry) {
  const std::string keep =
      "[ Hardware Acceleration Confirmation] Hardware Acceleration was switched on during this "
      "session.\r\nIf this resulted in slower performance, it should be switched off.\r\nWould "
      "you like to keep Hardware Acceleration switched on?";
  const std::string faulty =
      "[ Hardware Acceleration Confirmation] Hardware Acceleration may not have been working "
      "correctly during this session.\r\nIf you noticed graphics problems, you may want to turn "
      "off Hardware Acceleration.\r\nWould you like to keep Hardware Acceleration switched on?";
  const struct {
    const char* name;
    bool changed, is3D, stored, recommended, fault;
    int answer;
    std::vector<std::string> boxes;
    // Where nothing is written, the check expects the stored 7 if the case stored one, else a
    // failed read (-1).
    int is3DAfter; // -1: not written
  } cases[] = {
      {"switched on, kept", true, true, false, false, false, win::idyes, {keep}, 1},
      {"switched on, not kept", true, true, false, false, false, win::idno, {keep}, -1},
      {"switched off", true, false, false, false, false, win::idyes, {}, -1},
      {"stored before", true, true, true, false, false, win::idyes, {}, 1},
      {"stored before, now off", true, false, true, false, false, win::idyes, {}, 0},
      {"recommended by the test", true, true, false, true, false, win::idyes, {}, 1},
      {"not changed", false, true, false, false, false, win::idyes, {}, -1},
      {"faults, kept", false, true, false, false, true, win::idyes, {faulty}, -1},
      {"faults, not kept", false, true, false, false, true, win::idno, {faulty}, 0},
      {"kept, then faults", true, true, true, false, true, win::idno, {faulty}, 0},
  };
  for (const auto& c : cases) {
    AppHarness harness;
    testsupport::HarnessApp& app = harness.app();
    // 7 is a value the code under test never writes, so any rewrite to 1 or 0 shows.
    if (c.stored) app.RegistryWriteInteger("Is3D", 7);
    if (c.recommended) app.mDDInterface->mD3DTester.reset(new Kit::D3DTester());
    app.mUserChanged3DSetting = c.changed;
    app.mDDInterface->mIs3D = c.is3D;
    // A global flag, cleared again at the end of each case so the next starts without a fault.
    Kit::gD3DRenderTargetFailed = c.fault;
    harness.ScriptBoxes({c.answer});
    app.AskAboutHardwareAcceleration();
    EXPECT_EQ(c.boxes, harness.BoxTexts()) << c.name;
    int32_t value = -1;
    if (!app.RegistryReadInteger("Is3D", &value)) value = -1;
    EXPECT_EQ(c.is3DAfter == -1 && c.stored ? 7 : c.is3DAfter, value) << c.name;
    // Only the keep question turns 3D off on a No; the others leave the renderer's flag.
    if (c.boxes == std::vector<std::string>{keep}) {
      EXPECT_EQ(c.answer == win::idyes, app.mDDInterface->mIs3D) << c.name;
    }
    // The destructor asks again: nothing is left to ask.
    app.mUserChanged3DSetting = false;
    app.mDDInterface->mIs3D = false;
    Kit::gD3DRenderTargetFailed = false;
  }
}

} // namespace

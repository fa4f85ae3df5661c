#pragma once
// A small application on the headless platform for tests and benches of
// everything above the application object: a few plain widgets, its registry
// in a temporary file, the desktop, injected window messages and scripted
// boxes, and the real main loop run for exactly N updates on the virtual
// clock, after which the presented frame can be read or written as PNG.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/app/AppBase.h"
#include "framework/graphics/Color.h"
#include "framework/widgets/Widget.h"
#include "platform/desktop.h"
#include "platform/window.h"

namespace testsupport {

// Fills itself with one colour; a click switches to the other colour.
class FillWidget : public Kit::Widget {
public:
  FillWidget(Kit::Color color, Kit::Color clicked = Kit::Color(0, 0, 0))
      : mColor(color), mClickedColor(clicked) {}
  void Draw(Kit::Graphics* g) override;
  void MousePressed(int32_t x, int32_t y, int32_t clickCount) override;
  Kit::Color mColor;
  Kit::Color mClickedColor;
  std::vector<int32_t> mClicks; // the click counts received
};

// A bar that grows one pixel to the right per update, up to its width.
class BarWidget : public Kit::Widget {
public:
  BarWidget(Kit::Color bar, Kit::Color rest) : mBar(bar), mRest(rest) {}
  void Update() override;
  void Draw(Kit::Graphics* g) override;
  Kit::Color mBar;
  Kit::Color mRest;
  int32_t mUpdates = 0;
};

// The application: 'U' per update, 'R' per redraw that presented, 'r' per
// redraw that did not, 'S' per sleep, in the order they happened.
class HarnessApp : public Kit::AppBase {
public:
  HarnessApp();
  bool ChangeDirHook(const std::string&) override { return true; }
  void InitHook() override;
  // Runs until the update count reaches the target (or the run ends).
  void MainLoop() override;
  void UpdateFrame() override;
  bool Redraw() override;
  void NoteSleeps();
  using AppBase::AskAboutHardwareAcceleration;

  int32_t mTargetUpdates = 0;
  std::string mTrace;
  int32_t mSeenSleeps = 0;
  FillWidget mBackground{Kit::Color(0, 0, 96)};
  BarWidget mBar{Kit::Color(255, 255, 0), Kit::Color(64, 64, 64)};
  FillWidget mBox{Kit::Color(0, 160, 0), Kit::Color(200, 0, 0)};
};

struct HarnessOptions {
  int32_t width = 320;
  int32_t height = 240;
  bool windowed = true;
  platform::desktop::Mode desktop = platform::desktop::mode_xrgb8888(1024, 768, 60);
  // Where the virtual clock starts: the same start gives the same run.
  uint64_t clockStartNs = 1'000'000'000ull;
  // Runs before Init, for settings of the application or faults.
  std::function<void(HarnessApp&)> beforeInit;
};

class AppHarness {
public:
  explicit AppHarness(HarnessOptions options = HarnessOptions());
  ~AppHarness();
  AppHarness(const AppHarness&) = delete;
  AppHarness& operator=(const AppHarness&) = delete;

  HarnessApp& app() { return *mApp; }
  // The folder of this harness: the registry file and the current folder.
  const std::string& folder() const { return mFolder; }
  std::string registryFile() const { return mFolder + "/registry"; }

  // Runs the application's own main loop until exactly n more updates ran;
  // false when the run ended before. A held single step runs no update: step
  // it with ProcessStep instead.
  bool RunUpdates(int32_t n);

  // A message as the window system would queue it (seen at the next pump)
  // or hand it over at once.
  void Post(uint32_t message, platform::window::WParam wparam = 0,
            platform::window::LParam lparam = 0);
  void Send(uint32_t message, platform::window::WParam wparam = 0,
            platform::window::LParam lparam = 0);
  static platform::window::LParam At(int32_t x, int32_t y);

  // Answers of the next system boxes, and the texts of those shown.
  void ScriptBoxes(const std::vector<int>& answers);
  std::vector<std::string> BoxTexts() const;

  // The presented frame as 0xFFRRGGBB, width x height row after row; empty
  // before the first present.
  std::vector<uint32_t> Frame() const;
  bool WriteFramePng(const std::string& path) const;

  // Ends the application (its destructor runs) and starts a new one on the
  // same registry, as a second start of the program would.
  void Restart();

private:
  void Start();
  HarnessOptions mOptions;
  std::string mFolder;
  std::string mPreviousDir;
  HarnessApp* mApp = nullptr;
};

// Reads a PNG into 0xFFRRGGBB pixels; false when it cannot be read.
bool ReadPng(const std::string& path, int32_t* width, int32_t* height,
             std::vector<uint32_t>* pixels);
// Writes 0xFFRRGGBB pixels as a PNG.
bool WritePng(const std::string& path, int32_t width, int32_t height,
              const std::vector<uint32_t>& pixels);

} // namespace testsupport

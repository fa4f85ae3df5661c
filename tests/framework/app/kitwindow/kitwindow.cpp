// A real 800 x 600 window of the application with a few widgets, on the
// platform GORVATH_PLATFORM names (sdl for a real display).
//   kitwindow [--updates N] [--script]
// Ends by itself after N updates (300; 0 runs until closed). With --script
// it drives itself as a user would, through the display's own event queue:
// the pointer and a click, Ctrl+Alt+D and F11 (a new screenshot must
// appear), Alt+Enter there and back, and Alt+F4, which must end the run.
// The exit code is 0 for a clean run, 2 when a scripted check failed.

#include "framework/app/AppBase.h"
#include "framework/graphics/Color.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/crt.h"
#include "platform/sdl/test_events.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

namespace sdl = platform::sdl;

// SDL's numbers for the keys the script presses.
constexpr int kButtonLeft = 1;
constexpr std::uint16_t kModCtrl = 0x0040, kModAlt = 0x0100;
struct SdlKey {
  std::int32_t key;
  int scancode;
};
constexpr SdlKey kCtrl{0x400000E0, 224}, kAlt{0x400000E2, 226}, kD{'d', 7},
    kF11{0x40000044, 68}, kReturn{13, 40}, kF4{0x4000003D, 61};

class Fill : public Kit::Widget {
public:
  explicit Fill(Kit::Color color) : mColor(color) {}
  void Draw(Kit::Graphics* g) override {
    g->SetColor(mClicks % 2 == 1 ? Kit::Color(200, 0, 0) : mColor);
    g->FillRect(0, 0, mWidth, mHeight);
  }
  void MousePressed(int32_t, int32_t, int32_t) override {
    ++mClicks;
    MarkDirty();
  }
  Kit::Color mColor;
  int mClicks = 0;
};

class Bar : public Kit::Widget {
public:
  void Update() override {
    ++mUpdates;
    MarkDirty();
  }
  void Draw(Kit::Graphics* g) override {
    const int32_t filled = mUpdates % (mWidth + 1);
    g->SetColor(Kit::Color(255, 255, 0));
    g->FillRect(0, 0, filled, mHeight);
    g->SetColor(Kit::Color(64, 64, 64));
    g->FillRect(filled, 0, mWidth - filled, mHeight);
  }
  int32_t mUpdates = 0;
};

int CountScreenshots() {
  return static_cast<int>(platform::crt::list_directory("_screenshots/*.png").size());
}

class KitWindow : public Kit::AppBase {
public:
  KitWindow(int updates, bool script) : mUpdates(updates), mScript(script) {
    mProdName = "KitWindow";
    mTitle = "Kit Window";
    mRegKey = "Orvanel\\KitWindow";
    mWidth = 800;
    mHeight = 600;
    mCmdLineParsed = true;
    // Test runs side by side must not end each other as second copies.
    mOnlyAllowOneCopyToRun = false;
  }
  ~KitWindow() override {
    if (mWidgetManager != nullptr) mWidgetManager->RemoveAllWidgets(false, false);
  }
  // The current folder is where the screenshots go.
  bool ChangeDirHook(const std::string&) override { return true; }

  void InitHook() override {
    mBackground.Resize(0, 0, mWidth, mHeight);
    mBar.Resize(50, 50, 700, 30);
    mBox.Resize(50, 120, 200, 150);
    mButton.Resize(50, 500, 160, 40);
    mButton.mLabel = "Close";
    for (Kit::Widget* w : {static_cast<Kit::Widget*>(&mBackground), static_cast<Kit::Widget*>(&mBar),
                           static_cast<Kit::Widget*>(&mBox), static_cast<Kit::Widget*>(&mButton)})
      mWidgetManager->AddWidget(w);
  }
  void ButtonReleased(int32_t id) override {
    if (id == 1) Shutdown();
  }

  void UpdateFrame() override {
    AppBase::UpdateFrame();
    if (mScript) Script();
    if (mUpdates > 0 && mUpdateCount >= mUpdates + (mScript ? 200 : 0)) {
      if (mScript) Fail("Alt+F4 did not end the run");
      Shutdown();
    }
  }

  void Key(SdlKey key, bool down, std::uint16_t mod) {
    if (!sdl::push_key(mHWnd, down, key.key, key.scancode, mod)) Fail("an event was refused");
  }

  void Script() {
    switch (mUpdateCount) {
      case 20:
        sdl::push_pointer_enter(mHWnd);
        sdl::push_motion(mHWnd, 100, 150);
        sdl::push_button(mHWnd, true, kButtonLeft, 100, 150);
        sdl::push_button(mHWnd, false, kButtonLeft, 100, 150);
        break;
      case 40:
        if (mBox.mClicks != 1) Fail("the click did not reach the box");
        mShotsBefore = CountScreenshots();
        Key(kCtrl, true, kModCtrl);
        Key(kAlt, true, kModCtrl | kModAlt);
        Key(kD, true, kModCtrl | kModAlt);
        Key(kD, false, kModCtrl | kModAlt);
        Key(kAlt, false, kModCtrl);
        Key(kCtrl, false, 0);
        Key(kF11, true, 0);
        Key(kF11, false, 0);
        break;
      case 60:
        if (!mDebugKeysEnabled) Fail("Ctrl+Alt+D did not turn the debug keys on");
        if (CountScreenshots() != mShotsBefore + 1) Fail("F11 wrote no new screenshot");
        Key(kAlt, true, kModAlt);
        Key(kReturn, true, kModAlt);
        Key(kReturn, false, kModAlt);
        Key(kAlt, false, 0);
        break;
      case 100:
        if (mIsWindowed) Fail("Alt+Enter did not switch to full screen");
        Key(kAlt, true, kModAlt);
        Key(kReturn, true, kModAlt);
        Key(kReturn, false, kModAlt);
        Key(kAlt, false, 0);
        break;
      case 140:
        if (!mIsWindowed) Fail("Alt+Enter did not switch back to a window");
        break;
      default:
        break;
    }
    if (mUpdateCount == std::max(mUpdates, 150)) {
      Key(kAlt, true, kModAlt);
      Key(kF4, true, kModAlt);
      Key(kF4, false, kModAlt);
      Key(kAlt, false, 0);
    }
  }

  void Fail(const char* what) {
    std::fprintf(stderr, "kitwindow: %s\n", what);
    mFailed = true;
  }

  int mUpdates;
  bool mScript;
  bool mFailed = false;
  int mShotsBefore = 0;
  Fill mBackground{Kit::Color(0, 0, 96)};
  Bar mBar;
  Fill mBox{Kit::Color(0, 160, 0)};
  Kit::ButtonWidget mButton{1, this};
};

} // namespace

int main(int argc, char** argv) {
  int updates = 300;
  bool script = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--updates") == 0 && i + 1 < argc) {
      updates = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--script") == 0) {
      script = true;
    } else {
      std::fprintf(stderr, "usage: kitwindow [--updates N] [--script]\n");
      return 1;
    }
  }
  bool failed = false;
  int ran = 0;
  {
    KitWindow app(updates, script);
    app.Init();
    app.Start();
    failed = app.mFailed;
    ran = app.mUpdateCount;
  }
  std::printf("kitwindow: %d updates\n", ran);
  return failed ? 2 : 0;
}

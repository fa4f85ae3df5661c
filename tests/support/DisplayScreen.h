#pragma once
// An application whose display has a DirectDraw device and a primary on a
// headless desktop of the layout, as an initialised display would: surface
// images made while it lives get real surfaces. Destroy them before it.
#include "framework/app/AppBase.h"
#include "framework/graphics/DDInterface.h"
#include "platform/ddraw.h"
#include "platform/desktop.h"
#include "platform/exports.h"
#include "platform/headless/desktop_control.h"
#include "support/AppWithDisplay.h"
#include "support/DirectDraw.h"

namespace testsupport {

// App is the application class of the test (Kit::AppBase or one derived).
template <class App = Kit::AppBase>
class BasicDisplayScreen {
public:
  explicit BasicDisplayScreen(PixelLayout layout = PixelLayout::Xrgb8888) {
    using namespace platform;
    using namespace platform::ddraw;
    mApp.mDDInterface = new Kit::DDInterface(&mApp);
    Kit::DDInterface& d = *mApp.mDDInterface;
    SetPixelLayout(d, layout);
    headless::set_desktop_mode(ModeOf(layout));
    const auto createEx =
        proc_cast<DirectDrawCreateExProc>(find_export(ddraw_exports(), "DirectDrawCreateEx"));
    createEx(nullptr, reinterpret_cast<void**>(&d.mDD7), IID_IDirectDraw7, nullptr);
    d.mDD7->QueryInterface(IID_IDirectDraw, reinterpret_cast<void**>(&d.mDD));
    static int window;
    d.mDD->SetCooperativeLevel(&window, DDSCL_NORMAL);
    DDSURFACEDESC2 primary = primary_desc();
    d.CreateSurface(&primary, &d.mPrimarySurface, nullptr);
    d.MakeSaturationTables();
  }
  ~BasicDisplayScreen() { platform::headless::reset_desktop_mode(); }
  BasicDisplayScreen(const BasicDisplayScreen&) = delete;
  BasicDisplayScreen& operator=(const BasicDisplayScreen&) = delete;

  Kit::DDInterface& display() { return *mApp.mDDInterface; }
  App& app() { return mApp; }

  static platform::desktop::Mode ModeOf(PixelLayout layout) {
    switch (layout) {
      case PixelLayout::Rgb565:
        return platform::desktop::mode_rgb565(640, 480, 60);
      case PixelLayout::Rgb555:
        return platform::desktop::Mode{640, 480, 16, 0x7C00, 0x03E0, 0x001F, 60};
      case PixelLayout::Xrgb8888:
        break;
    }
    return platform::desktop::mode_xrgb8888(640, 480, 60);
  }

private:
  App mApp;
};

using DisplayScreen = BasicDisplayScreen<>;

} // namespace testsupport

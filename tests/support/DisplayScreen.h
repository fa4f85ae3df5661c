#pragma once
// An application whose display has a DirectDraw device and a primary on a
// headless desktop of the layout, as an initialised display would: surface
// images made while it lives get real surfaces. Destroy them before it.
#include "framework/graphics/DDInterface.h"
#include "platform/ddraw.h"
#include "platform/desktop.h"
#include "platform/exports.h"
#include "platform/headless/desktop_control.h"
#include "support/AppWithDisplay.h"
#include "support/DirectDraw.h"

namespace testsupport {

class DisplayScreen {
public:
  explicit DisplayScreen(PixelLayout layout = PixelLayout::Xrgb8888) : host(layout) {
    using namespace platform;
    using namespace platform::ddraw;
    headless::set_desktop_mode(ModeOf(layout));
    const auto createEx =
        proc_cast<DirectDrawCreateExProc>(find_export(ddraw_exports(), "DirectDrawCreateEx"));
    Kit::DDInterface& d = host.display();
    createEx(nullptr, reinterpret_cast<void**>(&d.mDD7), IID_IDirectDraw7, nullptr);
    d.mDD7->QueryInterface(IID_IDirectDraw, reinterpret_cast<void**>(&d.mDD));
    static int window;
    d.mDD->SetCooperativeLevel(&window, DDSCL_NORMAL);
    DDSURFACEDESC2 primary = primary_desc();
    d.CreateSurface(&primary, &d.mPrimarySurface, nullptr);
    d.MakeSaturationTables();
  }
  ~DisplayScreen() { platform::headless::reset_desktop_mode(); }
  DisplayScreen(const DisplayScreen&) = delete;
  DisplayScreen& operator=(const DisplayScreen&) = delete;

  Kit::DDInterface& display() { return host.display(); }
  Kit::AppBase& app() { return host.app; }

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

  AppWithDisplay host;
};

} // namespace testsupport

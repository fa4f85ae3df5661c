#pragma once
// A display drawing through the software Direct3D device: DirectDraw 7, a
// primary, a 3D-capable draw surface with the screen image over it, a window
// whose client area gives the viewport, and the display's renderer set up
// over them, 3D on. The device profile is applied first.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/D3DInterface.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "platform/desktop.h"
#include "platform/headless/d3d_control.h"
#include "platform/headless/desktop_control.h"
#include "platform/headless/faults.h"
#include "platform/window.h"
#include "support/AppWithDisplay.h"
#include "support/DirectDraw.h"

namespace testsupport {

inline platform::window::Handle D3DTestWindow(int width, int height) {
  namespace pw = platform::window;
  // Registered at every call: a test before may have reset the windows and
  // their classes. A class already there stays as it is.
  pw::WindowClass c;
  c.name = "D3DSceneWindow";
  c.procedure = pw::def_window_proc;
  pw::register_class(c);
  const pw::Handle window = pw::create_window(0, "D3DSceneWindow", "3D",
                                              pw::ws_popup | pw::ws_visible, 0, 0, width, height);
  EXPECT_NE(window, nullptr);
  return window;
}

class D3DScene {
public:
  explicit D3DScene(const platform::headless::D3DProfile& profile = {}, int width = 320,
                    int height = 240, bool bits32 = true)
      : host(bits32 ? PixelLayout::Xrgb8888 : PixelLayout::Rgb565) {
    using namespace platform::ddraw;
    platform::headless::apply_d3d_profile(profile);
    platform::headless::set_desktop_mode(bits32 ? platform::desktop::mode_xrgb8888(640, 480, 60)
                                                : platform::desktop::mode_rgb565(640, 480, 60));
    host.app.mRegKey = "Orvanel\\Gorvath";
    window = D3DTestWindow(width, height);
    Kit::DDInterface& d = host.display();
    const auto createEx = platform::proc_cast<DirectDrawCreateExProc>(
        platform::find_export(ddraw_exports(), "DirectDrawCreateEx"));
    EXPECT_EQ(DD_OK,
              createEx(nullptr, reinterpret_cast<void**>(&d.mDD7), IID_IDirectDraw7, nullptr));
    EXPECT_EQ(DD_OK, d.mDD7->QueryInterface(IID_IDirectDraw, reinterpret_cast<void**>(&d.mDD)));
    d.mHWnd = window;
    EXPECT_EQ(DD_OK, d.mDD->SetCooperativeLevel(window, DDSCL_NORMAL));
    DDSURFACEDESC2 primary = primary_desc(DDSCAPS_PRIMARYSURFACE | DDSCAPS_3DDEVICE);
    EXPECT_EQ(DD_OK, d.CreateSurface(&primary, &d.mPrimarySurface, nullptr));
    DDSURFACEDESC2 draw =
        offscreen(DWORD(width), DWORD(height), nullptr,
                  DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY);
    EXPECT_EQ(DD_OK, d.CreateSurface(&draw, &d.mDrawSurface, nullptr));
    d.MakeSaturationTables();
    screen = std::make_unique<Kit::DDImage>(&d);
    screen->AttachSurface(d.mDrawSurface);
    renderer = d.mD3DInterface;
    initialised = renderer->Init(&d);
    d.mIs3D = initialised;
  }

  ~D3DScene() {
    renderer->Cleanup();
    screen.reset();
    platform::faults::clear();
    platform::headless::record_d3d_calls(false);
    platform::headless::clear_d3d_calls();
    platform::headless::set_d3d_rasterising(true);
    platform::window::destroy_window(window);
    platform::headless::reset_d3d_profile();
    platform::headless::reset_desktop_mode();
  }

  Kit::DDInterface& display() { return host.display(); }

  // Every pixel of the draw surface, as the device left it.
  std::vector<uint32_t> Pixels() {
    platform::ddraw::DirectDrawSurface7* view = nullptr;
    display().mDrawSurface->QueryInterface(platform::ddraw::IID_IDirectDrawSurface7,
                                           reinterpret_cast<void**>(&view));
    std::vector<uint32_t> out = read_pixels(view);
    view->Release();
    return out;
  }

  AppWithDisplay host;
  platform::window::Handle window = nullptr;
  std::unique_ptr<Kit::DDImage> screen;
  Kit::D3DInterface* renderer = nullptr;
  bool initialised = false;
};

// The device calls recorded since the last clear, as "method(arguments)"
// lines; only the methods named, when any are.
inline std::vector<std::string> D3DCallLines(const std::vector<std::string>& methods = {}) {
  std::vector<std::string> out;
  for (const auto& call : platform::headless::d3d_calls()) {
    bool wanted = methods.empty();
    for (const auto& m : methods) wanted = wanted || m == call.method;
    if (wanted) out.push_back(call.method + "(" + call.arguments + ")");
  }
  return out;
}

} // namespace testsupport

#pragma once
// A display on a headless desktop of one pixel layout, with the device and
// primary its initialisation makes, for drawing into surface images; helpers
// to read and set a surface's raw pixels. The stand-in pads every row, so
// code that steps rows by the width instead of the pitch lands on the wrong
// pixels.
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/graphics/D3DInterface.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "platform/headless/ddraw_control.h"
#include "platform/headless/desktop_control.h"
#include "platform/headless/faults.h"
#include "support/AppWithDisplay.h"
#include "support/DirectDraw.h"

namespace testsupport {

inline platform::desktop::Mode ModeOf(PixelLayout layout) {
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

inline const char* NameOf(PixelLayout layout) {
  switch (layout) {
    case PixelLayout::Rgb565:
      return "RGB565";
    case PixelLayout::Rgb555:
      return "RGB555";
    case PixelLayout::Xrgb8888:
      break;
  }
  return "XRGB8888";
}

// Writes down the rotated and stretched blits it is handed.
class RecordingRenderer : public Kit::D3DInterface {
public:
  void BlitStretched(Kit::Image*, const Kit::Rect& destRect, const Kit::Rect& srcRect,
                     const Kit::Rect& clipRect, const Kit::Color& color, Kit::DrawMode drawMode,
                     bool fastStretch, bool mirror) override {
    std::ostringstream out;
    out << "BlitStretched " << Text(destRect) << Text(srcRect) << Text(clipRect) << color.ToInt()
        << " " << int(drawMode) << " " << fastStretch << " " << mirror;
    calls.push_back(out.str());
  }
  void BlitRotated(Kit::Image*, float x, float y, const Kit::Rect& clipRect,
                   const Kit::Color& color, Kit::DrawMode drawMode, double angle, float centerX,
                   float centerY, const Kit::Rect& srcRect) override {
    std::ostringstream out;
    out << "BlitRotated " << x << " " << y << " " << Text(clipRect) << color.ToInt() << " "
        << int(drawMode) << " " << angle << " " << centerX << " " << centerY << " "
        << Text(srcRect);
    calls.push_back(out.str());
  }

  static std::string Text(const Kit::Rect& r) {
    std::ostringstream out;
    out << "(" << r.mX << "," << r.mY << "," << r.mWidth << "," << r.mHeight << ") ";
    return out.str();
  }

  std::vector<std::string> calls;
};

class SurfaceScreen {
public:
  explicit SurfaceScreen(PixelLayout layout) : host(layout) {
    using namespace platform;
    using namespace platform::ddraw;
    static int window;
    headless::set_desktop_mode(ModeOf(layout));
    faults::clear();
    const auto createEx =
        proc_cast<DirectDrawCreateExProc>(find_export(ddraw_exports(), "DirectDrawCreateEx"));
    Kit::DDInterface& d = host.display();
    EXPECT_EQ(DD_OK,
              createEx(nullptr, reinterpret_cast<void**>(&d.mDD7), IID_IDirectDraw7, nullptr));
    EXPECT_EQ(DD_OK, d.mDD7->QueryInterface(IID_IDirectDraw, reinterpret_cast<void**>(&d.mDD)));
    EXPECT_EQ(DD_OK, d.mDD->SetCooperativeLevel(&window, DDSCL_NORMAL));
    DDSURFACEDESC2 primary = primary_desc();
    EXPECT_EQ(DD_OK, d.CreateSurface(&primary, &d.mPrimarySurface, nullptr));
    d.MakeSaturationTables();
    delete d.mD3DInterface;
    d.mD3DInterface = renderer = new RecordingRenderer();
  }
  ~SurfaceScreen() {
    platform::faults::clear();
    platform::headless::record_ddraw_calls(false);
    platform::headless::reset_desktop_mode();
  }

  Kit::DDInterface& display() { return host.display(); }

  // Makes a draw surface of the size and turns 3D on: the image attached to
  // it then draws through the renderer.
  void Make3DDrawSurface(Kit::DDImage& screenImage, int width, int height) {
    using namespace platform::ddraw;
    DDSURFACEDESC2 desc = offscreen(DWORD(width), DWORD(height));
    ASSERT_EQ(platform::DD_OK, display().CreateSurface(&desc, &display().mDrawSurface, nullptr));
    screenImage.AttachSurface(display().mDrawSurface);
    display().mIs3D = true;
  }

  AppWithDisplay host;
  RecordingRenderer* renderer;
};

// A 24-bit desktop, where the display makes no surface: images are attached
// to surfaces made on the device directly, for the paths that refuse a depth
// other than 16 and 32 bits.
class TwentyFourBitScreen {
public:
  TwentyFourBitScreen() {
    using namespace platform;
    using namespace platform::ddraw;
    headless::set_desktop_mode(desktop::Mode{640, 480, 24, 0xFF0000, 0xFF00, 0xFF, 60});
    host = std::make_unique<AppWithDisplay>(PixelLayout::Xrgb8888);
    const auto createEx =
        proc_cast<DirectDrawCreateExProc>(find_export(ddraw_exports(), "DirectDrawCreateEx"));
    EXPECT_EQ(DD_OK, createEx(nullptr, reinterpret_cast<void**>(&display().mDD7), IID_IDirectDraw7,
                              nullptr));
  }
  ~TwentyFourBitScreen() {
    host.reset();
    platform::headless::reset_desktop_mode();
  }

  Kit::DDInterface& display() { return host->display(); }

  // Gives the image a 24-bit surface of the size.
  void Attach(Kit::DDImage& image, int width, int height) {
    using namespace platform::ddraw;
    DDSURFACEDESC2 desc = offscreen(DWORD(width), DWORD(height));
    DirectDrawSurface7* made = nullptr;
    ASSERT_EQ(platform::DD_OK, display().mDD7->CreateSurface(&desc, &made, nullptr));
    DirectDrawSurface* surface = nullptr;
    ASSERT_EQ(platform::DD_OK,
              made->QueryInterface(IID_IDirectDrawSurface, reinterpret_cast<void**>(&surface)));
    made->Release();
    image.AttachSurface(surface);
    surface->Release();
  }

  std::unique_ptr<AppWithDisplay> host;
};

// Every raw pixel of the surface through its own lock (the image must not
// hold it).
inline std::vector<uint32_t> SurfacePixels(platform::ddraw::DirectDrawSurface* surface) {
  using namespace platform::ddraw;
  DirectDrawSurface7* view = nullptr;
  if (surface == nullptr ||
      surface->QueryInterface(IID_IDirectDrawSurface7, reinterpret_cast<void**>(&view)) != DD_OK)
    return {};
  std::vector<uint32_t> pixels = read_pixels(view);
  view->Release();
  return pixels;
}

// Sets every surface pixel of the image to a raw value.
inline void FillSurface(Kit::DDImage& image, uint32_t value) {
  ASSERT_TRUE(image.LockSurface());
  const auto& lock = image.mLockDescription;
  for (int32_t y = 0; y < image.GetHeight(); ++y) {
    auto* row = static_cast<uint8_t*>(lock.lpSurface) + y * lock.lPitch;
    for (int32_t x = 0; x < image.GetWidth(); ++x) {
      if (lock.ddpfPixelFormat.dwRGBBitCount == 32)
        reinterpret_cast<uint32_t*>(row)[x] = value;
      else
        reinterpret_cast<uint16_t*>(row)[x] = static_cast<uint16_t>(value);
    }
  }
  image.UnlockSurface();
}

// An opaque image whose surface alone holds it, every pixel `value`.
inline void MakeTarget(Kit::DDImage& image, int32_t width, int32_t height, uint32_t value) {
  std::vector<uint32_t> black(size_t(width) * height, 0xFF000000u);
  image.SetBits(black.data(), width, height, true);
  ASSERT_TRUE(image.CreateSurface());
  image.FreeMemoryCopies();
  FillSurface(image, value);
}

// The raw value of opaque white in the layout.
inline uint32_t WhiteOf(PixelLayout layout) {
  return layout == PixelLayout::Rgb565 ? 0xFFFF : layout == PixelLayout::Rgb555 ? 0x7FFF : 0xFFFFFF;
}

// The names of the DirectDraw methods called while `draw` runs.
template <class Draw>
std::vector<std::string> MethodsCalled(
    Draw draw, std::vector<platform::headless::DDrawCall>* calls = nullptr) {
  platform::headless::record_ddraw_calls(true);
  platform::headless::clear_ddraw_calls();
  draw();
  platform::headless::record_ddraw_calls(false);
  std::vector<std::string> methods;
  for (const auto& call : platform::headless::ddraw_calls()) methods.push_back(call.method);
  if (calls != nullptr) *calls = platform::headless::ddraw_calls();
  return methods;
}

} // namespace testsupport

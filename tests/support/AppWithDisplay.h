#pragma once
// An application with its display, the display's pixel format set as an
// initialised display in that layout would have it. Images made while it
// lives register with it; destroy them before it.
#include "framework/app/AppBase.h"
#include "framework/graphics/DDInterface.h"

namespace testsupport {

enum class PixelLayout { Rgb565, Rgb555, Xrgb8888 };

inline void SetPixelLayout(Kit::NativeDisplay& display, PixelLayout layout) {
  struct Channel {
    uint32_t mask;
    int32_t bits, shift;
  };
  Channel red{}, green{}, blue{};
  switch (layout) {
    case PixelLayout::Rgb565:
      display.mBitsPerPixel = 16;
      red = {0xF800, 5, 11};
      green = {0x07E0, 6, 5};
      blue = {0x001F, 5, 0};
      break;
    case PixelLayout::Rgb555:
      display.mBitsPerPixel = 16;
      red = {0x7C00, 5, 10};
      green = {0x03E0, 5, 5};
      blue = {0x001F, 5, 0};
      break;
    case PixelLayout::Xrgb8888:
      display.mBitsPerPixel = 32;
      red = {0xFF0000, 8, 16};
      green = {0x00FF00, 8, 8};
      blue = {0x0000FF, 8, 0};
      break;
  }
  display.mRedMask = red.mask;
  display.mRedBits = red.bits;
  display.mRedShift = red.shift;
  display.mGreenMask = green.mask;
  display.mGreenBits = green.bits;
  display.mGreenShift = green.shift;
  display.mBlueMask = blue.mask;
  display.mBlueBits = blue.bits;
  display.mBlueShift = blue.shift;
}

class AppWithDisplay {
public:
  explicit AppWithDisplay(PixelLayout layout = PixelLayout::Xrgb8888) {
    app.mDDInterface = new Kit::DDInterface(&app);
    SetPixelLayout(*app.mDDInterface, layout);
  }

  Kit::DDInterface& display() { return *app.mDDInterface; }

  Kit::AppBase app;
};

} // namespace testsupport

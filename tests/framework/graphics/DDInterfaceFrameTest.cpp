// A whole frame, end to end: drawn the widget manager's way (the screen
// image locked once around opaque and colour-keyed images, by the blitter and
// by the kernels), a cursor on top, presented, read from the headless desktop
// and written as a PNG, which reads back as the source pixels in the
// display's format.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/imagelib/ImageLib.h"
#include "platform/headless/ddraw_control.h"
#include "support/DisplayWindow.h"
#include "support/ScreenReference.h"
#include "support/TempDir.h"

namespace {

using namespace platform;
using testsupport::DisplayWindow;

// The frame is the window's client area, kWidth by kHeight, placed at kOriginX, kOriginY on the
// desktop; the capture below must come back exactly this size.
constexpr int kWidth = 200, kHeight = 150;
constexpr int kOriginX = 30, kOriginY = 20;

// An image placed on the frame, with the pixel it shows at a frame point
// (0 for none).
struct Layer {
  // Position and size are in frame pixels, while pixel is always called with coordinates local to
  // the layer.
  int x, y, width, height;
  uint32_t (*pixel)(int x, int y);
  bool surface; // given a surface first, so that the blitter copies it

  // Returns 0 outside the layer and wherever the alpha byte is zero, so a see-through pixel counts
  // as nothing and the search below falls through to the layer beneath; e.g. the sprite at (20,
  // 40) gives local (0, 0), a hole, so 0.
  uint32_t At(int fx, int fy) const {
    if (fx < x || fy < y || fx >= x + width || fy >= y + height) return 0;
    const uint32_t p = pixel(fx - x, fy - y);
    return (p >> 24) == 0 ? 0 : p;
  }
};

uint32_t Background(int x, int y) { return testsupport::Picture(x, y); }
// Opaque everywhere, so the panel hides all of the background under it; it is drawn without a
// surface.
uint32_t Panel(int x, int y) { return 0xFF000000u | uint32_t(x * 5) << 16 | uint32_t(y * 9) << 8; }
// See-through holes in a grid, and a colour that a 16-bit key could collide with.
uint32_t Sprite(int x, int y) {
  // A hole wherever (x / 3 + y / 4) % 3 is 0: (0, 0) is a hole, (3, 0) gives 1 and is not.
  if ((x / 3 + y / 4) % 3 == 0) return 0x00000000u;
  // Where (x + y) % 5 is 0 the pixel is opaque black, e.g. (1, 4); otherwise red falls with x,
  // green is fixed and blue is y, so (1, 0) is 0xFFEF3C00.
  return (x + y) % 5 == 0 ? 0xFF000000u : 0xFF000000u | uint32_t(0xF0 - x) << 16 | 0x3Cu << 8 | y;
}
uint32_t Cursor(int x, int y) {
  // Transparent outside the square 3..28 and in its corner where x + y < 10; elsewhere near-white,
  // e.g. (5, 5) gives 0xFFFAFAF5, and the alpha byte stays 0xFF because the subtracted value never
  // reaches bit 24.
  if (x < 3 || y < 3 || x > 28 || y > 28 || x + y < 10) return 0;
  return 0xFFFFFFFFu - uint32_t(x * 0x10101 + y);
}

// Fills a row-major buffer from the layer's function and sets it as the image's bits; only layers
// marked surface get CreateSurface, and a failed one is recorded but the image is still returned
// and drawn.
std::unique_ptr<Kit::DDImage> MakeImage(Kit::DDInterface& display, const Layer& layer) {
  std::vector<uint32_t> pixels(size_t(layer.width) * layer.height);
  for (int y = 0; y < layer.height; ++y)
    for (int x = 0; x < layer.width; ++x) pixels[size_t(y) * layer.width + x] = layer.pixel(x, y);
  auto image = std::make_unique<Kit::DDImage>(&display);
  image->SetBits(pixels.data(), layer.width, layer.height, true);
  if (layer.surface) {
    EXPECT_TRUE(image->CreateSurface());
  }
  return image;
}

// A channel value of `width` bits widened to 8 by repeating its bits.
uint32_t Widen(uint32_t value, int width) {
  // Repeats the value's bits leftwards until there are at least 8, then keeps the top 8: width 5,
  // value 0x1F gives 0x3FF over 10 bits, shifted right 2 to 0xFF; value 0x10 gives 0x210, then
  // 0x84; width 8 is unchanged.
  uint32_t out = 0;
  int bits = 0;
  while (bits < 8) {
    out = out << width | value;
    bits += width;
  }
  return (out >> (bits - 8)) & 0xFF;
}

// What a pixel of the layout shows as 0xFFRRGGBB.
uint32_t Shown(uint32_t value, const desktop::Mode& mode) {
  // For each mask the lowest set bit gives the shift and the run of set bits the width; e.g.
  // RGB565 0xF800 has red at shift 11, width 5, giving 0x1F, widened to 0xFF, so 0xFFFF0000.
  const uint32_t masks[3] = {mode.red_mask, mode.green_mask, mode.blue_mask};
  uint32_t argb = 0xFF000000u;
  for (int n = 0; n < 3; ++n) {
    int shift = 0, width = 0;
    while (((masks[n] >> shift) & 1) == 0) ++shift;
    while (((masks[n] >> (shift + width)) & 1) != 0) ++width;
    // Red lands at bit 16, green at 8 and blue at 0.
    argb |= Widen((value & masks[n]) >> shift, width) << (16 - 8 * n);
  }
  return argb;
}

TEST(DDInterfaceFrame, APresentedFrameWritesAPngOfItsSourcePixelsInTheDisplaysFormat) {
  // The same frame is drawn and checked once on a 16-bit desktop and once on a 32-bit one.
  const desktop::Mode modes[] = {desktop::mode_rgb565(800, 600, 60),
                                 desktop::mode_xrgb8888(800, 600, 60)};
  // Layers are in drawing order, later ones on top; the sprite appears twice, once with a surface
  // and once without, so both drawing paths are covered.
  const Layer layers[] = {
      {0, 0, kWidth, kHeight, Background, true},
      {120, 10, 60, 40, Panel, false},
      {20, 40, 48, 36, Sprite, true},
      {90, 80, 48, 36, Sprite, false},
  };
  // The cursor image is expected with its top-left at (134, 94) for the cursor position (150, 110)
  // set below; its 32 by 32 pixels fit inside the frame.
  const Layer cursor{150 - 32 + 16, 110 - 32 + 16, 32, 32, Cursor, false};
  // One directory serves both modes; the PNG names differ by depth.
  testsupport::TempDir dir;
  for (const desktop::Mode& mode : modes) {
    SCOPED_TRACE(testing::Message() << mode.bits_per_pixel << " bits");
    DisplayWindow window(mode, kOriginX, kOriginY, kWidth, kHeight);
    Kit::DDInterface& display = window.display();
    ASSERT_EQ(0, display.Init(window.handle, true));

    std::vector<std::unique_ptr<Kit::DDImage>> images;
    for (const Layer& layer : layers) images.push_back(MakeImage(display, layer));
    // The cursor is a memory image rather than a display image, so it has no surface of its own.
    auto cursorImage = std::make_unique<Kit::MemoryImage>(&window.app);
    {
      std::vector<uint32_t> pixels(32 * 32);
      for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) pixels[size_t(y) * 32 + x] = Cursor(x, y);
      cursorImage->SetBits(pixels.data(), 32, 32, true);
    }

    // Recording starts only now, so the calls counted below come from drawing and presenting
    // alone.
    headless::record_ddraw_calls(true);
    headless::clear_ddraw_calls();
    Kit::DDImage* screen = display.GetScreenImage();
    // One lock spans all the drawing; the Graphics object is scoped so that it is gone before the
    // unlock.
    ASSERT_TRUE(screen->LockSurface());
    {
      Kit::Graphics g(screen);
      for (size_t i = 0; i < images.size(); ++i)
        g.DrawImage(images[i].get(), layers[i].x, layers[i].y);
    }
    EXPECT_TRUE(screen->UnlockSurface());
    // A depth of 0 shows that the draws inside left no nested locks behind.
    EXPECT_EQ(0, screen->mLockDepth);
    display.SetCursorImage(cursorImage.get());
    display.mCursorX = 150;
    display.mCursorY = 110;
    ASSERT_TRUE(display.Redraw(nullptr));
    headless::record_ddraw_calls(false);
    int keyed = 0, plain = 0;
    // Every Blt must succeed; those whose argument text holds the flag string are counted as
    // keyed, all others as plain.
    for (const headless::DDrawCall& call : headless::ddraw_calls()) {
      if (call.method != "Blt") continue;
      EXPECT_EQ(DD_OK, call.result) << call.arguments;
      (call.arguments.find("0x1008000") != std::string::npos ? keyed : plain) += 1;
    }
    EXPECT_EQ(1, keyed) << "the keyed sprite with a surface went through the blitter";
    // At least two plain blits are needed, for the background and the present; the cursor may add
    // more.
    EXPECT_GE(plain, 2) << "the background and the present";

    const ddraw::ScreenCapture shown =
        headless::read_screen(headless::ScreenPart::client_area, window.handle);
    ASSERT_EQ(kWidth, shown.width);
    ASSERT_EQ(kHeight, shown.height);
    ImageLib::Image frame;
    frame.mWidth = kWidth;
    frame.mHeight = kHeight;
    frame.mBits = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * kWidth * kHeight));
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) frame.mBits[y * kWidth + x] = shown.argb(x, y);
    // One file per depth, frame16.png or frame32.png.
    const std::string png = dir.file("frame" + std::to_string(mode.bits_per_pixel) + ".png");
    ASSERT_TRUE(ImageLib::WritePng(png, frame));
    // Reading the PNG back checks the round trip through the file, not only the capture.
    const std::unique_ptr<ImageLib::Image> read = ImageLib::ReadPng(png);
    ASSERT_NE(nullptr, read);
    ASSERT_EQ(kWidth, read->mWidth);
    ASSERT_EQ(kHeight, read->mHeight);

    int mismatches = 0;
    std::string where;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        // Expected source: the cursor first, then the layers from top to bottom, the first
        // non-zero pixel winning.
        uint32_t source = cursor.At(x, y);
        for (int i = int(std::size(layers)) - 1; source == 0 && i >= 0; --i)
          source = layers[i].At(x, y);
        // The source is put into the display's layout and widened back, so the expected value
        // carries the same loss of low bits that a 16-bit desktop causes.
        const uint32_t expected = Shown(testsupport::InLayout(source, mode), mode);
        if (read->mBits[y * kWidth + x] == expected) continue;
        // Every mismatch is counted, but only the first four positions are reported.
        if (++mismatches <= 4) where += "(" + std::to_string(x) + ", " + std::to_string(y) + ") ";
      }
    }
    EXPECT_EQ(0, mismatches) << where;

    // The display is told to drop the cursor before the image it points at is freed.
    display.SetCursorImage(nullptr);
    cursorImage.reset();
    images.clear();
  }
}

} // namespace

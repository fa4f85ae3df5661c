// Arbitrary bytes as one triangle strip: options, clip rectangle, texture and
// raw float bits for the vertices (so NaN, infinities and denormals come for
// free). The canvas around the clip rectangle is a guard band that must stay
// untouched.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/graphics/DrawSoftwareTriangles.h"
#include "framework/raster/TriangleFillerTable.h"

namespace {

constexpr int kWidth = 40;
constexpr int kHeight = 32;
// Every canvas byte starts as this value, and the check at the end expects it unchanged outside
// the clip rectangle.
constexpr uint8_t kGuard = 0xA5;

// Reads past the end give zero, so a short input still yields every setting. Words are
// little-endian: bytes 01 02 03 04 become 0x04030201.
class Reader {
public:
  Reader(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
  bool Empty() const { return mPosition >= mSize; }
  uint8_t Byte() { return mPosition < mSize ? mData[mPosition++] : 0; }
  uint32_t Word() {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(Byte()) << (8 * i);
    return value;
  }
  float Float() {
    const uint32_t bits = Word();
    float value;
    // The float is taken bit for bit from the word, not converted from it.
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }

private:
  const uint8_t* mData;
  size_t mSize;
  size_t mPosition = 0;
};

const Kit::PixelFormat kFormats[] = {Kit::PixelFormat::Argb8888, Kit::PixelFormat::Xrgb8888,
                                     Kit::PixelFormat::Rgb565, Kit::PixelFormat::Rgb555};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool initialised = (Kit::InitTriangleFillerTable(), true);
  (void)initialised;
  Reader in(data, size);

  // Bits 0–1 choose the format, 2 turns on the texture, 3 and 4 are the linear and per-vertex
  // flags, and 5 and 6 mark the texture transparent and translucent.
  const uint8_t options = in.Byte();
  const Kit::PixelFormat format = kFormats[options & 3];
  // The formats at indexes 2 and 3 are 16-bit; the other two take 4 bytes per pixel.
  const int bytesPerPixel = (options & 3) >= 2 ? 2 : 4;
  const bool textured = options & 4;
  const uint8_t linear = (options >> 3) & 1;
  const uint8_t perVertex = (options >> 4) & 1;

  // One read per statement: the order of reads must not depend on the compiler.
  const int x = in.Byte() % kWidth;
  const int y = in.Byte() % kHeight;
  // The clip never passes the canvas edge: for x = 30 the width falls in 0–10, and it can be zero.
  const int width = in.Byte() % (kWidth - x + 1);
  const int height = in.Byte() % (kHeight - y + 1);
  const Kit::Rect clip(x, y, width, height);
  int channels[4];
  for (int& c : channels) c = in.Byte();
  const Kit::Color color(channels[0], channels[1], channels[2], channels[3]);

  std::vector<uint32_t> texels;
  Kit::TriangleTexture texture;
  if (textured) {
    // Each texture side is 1 to 8 texels, and every texel is a full word from the input.
    texture.width = in.Byte() % 8 + 1;
    texture.height = in.Byte() % 8 + 1;
    texels.resize(static_cast<size_t>(texture.width) * texture.height);
    for (uint32_t& t : texels) t = in.Word();
    texture.bits = texels.data();
    texture.hasTransparent = options & 32;
    texture.hasTranslucent = options & 64;
  }

  std::vector<Kit::TriangleVertex> strip;
  // At most 16 vertices are read, and reading stops at the end of the input. The last vertex can
  // be partly filled with zeros.
  while (!in.Empty() && strip.size() < 16) {
    Kit::TriangleVertex v;
    v.x = in.Float();
    v.y = in.Float();
    v.u = in.Float();
    v.v = in.Float();
    v.color = in.Word();
    strip.push_back(v);
  }

  const int pitch = kWidth * bytesPerPixel;
  // The pitch is 40 pixels per row, for example 160 bytes at 4 bytes per pixel.
  std::vector<uint8_t> canvas(static_cast<size_t>(pitch) * kHeight, kGuard);
  Kit::DrawTriangleStrip(strip.data(), static_cast<int32_t>(strip.size()),
                         textured ? &texture : nullptr, color, Kit::DrawMode::Normal, clip,
                         canvas.data(), pitch, format, linear, perVertex);

  // Every byte of every pixel outside the clip rectangle is compared with the guard value.
  for (int row = 0; row < kHeight; ++row) {
    for (int column = 0; column < kWidth; ++column) {
      const bool inside = column >= clip.mX && column < clip.mX + clip.mWidth && row >= clip.mY &&
                          row < clip.mY + clip.mHeight;
      if (inside) continue;
      const uint8_t* p = &canvas[static_cast<size_t>(row) * pitch + column * bytesPerPixel];
      for (int b = 0; b < bytesPerPixel; ++b)
        if (p[b] != kGuard) std::abort(); // drawn outside the clip rectangle
    }
  }
  return 0;
}

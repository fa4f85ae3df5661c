/*
 * Sizes and allocates surface pixel memory, refusing bad sides and formats.
 */
#include "platform/ddraw/Storage.h"

#include <new>

namespace platform::ddraw {

std::int32_t padded_pitch(int width, int bytes_per_pixel) {
  const std::int32_t row = std::int32_t(width) * bytes_per_pixel;
  // Width 100 at 2 bytes gives a row of 200, which rounds up to 208; adding 16 makes 224.
  return (row + 15) / 16 * 16 + 16;
}

std::shared_ptr<Storage> make_storage(const Format& format, int width, int height) {
  if (width < 1 || height < 1 || width > k_max_side || height > k_max_side || format.bits == 0)
    return nullptr;
  auto s = std::make_shared<Storage>();
  s->format = format;
  s->width = width;
  s->height = height;
  s->pitch = padded_pitch(width, format.bytes());
  // The trailing () zeroes the bytes, and nothrow turns a failed allocation into null.
  s->bytes.reset(new (std::nothrow) std::uint8_t[s->size()]());
  if (!s->bytes) return nullptr;
  return s;
}

} // namespace platform::ddraw

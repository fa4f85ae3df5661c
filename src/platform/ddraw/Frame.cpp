/*
 * Converts pixel values of any masked layout to 0xFFRRGGBB, for reading captured screens back.
 */
#include "platform/ddraw/Frame.h"

namespace platform::ddraw {

namespace {

// The channel's bits, moved to the top of a byte and repeated below.
std::uint32_t widen(std::uint32_t value, std::uint32_t mask) {
  if (!mask) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1u)) ++shift;
  int bits = 0;
  while ((mask >> (shift + bits)) & 1u) ++bits;
  std::uint32_t v = (value & mask) >> shift;
  // A channel of 8 or more bits keeps only its top 8.
  if (bits >= 8) return v >> (bits - 8);
  std::uint32_t out = 0;
  int filled = 0;
  // The channel's bits are repeated from the top of the byte down: a 5-bit value of 31 gives 31<<3
  // = 248, then 31>>2 = 7, making 255.
  while (filled < 8) {
    const int take = bits;
    const int pos = 8 - filled - take;
    out |= pos >= 0 ? v << pos : v >> -pos;
    filled += take;
  }
  return out & 0xFFu;
}

} // namespace

std::uint32_t to_argb(std::uint32_t value, const PixelLayout& layout) {
  if (!layout.red_mask && !layout.green_mask && !layout.blue_mask) {
    const std::uint32_t grey = value & 0xFFu;
    return 0xFF000000u | grey << 16 | grey << 8 | grey;
  }
  return 0xFF000000u | widen(value, layout.red_mask) << 16 | widen(value, layout.green_mask) << 8 |
         widen(value, layout.blue_mask);
}

std::uint32_t ScreenCapture::argb(int x, int y) const { return to_argb(at(x, y), layout); }

} // namespace platform::ddraw

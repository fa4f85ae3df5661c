#pragma once
// What the screen should show, computed from source pixels without the
// drawing code: ARGB values in a desktop's layout, test pictures, and a
// comparison of the headless desktop with an expected client area.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ddraw/Frame.h"
#include "platform/desktop.h"
#include "platform/headless/screen.h"

namespace testsupport {

// An opaque ARGB value in the layout: each channel's top bits.
inline uint32_t InLayout(uint32_t argb, const platform::desktop::Mode& mode) {
  const uint32_t masks[3] = {mode.red_mask, mode.green_mask, mode.blue_mask};
  uint32_t value = 0;
  for (int n = 0; n < 3; ++n) {
    const uint32_t c = (argb >> (16 - 8 * n)) & 0xFF;
    int shift = 0, width = 0;
    while (((masks[n] >> shift) & 1) == 0) ++shift;
    while (((masks[n] >> (shift + width)) & 1) != 0) ++width;
    value |= (c >> (8 - width)) << shift;
  }
  return value;
}

// Opaque, and no two neighbours alike.
inline uint32_t Picture(int x, int y) {
  return 0xFF000000u | (uint32_t(x * 2654435761u ^ y * 40503u) & 0xFFFFFF);
}

// Expected value of a client pixel in the layout, or nothing drawn there.
using ClientReference = std::function<uint32_t(int x, int y)>;

// Desktop pixels that differ from the reference: inside the client area at
// (originX, originY) of the given size, the reference; elsewhere what the
// desktop held before (`outside`, row after row), or black. The first few are
// described in `where`.
inline int ScreenMismatches(int originX, int originY, int width, int height,
                            const ClientReference& reference, std::string* where = nullptr,
                            const std::vector<uint32_t>* outside = nullptr) {
  const platform::ddraw::ScreenCapture screen =
      platform::headless::read_screen(platform::headless::ScreenPart::desktop);
  // The top byte of a 32-bit pixel means nothing.
  const uint32_t colour =
      screen.layout.red_mask | screen.layout.green_mask | screen.layout.blue_mask;
  int mismatches = 0;
  for (int y = 0; y < screen.height; ++y) {
    for (int x = 0; x < screen.width; ++x) {
      const int cx = x - originX, cy = y - originY;
      const bool inClient = cx >= 0 && cy >= 0 && cx < width && cy < height;
      const uint32_t expected = inClient ? reference(cx, cy)
                                : outside != nullptr
                                    ? (*outside)[size_t(y) * size_t(screen.width) + size_t(x)]
                                    : 0;
      if ((screen.at(x, y) & colour) == (expected & colour)) continue;
      if (where != nullptr && mismatches < 4)
        *where += "client (" + std::to_string(cx) + ", " + std::to_string(cy) + ") " +
                  std::to_string(screen.at(x, y)) + "/" + std::to_string(expected) + " ";
      ++mismatches;
    }
  }
  return mismatches;
}

} // namespace testsupport

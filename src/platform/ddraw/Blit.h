#pragma once
// The blitter: copies a source rectangle onto a destination rectangle of the
// same format, stretching by the nearest pixel when the sizes differ and
// skipping source pixels that match a colour key.
#include "platform/ddraw/Storage.h"

#include <cstdint>

namespace platform::ddraw {

// Left, top, right, bottom; right and bottom exclusive.
struct Box {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool empty() const { return right <= left || bottom <= top; }
  bool inside(const Box& outer) const {
    return left >= outer.left && top >= outer.top && right <= outer.right && bottom <= outer.bottom;
  }
  Box intersect(const Box& o) const;
};

struct BlitJob {
  Storage* dest = nullptr;
  Box dest_box; // where the whole source rectangle maps
  Box clip;     // the destination pixels that may change, inside dest_box
  const Storage* source = nullptr;
  Box source_box;
  bool keyed = false;
  std::uint32_t key = 0; // compared under the format's key mask
};

// Destination pixel x of dest_box takes source column
// source_box.left + ((2 (x - dest_box.left) + 1) × source width) / (2 × dest width):
// the source pixel under the destination pixel's centre. Rows alike. The two
// storages must differ and share a format.
void blit(const BlitJob& job);

} // namespace platform::ddraw

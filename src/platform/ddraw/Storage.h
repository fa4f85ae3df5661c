#pragma once
// The pixel memory behind a surface. Rows are padded past the last pixel, so
// code that steps rows by width × bytes goes wrong visibly; the pitch never
// changes. A flip swaps the storage of the surfaces in a chain.
#include "platform/ddraw/Format.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform::ddraw {

// The largest side a surface may have.
constexpr int k_max_side = 16384;

struct Storage {
  Format format;
  int width = 0;
  int height = 0;
  std::int32_t pitch = 0;
  std::unique_ptr<std::uint8_t[]> bytes;
  // Locks for writing and DCs out: while any is, the memory may change at
  // any moment.
  int open_writes = 0;

  std::uint8_t* row(int y) { return bytes.get() + std::ptrdiff_t(y) * pitch; }
  const std::uint8_t* row(int y) const { return bytes.get() + std::ptrdiff_t(y) * pitch; }
  std::size_t size() const { return std::size_t(pitch) * std::size_t(height); }
};

// Bytes from row to row: a multiple of 16, 16 more than the row needs.
std::int32_t padded_pitch(int width, int bytes_per_pixel);

// Zeroed memory of that size; null when it cannot be had. Sides must lie in
// 1..k_max_side.
std::shared_ptr<Storage> make_storage(const Format& format, int width, int height);

} // namespace platform::ddraw

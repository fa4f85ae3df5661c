#pragma once
// One image reader on arbitrary bytes, through an in-memory stream. A raster
// that comes back must lie within the limits and hold all its pixels.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "framework/imagelib/ImageLib.h"

inline int FuzzImageReader(const std::uint8_t* data, std::size_t size,
                           std::unique_ptr<ImageLib::Image> (*read)(std::FILE*)) {
  if (size == 0) return 0; // an in-memory stream needs at least one byte
  std::FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
  if (file == nullptr) return 0;
  std::unique_ptr<ImageLib::Image> image = read(file);
  std::fclose(file);
  if (!image) return 0;
  const std::int64_t width = image->mWidth, height = image->mHeight;
  if (width < 1 || height < 1 || width > ImageLib::kMaxSide || height > ImageLib::kMaxSide ||
      width * height > ImageLib::kMaxPixels || image->mBits == nullptr)
    std::abort();
  // The first and the last pixel: the sanitizer checks that the bits reach.
  volatile std::uint32_t ends = image->mBits[0] ^ image->mBits[width * height - 1];
  (void)ends;
  return 0;
}

/*
 * Helpers that the format readers and writers share: a size check, raster allocation with one
 * spare word, wrapping a raster in an Image, a per-thread failure reason, and opening or replacing
 * a file around a read or write callback for one format. ReadNamed and WriteReplacing open the
 * FILE and close it after the callback returns, so a callback never closes it.
 */
#include "framework/imagelib/ImageFiles.h"

#include <cstdlib>

#include "platform/crt.h"
#include "platform/files.h"

namespace ImageLib {

bool SizeAllowed(uint64_t width, uint64_t height) {
  // The area is taken in 64 bits, so 16384 x 16384 cannot wrap around. Sides that are each within
  // kMaxSide still fail when their product exceeds kMaxPixels.
  return width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide &&
         width * height <= kMaxPixels;
}

uint32_t* AllocateBits(uint32_t width, uint32_t height) {
  return static_cast<uint32_t*>(
      std::calloc(static_cast<std::size_t>(width) * height + 1, sizeof(uint32_t)));
}

uint32_t* AllocateUnclearedBits(uint32_t width, uint32_t height) {
  return static_cast<uint32_t*>(
      std::malloc((static_cast<std::size_t>(width) * height + 1) * sizeof(uint32_t)));
}

std::unique_ptr<Image> AdoptBits(uint32_t* bits, uint32_t width, uint32_t height) {
  auto image = std::make_unique<Image>();
  image->mWidth = static_cast<int32_t>(width);
  image->mHeight = static_cast<int32_t>(height);
  image->mBits = bits;
  return image;
}

namespace {
// The loading thread reads beside the main thread: each keeps its own.
thread_local std::string tReadFailure;
} // namespace

std::string LastReadFailure() { return tReadFailure; }

void ClearReadFailure() { tReadFailure.clear(); }

void SetReadFailure(const std::string& reason) {
  // Only the first reason since the last ClearReadFailure is kept, so a decoder's own complaint is
  // not replaced by the generic reason that ReadNamed gives.
  if (tReadFailure.empty()) tReadFailure = reason;
}

std::unique_ptr<Image> ReadNamed(const std::string& fileName,
                                 std::unique_ptr<Image> (*read)(std::FILE*)) {
  std::FILE* file = platform::crt::fopen(fileName, "rb");
  if (file == nullptr) return nullptr;
  std::unique_ptr<Image> image = read(file);
  std::fclose(file);
  // Success clears any reason the reader set along the way. A failed open returns before this
  // point and leaves the reason as it was.
  if (image) ClearReadFailure();
  else SetReadFailure("the data cannot be decoded");
  return image;
}

bool WriteReplacing(const std::string& fileName, const Image& image,
                    bool (*write)(std::FILE*, const Image&)) {
  const std::string temporary = platform::files::temporary_beside(fileName);
  std::FILE* file = platform::crt::fopen(temporary, "wb");
  if (file == nullptr) return false;
  bool ok = write(file, image);
  // fclose runs even after a failed write, and its result counts too, because buffered data may
  // only reach the file when it is closed.
  ok = std::fclose(file) == 0 && ok;
  if (ok) ok = platform::files::replace_file(temporary.c_str(), fileName.c_str());
  // The temporary file is removed on every failure, including a failed replace.
  if (!ok) platform::files::delete_file(temporary.c_str());
  return ok;
}

} // namespace ImageLib

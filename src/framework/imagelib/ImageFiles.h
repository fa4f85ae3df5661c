#pragma once
// What the readers and writers share: the size rule, raster allocation and
// the opening and replacing of files.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "framework/imagelib/ImageLib.h"

namespace ImageLib {

// Width and height 1 ... kMaxSide, at most kMaxPixels pixels.
bool SizeAllowed(uint64_t width, uint64_t height);

// width x height zeroed pixels from the C allocator, and one word to spare
// after them, so that a drawing layer can take the raster over for its own
// end-of-raster word without moving it; null when it fails.
uint32_t* AllocateBits(uint32_t width, uint32_t height);
// The same without clearing, for a reader that writes every pixel before the
// raster is handed out: clearing would be a pass over fresh pages for nothing.
uint32_t* AllocateUnclearedBits(uint32_t width, uint32_t height);

// Takes over bits allocated by AllocateBits.
std::unique_ptr<Image> AdoptBits(uint32_t* bits, uint32_t width, uint32_t height);

// What LastReadFailure answers: a reader tells why it gave up (the first
// reason told since the last clearing stands).
void ClearReadFailure();
void SetReadFailure(const std::string& reason);

// Opens the named file through the path normaliser, runs the reader on it and
// closes it.
std::unique_ptr<Image> ReadNamed(const std::string& fileName,
                                 std::unique_ptr<Image> (*read)(std::FILE*));

// Runs the writer on a temporary file beside the target and renames it over the
// target when the writer succeeded; otherwise removes it.
bool WriteReplacing(const std::string& fileName, const Image& image,
                    bool (*write)(std::FILE*, const Image&));

} // namespace ImageLib

#pragma once
// Image files to plain 32-bit ARGB rasters and back: TGA, JPEG, PNG and GIF
// readers, PNG and JPEG writers. Knows nothing of the drawing layer.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

struct jpeg_common_struct;

namespace ImageLib {

// A raster of 0xAARRGGBB pixels, top row first, rows one after another.
class Image {
public:
  Image();
  virtual ~Image();

  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  // Rasters alive in the process (any thread), for tests that look for leaks.
  static int32_t GetLiveCount();

  int32_t mWidth = 0;
  int32_t mHeight = 0;
  // Allocated with malloc and released with free (the readers leave a word
  // to spare after the last pixel); a caller that lends another image's
  // pixels to a writer clears it before the raster is destroyed, and one that
  // takes them over clears it too.
  uint32_t* mBits = nullptr;
};

// Rasters larger than this are refused before anything is allocated.
constexpr uint32_t kMaxSide = 16384;
constexpr uint32_t kMaxPixels = 16777216;

// Colour (0x00RRGGBB) given to an image that exists only as an alpha file.
extern int32_t AlphaImageColor;

// Why the last load or read on this thread gave no image although the file
// was there ("the file ends early", the decoder's own complaint, …); empty
// when the file was missing or the last read succeeded.
std::string LastReadFailure();

// Picks the readers by the name's extension (all of them when it has none) and,
// with lookForAlpha, merges "_name" or "name_" into the alpha channel.
std::unique_ptr<Image> LoadImage(const std::string& fileName, bool lookForAlpha);

// Null when the file cannot be opened, is not of the reader's format, is
// damaged or truncated, or announces a raster beyond the size limits. A GIF
// whose compressed data breaks off keeps the rows decoded so far.
std::unique_ptr<Image> ReadTga(const std::string& fileName);
std::unique_ptr<Image> ReadJpeg(const std::string& fileName);
std::unique_ptr<Image> ReadPng(const std::string& fileName);
std::unique_ptr<Image> ReadGif(const std::string& fileName);

// The same readers on a stream that is already open; it is left open.
std::unique_ptr<Image> ReadTga(std::FILE* file);
std::unique_ptr<Image> ReadJpeg(std::FILE* file);
std::unique_ptr<Image> ReadPng(std::FILE* file);
std::unique_ptr<Image> ReadGif(std::FILE* file);

// PNG: 8-bit RGBA. JPEG: RGB at quality 80, alpha dropped. The file is written
// beside the target and renamed over it, so a failed write leaves the old file.
bool WritePng(const std::string& fileName, const Image& image);
bool WriteJpeg(const std::string& fileName, const Image& image);

// libjpeg's fatal-error hook: prints the library's message and jumps back to
// the reader or writer that set up the recovery point.
void JpegErrorExit(jpeg_common_struct* cinfo);

} // namespace ImageLib

// PNG through libpng. The functions that set a recovery point hold no C++
// object with a destructor: libpng leaves them with longjmp.
#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <string>

#include "framework/imagelib/ImageFiles.h"
#include "framework/imagelib/ImageLib.h"

namespace ImageLib {

namespace {

struct Decoded {
  uint32_t* bits;
  png_uint_32 width;
  png_uint_32 height;
};

// libpng's complaint is the reason the file gives no image; its default
// handler would only print it.
void OnPngError(png_structp png, png_const_charp message) {
  SetReadFailure(message != nullptr ? message : "damaged PNG data");
  png_longjmp(png, 1);
}

// The stock reader calls a short file a "Read Error".
void ReadPngData(png_structp png, png_bytep data, png_size_t length) {
  auto* file = static_cast<std::FILE*>(png_get_io_ptr(png));
  if (std::fread(data, 1, length, file) != length)
    png_error(png, std::ferror(file) ? "the file cannot be read" : "the file ends early");
}

// Apart from the decoder: it holds no object with a destructor.
void TellTooLarge(png_uint_32 width, png_uint_32 height) {
  SetReadFailure("a raster of " + std::to_string(width) + " x " + std::to_string(height) +
                 " pixels is beyond the size limits");
}

bool DecodePng(std::FILE* file, Decoded* out) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  uint32_t* volatile bits = nullptr;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::free(bits);
    return false;
  }
  png_set_read_fn(png, file, ReadPngData);
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int depth = 0, colorType = 0, interlace = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &colorType, &interlace, nullptr, nullptr);
  if (!SizeAllowed(width, height)) {
    TellTooLarge(width, height);
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }

  // Every kind of PNG ends as blue, green, red, alpha bytes: 0xAARRGGBB.
  png_set_expand(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_expand(png);
  png_set_gray_to_rgb(png);
  png_set_bgr(png);
  // Without these, 16-bit channels would overrun the four-byte pixels and an
  // interlaced file would come out as its passes stacked up.
  png_set_strip_16(png);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != static_cast<png_size_t>(width) * 4) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }

  // Every row is written (an interlaced file's passes together cover every
  // pixel) before the raster is handed out; a failure frees it unread.
  bits = AllocateUnclearedBits(width, height);
  if (bits == nullptr) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  for (int pass = 0; pass < passes; ++pass)
    for (png_uint_32 y = 0; y < height; ++y)
      png_read_row(png, reinterpret_cast<png_bytep>(bits + static_cast<std::size_t>(y) * width),
                   nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  out->bits = bits;
  out->width = width;
  out->height = height;
  return true;
}

bool EncodePng(std::FILE* file, const Image& image) {
  if (image.mBits == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_color_8 significant = {};
  significant.red = significant.green = significant.blue = significant.alpha = 8;
  png_set_sBIT(png, info, &significant);
  png_set_bgr(png);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.mWidth),
               static_cast<png_uint_32>(image.mHeight), 8, PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int32_t y = 0; y < image.mHeight; ++y)
    png_write_row(png, reinterpret_cast<png_const_bytep>(image.mBits + static_cast<std::size_t>(y) *
                                                                           image.mWidth));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

std::unique_ptr<Image> ReadPngStream(std::FILE* file) {
  Decoded decoded = {};
  if (!DecodePng(file, &decoded)) return nullptr;
  return AdoptBits(decoded.bits, decoded.width, decoded.height);
}

} // namespace

std::unique_ptr<Image> ReadPng(std::FILE* file) { return ReadPngStream(file); }

std::unique_ptr<Image> ReadPng(const std::string& fileName) {
  return ReadNamed(fileName, ReadPngStream);
}

bool WritePng(const std::string& fileName, const Image& image) {
  return WriteReplacing(fileName, image, EncodePng);
}

} // namespace ImageLib

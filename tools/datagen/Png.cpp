#include "datagen/Png.h"

#include <png.h>

#include <stdexcept>
#include <string>

#include "datagen/Canvas.h"

namespace datagen {

namespace {

void flush(png_structp) {}

struct Output {
  std::vector<uint8_t> bytes;
  std::string error;
};

void append_bytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Output*>(png_get_io_ptr(png));
  out->bytes.insert(out->bytes.end(), data, data + length);
}

// libpng is C: errors leave through its jump buffer, never as exceptions.
void fail(png_structp png, png_const_charp message) {
  static_cast<Output*>(png_get_error_ptr(png))->error = message;
  png_longjmp(png, 1);
}

void write_rows(png_structp png, png_infop info, const Canvas& canvas) {
  // Fixed settings: the bytes then depend on the pixels alone. Rows go
  // unfiltered: the game decodes every image on every start, and undoing a
  // predictor costs more there than the few bytes it would save (on this art
  // the files come out no larger).
  png_set_compression_level(png, 6);
  png_set_compression_strategy(png, 0);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_IHDR(png, info, png_uint_32(canvas.width()), png_uint_32(canvas.height()), 8,
               PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
               PNG_FILTER_TYPE_BASE);
  png_write_info(png, info);
  const std::size_t stride = std::size_t(canvas.width()) * 4;
  for (int y = 0; y < canvas.height(); ++y)
    png_write_row(png, const_cast<png_bytep>(canvas.bytes().data() + stride * std::size_t(y)));
  png_write_end(png, info);
}

// Nothing but the jump lives in this frame, so no local is clobbered.
bool encode_into(png_structp png, png_infop info, const Canvas& canvas) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  write_rows(png, info, canvas);
  return true;
}

} // namespace

std::vector<uint8_t> encode_png(const Canvas& canvas) {
  Output out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &out, fail, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    throw std::runtime_error("PNG encoder: out of memory");
  }
  png_set_write_fn(png, &out, append_bytes, flush);
  const bool failed = !encode_into(png, info, canvas);
  png_destroy_write_struct(&png, &info);
  if (failed) throw std::runtime_error("PNG encoder: " + out.error);
  return std::move(out.bytes);
}

} // namespace datagen

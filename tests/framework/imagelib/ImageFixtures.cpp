/*
 * Builds image files for the reader tests: TGA files are assembled byte by byte in memory, and PNG
 * and JPEG files are written through libpng and libjpeg from a PngSpec or JpegSpec. WritePng and
 * WriteJpeg open the file and allocate a scratch row. They hand both to an encoder that turns
 * library errors into a false result through setjmp and longjmp, and they close the file whatever
 * the encoder returns. EncodePng packs each row of 16-bit sample values to the file's bit depth
 * with PackRow. Both encoders use an all-zero row when the spec has no samples.
 */
#include "framework/imagelib/ImageFixtures.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

namespace imagefixtures {

namespace {

// Appends value little-endian, low byte first, which is how every 16-bit TGA header field is
// stored.
void PutWord(std::string& out, uint16_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>(value >> 8));
}

// One row of samples packed as the file holds them: below 8 bits most
// significant first, 16 bits big-endian.
void PackRow(const uint16_t* samples, std::size_t count, int depth, png_bytep row) {
  if (depth == 16) {
    for (std::size_t i = 0; i < count; ++i) {
      row[2 * i] = static_cast<png_byte>(samples[i] >> 8);
      row[2 * i + 1] = static_cast<png_byte>(samples[i]);
    }
    return;
  }
  if (depth == 8) {
    for (std::size_t i = 0; i < count; ++i) row[i] = static_cast<png_byte>(samples[i]);
    return;
  }
  // For depths 1, 2 and 4, several samples share one byte, so the row's bytes are cleared first
  // and the samples are OR-ed in. Example at depth 2: perByte is 4, so sample 0 goes to shift 6,
  // sample 1 to shift 4 and sample 3 to shift 0, and sample 4 starts the next byte.
  const std::size_t perByte = 8 / depth;
  std::memset(row, 0, (count + perByte - 1) / perByte);
  for (std::size_t i = 0; i < count; ++i) {
    const int shift = 8 - depth * static_cast<int>(i % perByte + 1);
    row[i / perByte] |= static_cast<png_byte>(samples[i] << shift);
  }
}

// manager is the first member, so the jpeg_error_mgr pointer that libjpeg holds in cinfo->err is
// also the address of the whole JpegError; JpegFixtureExit relies on this when it casts back.
struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf recovery;
};

// Installed as error_exit, so a libjpeg error jumps back to EncodeJpeg's recovery point instead of
// going through the library's default handler, which ends the process.
void JpegFixtureExit(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->recovery, 1);
}

// No object with a destructor lives in the two functions with recovery points.
bool EncodePng(std::FILE* file, const PngSpec& spec, png_bytep row) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng longjmps here on any error raised after this point; the structs are freed and the write
  // reports failure.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, spec.width, spec.height, spec.bitDepth, spec.colorType,
               spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Entries are unpacked from 0xRRGGBB into the fixed array, and only the first 256 are copied.
  png_color palette[256];
  for (std::size_t i = 0; i < spec.palette.size() && i < 256; ++i) {
    palette[i].red = static_cast<png_byte>(spec.palette[i] >> 16);
    palette[i].green = static_cast<png_byte>(spec.palette[i] >> 8);
    palette[i].blue = static_cast<png_byte>(spec.palette[i]);
  }
  if (!spec.palette.empty())
    png_set_PLTE(png, info, palette, static_cast<int>(spec.palette.size()));
  if (!spec.paletteAlpha.empty())
    png_set_tRNS(png, info, spec.paletteAlpha.data(), static_cast<int>(spec.paletteAlpha.size()),
                 nullptr);
  // For grey files only key.gray is read, and transparent holds one value; with three values the
  // RGB fields are set as well, so the same spec field serves colour types 0 and 2.
  if (!spec.transparent.empty()) {
    png_color_16 key = {};
    key.gray = spec.transparent[0];
    if (spec.transparent.size() == 3) {
      key.red = spec.transparent[0];
      key.green = spec.transparent[1];
      key.blue = spec.transparent[2];
    }
    png_set_tRNS(png, info, nullptr, 0, &key);
  }
  png_write_info(png, info);
  // Samples per row, e.g. 3 pixels of RGBA give 12; PackRow reads that many entries from samples,
  // starting at offset y * perRow.
  const std::size_t perRow = static_cast<std::size_t>(spec.width) * PngChannels(spec.colorType);
  // With Adam7 set, png_set_interlace_handling returns 7 and libpng picks each pass's pixels out
  // of full rows, so every pass writes all rows again; without interlacing it returns 1.
  const int passes = png_set_interlace_handling(png);
  // An empty samples vector means an all-zero image. The row is cleared once, over twice perRow
  // bytes to cover 16-bit depths, and is then written unchanged for every row.
  if (spec.samples.empty()) std::memset(row, 0, perRow * 2);
  for (int pass = 0; pass < passes; ++pass)
    for (uint32_t y = 0; y < spec.height; ++y) {
      if (!spec.samples.empty())
        PackRow(spec.samples.data() + y * perRow, perRow, spec.bitDepth, row);
      png_write_row(png, row);
    }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool EncodeJpeg(std::FILE* file, const JpegSpec& spec, JSAMPLE* zeroRow) {
  jpeg_compress_struct cinfo;
  JpegError error;
  cinfo.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = JpegFixtureExit;
  // libjpeg errors land here through JpegFixtureExit, and jpeg_destroy_compress releases whatever
  // the library had allocated.
  if (setjmp(error.recovery)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  cinfo.image_width = spec.width;
  cinfo.image_height = spec.height;
  cinfo.input_components = spec.components;
  // Only 1 and 3 components are mapped to their own colour space; any other count is sent as CMYK.
  cinfo.in_color_space = spec.components == 1   ? JCS_GRAYSCALE
                         : spec.components == 3 ? JCS_RGB
                                                : JCS_CMYK;
  jpeg_set_defaults(&cinfo);
  // force_baseline TRUE keeps the quantisation table entries within the baseline 8-bit range.
  jpeg_set_quality(&cinfo, spec.quality, TRUE);
  // Full-resolution colour, so flat colours come back within rounding.
  for (int c = 0; c < cinfo.num_components; ++c)
    cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
  jpeg_stdio_dest(&cinfo, file);
  jpeg_start_compress(&cinfo, TRUE);
  // next_scanline advances as jpeg_write_scanlines consumes each row, so the loop feeds exactly
  // image_height rows; row y starts at y * width * components in samples.
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = spec.samples.empty() ? zeroRow
                                        : const_cast<JSAMPLE*>(spec.samples.data()) +
                                              static_cast<std::size_t>(cinfo.next_scanline) *
                                                  spec.width * spec.components;
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

} // namespace

// Header fields go in this order: ID length, colour-map flag, image type, first map entry and map
// length, 32 bits per map entry when a map is given, X and Y origins as 0, then width, height,
// depth and descriptor. Each map entry and each pixel is then written as four little-endian bytes,
// so 0xAARRGGBB lands as BB GG RR AA whatever depth says.
std::string Tga(uint16_t width, uint16_t height, const std::vector<uint32_t>& pixels, uint8_t depth,
                uint8_t descriptor, const std::string& imageId, uint8_t imageType,
                const std::vector<uint32_t>& colorMap) {
  std::string out;
  out.push_back(static_cast<char>(imageId.size()));
  out.push_back(colorMap.empty() ? '\0' : '\1');
  out.push_back(static_cast<char>(imageType));
  PutWord(out, 0); // first map entry
  PutWord(out, static_cast<uint16_t>(colorMap.size()));
  out.push_back(colorMap.empty() ? '\0' : '\x20'); // bits per map entry
  PutWord(out, 0);
  PutWord(out, 0);
  PutWord(out, width);
  PutWord(out, height);
  out.push_back(static_cast<char>(depth));
  out.push_back(static_cast<char>(descriptor));
  out += imageId;
  for (uint32_t p : colorMap)
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>(p >> shift));
  for (uint32_t p : pixels)
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>(p >> shift));
  return out;
}

// Returns the samples per pixel for a PNG colour type; any type not listed, including 6, counts as
// four channels.
int PngChannels(int colorType) {
  switch (colorType) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE:
      return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      return 2;
    case PNG_COLOR_TYPE_RGB:
      return 3;
    default:
      return 4;
  }
}

// The scratch row has 8 bytes per pixel, enough for four 16-bit channels, plus 8 spare bytes.
bool WritePng(const std::string& path, const PngSpec& spec) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  std::vector<png_byte> row(static_cast<std::size_t>(spec.width) * 8 + 8);
  const bool ok = EncodePng(file, spec, row.data());
  // fclose runs even when encoding failed, and its result counts too, so a failed final flush also
  // makes the write fail.
  return std::fclose(file) == 0 && ok;
}

bool WriteJpeg(const std::string& path, const JpegSpec& spec) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  // zeroRow is one row of zero samples, used for every scanline when spec.samples is empty.
  std::vector<JSAMPLE> zeroRow(static_cast<std::size_t>(spec.width) * spec.components);
  const bool ok = EncodeJpeg(file, spec, zeroRow.data());
  return std::fclose(file) == 0 && ok;
}

} // namespace imagefixtures

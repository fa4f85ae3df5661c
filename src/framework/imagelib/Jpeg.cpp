// JPEG through libjpeg. The functions that set a recovery point hold no C++
// object with a destructor: JpegErrorExit leaves them with longjmp.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "framework/imagelib/ImageFiles.h"
#include "framework/imagelib/ImageLib.h"

namespace ImageLib {

namespace {

// The library's error manager with the place to jump back to.
struct JpegErrorRecord {
  // The manager is the first member, so the error pointer that libjpeg passes back can be cast to
  // the whole record in JpegErrorExit.
  jpeg_error_mgr manager;
  std::jmp_buf recovery;
};

constexpr int kWriteQuality = 80;

// Carries the result out of DecodeJpeg, which does not build the Image under its recovery point.
struct Decoded {
  uint32_t* bits;
  JDIMENSION width;
  JDIMENSION height;
};

// The library only warns about a truncated or corrupt stream and goes on with
// made-up data; such a file counts as damaged.
bool Damaged(const jpeg_decompress_struct& cinfo) { return cinfo.err->num_warnings != 0; }

bool DecodeJpeg(std::FILE* file, Decoded* out) {
  jpeg_decompress_struct cinfo;
  JpegErrorRecord error;
  // It is volatile so that a value assigned after setjmp is still seen when longjmp returns here,
  // which lets the handler free it.
  uint32_t* volatile bits = nullptr;
  cinfo.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = JpegErrorExit;
  // A nonzero return means JpegErrorExit jumped back from a fatal library error. The library state
  // and any raster are then released.
  if (setjmp(error.recovery)) {
    jpeg_destroy_decompress(&cinfo);
    std::free(bits);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, file);
  jpeg_read_header(&cinfo, TRUE);
  // Computes the output size and component count before decompression starts, so the size check
  // runs before any pixel memory is allocated.
  jpeg_calc_output_dimensions(&cinfo);
  const JDIMENSION width = cinfo.output_width;
  const JDIMENSION height = cinfo.output_height;
  const int components = cinfo.output_components;
  // Four-component (CMYK) files would be misread as something else.
  if (!SizeAllowed(width, height) || (components != 1 && components != 3)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_start_decompress(&cinfo);
  // Allocated after jpeg_start_decompress, so a fatal error raised by that call finds bits still
  // null.
  bits = AllocateBits(width, height);
  if (bits == nullptr) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  // The row buffer lives in the library's image pool and is released together with cinfo, so no
  // path frees it separately.
  JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                              width * components, 1);
  // Decoding stops at the first warning and leaves the remaining rows unread.
  while (cinfo.output_scanline < height && !Damaged(cinfo)) {
    uint32_t* pixel = bits + static_cast<std::size_t>(cinfo.output_scanline) * width;
    jpeg_read_scanlines(&cinfo, row, 1);
    const JSAMPLE* sample = row[0];
    // Grey samples are copied into red, green and blue by multiplying by 0x010101, so sample 0x80
    // gives 0xFF808080. RGB samples are packed as 0xFFRRGGBB.
    if (components == 1) {
      for (JDIMENSION x = 0; x < width; ++x, ++sample)
        pixel[x] = 0xFF000000u | (static_cast<uint32_t>(*sample) * 0x010101u);
    } else {
      for (JDIMENSION x = 0; x < width; ++x, sample += 3)
        pixel[x] = 0xFF000000u | (static_cast<uint32_t>(sample[0]) << 16) |
                   (static_cast<uint32_t>(sample[1]) << 8) | sample[2];
    }
  }
  // Finishing reads the rest of the stream and can raise a warning of its own, so damage is
  // checked again afterwards.
  if (!Damaged(cinfo)) jpeg_finish_decompress(&cinfo);
  if (Damaged(cinfo)) {
    jpeg_destroy_decompress(&cinfo);
    std::free(bits);
    return false;
  }
  jpeg_destroy_decompress(&cinfo);
  // Ownership of bits passes to the caller only on full success.
  out->bits = bits;
  out->width = width;
  out->height = height;
  return true;
}

bool EncodeJpeg(std::FILE* file, const Image& image) {
  // An image without pixels is refused before any library state exists.
  if (image.mBits == nullptr) return false;
  jpeg_compress_struct cinfo;
  JpegErrorRecord error;
  cinfo.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = JpegErrorExit;
  // After a fatal error the output is incomplete. Returning false lets WriteReplacing delete the
  // temporary file.
  if (setjmp(error.recovery)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  cinfo.image_width = static_cast<JDIMENSION>(image.mWidth);
  cinfo.image_height = static_cast<JDIMENSION>(image.mHeight);
  // The colour space and component count must be set before jpeg_set_defaults, which reads them.
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  // TRUE limits the quantisation tables to baseline-compatible values.
  jpeg_set_quality(&cinfo, kWriteQuality, TRUE);
  jpeg_stdio_dest(&cinfo, file);
  jpeg_start_compress(&cinfo, TRUE);
  JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                              cinfo.image_width * 3, 1);
  while (cinfo.next_scanline < cinfo.image_height) {
    const uint32_t* pixel =
        image.mBits + static_cast<std::size_t>(cinfo.next_scanline) * image.mWidth;
    JSAMPLE* sample = row[0];
    // Each 0xAARRGGBB pixel gives its red, green and blue bytes in that order, and the alpha byte
    // is dropped.
    for (int32_t x = 0; x < image.mWidth; ++x, sample += 3) {
      sample[0] = static_cast<JSAMPLE>(pixel[x] >> 16);
      sample[1] = static_cast<JSAMPLE>(pixel[x] >> 8);
      sample[2] = static_cast<JSAMPLE>(pixel[x]);
    }
    jpeg_write_scanlines(&cinfo, row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

std::unique_ptr<Image> ReadJpegStream(std::FILE* file) {
  Decoded decoded = {};
  if (!DecodeJpeg(file, &decoded)) return nullptr;
  // The Image is made only here, outside the recovery point in DecodeJpeg.
  return AdoptBits(decoded.bits, decoded.width, decoded.height);
}

} // namespace

void JpegErrorExit(jpeg_common_struct* cinfo) {
  (*cinfo->err->output_message)(cinfo);
  // The cast relies on the error manager being the record's first member. Passing 1 makes setjmp
  // return nonzero.
  std::longjmp(reinterpret_cast<JpegErrorRecord*>(cinfo->err)->recovery, 1);
}

std::unique_ptr<Image> ReadJpeg(std::FILE* file) { return ReadJpegStream(file); }

// DecodeJpeg records no reason, so a failed decode leaves ReadNamed's generic "the data cannot be
// decoded" unless a reason was already set.
std::unique_ptr<Image> ReadJpeg(const std::string& fileName) {
  return ReadNamed(fileName, ReadJpegStream);
}

bool WriteJpeg(const std::string& fileName, const Image& image) {
  return WriteReplacing(fileName, image, EncodeJpeg);
}

} // namespace ImageLib

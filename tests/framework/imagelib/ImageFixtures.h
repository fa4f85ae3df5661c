#pragma once
// Image files for the reader tests, written by the libraries' own writers
// (PNG, JPEG) or byte by byte (TGA).
#include <cstdint>
#include <string>
#include <vector>

namespace imagefixtures {

// An 18-byte header, the image ID, the colour map, then the pixels, each map
// entry and pixel as blue, green, red, alpha. Image type 2 is uncompressed true colour.
std::string Tga(uint16_t width, uint16_t height, const std::vector<uint32_t>& pixels,
                uint8_t depth = 32, uint8_t descriptor = 0x28, const std::string& imageId = "",
                uint8_t imageType = 2, const std::vector<uint32_t>& colorMap = {});

struct PngSpec {
  uint32_t width = 1;
  uint32_t height = 1;
  int colorType = 6; // the file's colour type: 0 grey, 2 RGB, 3 palette, 4 grey+alpha, 6 RGBA
  int bitDepth = 8;
  bool interlaced = false;
  // Row by row, pixel by pixel, the file's samples (a palette index for type 3);
  // all zero when empty.
  std::vector<uint16_t> samples;
  std::vector<uint32_t> palette;     // 0xRRGGBB
  std::vector<uint8_t> paletteAlpha; // transparency chunk of a palette file
  std::vector<uint16_t> transparent; // transparency chunk of a grey or RGB file
};
int PngChannels(int colorType);
bool WritePng(const std::string& path, const PngSpec& spec);

struct JpegSpec {
  uint32_t width = 1;
  uint32_t height = 1;
  int components = 3; // 1 grey, 3 RGB, 4 CMYK
  int quality = 100;
  std::vector<uint8_t> samples; // width x height x components; all zero when empty
};
bool WriteJpeg(const std::string& path, const JpegSpec& spec);

} // namespace imagefixtures

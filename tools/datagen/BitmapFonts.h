#pragma once
// The image fonts: one strip and one descriptor per face and size, shared by
// every font id that wants them.
#include <string>
#include <vector>

#include "datagen/Canvas.h"
#include "datagen/Typefaces.h"

namespace datagen {

class DataSet;

struct FontFile {
  Face face;
  int size;          // pixels
  std::string name;  // "sans_16", "sansb_24"
};

// The windows-1251 bytes a font holds: 0x20–0x7E, then every higher byte whose
// character the face has, in byte order.
std::vector<uint8_t> font_bytes(Face face);

// The strip (white, alpha the coverage) and its descriptor text.
struct BitmapFont {
  Canvas strip;
  std::string descriptor;
  int ascent = 0;
  int height = 0;
};
BitmapFont make_bitmap_font(const FontFile& file);

// Writes data/fonts/<name>.txt and .png (once per file) and the manifest entry.
void add_font(DataSet& data, const std::string& id, Face face, int size);

} // namespace datagen

#pragma once
// DejaVu Sans and DejaVu Sans Bold through FreeType: the glyphs of the bitmap
// fonts and every label baked into the art. Found by fontconfig by exact
// family and style; a substitute is refused.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "datagen/Canvas.h"

namespace datagen {

enum class Face { Regular, Bold };

struct Glyph {
  int advance = 0;   // pixels, rounded
  int bearing_x = 0; // from the pen to the bitmap's left edge
  int top = 0;       // from the baseline up to the bitmap's top row
  int width = 0;
  int height = 0;
  std::vector<uint8_t> coverage; // width × height, 0..255
};

class Typefaces {
public:
  // The faces, loaded on first use; throws std::runtime_error naming
  // fonts-dejavu-core when fontconfig finds no DejaVu Sans of that style.
  static Typefaces& get();

  // The file fontconfig chose, for messages and the credits.
  std::string file(Face face) const;
  // Line metrics at a pixel size, rounded outwards.
  int ascent(Face face, int size);
  int descent(Face face, int size);
  // Throws when the face has no glyph for the code point or FreeType cannot
  // render it.
  Glyph glyph(Face face, int size, uint32_t codepoint);
  bool has_glyph(Face face, uint32_t codepoint);

  // UTF-8 text on one line; the width is the sum of the advances.
  int text_width(Face face, int size, const std::string& utf8);
  // Pen starts at x on the baseline y; returns the pen's end.
  int draw_text(Canvas& canvas, Face face, int size, int x, int baseline, const std::string& utf8,
                Rgba color);
  // Centred on cx; several lines separated by '\n', `leading` pixels apart,
  // the first on the baseline.
  void draw_centered(Canvas& canvas, Face face, int size, int cx, int baseline,
                     const std::string& utf8, Rgba color, int leading = 0);

  ~Typefaces();

private:
  Typefaces();
  void release();
  struct Impl;
  std::unique_ptr<Impl> mImpl;
};

// Code points of a UTF-8 string (the generator's sources are UTF-8).
std::vector<uint32_t> utf8_codepoints(const std::string& utf8);

} // namespace datagen

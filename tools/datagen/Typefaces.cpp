/*
 * Loads the regular and bold DejaVu Sans faces once, through fontconfig and FreeType, in a
 * function-local singleton, and renders glyphs from them into a cache keyed by face, pixel size
 * and code point. Each metric or render request first sets the face's pixel size through
 * Impl::sized, so the shared FT_Face always carries the size of the latest request. text_width and
 * draw_text both walk utf8_codepoints over the same cached glyphs, so a measured width equals the
 * pen movement when drawing. draw_centered splits text on newlines and uses both. release undoes
 * the setup, from the destructor or a failed constructor.
 */
#include "datagen/Typefaces.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <map>
#include <sstream>
#include <stdexcept>
#include <tuple>

namespace datagen {

namespace {

const char* const kFamily = "DejaVu Sans";

// fontconfig applies its configuration and default substitutions, then returns its best match. The
// match is accepted only when its family and style strings equal the requested ones exactly;
// otherwise this throws.
std::string find_file(const char* style) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(kFamily));
  FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(style));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  std::string file;
  if (match) {
    FcChar8 *family = nullptr, *found_style = nullptr, *path = nullptr;
    // fontconfig always answers with something; only the exact face will do.
    if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
        FcPatternGetString(match, FC_STYLE, 0, &found_style) == FcResultMatch &&
        FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch &&
        std::string(reinterpret_cast<char*>(family)) == kFamily &&
        std::string(reinterpret_cast<char*>(found_style)) == style)
      file = reinterpret_cast<char*>(path);
    // The path string points into the match's storage, so it is copied into file before the match
    // is destroyed.
    FcPatternDestroy(match);
  }
  if (file.empty())
    throw std::runtime_error(std::string("font ") + kFamily + " " + style +
                             " not found (install the Debian package fonts-dejavu-core)");
  return file;
}

} // namespace

struct Typefaces::Impl {
  FT_Library library = nullptr;
  // Indexed by int(Face): 0 is Regular ("Book") and 1 is Bold, in the same order the constructor
  // opens them.
  FT_Face faces[2] = {nullptr, nullptr};
  std::string files[2];
  // The cache is keyed by (face index, pixel size, code point); glyph() hands out copies of these
  // entries.
  std::map<std::tuple<int, int, uint32_t>, Glyph> glyphs;

  FT_Face sized(Face face, int size) {
    FT_Face f = faces[int(face)];
    // A width of 0 makes FreeType use the height for both. The size stays set on the shared face
    // until another call changes it.
    if (FT_Set_Pixel_Sizes(f, 0, FT_UInt(size)) != 0)
      throw std::runtime_error("FreeType cannot size " + files[int(face)] + " at " + std::to_string(size));
    return f;
  }
};

Typefaces& Typefaces::get() {
  static Typefaces faces;
  return faces;
}

Typefaces::Typefaces() : mImpl(std::make_unique<Impl>()) {
  // FcInit runs outside the try, so a failure here returns without calling release and its FcFini.
  if (FcInit() == FcFalse) throw std::runtime_error("fontconfig does not start");
  try {
    if (FT_Init_FreeType(&mImpl->library) != 0) throw std::runtime_error("FreeType does not start");
    const char* styles[2] = {"Book", "Bold"};
    for (int k = 0; k < 2; ++k) {
      mImpl->files[k] = find_file(styles[k]);
      if (FT_New_Face(mImpl->library, mImpl->files[k].c_str(), 0, &mImpl->faces[k]) != 0)
        throw std::runtime_error("FreeType cannot open " + mImpl->files[k]);
    }
  } catch (...) {
    // release null-checks each face and the library, so it frees only what was opened before the
    // throw.
    release();
    throw;
  }
}

void Typefaces::release() {
  for (FT_Face& f : mImpl->faces)
    if (f) FT_Done_Face(f), f = nullptr;
  if (mImpl->library) FT_Done_FreeType(mImpl->library);
  mImpl->library = nullptr;
  // fontconfig's caches go too, so that leak checks see only our own.
  FcFini();
}

Typefaces::~Typefaces() { release(); }

std::string Typefaces::file(Face face) const { return mImpl->files[int(face)]; }

int Typefaces::ascent(Face face, int size) {
  // The ascender is in 26.6 fixed point; adding 63 before the shift rounds up. For example, 1180
  // (18.44 px) gives 1243 >> 6 = 19.
  return int((mImpl->sized(face, size)->size->metrics.ascender + 63) >> 6);
}

int Typefaces::descent(Face face, int size) {
  // The descender is negative, so it is negated first and then rounded up: -300 becomes (300 + 63)
  // >> 6 = 5.
  return int((-mImpl->sized(face, size)->size->metrics.descender + 63) >> 6);
}

bool Typefaces::has_glyph(Face face, uint32_t codepoint) {
  // No size is set here, because the character index does not depend on size; index 0 means the
  // face has no glyph.
  return FT_Get_Char_Index(mImpl->faces[int(face)], codepoint) != 0;
}

Glyph Typefaces::glyph(Face face, int size, uint32_t codepoint) {
  const auto key = std::make_tuple(int(face), size, codepoint);
  auto found = mImpl->glyphs.find(key);
  if (found != mImpl->glyphs.end()) return found->second;
  FT_Face f = mImpl->sized(face, size);
  const FT_UInt index = FT_Get_Char_Index(f, codepoint);
  std::ostringstream what;
  what << mImpl->files[int(face)] << " U+" << std::hex << codepoint << std::dec << " at " << size << " px";
  // A missing glyph throws, except for the space code point.
  if (index == 0 && codepoint != 0x20) throw std::runtime_error("no glyph for " + what.str());
  if (FT_Load_Glyph(f, index, FT_LOAD_DEFAULT) != 0 || FT_Render_Glyph(f->glyph, FT_RENDER_MODE_NORMAL) != 0)
    throw std::runtime_error("FreeType cannot render " + what.str());
  const FT_GlyphSlot slot = f->glyph;
  Glyph g;
  // The advance is 26.6 fixed point, rounded to the nearest pixel: 600 gives (600 + 32) >> 6 = 9.
  g.advance = int((slot->advance.x + 32) >> 6);
  g.bearing_x = slot->bitmap_left;
  g.top = slot->bitmap_top;
  g.width = int(slot->bitmap.width);
  g.height = int(slot->bitmap.rows);
  // The grey-mode check applies only to non-empty bitmaps, so an empty space glyph passes in any
  // mode.
  if (slot->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && g.width * g.height > 0)
    throw std::runtime_error("FreeType gave no grey bitmap for " + what.str());
  // The bitmap is copied row by row using the pitch, which can exceed the width, into a tightly
  // packed width × height buffer.
  g.coverage.resize(std::size_t(g.width) * std::size_t(g.height));
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width; ++x)
      g.coverage[std::size_t(y) * std::size_t(g.width) + std::size_t(x)] =
          slot->bitmap.buffer[y * slot->bitmap.pitch + x];
  return mImpl->glyphs.emplace(key, std::move(g)).first->second;
}

int Typefaces::text_width(Face face, int size, const std::string& utf8) {
  int width = 0;
  // The width is the sum of the rounded advances with no kerning, which is exactly how far
  // draw_text moves the pen.
  for (uint32_t cp : utf8_codepoints(utf8)) width += glyph(face, size, cp).advance;
  return width;
}

int Typefaces::draw_text(Canvas& canvas, Face face, int size, int x, int baseline, const std::string& utf8,
                         Rgba color) {
  for (uint32_t cp : utf8_codepoints(utf8)) {
    const Glyph& g = glyph(face, size, cp);
    for (int y = 0; y < g.height; ++y)
      for (int i = 0; i < g.width; ++i) {
        const uint8_t a = g.coverage[std::size_t(y) * std::size_t(g.width) + std::size_t(i)];
        // The glyph's top row sits top pixels above the baseline. Zero-coverage pixels are
        // skipped, and the others blend with opacity coverage / 255.
        if (a) canvas.blend(x + g.bearing_x + i, baseline - g.top + y, color, a / 255.0);
      }
    x += g.advance;
  }
  return x;
}

void Typefaces::draw_centered(Canvas& canvas, Face face, int size, int cx, int baseline,
                              const std::string& utf8, Rgba color, int leading) {
  // A leading of 0 or less means the face's own line height at this size, ascent plus descent.
  if (leading <= 0) leading = ascent(face, size) + descent(face, size);
  std::size_t start = 0;
  // The condition start <= size yields one line per newline plus one. "A\n" draws "A" and then an
  // empty line, and "" draws a single empty line. Each line is shifted left by half its width,
  // rounded toward zero.
  for (int line = 0; start <= utf8.size(); ++line) {
    const std::size_t end = std::min(utf8.find('\n', start), utf8.size());
    const std::string text = utf8.substr(start, end - start);
    draw_text(canvas, face, size, cx - text_width(face, size, text) / 2, baseline + line * leading, text, color);
    start = end + 1;
  }
}

std::vector<uint32_t> utf8_codepoints(const std::string& utf8) {
  std::vector<uint32_t> out;
  for (std::size_t i = 0; i < utf8.size();) {
    const uint8_t b = uint8_t(utf8[i]);
    // The lead byte sets the number of continuation bytes: 0xxxxxxx has 0, 110xxxxx has 1,
    // 1110xxxx has 2 and 11110xxx has 3. Any other lead byte gives -1 and throws.
    int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    // For multi-byte sequences, the last continuation byte must lie inside the string. A lone 0xC3
    // at the end gives 0 + 1 >= 1 and throws. ASCII bytes always pass, since the +1 cancels.
    if (extra < 0 || i + std::size_t(extra) >= utf8.size() + (extra == 0 ? 1 : 0))
      throw std::runtime_error("bad UTF-8 in a generator text");
    // 0x3F >> extra keeps the lead byte's payload bits: 5, 4 or 3 of them. For example, 0xC3 0xA9
    // gives (0x03 << 6) | 0x29 = 0xE9.
    uint32_t cp = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      const uint8_t c = uint8_t(utf8[i + std::size_t(k)]);
      if ((c & 0xC0) != 0x80) throw std::runtime_error("bad UTF-8 in a generator text");
      cp = (cp << 6) | (c & 0x3F);
    }
    out.push_back(cp);
    i += std::size_t(extra) + 1;
  }
  return out;
}

} // namespace datagen

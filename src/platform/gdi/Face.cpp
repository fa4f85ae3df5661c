/*
 * Finds and sizes font faces. SizedFace::find lower-cases the family into a cache key and reuses a
 * face still alive under that key; otherwise it asks fontconfig for the best file, opens it with
 * FreeType, falls back to the DejaVu family or its fixed file, and derives pixel metrics from the
 * face's design units. Cache entries are weak, so a face lives only while some font holds it, and
 * a later request for the same key opens it again. FreeType starts lazily on the first open.
 * Glyphs are rendered per byte on first use and kept in their face.
 */
#include "platform/gdi/Face.h"

#include "platform/codepage.h"
#include "platform/fault_points.h"
#include "platform/process.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <tuple>

namespace platform::gdi {

namespace {

// Tried after the requested family fails; if fontconfig cannot answer even for this family, the
// fixed path is opened directly as a regular, upright face.
constexpr const char* k_fallback_family = "DejaVu Sans";
constexpr const char* k_fallback_file = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Without a height GDI picks its default font's; ours is 12 points at 96 dpi.
constexpr int k_default_em = 16;

// What match reports: the file and the face index inside it, fontconfig's family name, and whether
// the matched face itself is bold or italic, so that find knows which styles it must synthesise.
struct Found {
  std::string file;
  int index = 0;
  std::string family;
  bool bold = false;
  bool italic = false;
};

using Key = std::tuple<std::string, bool, bool, int>;

struct Library {
  FT_Library ft = nullptr;
  bool tried = false;
  // Keyed by lower-cased family, bold, italic and the raw LOGFONT height, so "Arial" and "arial"
  // share a face while heights -16 and 16 do not. An expired entry stays in the map until the same
  // key is asked for again.
  std::map<Key, std::weak_ptr<SizedFace>> faces;
};

Library& library() {
  static Library l;
  return l;
}

FT_Library freetype() {
  Library& l = library();
  // Start-up is attempted once only; after a failure, tried stays set and every later call answers
  // null without retrying.
  if (!l.tried) {
    l.tried = true;
    if (FT_Init_FreeType(&l.ft) != 0) {
      l.ft = nullptr;
      process::debug_output("gdi: FreeType cannot start; fonts measure 0 and draw nothing\n");
    }
  }
  return l.ft;
}

std::string lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// fontconfig's best match for the family and style; its substitutions turn
// names like "Tahoma" into an installed face.
// fontconfig's caches go at exit, so that leak checks see only our own.
struct FontconfigUse {
  FontconfigUse() : ready(FcInit() != FcFalse) {}
  ~FontconfigUse() {
    if (ready) FcFini();
  }
  bool ready;
};

bool match(const std::string& family, bool bold, bool italic, Found* found) {
  static FontconfigUse fontconfig;
  if (!fontconfig.ready) return false;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return false;
  // With an empty family no family is added, and fontconfig's default substitution chooses the
  // face.
  if (!family.empty())
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // Both substitutions run before FcFontMatch, adding the aliases and defaults the match compares
  // against.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* best = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!best) return false;
  FcChar8* file = nullptr;
  FcChar8* name = nullptr;
  int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
  // Without a file path the match is of no use; found is filled only when one exists, so on
  // failure it keeps what it held.
  const bool ok = FcPatternGetString(best, FC_FILE, 0, &file) == FcResultMatch && file;
  if (ok) {
    found->file = reinterpret_cast<const char*>(file);
    FcPatternGetInteger(best, FC_INDEX, 0, &index);
    FcPatternGetInteger(best, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(best, FC_SLANT, 0, &slant);
    if (FcPatternGetString(best, FC_FAMILY, 0, &name) == FcResultMatch && name)
      found->family = reinterpret_cast<const char*>(name);
    found->index = index;
    // Demibold or heavier counts as real bold and any slant but roman counts as real italic; a
    // false here makes find embolden or slant the outlines itself.
    found->bold = weight >= FC_WEIGHT_DEMIBOLD;
    found->italic = slant != FC_SLANT_ROMAN;
  }
  FcPatternDestroy(best);
  return ok;
}

FT_Face open_face(const Found& found) {
  FT_Library ft = freetype();
  if (!ft) return nullptr;
  // A nonzero injected fault code makes this file fail to open, logged the same way as a real
  // failure.
  if (std::uint32_t code = faults::take("gdi.open_face", found.file)) {
    process::debug_output("gdi: font file " + found.file + " cannot be opened (injected " +
                          std::to_string(code) + ")\n");
    return nullptr;
  }
  FT_Face face = nullptr;
  if (FT_New_Face(ft, found.file.c_str(), found.index, &face) != 0) {
    process::debug_output("gdi: font file " + found.file + " cannot be opened\n");
    return nullptr;
  }
  // Bitmap-only faces are refused, because every metric and glyph is scaled from design units.
  if (!FT_IS_SCALABLE(face)) {
    process::debug_output("gdi: font file " + found.file + " holds no scalable face\n");
    FT_Done_Face(face);
    return nullptr;
  }
  return face;
}

// Rounds to the nearest pixel: 1901 units at em 16 with 2048 units per em give 30416 / 2048 =
// 14.85, so 15.
int scaled(long units, int em, int units_per_em) {
  return int(std::lround(double(units) * em / units_per_em));
}

} // namespace

// Recursive, so code that already holds it can re-enter: GetTextMetricsA and DrawTextExA call
// selected, whose first use of the stock font runs SizedFace::find, which locks again.
std::recursive_mutex& lock() {
  static std::recursive_mutex m;
  return m;
}

std::shared_ptr<SizedFace> SizedFace::find(const FaceRequest& request) {
  std::lock_guard<std::recursive_mutex> guard(lock());
  Library& lib = library();
  const Key key{lower(request.family), request.bold, request.italic, request.height};
  auto cached = lib.faces.find(key);
  if (cached != lib.faces.end()) {
    if (auto face = cached->second.lock()) return face;
  }

  Found found;
  FT_Face face = nullptr;
  if (match(request.family, request.bold, request.italic, &found)) face = open_face(found);
  // Reached when match fails or its file cannot be opened as a scalable face.
  if (!face) {
    // The fallback face, still in the style asked for when it has one.
    if (!match(k_fallback_family, request.bold, request.italic, &found)) {
      found = Found{k_fallback_file, 0, k_fallback_family, false, false};
    }
    face = open_face(found);
  }
  if (!face) {
    process::debug_output("gdi: no usable face for \"" + request.family +
                          "\"; the font measures 0 and draws nothing\n");
    return nullptr;
  }

  // Built with new because the constructor is private.
  std::shared_ptr<SizedFace> sized(new SizedFace);
  sized->face_ = face;
  sized->file_ = found.file;
  sized->family_ = found.family.empty() ? std::string(face->family_name ? face->family_name : "")
                                        : found.family;
  // Synthesised only when a style was asked for and the matched face lacks it; bold asked of a
  // regular-only family is emboldened at render time.
  sized->synthetic_bold_ = request.bold && !found.bold;
  sized->synthetic_oblique_ = request.italic && !found.italic;
  sized->bold_ = request.bold;
  sized->italic_ = request.italic;

  const int upem = face->units_per_EM > 0 ? face->units_per_EM : 2048;
  const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  // The Windows metrics decide the cell; faces without them use their own.
  const long up = os2 && os2->usWinAscent + os2->usWinDescent > 0 ? os2->usWinAscent
                                                                  : face->ascender;
  const long down = os2 && os2->usWinAscent + os2->usWinDescent > 0 ? os2->usWinDescent
                                                                    : -face->descender;
  int em = k_default_em;
  // Negative heights are the em itself, and INT32_MIN, which cannot be negated, takes the cap. A
  // positive cell height is scaled to an em: 19 with up + down of 2384 and 2048 units per em gives
  // 38912 / 2384 = 16.3, so 16. Zero takes the default.
  if (request.height < 0) {
    em = request.height == INT32_MIN ? k_max_pixel_height : -request.height;
  } else if (request.height > 0) {
    em = up + down > 0 ? int(std::lround(double(request.height) * upem / double(up + down)))
                       : request.height;
  }
  // Keeps FT_Set_Pixel_Sizes from getting 0 and caps the size at k_max_pixel_height.
  em = std::clamp(em, 1, k_max_pixel_height);
  sized->em_ = em;
  FT_Set_Pixel_Sizes(face, 0, FT_UInt(em));
  sized->ascent_ = scaled(up, em, upem);
  sized->descent_ = scaled(down, em, upem);
  sized->max_advance_ = scaled(face->max_advance_width, em, upem);
  sized->underline_thickness_ = std::max(1, scaled(face->underline_thickness, em, upem));
  // The post table gives the line's centre; GDI draws from its top.
  sized->underline_offset_ =
      std::max(1, scaled(-face->underline_position, em, upem) - sized->underline_thickness_ / 2);

  // Also replaces any expired entry for the key.
  lib.faces[key] = sized;
  return sized;
}

// FT_Done_Face runs under the same lock as every other FreeType call, whichever thread drops the
// last shared pointer.
SizedFace::~SizedFace() {
  std::lock_guard<std::recursive_mutex> guard(lock());
  if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
}

// Each byte's glyph is made once and kept, even when loading or rendering fails: a failed load
// leaves a zero glyph that measures 0, and a failed render keeps the advance but has no bitmap.
const Glyph& SizedFace::glyph(unsigned char byte) {
  std::unique_ptr<Glyph>& slot = glyphs_[byte];
  if (slot) return *slot;
  slot = std::make_unique<Glyph>();
  Glyph& g = *slot;
  auto face = static_cast<FT_Face>(face_);
  // Bytes are mapped to Unicode through windows-1251; a character the face lacks gets glyph index
  // 0.
  const FT_UInt index = FT_Get_Char_Index(face, codepage::cp1251_code_point(byte));
  // Hinted outlines give whole-pixel advances; kerning is not applied.
  if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return g;
  FT_GlyphSlot slot_ft = face->glyph;
  if (synthetic_oblique_) FT_GlyphSlot_Oblique(slot_ft);
  if (synthetic_bold_) FT_GlyphSlot_Embolden(slot_ft);
  // The advance is in 26.6 fixed point, rounded to whole pixels: 582 gives (582 + 32) >> 6 = 9.
  g.advance = int((slot_ft->advance.x + 32) >> 6);
  if (FT_Render_Glyph(slot_ft, FT_RENDER_MODE_NORMAL) != 0) return g;
  const FT_Bitmap& bm = slot_ft->bitmap;
  // Only 8-bit grey bitmaps are copied; any other mode keeps the advance but draws nothing.
  if (bm.pixel_mode != FT_PIXEL_MODE_GRAY) return g;
  g.left = slot_ft->bitmap_left;
  g.top = slot_ft->bitmap_top;
  g.width = int(bm.width);
  g.height = int(bm.rows);
  g.coverage.resize(std::size_t(g.width) * std::size_t(g.height));
  for (int y = 0; y < g.height; ++y) {
    // Rows are pitch bytes apart, which can exceed the width, so each row is copied on its own
    // into the packed coverage.
    const unsigned char* row = bm.buffer + std::ptrdiff_t(y) * bm.pitch;
    std::copy(row, row + g.width, g.coverage.begin() + std::ptrdiff_t(y) * g.width);
  }
  return g;
}

} // namespace platform::gdi

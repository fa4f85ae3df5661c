/*
 * Builds the bitmap fonts from the typefaces. font_bytes picks which windows-1251 bytes a face can
 * draw. make_bitmap_font renders their glyphs side by side into one white strip and writes a
 * descriptor script holding each character's box width, advance and horizontal offset. add_font
 * writes the strip and descriptor only if the descriptor is not yet in the data set, then adds a
 * manifest entry for the id. The fonts step walks kFonts, so ids that share a face and size also
 * share one pair of files.
 */
#include "datagen/BitmapFonts.h"

#include <algorithm>

#include "datagen/Cp1251.h"
#include "datagen/DataSet.h"
#include "datagen/Step.h"

namespace datagen {

namespace {

// Quotes a byte for the descriptor's Chars list. An apostrophe goes in double quotes, a backslash
// is doubled inside single quotes, and other bytes go in raw.
std::string quoted(uint8_t byte) {
  if (byte == '\'') return "\"'\"";
  if (byte == '\\') return "'\\\\'";
  return std::string("'") + char(byte) + "'";
}

// Bold 24 gives "sansb_24"; Regular 16 gives "sans_16".
std::string file_name(Face face, int size) {
  return std::string(face == Face::Bold ? "sansb_" : "sans_") + std::to_string(size);
}

} // namespace

std::vector<uint8_t> font_bytes(Face face) {
  std::vector<uint8_t> bytes;
  // ASCII 0x20 to 0x7E is kept unconditionally and 0x7F is skipped. Higher bytes are dropped when
  // they have no mapping (cp 0) or the face lacks the glyph.
  for (int b = 0x20; b <= 0xFF; ++b) {
    if (b == 0x7F) continue;
    const uint32_t cp = cp1251_to_unicode(uint8_t(b));
    // The no-break space and the soft hyphen have nothing to draw.
    if (b >= 0x80 && (cp == 0 || cp == 0xA0 || cp == 0xAD || !Typefaces::get().has_glyph(face, cp))) continue;
    bytes.push_back(uint8_t(b));
  }
  return bytes;
}

BitmapFont make_bitmap_font(const FontFile& file) {
  Typefaces& faces = Typefaces::get();
  const std::vector<uint8_t> bytes = font_bytes(file.face);
  std::vector<Glyph> glyphs;
  // Glyphs taller than the face's line (accents on capitals) widen the strip
  // rather than being cut.
  int ascent = faces.ascent(file.face, file.size), descent = faces.descent(file.face, file.size);
  for (uint8_t b : bytes) {
    glyphs.push_back(faces.glyph(file.face, file.size, cp1251_to_unicode(b)));
    // ascent grows to the tallest glyph top. descent grows to the deepest part below the baseline
    // (height − top).
    ascent = std::max(ascent, glyphs.back().top);
    descent = std::max(descent, glyphs.back().height - glyphs.back().top);
  }
  const int height = ascent + descent;
  int total = 0;
  std::vector<int> widths;
  for (const Glyph& g : glyphs) {
    // Zero-width glyphs such as the space get a 1-pixel box, so every character has a rectangle
    // and the strip's width is never zero; a zero width would throw in Canvas.
    widths.push_back(std::max(g.width, 1));
    total += widths.back();
  }
  BitmapFont font;
  font.ascent = ascent;
  font.height = height;
  font.strip = Canvas(total, height);
  int x = 0;
  for (std::size_t k = 0; k < glyphs.size(); ++k) {
    const Glyph& g = glyphs[k];
    for (int y = 0; y < g.height; ++y)
      for (int i = 0; i < g.width; ++i)
        font.strip.set(x + i, ascent - g.top + y,
                       rgba(255, 255, 255, g.coverage[std::size_t(y) * std::size_t(g.width) + std::size_t(i)]));
    // Advances by the box width, not the glyph advance, so boxes are contiguous and match the
    // widths listed in CreateHorzSpanRectList.
    x += widths[k];
  }

  std::string chars, boxes, advances, offsets;
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    const std::string sep = k ? ", " : "";
    chars += sep + quoted(bytes[k]);
    boxes += sep + std::to_string(widths[k]);
    advances += sep + std::to_string(glyphs[k].advance);
    // Only bearing_x is carried, because the vertical placement is already baked into the strip.
    offsets += sep + "(" + std::to_string(glyphs[k].bearing_x) + ", 0)";
  }
  const std::string& n = file.name;
  // The rectangle list spans the full strip height, with boxes laid left to right in the same
  // order as Chars.
  font.descriptor = "SetDefaultPointSize " + std::to_string(file.size) + ";\n" +
                    "CreateLayer Main;\n" +
                    "LayerSetImage Main '" + n + ".png';\n" +
                    "LayerSetAscent Main " + std::to_string(ascent) + ";\n" +
                    "Define Chars (" + chars + ");\n" +
                    "CreateHorzSpanRectList Rects (0, 0, 0, " + std::to_string(height) + ") (" + boxes + ");\n" +
                    "LayerSetImageMap Main Chars Rects;\n" +
                    "LayerSetCharWidths Main Chars (" + advances + ");\n" +
                    "LayerSetCharOffsets Main Chars (" + offsets + ");\n";
  return font;
}

void add_font(DataSet& data, const std::string& id, Face face, int size) {
  const FontFile file{face, size, file_name(face, size)};
  const std::string descriptor = "data/fonts/" + file.name + ".txt";
  // The descriptor's presence marks the face-size pair as written, so a second id with the same
  // face and size skips rendering.
  if (!data.files().count(descriptor)) {
    const BitmapFont font = make_bitmap_font(file);
    data.write_png("data/fonts/" + file.name + ".png", font.strip);
    data.write_file(descriptor, font.descriptor);
  }
  // Added for every id, including ids that reuse an existing file.
  data.manifest().add_font(id, file.name + ".txt");
}

namespace {

// One program font id and the face and pixel size it is drawn with.
struct FontId {
  const char* id;
  Face face;
  int size;
};

// Every font the program reads, each id its own entry (no references, whose
// loading would depend on id order).
const FontId kFonts[] = {
    {"menu/dialogs/standard/title/font", Face::Bold, 24},
    {"menu/dialogs/standard/text/font", Face::Regular, 16},
    {"menu/buttons/large/font", Face::Bold, 18},
    {"menu/buttons/small/font", Face::Bold, 14},
    {"menu/main/welcome/font", Face::Bold, 24},
    {"menu/continue-saved-game/score/font", Face::Regular, 18},
    {"menu/continue-saved-game/game-stage/font", Face::Regular, 18},
    {"menu/confirm-remove-player/name/font", Face::Bold, 20},
    {"menu/select-player/list-box/font", Face::Regular, 18},
    {"menu/new-player/edit/font", Face::Regular, 20},
    {"menu/mission-complete/game-stage/font", Face::Bold, 22},
    {"menu/mission-complete/titles/font", Face::Bold, 16},
    {"menu/mission-complete/table/font", Face::Regular, 16},
    {"menu/best-results/name/font", Face::Regular, 20},
    {"menu/best-results/score/font", Face::Regular, 20},
    {"menu/campaign/sublevel-button/tooltip/font", Face::Regular, 14},
    {"menu/mission-complete/tooltip/font", Face::Regular, 14},
    {"menu/trophy-room/tooltip/font", Face::Regular, 14},
    {"menu/game/medals/font", Face::Bold, 14},
    // The heads-up fonts: ids equal to their skin paths, so reading them by
    // path or by the skin's "id" attribute finds the same font.
    {"menu/game/interface/stage/font", Face::Bold, 18},
    {"menu/game/interface/lives/font", Face::Bold, 16},
    {"menu/game/interface/score/font", Face::Bold, 16},
    {"menu/game/interface/coins/font", Face::Bold, 16},
    {"menu/game/interface/word/font", Face::Bold, 20},
    // Drawn by the debug overlays, which are on when no configuration exists.
    {"DebugFont", Face::Regular, 12},
    {"Points", Face::Bold, 18},
    {"BonusName", Face::Bold, 18},
    {"level_complete_effect_points", Face::Bold, 24},
};

void fonts(DataSet& data) {
  // Each id gets its own manifest entry; duplicate face-size pairs are rendered once.
  for (const FontId& f : kFonts) add_font(data, f.id, f.face, f.size);
}

} // namespace

DATAGEN_STEP(100, "fonts", fonts);

} // namespace datagen

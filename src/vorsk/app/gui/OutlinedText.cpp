#include "vorsk/app/gui/OutlinedText.h"

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"

namespace vorsk::app {

namespace {

// Room round the text in a translucent text's layer: the rim's pixel and
// glyphs that reach past their advance or the font's height.
constexpr int layer_margin = 4;

void draw_rim_and_text(Kit::Graphics* g, Kit::Font* font, const std::string& text, int x, int y,
                       const Kit::Color& color) {
  g->SetFont(font);
  g->SetColor(outline_color(color));
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (dx != 0 || dy != 0) g->DrawString(text, x + dx, y + dy);
  g->SetColor(color);
  g->DrawString(text, x, y);
}

} // namespace

Kit::Color outline_color(const Kit::Color& text_color) {
  return Kit::Color(16, 12, 8, text_color.mAlpha);
}

void draw_outlined_string(Kit::Graphics* g, Kit::Font* font, const std::string& text, int x, int y,
                          const Kit::Color& color) {
  if (font == nullptr || text.empty()) return;
  if (color.mAlpha >= 255) {
    draw_rim_and_text(g, font, text, x, y, color);
    return;
  }
  if (color.mAlpha > 0) {
    // Eight translucent copies of the rim would add up to a dark blot under
    // the letters. The text and its rim are made opaque on a layer of their
    // own, and the layer is laid down at the text's alpha, so the rim fades
    // exactly as the letters do.
    const int ascent = font->GetAscent();
    // The layer covers only what the clip lets through: a text far wider
    // than the screen would ask for an image beyond every limit.
    const int left = x - layer_margin, top = y - ascent - layer_margin;
    const Kit::Rect whole(static_cast<int>(left + static_cast<double>(g->mTransX)),
                          static_cast<int>(top + static_cast<double>(g->mTransY)),
                          font->StringWidth(text) + 2 * layer_margin,
                          font->GetHeight() + 2 * layer_margin);
    const Kit::Rect seen = whole.Intersection(g->mClipRect);
    if (seen.mWidth > 0 && seen.mHeight > 0) {
      // How far into the whole layer the seen part starts.
      const int skip_x = seen.mX - whole.mX, skip_y = seen.mY - whole.mY;
      Kit::MemoryImage layer;
      layer.Create(seen.mWidth, seen.mHeight);
      {
        Kit::Graphics lg(&layer);
        draw_rim_and_text(&lg, font, text, layer_margin - skip_x, ascent + layer_margin - skip_y,
                          Kit::Color(color.mRed, color.mGreen, color.mBlue, 255));
      }
      g->PushState();
      g->SetColorizeImages(true);
      g->SetColor(Kit::Color(255, 255, 255, color.mAlpha));
      g->DrawImage(&layer, left + skip_x, top + skip_y);
      g->PopState();
    }
  }
  g->SetFont(font);
  g->SetColor(color);
}

} // namespace vorsk::app

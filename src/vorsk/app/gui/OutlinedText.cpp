#include "vorsk/app/gui/OutlinedText.h"

#include "framework/graphics/Graphics.h"

namespace vorsk::app {

Kit::Color outline_color(const Kit::Color& text_color) {
  return Kit::Color(16, 12, 8, text_color.mAlpha);
}

void draw_outlined_string(Kit::Graphics* g, Kit::Font* font, const std::string& text, int x, int y,
                          const Kit::Color& color) {
  if (font == nullptr || text.empty()) return;
  g->SetFont(font);
  g->SetColor(outline_color(color));
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (dx != 0 || dy != 0) g->DrawString(text, x + dx, y + dy);
  g->SetColor(color);
  g->DrawString(text, x, y);
}

} // namespace vorsk::app

#pragma once
// Text that reads on any background: a dark rim one pixel wide all round the
// glyphs, under the text itself. Play-field texts and the heads-up figures
// lie over balls, ways and effects of every colour.
#include <string>

#include "framework/graphics/Color.h"

namespace Kit {
class Font;
class Graphics;
} // namespace Kit

namespace vorsk::app {

// The rim of a text in this colour: near black, as opaque as the text.
Kit::Color outline_color(const Kit::Color& text_color);

// The text with its baseline starting at (x, y), in the font and colour
// given, over its rim; leaves the graphics' font and colour set to these.
// A translucent text is composed opaque with its rim and laid down as one
// at its alpha: nowhere is the rim more opaque than the letters.
void draw_outlined_string(Kit::Graphics* g, Kit::Font* font, const std::string& text, int x, int y,
                          const Kit::Color& color);

} // namespace vorsk::app

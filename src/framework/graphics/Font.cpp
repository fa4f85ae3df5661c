/*
 * Base text face in which every string measures zero wide and nothing is drawn; character widths
 * all go through StringWidth.
 */
#include "framework/graphics/Font.h"

namespace Kit {

int32_t Font::StringWidth(const std::string&) { return 0; }

int32_t Font::CharWidth(char c) { return StringWidth(std::string(1, c)); }

int32_t Font::CharWidthKerned(char c, char) { return CharWidth(c); }

void Font::DrawString(Graphics*, int32_t, int32_t, const std::string&, const Color&, const Rect&) {}

} // namespace Kit

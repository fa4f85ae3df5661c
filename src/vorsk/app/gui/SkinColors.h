#pragma once
// Colour-table entries of the skinned framework widgets, read from the
// "color" attributes of a path's elements.
#include <cstdint>
#include <string>

#include "framework/widgets/Widget.h"
#include "vorsk/app/gui/Skin.h"

namespace vorsk::app::impl {

// Written straight into the table: the widget is not yet shown, so no redraw.
inline void put_color(Kit::Widget& widget, int32_t index, const Kit::Color& color) {
  if (static_cast<std::size_t>(index) >= widget.mColors.size())
    widget.mColors.resize(index + 1, Kit::Color(0, 0, 0));
  widget.mColors[index] = color;
}

// The entry only when the element has a "color" attribute.
inline void put_skin_color(Kit::Widget& widget, int32_t index, Skin& skin,
                           const std::string& element) {
  if (skin.has_attribute(element, "color")) put_color(widget, index, skin.color(element));
}

} // namespace vorsk::app::impl

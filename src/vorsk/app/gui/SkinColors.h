#pragma once
// Colour-table entries of the skinned framework widgets, read from the
// "color" attributes of a path's elements.
#include <cstdint>
#include <exception>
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

// The box's background image (null when the skin has none). Over an image the
// background and border entries (0, 1) are see-through; without one they come
// from the path's "background" and "border" elements.
inline Kit::Image* put_background(Kit::Widget& widget, Skin& skin, const std::string& image_id,
                                  const std::string& path) {
  Kit::Image* background = nullptr;
  try {
    background = skin.image(image_id);
  } catch (const std::exception&) {
    background = nullptr;
  }
  if (background != nullptr) {
    put_color(widget, 0, Kit::Color(0, 0, 0, 0));
    put_color(widget, 1, Kit::Color(0, 0, 0, 0));
  } else {
    put_skin_color(widget, 0, skin, path + "/background");
    put_skin_color(widget, 1, skin, path + "/border");
  }
  return background;
}

} // namespace vorsk::app::impl

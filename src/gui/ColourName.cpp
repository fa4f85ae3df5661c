/*
 * Maps colour numbers 1 to 9 onto a fixed name table; anything else takes the first name.
 */
#include "gui/ColourName.h"

namespace vorsk::zv::gui {

const char* colour_name(int colour) {
  static const char* const names[] = {"red",  "green",  "blue",  "yellow", "black",
                                      "grey", "purple", "white", "wild"};
  if (colour < 1 || colour > 9) return names[0];
  return names[colour - 1];
}

} // namespace vorsk::zv::gui

#pragma once
// The look the menus share: one palette and the few shapes every screen is
// built from, so the art of later steps matches.
#include <string>

#include "datagen/Canvas.h"

namespace datagen {

namespace palette {
constexpr Rgba kNight = rgba(14, 18, 42);
constexpr Rgba kDusk = rgba(46, 36, 92);
constexpr Rgba kPanel = rgba(28, 34, 70, 236);
constexpr Rgba kPanelEdge = rgba(150, 170, 235);
constexpr Rgba kGold = rgba(255, 214, 110);
constexpr Rgba kText = rgba(236, 238, 248);
constexpr Rgba kButton = rgba(58, 92, 190);
constexpr Rgba kButtonActive = rgba(86, 128, 232);
constexpr Rgba kButtonSelected = rgba(214, 150, 48);
constexpr Rgba kButtonDisabled = rgba(92, 96, 112);
} // namespace palette

// The four states of a button, in the program's order.
enum class ButtonState { Normal, Active, Selected, Disabled };
constexpr const char* kButtonStates[4] = {"normal", "active", "selected", "disabled"};

// A rounded, shaded button face; the caption (may be empty) is centred.
Canvas button_face(int w, int h, ButtonState state, const std::string& caption = {}, int font_size = 0);
// A framed panel: translucent over a backdrop, or opaque for a dialog, whose
// body must hide the screen under it.
Canvas panel(int w, int h, bool opaque = false);
// A full-screen backdrop: night gradient, soft noise, a frame, and the title
// (may be empty) near the top. Seeded so every screen differs a little.
Canvas backdrop(uint64_t seed, const std::string& title);

} // namespace datagen

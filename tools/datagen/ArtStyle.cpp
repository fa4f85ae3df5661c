/*
 * Draws interface pictures on new canvases: buttons whose colours, lighting and caption offset
 * follow their state, framed panels, and an 800 by 600 seeded backdrop with an optional title.
 * Each function paints its layers in a fixed order, shadow first and highlights last, and captions
 * go through the shared Typefaces with a dark copy drawn under the ink.
 */
#include "datagen/ArtStyle.h"

#include <algorithm>
#include <cmath>

#include "datagen/Rng.h"
#include "datagen/Typefaces.h"

namespace datagen {

Canvas button_face(int w, int h, ButtonState state, const std::string& caption, int font_size) {
  using namespace palette;
  // Any state other than Normal, Active or Selected takes the disabled colour.
  const Rgba base = state == ButtonState::Normal     ? kButton
                    : state == ButtonState::Active   ? kButtonActive
                    : state == ButtonState::Selected ? kButtonSelected
                                                     : kButtonDisabled;
  Canvas c(w, h);
  // The corner radius is 35% of the height, capped at 14: a height of 30 gives 10.5 and a height
  // of 60 gives 14.
  const double r = std::min(h * 0.35, 14.0);
  // A pressed button is lit from below.
  const bool pressed = state == ButtonState::Selected;
  // The dark shadow is drawn first, one pixel lower. The body stops 2 rows short of the bottom so
  // the shadow shows beneath it.
  c.round_rect(1, 2, w - 2, h - 2, r, rgba(0, 0, 0, 90));
  // A normal button runs from light at the top to dark at the bottom; a pressed one reverses the
  // gradient.
  c.round_gradient(0, 0, w - 1, h - 2, r, shade(base, pressed ? 0.8 : 1.45), shade(base, pressed ? 1.3 : 0.7));
  c.round_frame(0, 0, w - 1, h - 2, r, 1.5, shade(base, 1.7));
  // A gloss on the upper half.
  c.round_rect(4, 3, w - 9, (h - 2) * 0.42, r * 0.7, rgba(255, 255, 255, pressed ? 20 : 46));
  if (!caption.empty()) {
    Typefaces& t = Typefaces::get();
    // Without a given size the caption takes two fifths of the height, at least 10: a height of 40
    // gives 16.
    const int size = font_size ? font_size : std::max(10, h * 2 / 5);
    // Centres the text vertically within the body's height. A pressed caption drops one pixel to
    // go with its inverted lighting.
    const int baseline = (h - 2 + t.ascent(Face::Bold, size) - t.descent(Face::Bold, size)) / 2 + (pressed ? 1 : 0);
    const Rgba ink = state == ButtonState::Disabled ? rgba(170, 172, 182) : rgba(255, 255, 255);
    // The shadow copy, one pixel right and down, must be drawn before the ink so the ink covers
    // it.
    t.draw_centered(c, Face::Bold, size, w / 2 + 1, baseline + 1, caption, rgba(0, 0, 0, 120));
    t.draw_centered(c, Face::Bold, size, w / 2, baseline, caption, ink);
  }
  return c;
}

Canvas panel(int w, int h, bool opaque) {
  using namespace palette;
  Canvas c(w, h);
  Rgba body = kPanel;
  // Only the alpha changes; the panel keeps its colour.
  if (opaque) body.a = 255;
  c.round_gradient(0, 0, w, h, 18, shade(body, 1.25), shade(body, 0.8));
  c.round_frame(0, 0, w, h, 18, 2.5, kPanelEdge);
  c.round_frame(5, 5, w - 10, h - 10, 14, 1, rgba(255, 255, 255, 40));
  return c;
}

Canvas backdrop(uint64_t seed, const std::string& title) {
  using namespace palette;
  Canvas c(800, 600);
  c.gradient_rect(0, 0, 800, 600, kDusk, kNight);
  c.noise(seed, 90, 0.22);
  // The generator is seeded from the same seed, so a given seed always yields the same lights and
  // stars.
  Rng rng(seed ^ 0x5EEDull);
  // A few soft lights and small stars. One draw per statement: the order in
  // which arguments are evaluated differs between compilers.
  for (int k = 0; k < 5; ++k) {
    const double x = rng.uniform(0, 800);
    const double y = rng.uniform(0, 600);
    const double r = rng.uniform(120, 260);
    c.glow(x, y, r, rgba(120, 90, 220, 40));
  }
  for (int k = 0; k < 70; ++k) {
    const double x = rng.uniform(0, 800);
    const double y = rng.uniform(0, 600);
    const double r = rng.uniform(0.6, 1.5);
    const int alpha = rng.range(60, 200);
    c.disc(x, y, r, rgba(255, 255, 240, alpha));
  }
  c.round_frame(8, 8, 784, 584, 22, 3, rgba(150, 170, 235, 160));
  if (!title.empty()) {
    Typefaces& t = Typefaces::get();
    // The shadow title sits 2 pixels right and down and is drawn before the gold one.
    t.draw_centered(c, Face::Bold, 40, 402, 78, title, rgba(0, 0, 0, 140));
    t.draw_centered(c, Face::Bold, 40, 400, 76, title, kGold);
  }
  return c;
}

} // namespace datagen

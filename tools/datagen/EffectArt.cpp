// The effects' strips: stars, sparks, bursts, lightning strokes and the
// consumption of each colour, every one fading out over its cels, since a
// star lives exactly as long as its strip plays.
#include <cmath>
#include <string>

#include "datagen/ArtShapes.h"
#include "datagen/DataSet.h"
#include "datagen/Rng.h"
#include "datagen/Step.h"

namespace datagen {

using namespace art;

namespace {

// A four- or five-pointed star with a soft halo, turning a little.
Canvas star(int size, int cels_count, Rgba colour, int points, double turn) {
  return fading_cels(size, size, cels_count, [=](Canvas& c, double t) {
    const double m = size / 2.0;
    c.glow(m, m, m, with_alpha(colour, 0.5));
    c.polygon(star_points(m, m, m * 0.95, m * 0.3, points, turn * t), colour);
    c.disc(m, m, m * 0.18, rgba(255, 255, 255));
  });
}

// A ring that widens as it fades.
Canvas burst(int size, int cels_count, Rgba colour, int rays) {
  return fading_cels(size, size, cels_count, [=](Canvas& c, double t) {
    const double m = size / 2.0, r = m * (0.25 + 0.7 * t);
    c.glow(m, m, m * (1 - 0.5 * t), with_alpha(colour, 0.7 * (1 - t)));
    c.ring(m, m, r, 2 + 3 * (1 - t), colour);
    for (int k = 0; k < rays; ++k) {
      const double a = 2 * kPi * k / rays + t;
      c.line(m + r * 0.5 * std::cos(a), m + r * 0.5 * std::sin(a), m + (r + 4) * std::cos(a),
             m + (r + 4) * std::sin(a), 1.5, rgba(255, 255, 255, 200));
    }
  });
}

// A stroke from above ending at the bottom centre, where it strikes.
Canvas stroke(int w, int h, int cels_count, Rgba colour, int branches, std::uint64_t seed) {
  return fading_cels(w, h, cels_count, [=](Canvas& c, double t) {
    const std::uint64_t s = seed + std::uint64_t(t * 97);
    const auto main = bolt_path(w / 2.0, 0, w / 2.0, h - 2, 10, w / 5.0, s);
    polyline(c, main, 7, with_alpha(colour, 0.45));
    polyline(c, main, 2.2, rgba(255, 255, 255));
    Rng rng(s);
    for (int b = 0; b < branches; ++b) {
      const std::size_t at = 2 * std::size_t(rng.range(2, 7));
      const double x = main[at], y = main[at + 1];
      // One draw per statement: the order of a call's arguments is the compiler's.
      const double dx = rng.uniform(-w / 2.5, w / 2.5);
      const double dy = rng.uniform(8, h / 4.0);
      const auto side = bolt_path(x, y, x + dx, y + dy, 4, 3, s + 7 + b);
      polyline(c, side, 1.3, with_alpha(colour, 0.9));
    }
    c.glow(w / 2.0, h - 6, w / 3.0, with_alpha(colour, 0.6));
  });
}

// A colour's balls dissolving: a bright ring of the colour, sparks flying off.
Canvas consuming(Rgba colour, bool rainbow) {
  return fading_cels(48, 48, 10, [=](Canvas& c, double t) {
    const double r = 8 + 14 * t;
    const Rgba main = rainbow ? hsv(360 * t, 0.8, 1.0) : colour;
    c.glow(24, 24, 22 * (1 - 0.4 * t), with_alpha(main, 0.6));
    c.ring(24, 24, r, 3 * (1 - t) + 1, main);
    for (int k = 0; k < 8; ++k) {
      const double a = 2 * kPi * k / 8 + 0.4;
      const Rgba spark = rainbow ? hsv(45 * k, 0.8, 1.0) : shade(colour, 1.4);
      c.disc(24 + (r + 3) * std::cos(a), 24 + (r + 3) * std::sin(a), 2.2 * (1 - t) + 0.8, spark);
    }
    // A core of the colour itself, so even black reads as black.
    c.disc(24, 24, 6 * (1 - t), rainbow ? rgba(255, 255, 255, 220) : with_alpha(shade(colour, 1.25), 0.86));
  });
}

void effects(DataSet& data) {
  const auto put = [&](const std::string& id, const Canvas& strip, int count) {
    data.image(id, "game/effects/" + id + ".png", strip, count);
  };
  put("star_tail", star(12, 8, rgba(255, 240, 170), 4, 1.0), 8);
  put("star_shining", star(14, 8, rgba(255, 250, 210), 4, 2.0), 8);
  put("catch_bonus_star_small", star(12, 8, rgba(255, 220, 120), 5, 2.0), 8);
  put("catch_bonus_star_big", star(24, 8, rgba(255, 236, 140), 5, 1.5), 8);
  put("lightning_effect", stroke(48, 96, 8, rgba(130, 170, 255), 2, 0x1E11), 8);
  put("lightning_intensive_effect", stroke(64, 128, 8, rgba(200, 140, 255), 4, 0x1E22), 8);
  put("explosion_center_star", burst(96, 10, rgba(255, 170, 60), 12), 10);
  put("explosion_star0", star(20, 8, rgba(255, 190, 80), 4, 3.0), 8);
  put("explosion_star1", star(14, 8, rgba(255, 120, 40), 4, 3.0), 8);
  put("intensify_effect", burst(64, 10, rgba(255, 240, 120), 8), 10);
  put("roll_in_center_star", burst(64, 8, rgba(160, 220, 255), 6), 8);
  put("roll_in_star0", star(18, 8, rgba(170, 230, 255), 4, 2.0), 8);
  put("roll_in_star1", star(12, 8, rgba(210, 245, 255), 4, 2.0), 8);
  put("effect_level_complete", burst(96, 10, rgba(255, 220, 90), 16), 10);
  put("effect_level_complete_explosion_star0", star(24, 8, rgba(255, 230, 110), 5, 2.0), 8);
  put("effect_level_complete_explosion_star1", star(16, 8, rgba(255, 255, 200), 5, 2.0), 8);
  put("effect_head_and_tail_destroing_star0", star(22, 8, rgba(170, 255, 140), 5, 2.0), 8);
  put("effect_head_and_tail_destroing_star1", star(14, 8, rgba(220, 255, 190), 4, 2.0), 8);
  put("effect_medal", star(12, 8, rgba(255, 215, 90), 4, 2.0), 8);
  for (const BallColour& colour : ball_colours())
    put(std::string("consuming_") + colour.name, consuming(colour.base, false), 10);
  put("consuming_wild", consuming(rgba(255, 255, 255), true), 10);
}

} // namespace

DATAGEN_STEP(502, "game-effects", effects);

} // namespace datagen

// Falling bonuses: rotation strips of badges with a sign each, the colour
// bombs, the jewels with their glows, the coin, one badge per letter of the
// bonus word, and the one shadow they all share.
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "datagen/ArtShapes.h"
#include "datagen/DataSet.h"
#include "datagen/GameNames.h"
#include "datagen/Step.h"
#include "datagen/Typefaces.h"

namespace datagen {

using namespace art;

namespace {

// 32-pixel cels centred at kMid = 16, with the same turn count as the ball strips.
constexpr int kSize = 32;
constexpr int kTurns = 16;
constexpr double kMid = kSize / 2.0;

// The badge every sign sits on; its rim sparkle turns with the cel.
void badge(Canvas& c, Rgba base, double turn) {
  // Sphere and rim both have radius 14. shade 1.5 lifts the rim halfway to white. The sparkle
  // orbits 12 px out, one full circle per turn.
  c.sphere(kMid, kMid, 14, base, -2.4);
  c.ring(kMid, kMid, 14, 1.6, shade(base, 1.5));
  const double a = 2 * kPi * turn;
  c.glow(kMid + 12 * std::cos(a), kMid + 12 * std::sin(a), 4, rgba(255, 255, 255, 200));
}

using Sign = void (*)(Canvas&, double angle);

void arrow_left(Canvas& c, double a) {
  // x, y pairs of an arrow whose tip is at (−9, 0), pointing left before rotation.
  static const std::vector<double> shape = {-9, 0, -1, -8, -1, -3, 8, -3, 8, 3, -1, 3, -1, 8};
  c.polygon(placed(shape, kMid, kMid, 1, a), rgba(255, 255, 255));
}
void stop_sign(Canvas& c, double a) {
  // White octagon of radius 9 under a red one of 6.5. Both use the same angle, so the white border
  // stays even as it turns.
  c.polygon(regular_points(kMid, kMid, 9, 8, a + kPi / 8), rgba(255, 255, 255));
  c.polygon(regular_points(kMid, kMid, 6.5, 8, a + kPi / 8), rgba(200, 30, 30));
}
void hourglass(Canvas& c, double a) {
  // Two triangles meeting at a pinch of ±1 around the centre.
  static const std::vector<double> shape = {-7, -9, 7, -9, 1, 0, 7, 9, -7, 9, -1, 0};
  c.polygon(placed(shape, kMid, kMid, 1, a), rgba(255, 255, 255));
}
void bomb_sign(Canvas& c, double a) {
  c.polygon(star_points(kMid, kMid, 10, 4, 8, a), rgba(255, 200, 60));
  c.disc(kMid, kMid, 3.5, rgba(255, 255, 230));
}
void bolt_sign(Canvas& c, double a) {
  static const std::vector<double> shape = {-1, -10, 6, -10, 1, -2, 6, -2, -5, 11, -1, 1, -6, 1};
  c.polygon(placed(shape, kMid, kMid, 1, a), rgba(255, 240, 80));
}
void pull_in(Canvas& c, double a) {
  // A triangle with its tip 2 px from the centre and its base 9 px out. Four copies a quarter turn
  // apart all point inward.
  static const std::vector<double> head = {0, -2, -5, -9, 5, -9};
  for (int k = 0; k < 4; ++k) c.polygon(placed(head, kMid, kMid, 1, a + k * kPi / 2), rgba(255, 255, 255));
  c.disc(kMid, kMid, 2.5, rgba(255, 255, 255));
}
void plus_sign(Canvas& c, double a) {
  static const std::vector<double> shape = {-3, -9, 3, -9, 3, -3, 9, -3, 9, 3, 3, 3, 3, 9, -3, 9, -3, 3, -9, 3, -9, -3, -3, -3};
  c.polygon(placed(shape, kMid, kMid, 1, a), rgba(255, 255, 255));
}
void progress_sign(Canvas& c, double a) {
  for (int k = 0; k < 3; ++k) {
    // Bar k spans x −8 + 6k to −4 + 6k, with its bottom at y 6 and its top at 2 − 5k, giving
    // heights 4, 9 and 14.
    const std::vector<double> bar = {-8.0 + 6 * k, 6, -4.0 + 6 * k, 6, -4.0 + 6 * k, 2.0 - 5 * k, -8.0 + 6 * k, 2.0 - 5 * k};
    c.polygon(placed(bar, kMid, kMid, 1, a), rgba(255, 255, 255));
  }
}
void crosshair(Canvas& c, double a) {
  // The ring covers radii 5 to 7, and the ticks from 4 to 11 cross it.
  c.ring(kMid, kMid, 7, 2, rgba(255, 255, 255));
  for (int k = 0; k < 4; ++k) {
    const double d = a + k * kPi / 2;
    c.line(kMid + 4 * std::cos(d), kMid + 4 * std::sin(d), kMid + 11 * std::cos(d), kMid + 11 * std::sin(d), 2,
           rgba(255, 255, 255));
  }
}
void chevrons(Canvas& c, double a) {
  static const std::vector<double> one = {-8, -8, -2, -8, 5, 0, -2, 8, -8, 8, -1, 0};
  // The two chevrons are offset −3 and +5 px along the direction they point, so the pair stays
  // aligned as it turns.
  c.polygon(placed(one, kMid - 3 * std::cos(a), kMid - 3 * std::sin(a), 0.8, a), rgba(255, 255, 255));
  c.polygon(placed(one, kMid + 5 * std::cos(a), kMid + 5 * std::sin(a), 0.8, a), rgba(255, 255, 255));
}
void wild_sign(Canvas& c, double a) {
  for (int k = 0; k < 6; ++k) {
    const double d = a + k * kPi / 3;
    // Six discs 60° apart, with hues 0 through 300.
    c.disc(kMid + 6 * std::cos(d), kMid + 6 * std::sin(d), 3.2, hsv(60 * k, 0.85, 1.0));
  }
}

struct Plain {
  const char* name;
  Rgba base;
  Sign sign;
};

// name serves as both the data-set id and the file name.
const Plain kPlain[] = {
    {"wild_ball", rgba(230, 230, 240), wild_sign},
    {"slowing", rgba(60, 150, 200), hourglass},
    {"go_back", rgba(70, 110, 210), arrow_left},
    {"stop", rgba(220, 220, 220), stop_sign},
    {"bomb", rgba(70, 70, 84), bomb_sign},
    {"lightning", rgba(60, 70, 170), bolt_sign},
    {"pull_in", rgba(170, 80, 200), pull_in},
    {"intensifier", rgba(220, 110, 30), plus_sign},
    {"progress", rgba(50, 160, 90), progress_sign},
    {"aiming_hit", rgba(40, 140, 130), crosshair},
    {"sequence_acceleration", rgba(210, 60, 60), chevrons},
};

Canvas badge_strip(Rgba base, Sign sign) {
  // Sign and sparkle share the angle 2π · t, so both complete one turn per cycle.
  return cels(kSize, kSize, kTurns, [&](Canvas& c, double t) {
    badge(c, base, t);
    sign(c, 2 * kPi * t);
  });
}

// A bomb body in the ball's colour with a burning fuse.
Canvas colour_bomb(Rgba base) {
  return cels(kSize, kSize, kTurns, [&](Canvas& c, double t) {
    const double a = 2 * kPi * t;
    c.sphere(kMid, kMid + 1, 12, base, -2.4);
    // At t = 0 the fuse runs straight up, from 8 to 10 px above the body centre (16, 17), ending
    // at (16, 7). It circles the body as t grows.
    const double fx = kMid + 10 * std::sin(a), fy = kMid + 1 - 10 * std::cos(a);
    c.line(kMid + 8 * std::sin(a), kMid + 1 - 8 * std::cos(a), fx, fy, 3, rgba(90, 70, 50));
    c.glow(fx, fy, 5, rgba(255, 200, 60, 230));
    c.disc(fx, fy, 1.6, rgba(255, 255, 220));
  });
}

struct Jewel {
  Rgba colour;
  int sides;
};
const Jewel kJewels[] = {{rgba(230, 40, 70), 6}, {rgba(40, 200, 110), 8}, {rgba(70, 140, 255), 4}};

Canvas jewel(const Jewel& j) {
  return cels(kSize, kSize, kTurns, [&](Canvas& c, double t) {
    // Rotates by one facet per cycle (60° for six sides). The last cel then matches the first,
    // because the polygon is symmetric under that turn.
    const double a = 2 * kPi * t / j.sides;
    c.polygon(regular_points(kMid, kMid, 13, j.sides, a), shade(j.colour, 0.7));
    c.polygon(regular_points(kMid, kMid, 8, j.sides, a), j.colour);
    const auto outer = regular_points(kMid, kMid, 12, j.sides, a);
    const auto inner = regular_points(kMid, kMid, 8, j.sides, a);
    // outer and inner are flat x, y lists, so k steps by 2. Each facet line runs from an outer
    // vertex at radius 12 to the matching inner one at 8.
    for (std::size_t k = 0; k < outer.size(); k += 2)
      c.line(outer[k], outer[k + 1], inner[k], inner[k + 1], 1, shade(j.colour, 1.6));
    c.glow(kMid - 3, kMid - 4, 4, rgba(255, 255, 255, 200));
  });
}

// Played once per turn of its jewel: rays turning and a pulse.
Canvas jewel_glow(Rgba colour) {
  return cels(48, 48, 8, [&](Canvas& c, double t) {
    // pulse rises from 0.6 at t = 0 to 1.0 at t = 0.5. The rays advance one spacing (60°) per unit
    // t.
    const double pulse = 0.6 + 0.4 * std::sin(kPi * t);
    c.glow(24, 24, 23, with_alpha(colour, 0.55 * pulse));
    for (int k = 0; k < 6; ++k) {
      const double a = 2 * kPi * (t / 6 + k / 6.0);
      c.line(24 + 9 * std::cos(a), 24 + 9 * std::sin(a), 24 + 22 * std::cos(a), 24 + 22 * std::sin(a), 2,
             with_alpha(shade(colour, 1.6), 0.7 * pulse));
    }
  });
}

// A gold coin spinning about its upright axis.
Canvas coin() {
  return cels(kSize, kSize, kTurns, [](Canvas& c, double t) {
    // |cos| shrinks the face horizontally as it spins, floored at 0.12. At t = 0.25 the face is
    // max(1, lround(3.84)) = 4 px wide starting at x 14, so the coin never vanishes.
    const double squeeze = std::max(0.12, std::fabs(std::cos(2 * kPi * t)));
    Canvas face(kSize, kSize);
    face.sphere(kMid, kMid, 13, rgba(236, 180, 40), -2.4);
    face.ring(kMid, kMid, 13, 2, rgba(150, 100, 20));
    face.ring(kMid, kMid, 8, 1.5, rgba(255, 230, 130));
    c.draw_scaled(face, int(std::lround(kMid - kMid * squeeze)), 0,
                  std::max(1, int(std::lround(kSize * squeeze))), kSize);
  });
}

// The letter stays upright; the badge's sparkle turns.
Canvas letter(const std::string& glyph) {
  return cels(kSize, kSize, kTurns, [&](Canvas& c, double t) {
    badge(c, rgba(240, 190, 40), t);
    // The letter is drawn at the same spot in every cel, unrotated.
    Typefaces::get().draw_centered(c, Face::Bold, 18, kSize / 2, 23, glyph, rgba(90, 40, 10));
  });
}

void bonuses(DataSet& data) {
  // One shared shadow disc of radius 14 with alpha 110 at the centre.
  Canvas shadow(kSize, kSize);
  for (int j = 0; j < kSize; ++j)
    for (int i = 0; i < kSize; ++i) {
      const double d = std::hypot(i + 0.5 - kMid, j + 0.5 - kMid) / 14;
      if (d < 1) shadow.set(i, j, rgba(0, 0, 0, int(110 * (1 - d * d))));
    }
  const auto with_shadow = [&](const std::string& id, const std::string& file, const Canvas& picture) {
    // The picture is registered as a kTurns-cel strip, and id_shadow always points at the one
    // shared shadow file.
    data.image(id, "game/bonuses/" + file + ".png", picture, kTurns);
    data.image(id + "_shadow", "game/bonuses/shadow.png", shadow);
  };
  for (const Plain& p : kPlain) with_shadow(p.name, p.name, badge_strip(p.base, p.sign));
  for (const BallColour& colour : ball_colours())
    data.image(std::string("colorbomb-") + colour.name, std::string("game/bonuses/colorbomb_") + colour.name + ".png",
               colour_bomb(colour.base), kTurns);
  // All colour bombs share a single shadow id instead of one per colour.
  data.image("colorbomb_shadow", "game/bonuses/shadow.png", shadow);
  // Three iterations, one per kJewels entry.
  for (int k = 0; k < 3; ++k) {
    const std::string n = std::to_string(k);
    with_shadow("jewel" + n, "jewel" + n, jewel(kJewels[k]));
    data.image("jewel" + n + "_glowing", "game/bonuses/jewel" + n + "_glow.png", jewel_glow(kJewels[k].colour), 8);
  }
  with_shadow("coin", "coin", coin());

  // One badge per letter of the word the text table holds.
  const std::string text = kBonusWord;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // find returns the first occurrence, so a later duplicate of a letter fails here. In "BALL",
    // for example, index 3 would throw.
    if (text.find(text[i]) != i) throw std::runtime_error("the bonus word repeats a letter: " + text);
    // Ids are numbered by position. substr takes one byte, so each byte of the word becomes its
    // own badge.
    with_shadow("letter_" + std::to_string(i), "letter_" + std::to_string(i), letter(text.substr(i, 1)));
  }
}

} // namespace

DATAGEN_STEP(501, "game-bonuses", bonuses);

} // namespace datagen

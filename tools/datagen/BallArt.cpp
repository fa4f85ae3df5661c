// Balls and the platform: rotation strips of shaded spheres, the wild ball's
// animation, the glows, the special balls with their signs, the shadows, the
// platform with its ball pictures and its lightning strips.
#include <algorithm>
#include <cmath>
#include <string>

#include "datagen/ArtShapes.h"
#include "datagen/DataSet.h"
#include "datagen/Step.h"

namespace datagen {

using namespace art;

namespace {

// Side of every ball cel in pixels. Balls are centred at kBall / 2 = 13 with radius 12, so the
// antialiased rim stays one pixel inside the cel.
constexpr int kBall = 26;
// Number of cels in each rotating strip. The same count is passed to data.image as the cel count,
// so the two must agree.
constexpr int kTurns = 16;
// Number of platform lightning strips, registered as platform_lightning0 to platform_lightning2.
constexpr int kLightnings = 3;

// A sphere lit from the upper left, with a gleam that goes round the ball as
// it turns, so a rolling ball reads as rolling.
void ball(Canvas& c, Rgba base, double turn) {
  // Radius 12 for a 26-pixel cel. The light angle -2.4 rad has cos ≈ -0.74 and sin ≈ -0.68, which
  // puts the highlight up and to the left.
  const double r = kBall / 2.0 - 1;
  c.sphere(kBall / 2.0, kBall / 2.0, r, base, -2.4);
  // turn counts whole rotations. turn 0.25 gives a = π/2, placing the gleam 0.55 · 12 = 6.6 px
  // below the centre in canvas rows; turn 1 brings it back to where turn 0 put it.
  const double a = 2 * kPi * turn;
  c.glow(kBall / 2.0 + std::cos(a) * r * 0.55, kBall / 2.0 + std::sin(a) * r * 0.55, r * 0.35,
         rgba(255, 255, 255, 110));
}

// Rainbow swirl turning with t.
void wild_ball(Canvas& c, double t) {
  // Same centre and radius as ball(), so the wild ball lines up with the plain ones in a strip or
  // on the platform.
  const double r = kBall / 2.0 - 1, cx = kBall / 2.0, cy = kBall / 2.0;
  for (int j = 0; j < kBall; ++j)
    for (int i = 0; i < kBall; ++i) {
      const double dx = i + 0.5 - cx, dy = j + 0.5 - cy, d = std::hypot(dx, dy);
      // Antialiased edge: a pixel centre at d = 12 gets half coverage, and at d ≥ 12.5 it is
      // skipped.
      const double cover = std::clamp(r + 0.5 - d, 0.0, 1.0);
      if (cover <= 0) continue;
      // The polar angle in degrees gives a colour wheel. 360 · t spins it one full cycle per unit
      // of t. d · 9 twists the bands outward, adding 108° of hue at the rim.
      const double hue = std::atan2(dy, dx) * 180 / kPi + 360 * t + d * 9;
      // Brightness falls from 1.0 at the centre to 0.6 at the rim.
      c.blend(i, j, hsv(hue, 0.75, 1.0 - 0.4 * (d / r) * (d / r)), cover);
    }
  c.glow(cx - r * 0.35, cy - r * 0.4, r * 0.5, rgba(255, 255, 255, 170));
}

// The special balls' signs, drawn turned by `angle` about the centre.
void bomb_sign(Canvas& c, double angle, Rgba colour) {
  // The sign turns with the same angle as the ball's cel, so it rotates with the ball.
  c.polygon(star_points(kBall / 2.0, kBall / 2.0, 8, 3.5, 6, angle), colour);
}
void lightning_sign(Canvas& c, double angle, Rgba colour) {
  // Vertex list of x, y pairs around the origin; placed() moves it to the cel centre at 0.95 scale
  // and the given angle.
  static const std::vector<double> bolt = {-1, -9, 5, -9, 1, -2, 6, -2, -4, 10, -1, 1, -5, 1};
  c.polygon(placed(bolt, kBall / 2.0, kBall / 2.0, 0.95, angle), colour);
}
void aiming_sign(Canvas& c, double angle, Rgba colour) {
  const double cx = kBall / 2.0, cy = kBall / 2.0;
  // Canvas::ring grows inward from r, so this band covers radii 4.4 to 6.
  c.ring(cx, cy, 6, 1.6, colour);
  c.disc(cx, cy, 1.6, colour);
  // Ticks outside the ring, so the sign stays a clean sight as it turns.
  for (int k = 0; k < 4; ++k) {
    const double a = angle + k * kPi / 2;
    // Each tick runs from radius 7 to 10.5; at angle 0 it spans x 20 to 23.5. With half of the 1.8
    // width as cap, it stays inside the 26-pixel cel.
    c.line(cx + std::cos(a) * 7, cy + std::sin(a) * 7, cx + std::cos(a) * 10.5, cy + std::sin(a) * 10.5, 1.8, colour);
  }
}

// One special ball look: data-set id, file name under game/balls, sphere colour, sign colour, the
// sign painter, and whether a halo is drawn behind it.
struct Special {
  const char* id;
  const char* file;
  Rgba base;
  Rgba sign;
  void (*draw_sign)(Canvas&, double, Rgba);
  bool intensive;
};

// platform() takes entries 0, 2 and 4 by index as the plain bomb, lightning and aiming looks, so
// reordering this table changes the platform's pictures.
const Special kSpecials[] = {
    {"ball-bomb", "bomb", rgba(58, 58, 70), rgba(255, 170, 40), bomb_sign, false},
    {"ball-bomb_intensive", "bomb_intensive", rgba(170, 40, 24), rgba(255, 240, 120), bomb_sign, true},
    {"ball-lightning", "lightning", rgba(40, 60, 150), rgba(255, 230, 60), lightning_sign, false},
    {"ball-lightning_intensive", "lightning_intensive", rgba(90, 60, 220), rgba(255, 255, 200), lightning_sign, true},
    {"ball-aiming_hit", "aiming_hit", rgba(30, 120, 110), rgba(230, 255, 240), aiming_sign, false},
    {"ball-aiming_hit_intensive", "aiming_hit_intensive", rgba(200, 60, 90), rgba(255, 255, 255), aiming_sign, true},
};

void special_ball(Canvas& c, const Special& s, double turn) {
  // The halo is drawn first and covers the whole cel (radius 13), so the sphere sits on top of it.
  if (s.intensive) c.glow(kBall / 2.0, kBall / 2.0, kBall / 2.0, with_alpha(s.sign, 0.6));
  // Radius 11.5, half a pixel smaller than a plain ball, which leaves the halo a visible edge.
  c.sphere(kBall / 2.0, kBall / 2.0, kBall / 2.0 - 1.5, s.base, -2.4);
  // The sign makes one full turn per unit of turn, so the strip loops.
  s.draw_sign(c, 2 * kPi * turn, s.sign);
}

// Elliptical falloff centred in the canvas. Alpha is alpha · (1 − d²) with d normalised by rx and
// ry. For the ball shadow (r 12, alpha 120), the centre is about 119, half radius is 90, and the
// edge is 0. set is used because the canvas starts empty.
Canvas soft_shadow(int w, int h, double rx, double ry, int alpha) {
  Canvas c(w, h);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const double dx = (i + 0.5 - w / 2.0) / rx, dy = (j + 0.5 - h / 2.0) / ry;
      const double d = std::sqrt(dx * dx + dy * dy);
      if (d < 1) c.set(i, j, rgba(0, 0, 0, int(alpha * (1 - d * d))));
    }
  return c;
}

void balls(DataSet& data) {
  for (const BallColour& colour : ball_colours()) {
    const std::string name = colour.name;
    // One kTurns-cel strip per ball colour, with id ball-<name>.
    data.image("ball-" + name, "game/balls/" + name + ".png",
               cels(kBall, kBall, kTurns, [&](Canvas& c, double t) { ball(c, colour.base, t); }), kTurns);
  }
  data.image("ball-wild", "game/balls/wild.png", cels(kBall, kBall, kTurns, wild_ball), kTurns);
  for (const Special& s : kSpecials)
    data.image(s.id, std::string("game/balls/") + s.file + ".png",
               cels(kBall, kBall, kTurns, [&](Canvas& c, double t) { special_ball(c, s, t); }), kTurns);

  // Stars circling the wild ball.
  data.image("wild_ball_stars", "game/balls/wild_stars.png", cels(40, 40, kTurns, [](Canvas& c, double t) {
               // Four stars a quarter turn apart on a radius-15 circle around (20, 20). Twinkle
               // runs 0.2 to 1.0 at twice the orbit rate, so star radii range 1.9 to 5.5. Hues are
               // 60, 150, 240 and 330.
               for (int k = 0; k < 4; ++k) {
                 const double a = 2 * kPi * (t + k / 4.0);
                 const double twinkle = 0.6 + 0.4 * std::sin(2 * kPi * (2 * t + k / 3.0));
                 const double x = 20 + 15 * std::cos(a), y = 20 + 15 * std::sin(a);
                 c.glow(x, y, 5, rgba(255, 255, 200, int(180 * twinkle)));
                 c.polygon(star_points(x, y, 4.5 * twinkle + 1, 1.5, 4, a), hsv(60 + 90 * k, 0.5, 1.0));
               }
             }),
             kTurns);
  // Glows around bomb and lightning balls: bright while on the platform.
  const auto glow_strip = [](Rgba colour, double strength) {
    return cels(40, 40, 8, [=](Canvas& c, double t) {
      // pulse goes from 1.0 to 0.3 and back over one cycle of t. The ring radius follows it, from
      // 16 down to 14.6.
      const double pulse = 0.65 + 0.35 * std::cos(2 * kPi * t);
      c.glow(20, 20, 19, with_alpha(colour, strength * pulse));
      c.ring(20, 20, 14 + 2 * pulse, 1.5, with_alpha(colour, strength * 0.8));
    });
  };
  // The active and passive glows share one drawing and differ only in colour and strength (0.9
  // against 0.55).
  data.image("ball_glowing_active", "game/balls/glow_active.png", glow_strip(rgba(255, 230, 120), 0.9), 8);
  data.image("ball_glowing_passive", "game/balls/glow_passive.png", glow_strip(rgba(140, 190, 255), 0.55), 8);
  data.image("ball_shadow", "game/balls/shadow.png", soft_shadow(kBall, kBall, 12, 12, 120));
}

// The shooter: a hull with two cradles whose ball pictures the program
// draws at (35, 13) and (100, 13) from its top-left.
Canvas platform_picture() {
  // Hull from x 4 to 146 and y 20 to 52, with a turret from x 60 to 90 on top.
  Canvas c(kPlatformWidth, kPlatformHeight);
  c.round_gradient(4, 20, 142, 32, 14, rgba(150, 160, 184), rgba(58, 64, 84));
  c.round_frame(4, 20, 142, 32, 14, 2, rgba(30, 34, 46));
  c.round_gradient(60, 8, 30, 26, 8, rgba(200, 206, 222), rgba(90, 96, 116));
  c.round_frame(60, 8, 30, 26, 8, 1.5, rgba(30, 34, 46));
  // Cradle centres (48, 26) and (113, 26) equal the program's drawing points (35, 13) and (100,
  // 13) plus half of kBall, so the balls sit centred in them.
  for (double x : {48.0, 113.0}) {
    c.disc(x, 26, 15, rgba(24, 26, 36));
    c.ring(x, 26, 15, 2, rgba(190, 196, 214));
  }
  c.disc(75, 14, 4, rgba(255, 220, 120));
  return c;
}

void platform(DataSet& data) {
  data.image("platform", "game/platform/platform.png", platform_picture());
  data.image("platform_shadow", "game/platform/shadow.png", soft_shadow(kPlatformWidth, kPlatformHeight, 72, 22, 110));
  for (const BallColour& colour : ball_colours()) {
    Canvas c(kBall, kBall);
    // Platform balls are single turn-0 stills, not strips.
    ball(c, colour.base, 0);
    data.image(std::string("platform_ball_") + colour.name, std::string("game/platform/ball_") + colour.name + ".png", c);
  }
  Canvas wild(kBall, kBall);
  wild_ball(wild, 0);
  data.image("platform_ball_wild", "game/platform/ball_wild.png", wild);
  // Each entry holds a reference into kSpecials, so the platform's special balls look like cel 0
  // of the game strips.
  const struct {
    const char* id;
    const char* file;
    const Special& look;
  } specials[] = {{"platform_ball_bomb", "ball_bomb", kSpecials[0]},
                  {"platform_ball_lightning", "ball_lightning", kSpecials[2]},
                  {"platform_ball_aiming_hit", "ball_aiming_hit", kSpecials[4]}};
  for (const auto& s : specials) {
    Canvas c(kBall, kBall);
    special_ball(c, s.look, 0);
    data.image(s.id, std::string("game/platform/") + s.file + ".png", c);
  }
  // Arcs over the intensified platform: each strip flickers and dies out.
  for (int i = 0; i < kLightnings; ++i) {
    data.image("platform_lightning" + std::to_string(i), "game/platform/lightning" + std::to_string(i) + ".png",
               fading_cels(40, 40, 8, [i](Canvas& c, double t) {
                 // The seed depends only on the strip index and the cel's t, so each cel draws its
                 // own bolt and the strips differ from one another.
                 const std::uint64_t seed = 0x11700 + std::uint64_t(i) * 97 + std::uint64_t(t * 64);
                 // Endpoints move inward with i: strip 0 runs (6, 34) to (34, 6), and strip 2 runs
                 // (6, 26) to (34, 14).
                 const auto path = bolt_path(6, 34 - 4 * i, 34, 6 + 4 * i, 7, 5, seed);
                 // A wide translucent stroke goes first, and the thin bright core is drawn over
                 // it.
                 polyline(c, path, 5, rgba(120, 170, 255, 110));
                 polyline(c, path, 1.6, rgba(240, 250, 255));
               }),
               8);
  }
}

void ball_art(DataSet& data) {
  // Balls first, then the platform pieces.
  balls(data);
  platform(data);
}

} // namespace

DATAGEN_STEP(500, "game-balls", ball_art);

} // namespace datagen

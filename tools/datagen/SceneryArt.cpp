// The creature's head and tail, the door and the lift, the heads-up icons
// and bar, and the art under the play screen.
#include <cmath>
#include <string>

#include "datagen/ArtShapes.h"
#include "datagen/DataSet.h"
#include "datagen/Step.h"

namespace datagen {

using namespace art;

namespace {

constexpr Rgba kSkin = rgba(86, 150, 70);
constexpr Rgba kShell = rgba(120, 84, 40);

// The head looks up the picture (the program turns it to the way's angle);
// its jaw opens and closes over one phase.
Canvas head() {
  return cels(48, 48, 8, [](Canvas& c, double t) {
    const double open = 0.5 - 0.5 * std::cos(2 * kPi * t);
    c.polygon(regular_points(24, 30, 15, 12, 0), kShell);
    c.ring(24, 30, 15, 2, shade(kShell, 0.6));
    c.polygon({16, 26, 32, 26, 30, 8 - 3 * open, 24, 4 - 4 * open, 18, 8 - 3 * open}, kSkin);
    c.polygon({18, 10 + 2 * open, 30, 10 + 2 * open, 24, 14 + 4 * open}, rgba(150, 30, 30));
    for (double x : {19.0, 29.0}) {
      c.disc(x, 14, 2.8, rgba(255, 255, 230));
      c.disc(x, 13.6, 1.3, rgba(20, 20, 20));
    }
    c.glow(20, 24, 6, rgba(255, 255, 255, 60));
  });
}

// The tail trails down the picture and sways over one phase.
Canvas tail() {
  return cels(40, 40, 8, [](Canvas& c, double t) {
    const double sway = 6 * std::sin(2 * kPi * t);
    std::vector<double> xy = {13, 2, 27, 2};
    xy.insert(xy.end(), {24 + sway * 0.5, 18, 21 + sway, 36, 19 + sway, 36, 16 + sway * 0.5, 18});
    c.polygon(xy, kSkin);
    c.line(20, 3, 20 + sway, 34, 1.5, shade(kSkin, 1.4));
  });
}

// Cel 0 wide open, the last one shut: the program picks by (1 - opening).
Canvas door() {
  return cels(48, 48, 8, [](Canvas& c, double t) {
    const double shut = t * 8 / 7;
    c.disc(24, 24, 22, rgba(70, 74, 86));
    c.ring(24, 24, 22, 3, rgba(170, 176, 196));
    c.disc(24, 24, 18, rgba(10, 10, 14));
    for (int k = 0; k < 6; ++k) {
      const double a = k * kPi / 3 + shut * 0.8;
      const double reach = 18 * shut;
      if (reach < 0.5) continue;
      c.polygon({24 + 18 * std::cos(a), 24 + 18 * std::sin(a), 24 + 18 * std::cos(a + kPi / 3),
                 24 + 18 * std::sin(a + kPi / 3),
                 24 + (18 - reach) * std::cos(a + kPi / 3 + 0.4), 24 + (18 - reach) * std::sin(a + kPi / 3 + 0.4)},
                k % 2 ? rgba(130, 136, 156) : rgba(110, 116, 136));
    }
  });
}

Canvas lift() {
  Canvas c(56, 20);
  c.round_gradient(1, 4, 54, 14, 4, rgba(200, 180, 120), rgba(110, 90, 50));
  c.round_frame(1, 4, 54, 14, 4, 1.5, rgba(60, 46, 20));
  for (double x : {8.0, 28.0, 48.0}) c.disc(x, 11, 2, rgba(240, 230, 190));
  c.line(6, 4, 6, 0, 2, rgba(80, 80, 90));
  c.line(50, 4, 50, 0, 2, rgba(80, 80, 90));
  return c;
}

Canvas life_icon() {
  Canvas c(24, 24);
  c.sphere(12, 12, 10, rgba(86, 150, 70), -2.4);
  c.polygon(regular_points(12, 13, 6, 6, 0), rgba(120, 84, 40));
  c.ring(12, 12, 10, 1.2, rgba(30, 60, 30));
  return c;
}

Canvas coin_icon() {
  Canvas c(24, 24);
  c.sphere(12, 12, 10, rgba(236, 180, 40), -2.4);
  c.ring(12, 12, 10, 1.5, rgba(150, 100, 20));
  c.ring(12, 12, 6, 1.2, rgba(255, 230, 130));
  return c;
}

// Revealed from its left edge as the sub-level progresses.
Canvas progress_bar() {
  Canvas c(170, 12);
  for (int i = 0; i < 170; ++i) {
    const Rgba col = mix(rgba(60, 200, 90), rgba(250, 210, 60), i / 169.0);
    c.gradient_rect(i, 1, 1, 10, shade(col, 1.25), shade(col, 0.7));
  }
  c.round_frame(0, 0, 170, 12, 5, 1.5, rgba(30, 40, 30, 220));
  return c;
}

// Under the play field: a dark frame, and the strip the heads-up display
// sits on.
Canvas screen_background() {
  Canvas c(800, 600, rgba(18, 22, 34));
  c.noise(0x6A3E, 40, 0.05);
  c.gradient_rect(0, 0, 800, 40, rgba(54, 62, 92), rgba(26, 30, 48));
  c.fill_rect(0, 39, 800, 1, rgba(120, 130, 170));
  c.round_frame(10, 6, 780, 28, 10, 1.5, rgba(90, 100, 140));
  return c;
}

void scenery(DataSet& data) {
  data.image("gorvath_head", "game/creature/head.png", head(), 8);
  data.image("gorvath_tail", "game/creature/tail.png", tail(), 8);
  data.image("door", "game/scenery/door.png", door(), 8);
  data.image("lift", "game/scenery/lift.png", lift());
  data.image("menu/game/interface/life-image", "game/hud/life.png", life_icon());
  data.image("menu/game/interface/coin-image", "game/hud/coin.png", coin_icon());
  data.image("menu/game/interface/level-progress", "game/hud/progress.png", progress_bar());
  data.image("menu/game/background", "game/hud/background.png", screen_background());
}

} // namespace

DATAGEN_STEP(503, "game-scenery", scenery);

} // namespace datagen

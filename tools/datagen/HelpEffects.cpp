// The help page's animations: two looping pictures in the panel's lower
// corners and sparks rising from the middle of its foot.
#include <cmath>

#include "datagen/ArtShapes.h"
#include "datagen/DataSet.h"
#include "datagen/Step.h"

namespace datagen {

using namespace art;

namespace {

// Three balls chasing round a ring.
Canvas rolling_balls() {
  return cels(64, 64, 16, [](Canvas& c, double t) {
    c.ring(32, 32, 22, 3, rgba(90, 100, 140, 160));
    const auto& colours = ball_colours();
    for (int k = 0; k < 3; ++k) {
      const double a = 2 * kPi * (t + k / 3.0);
      c.sphere(32 + 22 * std::cos(a), 32 + 22 * std::sin(a), 8, colours[std::size_t(k)].base, -2.4);
    }
  });
}

// A bonus star pulsing and turning.
Canvas pulsing_star() {
  return cels(64, 64, 16, [](Canvas& c, double t) {
    const double pulse = 0.75 + 0.25 * std::sin(2 * kPi * t);
    c.glow(32, 32, 30 * pulse, rgba(255, 220, 110, 150));
    c.polygon(star_points(32, 32, 22 * pulse, 9 * pulse, 5, 2 * kPi * t / 5), rgba(255, 210, 70));
    c.polygon(star_points(32, 32, 12 * pulse, 5 * pulse, 5, 2 * kPi * t / 5), rgba(255, 250, 200));
  });
}

Canvas spark() {
  return fading_cels(16, 16, 8, [](Canvas& c, double t) {
    c.glow(8, 8, 8, rgba(255, 200, 90, 200));
    c.polygon(star_points(8, 8, 7, 2, 4, t * 2), rgba(255, 250, 210));
  });
}

void help_effects(DataSet& data) {
  data.image("menu/help/static_effect0", "menu/help/balls.png", rolling_balls(), 16);
  data.image("menu/help/static_effect1", "menu/help/star.png", pulsing_star(), 16);
  data.image("menu/help/movable_effect0", "menu/help/spark.png", spark(), 8);

  XmlElement& help = data.skin().at("help");
  help.set("static_effects_size", 2).set("movable_effects_size", 1);
  // Top-left corners, inside the panel below its text.
  help.at("static_effect0").set("position", {100, 376}).set("play_time", "1.6").set("start_time", "0");
  help.at("static_effect1").set("position", {636, 376}).set("play_time", "2").set("start_time", "0.5");
  // Each spark lives play_time ± 0.5 s, so 1.2 keeps every life above 0.6 s.
  help.at("movable_effect0")
      .set("position", {400, 430})
      .set("quantity", 12)
      .set("random_dispersion", 40)
      .set("play_time", "1.2")
      .set("speed_y", "-36");
}

} // namespace

DATAGEN_STEP(520, "help-effects", help_effects);

} // namespace datagen

// The campaign map's buttons: a few pictures shared by every level's and
// every sub-level's ids (the image store loads each file once).
#include <cmath>
#include <string>

#include "datagen/ArtShapes.h"
#include "datagen/DataSet.h"
#include "datagen/Step.h"

namespace datagen {

using namespace art;

namespace {

// The catalogue the levels step writes: three levels of three sub-levels.
constexpr int kLevels = 3;
constexpr int kSubLevels = 3;
// Pixel sizes of the level and sub-level pictures; marker and hover draw on kSubSize canvases too.
constexpr int kLevelSize = 72;
constexpr int kSubSize = 44;

Canvas lamp(int size) {
  Canvas c(size, size);
  // m is both the centre and the glow's radius, so the glow reaches the edges of the square.
  const double m = size / 2.0;
  c.glow(m, m, m, rgba(255, 220, 120, 200));
  c.sphere(m, m, m * 0.45, rgba(255, 214, 90), -2.4);
  return c;
}

Canvas halo(int size) {
  Canvas c(size, size);
  const double m = size / 2.0;
  // A radius of m − 3 with a 3-pixel stroke keeps the ring inside the canvas.
  c.ring(m, m, m - 3, 3, rgba(255, 240, 170, 200));
  c.glow(m, m, m, rgba(255, 240, 170, 70));
  return c;
}

// A highlight running round the ring; drawn additively by the program.
Canvas turning_shine(int size) {
  return cels(size, size, 8, [size](Canvas& c, double t) {
    const double m = size / 2.0;
    c.ring(m, m, m - 3, 2, rgba(255, 230, 150, 90));
    for (int k = 0; k < 3; ++k) {
      // Each trailing glow lags the lead by 0.03 of a turn and loses a pixel of radius and 60 of
      // alpha; at size 72, k = 2 gives radius 10 and alpha 110.
      const double a = 2 * kPi * (t - k * 0.03);
      c.glow(m + (m - 3) * std::cos(a), m + (m - 3) * std::sin(a), size / 6.0 - k, rgba(255, 250, 210, 230 - 60 * k));
    }
  });
}

// record picks the gold disc with a star; otherwise the disc is blue with a white dot.
Canvas marker(bool record) {
  Canvas c(kSubSize, kSubSize);
  const double m = kSubSize / 2.0;
  c.disc(m, m, 17, rgba(30, 34, 50));
  c.sphere(m, m, 15, record ? rgba(236, 180, 40) : rgba(90, 130, 210), -2.4);
  if (record)
    c.polygon(star_points(m, m, 9, 4, 5, 0), rgba(255, 250, 220));
  else
    c.disc(m, m, 5, rgba(230, 240, 255));
  return c;
}

// Played while the pointer rests on a sub-level: a ring swelling out.
Canvas hover() {
  return cels(kSubSize, kSubSize, 8, [](Canvas& c, double t) {
    const double m = kSubSize / 2.0;
    // As t goes from 0 to 1 the radius grows from 12 to 21 while the alpha falls from 220 to 0, so
    // the ring fades as it swells.
    c.ring(m, m, 12 + 9 * t, 2.5, rgba(200, 230, 255, int(220 * (1 - t))));
  });
}

void map_buttons(DataSet& data) {
  // Each picture is drawn once and the same canvas is passed for every stage, whose ids all name
  // one shared file.
  const Canvas light = lamp(kLevelSize), level_shine = halo(kLevelSize), level_turn = turning_shine(kLevelSize);
  for (int l = 0; l < kLevels; ++l) {
    const std::string p = "menu/campaign/level-button/stage" + std::to_string(l) + "/";
    data.image(p + "light_on", "menu/campaign/level_light.png", light);
    data.image(p + "shine_static", "menu/campaign/level_shine.png", level_shine);
    // The 8 matches the eight cels turning_shine draws.
    data.image(p + "shine_dynamic", "menu/campaign/level_shine_strip.png", level_turn, 8);
  }
  const Canvas normal = marker(false), record = marker(true), sub_shine = halo(kSubSize),
               sub_turn = turning_shine(kSubSize), sub_hover = hover();
  for (int l = 0; l < kLevels; ++l)
    for (int s = 0; s < kSubLevels; ++s) {
      // Ids run from stage0-0 to stage2-2, giving nine sets of five pictures that share the same
      // five files.
      const std::string p = "menu/campaign/sublevel-button/stage" + std::to_string(l) + "-" + std::to_string(s) + "/";
      data.image(p + "image", "menu/campaign/sublevel.png", normal);
      data.image(p + "image_record", "menu/campaign/sublevel_record.png", record);
      data.image(p + "shine_static", "menu/campaign/sublevel_shine.png", sub_shine);
      data.image(p + "shine_dynamic", "menu/campaign/sublevel_shine_strip.png", sub_turn, 8);
      data.image(p + "animation", "menu/campaign/sublevel_hover.png", sub_hover, 8);
    }
}

} // namespace

DATAGEN_STEP(530, "map-buttons", map_buttons);

} // namespace datagen

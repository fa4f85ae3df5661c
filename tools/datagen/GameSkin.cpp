// The play screen's skin section: its size, the shifts and shadow offsets,
// the medal row, the text colours, the platform's lightnings, the heads-up
// layout with its fonts, and where an earned medal first appears.
#include <string>

#include "datagen/ArtShapes.h"
#include "datagen/DataSet.h"
#include "datagen/Step.h"

namespace datagen {

namespace {

void game_skin(DataSet& data) {
  XmlElement& game = data.skin().at("game");
  // The desktop takes this size; without it nothing on the field is drawn.
  game.set("position", {0, 0}).set("dimensions", {800, 600});
  game.at("background_shift").set("offset", {14, 10});
  game.at("ball_shadow").set("offset", {3, 4});
  // The platform's shadow is placed by its top-left, from the platform's
  // centre (the ball's shadow is centred): half the picture back, then 4
  // right and 6 down.
  game.at("platform_shadow").set("offset", {4 - art::kPlatformWidth / 2, 6 - art::kPlatformHeight / 2});
  // Two rows of 40-pixel medals along the foot of the field, inside the
  // frame: resting medals lie under the frame's bars and the shooter.
  game.at("medals/game-screen").set("position", {36, 528}).set("dimensions", {42, 40}).set("num_at_row", 18);

  XmlElement& colours = game.at("text_colors");
  const struct {
    const char* name;
    std::initializer_list<int> rgb;
  } text_colours[] = {
      {"red", {255, 96, 96}},        {"green", {110, 230, 120}},  {"blue", {120, 170, 255}},
      {"yellow", {255, 232, 90}},    {"black", {176, 176, 196}},  {"grey", {210, 210, 216}},
      {"purple", {214, 140, 255}},   {"white", {255, 255, 255}},  {"wild", {255, 170, 230}},
      {"bonus_catch", {255, 255, 170}}, {"level_complete_effect_points", {255, 220, 80}},
      {"debug", {255, 255, 0}},
  };
  for (const auto& c : text_colours) colours.at(c.name).set("color", c.rgb);

  // Arcs over the intensified shooter, at its left cradle, its top and its
  // right cradle (offsets from its top-left to each strip's centre).
  XmlElement& lightnings = game.at("platform_lightnings");
  lightnings.set("num_lightnings", 3).set("dtime_min", "0.15").set("dtime_max", "0.5");
  const int offsets[3][2] = {{44, 18}, {75, 8}, {108, 18}};
  for (int i = 0; i < 3; ++i)
    lightnings.at("lightning" + std::to_string(i)).set("time", "0.4").set("offset", {offsets[i][0], offsets[i][1]});

  // The heads-up strip along the top; the aiming cursor stays away from it.
  XmlElement& hud = game.at("interface");
  hud.set("position", {0, 0}).set("dimensions", {800, 40});
  const auto text = [&](const char* name, std::initializer_list<int> at, std::initializer_list<int> rgb) {
    XmlElement& e = hud.at(name);
    e.set("position", at).set("color", rgb);
    // Read by the font's id and by its path: both name the same font.
    e.at("font").set("id", std::string("menu/game/interface/") + name + "/font");
  };
  hud.at("life-image").set("position", {16, 8});
  text("lives", {62, 9}, {255, 226, 226});
  hud.at("coin-image").set("position", {96, 8});
  text("coins", {126, 9}, {255, 215, 90});
  hud.at("level-progress").set("position", {176, 14});
  text("stage", {410, 9}, {255, 255, 255});
  XmlElement& word = hud.at("word");
  word.set("position", {480, 28});
  word.at("font").set("id", "menu/game/interface/word/font");
  word.at("active-color").set("color", {255, 210, 60});
  word.at("inactive-color").set("color", {96, 100, 120});
  text("score", {624, 9}, {255, 240, 160});
  hud.at("menu").set("position", {696, 5}).set("type", "small").set("text_path", "menu");

  data.skin()
      .at("trophy-room/medals/appearance_in_game")
      .set("position", {400, 300})
      .set("speed", 150)
      .set("acceleration", 300)
      .set("scale_start", 3)
      .set("dtime_effect", "0.1");
}

} // namespace

DATAGEN_STEP(540, "game-skin", game_skin);

} // namespace datagen

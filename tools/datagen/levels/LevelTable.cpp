#include "datagen/levels/LevelTable.h"

#include <cstddef>

#include "datagen/levels/LevelGeometry.h"

namespace datagen::levels {
namespace {

// What grows from one sub-level to the next; every column moves one way only
// (harder), and the tests hold the written files to that.
struct Row {
  const char* id;
  const char* name;
  int ways;              // as many as the sub-level's description has
  int colours;           // the first n of the palette below
  int chain_size;        // balls per chain
  float dtime;           // seconds between chains on a way
  float forward;         // chain speed limit (play units per second)
  float roll_out;        // speed of a new chain rolling in
  int balls_to_complete; // mission size
  float bonus_min, bonus_max;
  float coin_min, coin_max;
  int coins_for_life;
  int storage;
  float easy_weight; // weight of each bonus kind that helps at once
};

constexpr Row rows[] = {
    // id        name  ways col chain dtime fwd roll done bonus   coins  life store easy
    {"meadow-1", "l1s1", 1, 3, 16, 30, 22, 150,  40,  6, 10,  8, 14, 4, 6, 1.0f},
    {"meadow-2", "l1s2", 1, 3, 18, 28, 24, 155,  50,  7, 11,  9, 15, 4, 6, 0.9f},
    {"meadow-3", "l1s3", 1, 3, 20, 26, 26, 160,  60,  8, 12, 10, 16, 4, 6, 0.8f},
    {"marsh-1",  "l2s1", 1, 4, 22, 24, 28, 160,  70,  8, 12, 10, 16, 5, 6, 0.8f},
    {"marsh-2",  "l2s2", 1, 4, 24, 22, 30, 165,  85,  9, 13, 11, 17, 5, 6, 0.7f},
    {"marsh-3",  "l2s3", 2, 4, 26, 20, 32, 170, 100,  9, 14, 12, 18, 5, 6, 0.6f},
    {"summit-1", "l3s1", 2, 4, 28, 18, 34, 170, 120, 10, 15, 12, 18, 6, 5, 0.6f},
    {"summit-2", "l3s2", 2, 5, 30, 16, 36, 175, 140, 10, 16, 13, 19, 6, 5, 0.5f},
    {"summit-3", "l3s3", 3, 5, 32, 14, 38, 180, 160, 11, 17, 14, 20, 6, 5, 0.4f},
};

const char* const palette[] = {"red", "green", "blue", "yellow", "purple"};

// The kinds that help at once; the others give points, coins, letters or
// power for later.
bool is_easy(const std::string& kind) {
  for (const char* k : {"wild_ball", "slowing", "go_back", "stop", "bomb", "lightning", "color_bomb",
                        "pull_in", "progress", "aiming_hit"})
    if (kind == k) return true;
  return false;
}

WayTuning tuning(const Row& r) {
  WayTuning w;
  w.chain_size = r.chain_size;
  w.uniformity = 3;
  w.dtime = r.dtime;
  w.bonus_increment = 0.5f;
  w.path_roll_out = 120;
  w.path_for_next = 400;
  // Held against friction until path_roll_out, then braked to the forward speed.
  w.roll_out = {r.roll_out, r.roll_out, 300};
  w.roll_out_braking = -300;
  w.roll_in = {0, 300, 600};
  w.forward = {0, r.forward, 200};
  w.backward = {0, 60, -300};
  w.go_back = {0, 300, -900};
  w.bonus_slowing = {0, 10, 300};
  w.bonus_go_back = {0, 80, -300};
  w.gorvath_region = {0, 100, 300};
  return w;
}

SubLevel make(const Row& r, int index) {
  SubLevel s;
  s.id = r.id;
  s.name = r.name;
  s.storage = r.storage;
  s.bonus_min = r.bonus_min;
  s.bonus_max = r.bonus_max;
  s.coin_min = r.coin_min;
  s.coin_max = r.coin_max;
  s.coins_for_life = r.coins_for_life;
  s.balls_to_complete = r.balls_to_complete;
  s.time_block_shoot = 1;
  s.colors.assign(palette, palette + r.colours);
  // Every kind the game draws appears in every sub-level; the helpful ones
  // weigh less as the campaign goes on.
  for (const std::string& kind : bonus_kind_names()) {
    if (kind == "empty_type" || kind == "sequence_acceleration") continue;
    s.bonuses.push_back({kind, is_easy(kind) ? r.easy_weight : 1.0f});
  }
  s.contour_speed = {0, 300, 600};
  s.ways.assign(static_cast<std::size_t>(r.ways), tuning(r));

  s.background_width = background_width;
  s.background_height = background_height;
  s.field_width = 800;
  s.field_height = 600;
  s.platform_y = 550;
  s.rail_left = 60;
  s.rail_right = 740;
  // A torch in each upper corner of the field, flickering at its own pace.
  s.animated = {{"torch", 40, 60, 150, 0, 0.8f + 0.05f * (index % 3)},
                {"torch", 732, 60, 150, 0, 0.9f - 0.05f * (index % 3)}};

  // Beatable by a good player and rising with the sub-level: holders taken in
  // turn from the skin's default players.
  Record& rec = s.record;
  rec.holder = "player" + std::to_string(index % 5 + 1);
  rec.score = 2000 + 500 * static_cast<unsigned>(index);
  rec.chain_num = 3 + static_cast<unsigned>(index) / 3;
  rec.combo_num = 2;
  rec.indirect_num = 1;
  rec.sniper_num = 1;
  rec.coins_num = 2 + static_cast<unsigned>(index) / 3;
  rec.words_num = 0;
  rec.chain_max = 3 + static_cast<unsigned>(index) / 3;
  rec.combo_max = 2;
  rec.indirect_max = 1;
  rec.lifes_expend = 2;
  rec.time_expend = 240 + 30.0f * static_cast<float>(index);
  return s;
}

// Scenery that follows the way geometry of the descriptions (the tests hold
// them together): a hole over every finish, a bridge over every stretch that
// shots cannot reach, the portal rings where the way jumps.
constexpr int hole = 44;
constexpr int hole_level = 100;
constexpr int bridge_level = 1900; // over the balls, under the platform

Sprite hole_at(int x, int y) { return {"hole", x, y, hole_level, hole, hole}; }

void place_scenery(std::vector<Level>& levels) {
  auto at = [&](int l, int s) -> SubLevel& { return levels[l].sub_levels[s]; };
  at(0, 0).sprites = {hole_at(294, 388)};
  at(0, 1).sprites = {hole_at(217, 288)};
  at(0, 2).sprites = {hole_at(227, 158)};
  at(1, 0).sprites = {hole_at(377, 335)};
  at(1, 1).sprites = {hole_at(384, 398)};
  at(1, 2).sprites = {hole_at(194, 398), hole_at(534, 398)};
  at(1, 1).portals = {{{"portal_ring", 112, 96, 1200, 0, 1}, {"portal_ring", 262, 96, 1200, 0, 1}}};
  at(2, 0).sprites = {hole_at(194, 398), hole_at(534, 398),
                      {"bridge_left", 72, 200, bridge_level, 125, 42},
                      {"bridge_right", 575, 200, bridge_level, 125, 42}};
  at(2, 1).sprites = {hole_at(170, 245), hole_at(558, 245)};
  at(2, 2).sprites = {hole_at(114, 328), hole_at(344, 328), hole_at(574, 328)};
}

std::vector<Level> build() {
  const char* const ids[] = {"meadow", "marsh", "summit"};
  const char* const names[] = {"Meadow", "Marsh", "Summit"};
  std::vector<Level> levels;
  for (int l = 0; l < 3; ++l) {
    Level level;
    level.id = ids[l];
    level.name = names[l];
    level.folder = "level0" + std::to_string(l + 1);
    for (int s = 0; s < 3; ++s) level.sub_levels.push_back(make(rows[3 * l + s], 3 * l + s));
    levels.push_back(level);
  }
  place_scenery(levels);
  return levels;
}

} // namespace

const std::vector<std::string>& bonus_kind_names() {
  static const std::vector<std::string> names = {
      "empty_type", "wild_ball", "slowing",  "go_back",  "stop",   "bomb",
      "lightning",  "color_bomb", "pull_in", "intensifier", "progress", "jewel",
      "coin",       "letter",    "aiming_hit", "sequence_acceleration"};
  return names;
}

const std::vector<Level>& level_table() {
  static const std::vector<Level> levels = build();
  return levels;
}

} // namespace datagen::levels

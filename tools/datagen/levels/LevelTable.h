#pragma once
// The campaign's three levels of three sub-levels: gameplay values, scenery
// and default records, one row per sub-level. The way geometry lives beside
// this file in one way-tool description per sub-level ("l1s1.txt"...), which
// the build turns into the way and contour files.
//
// Distances and speeds here are in play-field units (the 800-wide field);
// the sub-level files hold them in the 1024-wide file units the game scales
// back by 0.78125.
#include <string>
#include <vector>

namespace datagen::levels {

// speed; limit of its absolute value; acceleration.
struct Speed {
  float speed = 0;
  float max = 0;
  float acceleration = 0;
};

struct WayTuning {
  int chain_size = 0;  // balls per chain
  int uniformity = 0;  // longest run of one colour when a chain is made
  float dtime = 0;     // seconds between chains
  float bonus_increment = 0;
  float path_roll_out = 0;
  float path_for_next = 0;
  Speed roll_out, roll_in, forward, backward, go_back, bonus_slowing, bonus_go_back,
      gorvath_region;
  float roll_out_braking = 0;
};

// Drop weight of a falling-bonus kind, by its sub-level file name ("bomb").
struct BonusWeight {
  std::string kind;
  float weight = 0;
};

// Still scenery: an image file under "data/gui/sprites/" painted at the
// given size; top-left in play units before the background shift.
struct Sprite {
  std::string id;
  int x = 0;
  int y = 0;
  int level = 0;
  int width = 0;
  int height = 0;
};

// A strip of the manifest played in place: centred as an animated sprite,
// by its top-left as a portal end; before the background shift.
struct AnimatedSprite {
  std::string id;
  float x = 0;
  float y = 0;
  int level = 0;
  float angle = 0;
  float play_time = 1;
};

struct Portal {
  AnimatedSprite first;
  AnimatedSprite second;
};

// The shipped best results of a sub-level.
struct Record {
  std::string holder; // a default player: "player1" ... "player5"
  unsigned score = 0;
  unsigned chain_num = 0, combo_num = 0, indirect_num = 0, sniper_num = 0, coins_num = 0,
           words_num = 0, chain_max = 0, combo_max = 0, indirect_max = 0, lifes_expend = 0;
  float time_expend = 0;
};

struct SubLevel {
  std::string id;   // unique in the whole catalogue
  std::string name; // "l1s1": the description, way files, graphics file and background
  int storage = 0;
  float bonus_min = 0, bonus_max = 0; // counted balls between bonus drops
  float coin_min = 0, coin_max = 0;
  int coins_for_life = 0;
  int balls_to_complete = 0;
  float time_block_shoot = 0;
  std::vector<std::string> colors;
  std::vector<BonusWeight> bonuses;
  Speed contour_speed;
  std::vector<WayTuning> ways; // one per way of the description, in its order

  // Scenery.
  int background_width = 0; // the background image, placed at the background shift
  int background_height = 0;
  float field_width = 0; // the play field the logic knows
  float field_height = 0;
  int platform_y = 0; // the rail, in play units before the background shift's y
  int rail_left = 0;
  int rail_right = 0;
  std::vector<Sprite> sprites;
  std::vector<AnimatedSprite> animated;
  std::vector<Portal> portals;

  Record record;
};

struct Level {
  std::string id;
  std::string name; // shown on the campaign map
  std::string folder; // below "data/levels-xml"; sorted names give the play order
  std::vector<SubLevel> sub_levels;
};

const std::vector<Level>& level_table();

// The bonus kinds a sub-level file may weigh, in the game's table order.
const std::vector<std::string>& bonus_kind_names();

} // namespace datagen::levels

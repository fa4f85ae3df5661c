// Running-game saves from arbitrary bytes, read into a wired game the way the
// play screen restores one: a damaged save must fail the stream, never crash,
// hang or allocate without bound. A save that loads is loaded a second time
// over itself, so the old content must go cleanly first.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "logic/Game.h"
#include "logic/GameBuilder.h"
#include "logic/LogicClasses.h"
#include "logic/WaySettings.h"
#include "vorsk/Exception.h"
#include "vorsk/Log.h"
#include "vorsk/SkinLookup.h"
#include "vorsk/Stream.h"
#include "vorsk/app/ConfigStore.h"

namespace {

using namespace vorsk::zv::logic;

struct Setup {
  Setup() {
    vorsk::app::ConfigStore& store = vorsk::app::ConfigStore::instance();
    store.load_file("");
    store.refresh_values();
    skin.set_text("menu/bonus_word", "BONUS");
    vorsk::SkinLookup::set_instance(&skin);
    register_logic_classes();
  }
  vorsk::MemorySkin skin;
};

void wire(Game& game) {
  GameBuilder b(&game);
  b.set_obj_added_callback([](boost::weak_ptr<Obj>) {});
  b.set_obj_changed_callback([](Obj*) {});
  b.set_obj_removed_callback([](boost::weak_ptr<Obj>) {});
  b.set_game_action_callback([](boost::shared_ptr<GameAction>) {});
  b.set_aim_point_callback([] { return vorsk::math::Point2<float>(400, 300); });
  SubLevelRules rules;
  rules.storage = 5;
  rules.num_conis_for_life = 3;
  rules.field_width = 800;
  rules.field_height = 600;
  b.set_rules(rules);
  b.set_colors({Color::red, Color::green, Color::blue});
  WaySettings w;
  w.sequences_size = 10;
  w.sequences_uniformity = 2;
  w.sequences_dtime = 10;
  w.speed_roll_out = SpeedRecord(100, 100, 0);
  w.speed_forward = SpeedRecord(0, 30, 200);
  w.speed_roll_in = SpeedRecord(0, 300, 600);
  for (unsigned i = 0; i < 2; ++i) b.set_way_settings(i, w);
  b.set_contour_speed(SpeedRecord(0, 150, 300));
}

bool load(Game& game, const std::string& bytes) {
  std::stringbuf buffer(bytes, std::ios::in | std::ios::binary);
  vorsk::io::IStream in(&buffer);
  try {
    game.load(in);
    return in.good();
  } catch (const vorsk::Exception&) {
    return false;
  }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Every damaged input is reported on the log before it fails the stream;
  // millions of log lines would only fill the disk and slow the run down.
  vorsk::load_log_settings();
  ++vorsk::log_settings("!").suspend;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Setup setup;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  Game game;
  wire(game);
  if (load(game, bytes)) load(game, bytes);
  return 0;
}

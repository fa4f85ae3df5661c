/*
 * Checks the tunables registry against the configuration store. Every declared key must be
 * registered in a fixed order, and a fresh configuration file must list each key once with its
 * default text. Cached values must read back typed, a stored value must override only its own key,
 * and a value that fails to convert must fall back to its default. Declarations appear in
 * tunables::all(), ConfigStore holds the text and writes the file, and refresh_values pushes the
 * stored text into each declaration's cached value.
 */
#include "logic/Tunables.h"

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "LogicHarness.h"
#include "support/TempDir.h"
#include "vorsk/app/ConfigStore.h"

namespace {

namespace tunables = vorsk::zv::logic::tunables;
using vorsk::app::ConfigStore;

// Every declaration of the logic, in registration order, with the text its
// default takes in a fresh configuration file. Two keys are declared twice.
const std::pair<const char*, const char*> expected_table[] = {
    {"game/@num_lifes", "3"},
    {"game/@delay_after_roll_in_last", "1.5"},
    {"game/@length_for_delete_ball_when_roll_in_back", "100"},
    {"sequence/@size_small_seq", "2"},
    {"bonuses/@high_speed_bonus_increment", "20"},
    {"level_complete_effect/@time_after_last_explosion", "1.5"},
    {"level_complete_effect/@explosions_interval_time", "0.2"},
    {"level_complete_effect/@explosions_interval_path", "20"},
    {"level_complete_effect/@points_for_path", "2"},
    {"speed/@k_friction", "130"},
    {"lift_system/@lift_speed", "50"},
    {"lift_system/@door_height", "7"},
    {"platform/@width", "150"},
    {"platform/@height", "40"},
    {"platform/@time_ball", "0.5"},
    {"platform/@ball_speed", "600"},
    {"platform/@ball_shift", "-20"},
    {"gorvath/@speed_rotation", "0.04"},
    {"gorvath/@head_offset", "3"},
    {"gorvath/@tail_offset", "3"},
    {"lift_system/@door_height", "7"},
    {"ball/@radius", "12.5"},
    {"ball/@speed_turning", "0.04"},
    {"ball/@speed_correction_dir", "0.1"},
    {"sequence/@speed_after_connect_min", "-30"},
    {"sequence/@speed_after_connect_increment", "-10"},
    {"sequence/@impulse_consume", "30"},
    {"sequence/@speed_for_sound_rolling", "100"},
    {"gorvath/@connect_path", "60"},
    {"debug/@color_in_2_colors", "false"},
    {"ball_free/@connection_speed", "300"},
    {"ball_free/@angular_velocity", "3.141593"},
    {"ball_free/@consume_when_collide", "true"},
    {"bonus_word/@points_for_word", "5000"},
    {"sequence/@slowing_at_end__path_to_finish", "500"},
    {"sequence/@slowing_at_end__speed_min", "5"},
    {"sequence/@slowing_at_end__k", "1.5"},
    {"sequence/@size_small_seq", "2"},
    {"sequence/@speed_max_go_back_increment", "100"},
    {"sequence/@accel_go_back_increment", "-150"},
    {"bonuses/@gravitation", "30"},
    {"bonuses/@speed_rotation", "6.283185"},
    {"bonuses/@time_pull_in", "30"},
    {"bonuses/@progress_increment", "10"},
    {"bonuses/@points_for_jewel", "1000"},
    {"bonuses/@increment_points_for_jewel", "1000"},
    {"bonuses/@points_for_coin", "250"},
    {"bonuses/@points_for_letter", "1000"},
    {"bonuses/@jewels_quantity", "3"},
    {"bonuses/@bonusfall_radius", "15"},
    {"bonuses/@bonusfall_speed0", "30"},
    {"bonuses/@bonusfall_speed_inc", "50"},
    {"bonuses/@sequence_acceleration_speed", "100"},
    {"lift_system/@door_speed", "50"},
    {"special_balls/@radius_aiming_hit", "100"},
    {"special_balls/@radius_aiming_hit_intensive", "200"},
    {"special_balls/@radius_explosion", "100"},
    {"special_balls/@radius_explosion_intensive", "200"},
    {"special_balls/@width_lightning", "50"},
    {"special_balls/@width_lightning_intensive", "100"},
    {"bonus_speed/@time_slowing", "10"},
    {"bonus_speed/@time_go_back", "10"},
    {"bonus_speed/@time_stop", "10"},
};

// Holds a key as section/@attribute and the raw text between its quotes.
struct FileEntry {
  std::string key;
  std::string value;
};

// The attributes of a saved configuration file, in file order.
std::vector<FileEntry> read_entries(const std::string& text) {
  std::vector<FileEntry> entries;
  std::istringstream in(text);
  std::string line, section;
  while (std::getline(in, line)) {
    // Dropping a trailing carriage return lets files with CRLF line endings parse the same way.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A line indented four spaces is an attribute of the current section. For `    radius="12.5"`
    // under section ball, the key is ball/@radius, taken from between the indent and '=', and the
    // value is 12.5, taken from between the first two quotes after '='.
    if (line.rfind("    ", 0) == 0) {
      const std::size_t eq = line.find('=');
      const std::size_t open = line.find('"', eq);
      const std::size_t close = line.find('"', open + 1);
      entries.push_back(
          {section + "/@" + line.substr(4, eq - 4), line.substr(open + 1, close - open - 1)});
    } else if (line.rfind("  <", 0) == 0) {
      // A line indented two spaces and opening with '<' starts a section. Everything after the '<'
      // is taken as its name, so the element name must end that line.
      section = line.substr(3);
    }
  }
  return entries;
}

class TunablesTest : public logic_test::LogicHarness {};

TEST_F(TunablesTest, EveryDeclarationIsRegisteredInTableOrder) {
  const std::vector<tunables::Entry> all = tunables::all();
  // The sizes match only when both declarations of each twice-declared key are counted, so the
  // registry keeps duplicates.
  ASSERT_EQ(all.size(), std::size(expected_table));
  for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(*all[i].key, expected_table[i].first) << i;
}

TEST_F(TunablesTest, FreshFileListsEveryKeyOnceWithItsDefaultInTableOrder) {
  testsupport::TempDir dir;
  ConfigStore& store = ConfigStore::instance();
  // Loading a missing file fails. The save after refresh_values is then expected to write every
  // key with its default.
  EXPECT_FALSE(store.load_file(dir.file("missing.cfg.xml")));
  store.refresh_values();
  store.save_file(dir.file("fresh.cfg.xml"));
  const std::vector<FileEntry> entries = read_entries(dir.read("fresh.cfg.xml"));

  std::map<std::string, std::size_t> position;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // emplace returns false for a key already present, which flags a key written more than once.
    EXPECT_TRUE(position.emplace(entries[i].key, i).second) << entries[i].key << " written twice";
  }
  // Within a section the file keeps registration order; a key declared a
  // second time keeps the place of its first declaration.
  std::map<std::string, std::size_t> last_in_section;
  std::set<std::string> seen;
  for (const auto& row : expected_table) {
    const std::string key = row.first;
    const auto found = position.find(key);
    ASSERT_NE(found, position.end()) << key << " missing from the file";
    // The value is checked for every row, including a second declaration, before the order check
    // skips that row.
    EXPECT_EQ(entries[found->second].value, row.second) << key;
    if (!seen.insert(key).second) continue;
    const std::string section = key.substr(0, key.find("/@"));
    const auto previous = last_in_section.find(section);
    if (previous != last_in_section.end()) {
      // Order is compared only within one section: each first-declared key must come after the
      // previous key of its section, while the sections themselves may appear in any order.
      EXPECT_GT(found->second, previous->second) << key;
    }
    last_in_section[section] = found->second;
  }
}

TEST_F(TunablesTest, DefaultsAreReadBackThroughTheirText) {
  // Values come back typed as int, unsigned, float and bool, each equal to its default.
  EXPECT_EQ(tunables::game_num_lifes.value(), 3);
  EXPECT_EQ(tunables::sequence_size_small_seq.value(), 2u);
  EXPECT_EQ(tunables::ball_radius.value(), 12.5f);
  EXPECT_EQ(tunables::platform_ball_shift.value(), -20.0f);
  EXPECT_FALSE(tunables::debug_color_in_2_colors.value());
  EXPECT_TRUE(tunables::ball_free_consume_when_collide.value());
  // Seven significant digits in the file: the cached value is the text's.
  EXPECT_EQ(tunables::ball_free_angular_velocity.value(), 3.141593f);
  EXPECT_EQ(tunables::bonuses_speed_rotation.value(), 6.283185f);
}

TEST_F(TunablesTest, AStoredValueReplacesOnlyItsDefault) {
  logic_test::set_tunable("platform/@time_ball", 0.25f);
  EXPECT_EQ(tunables::platform_time_ball.value(), 0.25f);
  EXPECT_EQ(tunables::platform_ball_speed.value(), 600.0f);
  // Both declarations of a twice-declared key read the one stored value.
  logic_test::set_tunable("lift_system/@door_height", 9.0f);
  EXPECT_EQ(tunables::lift_system_door_height.value(), 9.0f);
  // This is the second declaration of the same key, so it reads the same stored 9.
  EXPECT_EQ(tunables::lift_system_door_height_for_door.value(), 9.0f);
}

// A value that does not convert gives way to its default, in the value and
// in the store; the refresh goes on to the values after it.
TEST_F(TunablesTest, AValueThatDoesNotConvertGivesWayToItsDefault) {
  ConfigStore& store = ConfigStore::instance();
  store.set<std::string>("ball/@radius", "large");
  store.set<float>("ball/@speed_turning", 0.08f);
  // "large" does not convert to a float, so refresh_values restores 12.5 in the cached value and
  // writes "12.5" back into the store. speed_turning, registered after radius, still gets 0.08.
  store.refresh_values();
  EXPECT_EQ(tunables::ball_radius.value(), 12.5f);
  EXPECT_EQ(store.find("ball/@radius")->second.text(), "12.5");
  EXPECT_EQ(tunables::ball_speed_turning.value(), 0.08f);
}

} // namespace

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Core/CampaignPlayer.h"
#include "LevelTreeFixture.h"
#include "gui/ImageRenderer.h"
#include "gui/Interface.h"
#include "gui/MedalRenderer.h"
#include "logic/Game.h"
#include "logic/GameBuilder.h"
#include "logic/Mission.h"
#include "logic/Way.h"
#include "platform/files.h"
#include "platform/headless/faults.h"
#include "platform/headless/message_box_script.h"
#include "platform/message_box_text.h"
#include "vorsk/FileSystem.h"
#include "vorsk/LogTestSupport.h"
#include "vorsk/app/Events.h"
#include "vorsk/app/Input.h"

namespace {

using namespace gui_test;

constexpr std::size_t header_size = 21;   // the stream's magic and options
constexpr std::size_t stage_size = 12;    // int32 0, level, sub-level
constexpr std::size_t medal_row_size = 1 + 4 + 24 * 3 * 12;

std::string read_file(const std::string& path) {
  std::string bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    std::fclose(f);
  }
  return bytes;
}

void write_file(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

std::int32_t int_at(const std::string& bytes, std::size_t at) {
  std::int32_t v = 0;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

std::string int_bytes(std::int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

class RunningGameSaveTest : public LevelTreeFixture {
protected:
  void SetUp() override { desktop->set_pause_callback([this] { ++pauses; }); }
  void press(std::uint32_t key) {
    vorsk::app::Input input;
    vorsk::app::KeyPressEvent e(&input, key, 0);
    desktop->process(e);
  }
  void play(int steps) {
    for (int i = 0; i < steps; ++i) impl().game.update(0.05f);
  }
  int scenery_on_layer(int layer) {
    int n = 0;
    for (const auto& r : renderers())
      if (dynamic_cast<gui::ImageRenderer*>(r.get()) && r->layer() == layer) ++n;
    return n;
  }
  int resting_medals() {
    int n = 0;
    for (const auto& r : renderers())
      if (dynamic_cast<gui::MedalStaticRenderer*>(r.get())) ++n;
    return n;
  }
  // A save made by F2 at stage (0, 1) after some play and one medal at rest.
  std::string saved_game() {
    player().set_stage(core::GameStage(0, 1));
    desktop->start_game();
    play(40);
    impl().game.add_points(250);
    impl().fly_medal(3, 0);
    impl().on_medal_arrived(3, 0);
    press(113);
    return read_file(save_path());
  }
  int pauses = 0;
};

TEST_F(RunningGameSaveTest, F2WritesTheVersionTheStageAndTheGame) {
  const std::string bytes = saved_game();
  ASSERT_GT(bytes.size(), header_size + 1 + stage_size + medal_row_size);
  EXPECT_EQ(bytes.compare(0, 17, "vorsk::io::Stream"), 0);
  EXPECT_EQ(bytes[header_size], 2);
  EXPECT_EQ(int_at(bytes, header_size + 1), 0);
  EXPECT_EQ(int_at(bytes, header_size + 5), 0);
  EXPECT_EQ(int_at(bytes, header_size + 9), 1);
  // The medal row closes the file: places used 1, and cell (3, 0) counts 1.
  const std::size_t row = bytes.size() - medal_row_size;
  EXPECT_EQ(bytes[row], 0);
  EXPECT_EQ(int_at(bytes, row + 1), 1);
  EXPECT_EQ(int_at(bytes, row + 5 + (3 * 3 + 0) * 12), 1);
  // The player remembers the saved game for the continue screen.
  EXPECT_EQ(player().autosave_points[0], 250);
  EXPECT_EQ(player().autosave_stage[0], core::GameStage(1, 2));
}

TEST_F(RunningGameSaveTest, EachGameModeHasItsFile) {
  const std::string campaign = save_path();
  player().mode = 1;
  EXPECT_EQ(save_path(), campaign + "S");
  desktop->start_game();
  press(113);
  EXPECT_TRUE(vorsk::file_exists(campaign + "S"));
  EXPECT_FALSE(vorsk::file_exists(campaign));
  EXPECT_EQ(campaign.rfind("saves/autosave/", 0), 0u) << campaign;
}

TEST_F(RunningGameSaveTest, F3GivesBackTheGameAsItWas) {
  saved_game();
  const float time = impl().game.time();
  const int points = impl().game.points();
  const std::size_t chains = impl().game.sequences().size();
  play(30);
  impl().game.add_points(1000);
  player().set_stage(core::GameStage(1, 0));
  press(114);
  EXPECT_FLOAT_EQ(impl().game.time(), time);
  EXPECT_EQ(impl().game.points(), points);
  EXPECT_EQ(impl().game.sequences().size(), chains);
  EXPECT_EQ(player().stage(), core::GameStage(0, 1));
  EXPECT_EQ(desktop->stage(), core::GameStage(1, 2));
  EXPECT_EQ(impl().medal_row.cell(3, 0).count, 1);
  EXPECT_EQ(resting_medals(), 1);
  EXPECT_EQ(scenery_on_layer(3), 1) << "the scenery is made once";
  EXPECT_EQ(pauses, 1);
  EXPECT_TRUE(vorsk::file_exists(save_path())) << "F3 keeps the file";
}

TEST_F(RunningGameSaveTest, TheNextGameRestoresTheAutosaveAndRemovesIt) {
  saved_game();
  const float time = impl().game.time();
  const int points = impl().game.points();
  reopen();
  desktop->set_pause_callback([this] { ++pauses; });
  desktop->start_game();
  EXPECT_FLOAT_EQ(impl().game.time(), time);
  EXPECT_EQ(impl().game.points(), points);
  EXPECT_EQ(desktop->stage(), core::GameStage(1, 2));
  EXPECT_FALSE(vorsk::file_exists(save_path()));
  EXPECT_EQ(scenery_on_layer(3), 1) << "connected once";
  EXPECT_EQ(resting_medals(), 1);
  EXPECT_EQ(pauses, 1);
  EXPECT_TRUE(impl().game_running);
}

// A restored game waits paused behind its pause screen, where no frame
// update copies the game's figures: the display shows them from the load.
TEST_F(RunningGameSaveTest, TheDisplayShowsALoadedGamesFiguresBeforePlayResumes) {
  using Part = gui::Interface::Part;
  player().set_stage(core::GameStage(0, 1));
  desktop->start_game();
  play(20);
  logic::GameStats saved;
  saved.lives = 5;
  saved.coins = 7;
  saved.points = 250;
  impl().game.set_stats(saved);
  press(113);
  const std::string bytes = read_file(save_path());
  const auto expect_saved_figures = [this](const char* how) {
    EXPECT_EQ(hud().part_text(Part::score), "250") << how;
    EXPECT_EQ(hud().part_text(Part::lives), "5") << how;
    EXPECT_EQ(hud().part_text(Part::coins), "7") << how;
    // The fixture's stage text is "1%stage%0".
    EXPECT_EQ(hud().part_text(Part::stage), "11-20") << how;
  };

  // The next game restores the autosave.
  reopen();
  write_file(save_path(), bytes);
  desktop->set_pause_callback([this] { ++pauses; });
  desktop->start_game();
  ASSERT_EQ(pauses, 1) << "restored";
  expect_saved_figures("continued");

  // F3 during a game whose figures the display shows.
  logic::GameStats other;
  other.lives = 1;
  impl().game.set_stats(other);
  impl().refresh_interface();
  ASSERT_EQ(hud().part_text(Part::lives), "1");
  write_file(save_path(), bytes);
  press(114);
  ASSERT_EQ(pauses, 2) << "loaded";
  expect_saved_figures("F3");
}

// The lit letters of the bonus word travel in the saved game: the display
// shows them after either restore, and completing the word then still pays
// its life and starts it again unlit.
TEST_F(RunningGameSaveTest, ARestoredGameShowsItsLitLettersAndItsWordStillPays) {
  // The fixture's word is ZELVAR: Z and V lit.
  const std::vector<bool> saved_letters = {true, false, false, true, false, false};
  const auto shown = [this] {
    std::vector<bool> lit;
    for (int i = 0; i < 6; ++i) lit.push_back(hud().is_letter_lit(i));
    return lit;
  };
  const auto complete_the_word = [this, &shown](const char* how) {
    const int lives = impl().game.lives();
    for (char c : std::string("ELAR")) impl().game.bonuses().offer_letter(c);
    EXPECT_EQ(impl().game.lives(), lives + 1) << how;
    EXPECT_EQ(shown(), std::vector<bool>(6, false)) << how;
    EXPECT_TRUE(impl().game.bonuses().lit_letters().empty()) << how;
  };
  player().set_stage(core::GameStage(0, 1));
  desktop->start_game();
  play(20);
  logic::GameStats carried;
  carried.lives = 2;
  carried.letters = {'Z', 'V'};
  impl().game.set_stats(carried);
  ASSERT_EQ(shown(), saved_letters);
  press(113);
  const std::string bytes = read_file(save_path());

  // F3 after the word was completed and started again unlit.
  complete_the_word("before F3");
  write_file(save_path(), bytes);
  press(114);
  ASSERT_EQ(pauses, 1) << "loaded";
  EXPECT_EQ(shown(), saved_letters) << "F3";
  complete_the_word("after F3");

  // The next game restores the autosave.
  reopen();
  write_file(save_path(), bytes);
  desktop->set_pause_callback([this] { ++pauses; });
  desktop->start_game();
  ASSERT_EQ(pauses, 2) << "restored";
  EXPECT_EQ(shown(), saved_letters) << "continued";
  complete_the_word("after continuing");
}

// A restore reads the file twice: into a game of its own to check it, then
// into the running one. The check's game is wired with the sub-level's way
// settings as the running one is, so neither speaks of missing settings
// unless the saved game really has more ways than the sub-level settings.
TEST_F(RunningGameSaveTest, ARestoreWarnsOfMissingWaySettingsOnlyWhenTheyAreMissing) {
  const auto warnings = [] {
    const std::string log = testsupport::default_log_text();
    int n = 0;
    for (std::size_t at = log.find("way settings; using defaults"); at != std::string::npos;
         at = log.find("way settings; using defaults", at + 1))
      ++n;
    return n;
  };
  const std::string whole = saved_game();
  // The same game with a third way, which the sub-level has no settings for.
  logic::GameBuilder(&impl().game).add_way(boost::shared_ptr<logic::Way>(new logic::Way(file_ways(3)[2])));
  press(113);
  const std::string extra_way = read_file(save_path());
  const struct {
    const std::string& bytes;
    bool warned;
  } cases[] = {{whole, false}, {extra_way, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.warned ? "a way more than settings" : "settings for every way");
    write_file(save_path(), c.bytes);
    int before = warnings();
    press(114);
    EXPECT_EQ(warnings() > before, c.warned) << "F3";

    reopen();
    write_file(save_path(), c.bytes);
    before = warnings();
    desktop->start_game();
    EXPECT_EQ(warnings() > before, c.warned) << "continued";
    EXPECT_FALSE(vorsk::file_exists(save_path())) << "restored";
  }
}

TEST_F(RunningGameSaveTest, OlderVersionsLoad) {
  const std::string v2 = saved_game();
  const float time = impl().game.time();
  const std::string game = v2.substr(header_size + 1 + stage_size,
                                     v2.size() - header_size - 1 - stage_size - medal_row_size);
  const std::string head = v2.substr(0, header_size);
  struct Case {
    std::string bytes;
    const char* what;
  };
  const Case cases[] = {
      {head + '\1' + v2.substr(header_size + 1, stage_size) + game, "version 1"},
      {head + '\0' + int_bytes(3) + "S12" + game, "version 0"},
  };
  for (const Case& c : cases) {
    player().set_stage(core::GameStage(1, 0));
    desktop->start_game();
    write_file(save_path(), c.bytes);
    EXPECT_TRUE(desktop->load_game()) << c.what;
    EXPECT_FLOAT_EQ(impl().game.time(), time) << c.what;
    EXPECT_EQ(player().stage(), core::GameStage(0, 1)) << c.what;
    EXPECT_EQ(resting_medals(), 0) << c.what;
  }
}

TEST_F(RunningGameSaveTest, DamagedSavesAreRefusedAndKept) {
  const std::string good = saved_game();
  const std::string head = good.substr(0, header_size);
  std::string late_version = good;
  late_version[header_size] = 9;
  std::string bad_stage = good;
  bad_stage[header_size + 5] = 7;
  std::string flipped = good;
  for (std::size_t i = header_size + 1 + stage_size + 8; i < header_size + 60; ++i) flipped[i] ^= 0x5A;
  const std::string cases[] = {
      "",
      "not a save at all, not even a stream",
      head,
      good.substr(0, header_size + 7),
      good.substr(0, header_size + 1 + stage_size + 30),
      good.substr(0, good.size() / 2),
      good.substr(0, good.size() - 10),
      late_version,
      bad_stage,
      flipped,
      head + '\0' + int_bytes(5) + "nosub",
      head + '\0' + int_bytes(0x7FFFFFF0) + "S12",
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    desktop->start_game();
    play(3);
    const float time = impl().game.time();
    write_file(save_path(), cases[i]);
    std::remove((save_path() + ".damaged").c_str());
    platform::headless::clear_message_box_log();
    EXPECT_FALSE(desktop->load_game()) << i;
    const auto boxes = platform::headless::message_box_log();
    ASSERT_EQ(boxes.size(), 1u) << i;
    EXPECT_NE(boxes[0].text.find("The saved game could not be loaded"), std::string::npos) << boxes[0].text;
    // Far longer than a line: the box shows it in lines that fit the window.
    const std::string& shown = boxes[0].shown;
    for (std::size_t start = 0, end = 0; start <= shown.size(); start = end + 1) {
      end = std::min(shown.find('\n', start), shown.size());
      EXPECT_LE(end - start, platform::window::message_box_columns) << i << ": " << shown;
    }
    // F3: the file stays where it is, its bytes copied aside too.
    EXPECT_EQ(read_file(save_path()), cases[i]) << i;
    ASSERT_TRUE(vorsk::file_exists(save_path() + ".damaged")) << i;
    EXPECT_EQ(read_file(save_path() + ".damaged"), cases[i]) << i;
    EXPECT_FLOAT_EQ(impl().game.time(), time) << i << ": the game goes on untouched";
    EXPECT_EQ(impl().game.ways().size(), 2u) << i;
    // The next game builds its sub-level; the bytes are kept aside and the
    // save that could not be restored is offered no more.
    std::remove((save_path() + ".damaged").c_str());
    desktop->start_game();
    EXPECT_EQ(impl().game.ways().size(), 2u) << i;
    EXPECT_TRUE(impl().game.mission()) << i;
    EXPECT_FALSE(vorsk::file_exists(save_path())) << i;
    EXPECT_EQ(read_file(save_path() + ".damaged"), cases[i]) << i;
    desktop->autosave();
  }
}

// A saved game damaged again is copied beside the first copy, never over it,
// and the box names the copy made.
TEST_F(RunningGameSaveTest, ASavedGameDamagedAgainGetsACopyOfItsOwn) {
  const std::string good = saved_game();
  const std::string damaged[] = {good.substr(0, good.size() / 2), good.substr(0, good.size() / 3)};
  const std::string copies[] = {save_path() + ".damaged", save_path() + ".damaged.2"};
  for (int i = 0; i < 2; ++i) {
    desktop->start_game();
    write_file(save_path(), damaged[i]);
    platform::headless::clear_message_box_log();
    EXPECT_FALSE(desktop->load_game()) << i;
    const auto boxes = platform::headless::message_box_log();
    ASSERT_EQ(boxes.size(), 1u) << i;
    EXPECT_NE(boxes[0].text.find("kept as \"" + copies[i] + "\"."), std::string::npos) << boxes[0].text;
    EXPECT_EQ(read_file(copies[i]), damaged[i]) << i;
  }
  EXPECT_EQ(read_file(copies[0]), damaged[0]);
}

// A save that cannot be read, or read damaged and not copied aside, is held
// for the run: the player is told, and neither F2, the next game nor its
// autosave writes over it or removes it.
TEST_F(RunningGameSaveTest, ASaveThatCannotBeReadOrCopiedAsideIsHeld) {
  const std::string good = saved_game();
  const struct {
    const char* name;
    std::string bytes;
    std::string refused; // every open of it fails
    const char* said;
  } cases[] = {
      {"unreadable", good, save_path(), "cannot be read: Access is denied."},
      {"damaged, no copy", good.substr(0, good.size() / 2), save_path() + ".damaged.tmp",
       "and cannot be copied aside: Access is denied."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(save_path(), c.bytes);
    platform::faults::inject_under("create_file", c.refused, platform::files::error_access_denied);
    platform::headless::clear_message_box_log();
    EXPECT_FALSE(desktop->load_game());
    const auto boxes = platform::headless::message_box_log();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(c.said), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("no game is saved over it in this run."), std::string::npos) << boxes[0].text;
    play(10);
    press(113);
    desktop->start_game();
    EXPECT_TRUE(impl().game.mission()) << "the sub-level is played afresh";
    desktop->autosave();
    platform::faults::clear();
    EXPECT_EQ(read_file(save_path()), c.bytes);
    EXPECT_FALSE(vorsk::file_exists(save_path() + ".damaged"));
  }
}

TEST_F(RunningGameSaveTest, AFailedWriteKeepsTheOldSave) {
  const std::string old = saved_game();
  // The writer's temporary file cannot be made where a folder stands.
  dir.write(save_path() + ".tmp/blocker", "");
  play(10);
  press(113);
  desktop->autosave();
  EXPECT_EQ(read_file(save_path()), old);
}

} // namespace

// The whole game walked through as a player would: each start a process of
// its own on a fresh copy of the run folder, driven by an input script and,
// in play, by the scripted player at the window's mouse, with screenshots and
// the screen stack checked at each checkpoint.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "e2e/Sessions.h"
#include "e2e/Walk.h"
#include "framework/imagelib/ImageLib.h"
#include "gui/GameHarness.h"

namespace {

using e2e::Walk;
using e2e::first_start;
using e2e::Spot;
using testsupport::GameHarness;
using testsupport::GameRun;
namespace at = e2e::at;

// An attribute of a configuration section: <section … name="value" …>.
std::string attribute(const std::string& config, const std::string& section, const std::string& name) {
  const std::regex pattern("<" + section + "\\s[^>]*\\b" + name + "=\"([^\"]*)\"");
  std::smatch m;
  return std::regex_search(config, m, pattern) ? m[1].str() : std::string();
}
const std::string menu = "MainMenuScreen";

TEST(WalkThrough, ThreeStartsKeepThePlayerAndTheSavedGame) {
  GameHarness game;
  {
    Walk w(game);
    first_start(w);
    const GameRun run = w.run(false);
    e2e::expect_clean_run(game, run, w, "first start");
    for (const char* file : {"saves/profiles.dat", "saves/stats.dat", "saves/results.bin", "profile.log",
                             "config/Zelvar.cfg.xml"})
      EXPECT_TRUE(game.exists(file)) << file;
    EXPECT_FALSE(e2e::has_autosave(game));
    const std::string config = game.read("config/Zelvar.cfg.xml");
    EXPECT_EQ(attribute(config, "profiles", "last_logged"), "Bob") << config;
    // Music near 30 by OK, the sound near 60; the cancelled drag not kept.
    const int music = std::stoi("0" + attribute(config, "music", "volume"));
    const int sound = std::stoi("0" + attribute(config, "sound", "volume"));
    EXPECT_TRUE(music >= 25 && music <= 35) << music;
    EXPECT_TRUE(sound >= 55 && sound <= 65) << sound;
  }
  {
    Walk w(game);
    e2e::second_start(w);
    const GameRun run = w.run(false);
    e2e::expect_clean_run(game, run, w, "second start");
    EXPECT_TRUE(e2e::has_autosave(game)) << "left through the break";
  }
  {
    Walk w(game);
    e2e::third_start(w);
    const GameRun run = w.run(false);
    e2e::expect_clean_run(game, run, w, "third start");
    EXPECT_TRUE(e2e::has_autosave(game)) << "left again";
  }
}

// Sub-levels played to their end by the scripted player, its decisions going
// in as the window's mouse: won, then, in a restart, lost to the last life
// twice. The restart keeps the player, the statistics and the campaign.
TEST(WalkThrough, ASubLevelWonThenLostWithTheScriptedPlayerAtTheMouse) {
  GameHarness game;
  game.use_program(GameHarness::Program::autoplay);
  {
    Walk w(game);
    e2e::won_start(w);
    game.set_environment("GORVATH_AUTOPLAY", "win");
    const GameRun run = w.run(false);
    e2e::expect_clean_run(game, run, w, "won");
    // Won, not lost: the statistics came, no life was lost.
    EXPECT_EQ(e2e::screens_pushed(run.trace, "LoseLifeScreen"), 0);
    EXPECT_EQ(e2e::screens_pushed(run.trace, "StatsScreen"), 1);
    for (const char* file : {"saves/profiles.dat", "saves/stats.dat"}) EXPECT_TRUE(game.exists(file)) << file;
    // No result yet: nothing was recorded and the results never opened.
    EXPECT_FALSE(game.exists("saves/results.bin"));
    EXPECT_FALSE(e2e::has_autosave(game));
  }
  const std::string stats_after_win = game.read("saves/stats.dat");
  {
    Walk w(game);
    e2e::lost_start(w);
    game.set_environment("GORVATH_AUTOPLAY", "lose");
    const GameRun run = w.run(false);
    e2e::expect_clean_run(game, run, w, "lost");
    EXPECT_EQ(e2e::screens_pushed(run.trace, "LoseLifeScreen"), 4);
    EXPECT_EQ(e2e::screens_pushed(run.trace, "MissionFailedScreen"), 2);
    // The failed runs' points went into the results; the statistics of the
    // won sub-level stay as they were, a failed one adds none.
    EXPECT_TRUE(game.exists("saves/results.bin"));
    EXPECT_EQ(game.read("saves/stats.dat"), stats_after_win);
    EXPECT_FALSE(e2e::has_autosave(game));
    EXPECT_EQ(attribute(game.read("config/Zelvar.cfg.xml"), "profiles", "last_logged"), "Ann");
  }
}

} // namespace

namespace {

// A save file damaged before a start: the game reports it, runs on to the
// main menu and ends in order, and the damaged bytes are still there.
TEST(WalkThrough, ADamagedSaveFileIsReportedAndKept) {
  struct Case {
    const char* file;
    const char* report;
  };
  const Case cases[] = {
      {"saves/profiles.dat", "Profiles file ./saves/profiles.dat is damaged"},
      {"saves/stats.dat", "Statistics file ./saves/stats.dat is damaged"},
  };
  std::string damage = "vorsk::io::Stream";
  for (int i = 0; i < 200; ++i) damage += char(0x80 + (i * 37) % 120);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    GameHarness game;
    std::filesystem::create_directories(game.file("saves"));
    std::ofstream(game.file(c.file), std::ios::binary) << damage;
    Walk w(game);
    w.through_logos().checkpoint("menu", {"MainMenuScreen", "NewPlayerScreen"}).click({400, 300}, 4);
    const GameRun run = w.run();
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_NE(run.log.find(c.report), std::string::npos) << run.log;
    EXPECT_EQ(e2e::stack_before(run.trace, w.checkpoints()[0].step), w.checkpoints()[0].stack);
    // The damaged bytes stay beside the file the game writes anew.
    const std::string kept = std::string(c.file) + ".damaged";
    ASSERT_TRUE(game.exists(kept));
    EXPECT_EQ(game.read(kept), damage);
  }
}

} // namespace

namespace {

// The autosave in the run folder ("saves/autosave/<id>"), or empty.
std::string autosave_file(const GameHarness& game) {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(game.file("saves/autosave"), ec)) {
    const std::string name = e.path().filename().string();
    if (name.find('.') == std::string::npos) return "saves/autosave/" + name;
  }
  return std::string();
}

// Ann made, sub-level 1-1 started from the map ("playing") and left through
// the break, which saves the game.
Walk& leave_a_game_in_play(Walk& w) {
  return w.through_logos()
      .checkpoint("new-player", {menu, "NewPlayerScreen"})
      .text("Ann")
      .key("enter", 6)
      .click(at::play, 10)
      .click(at::map_start, 10)
      .click(at::bottom_ok, 60)
      .checkpoint("playing", {menu, "CampaignScreen", "GameScreen"})
      .key("escape")
      .click(at::dialog_third, 10);
}

// A game left through the break is saved; its file damaged before the next
// start, "Continue" tells the player, keeps the bytes beside it and plays the
// sub-level afresh.
TEST(WalkThrough, ADamagedAutosaveIsKeptAsideAndThePlayerIsTold) {
  const std::string map = "CampaignScreen", game_screen = "GameScreen";
  std::string garbage = "vorsk::io::Stream";
  for (int i = 0; i < 300; ++i) garbage += char(0x80 + (i * 53) % 120);
  GameHarness game;
  {
    Walk w(game);
    leave_a_game_in_play(w).checkpoint("left", {menu}).click(at::exit).click(at::dialog_ok);
    const GameRun run = w.run(false);
    e2e::expect_clean_run(game, run, w, "saved");
  }
  const std::string saved = autosave_file(game);
  ASSERT_FALSE(saved.empty());
  const std::string good = game.read(saved);
  for (const std::string& damage : {std::string(), good.substr(0, good.size() / 2), garbage}) {
    SCOPED_TRACE(damage.size());
    std::ofstream(game.file(saved), std::ios::binary | std::ios::trunc) << damage;
    std::filesystem::remove(game.file(saved + ".damaged"));
    Walk w(game);
    w.through_logos()
        .click(at::play, 10)
        .checkpoint("continue-asked", {menu, "ContinueSavedGameScreen"})
        .click(at::dialog_first, 30)
        .checkpoint("afresh", {menu, map, game_screen});
    const GameRun run = w.run();
    EXPECT_EQ(run.exit_code, 0) << run.log;
    EXPECT_EQ(e2e::stack_before(run.trace, w.checkpoints()[1].step), w.checkpoints()[1].stack)
        << run.log;
    EXPECT_NE(run.output.find("The saved game could not be loaded"), std::string::npos) << run.output;
    EXPECT_NE(run.log.find(saved + "\" cannot be loaded"), std::string::npos) << run.log;
    ASSERT_TRUE(game.exists(saved + ".damaged"));
    EXPECT_EQ(game.read(saved + ".damaged"), damage);
    // The fresh game was left at the end: its save is whole again.
    ASSERT_TRUE(game.exists(saved));
    EXPECT_NE(game.read(saved), damage);
  }
}

} // namespace

namespace {

// The bonus word in a screenshot of the play screen, as the skin places and
// colours it: one mark per run of letters from left to right, 'L' for lit
// letters and 'u' for unlit ones (neighbours in the same state make one run).
std::string word_runs(const std::string& png) {
  const auto shot = ImageLib::ReadPng(png);
  if (!shot) return "no picture " + png;
  // A dialog over the field dims it: colours are matched up to their
  // brightness, and the letters' dark rims are too dark to match.
  const auto near = [](std::uint32_t pixel, int r, int g, int b) {
    const int pr = int((pixel >> 16) & 0xFF), pg = int((pixel >> 8) & 0xFF), pb = int(pixel & 0xFF);
    const double k = double(pr + pg + pb) / double(r + g + b);
    return k >= 0.3 && std::abs(pr - r * k) <= 12 && std::abs(pg - g * k) <= 12 && std::abs(pb - b * k) <= 12;
  };
  std::string runs;
  for (int x = 460; x < 620 && x < shot->mWidth; ++x) {
    char column = 0;
    for (int y = 0; y < 60 && y < shot->mHeight; ++y) {
      const std::uint32_t p = shot->mBits[std::size_t(y) * std::size_t(shot->mWidth) + std::size_t(x)];
      if (near(p, 255, 210, 60)) column = 'L';
      else if (near(p, 96, 100, 120) && column == 0) column = 'u';
    }
    if (column != 0 && (runs.empty() || runs.back() != column)) runs += column;
  }
  return runs;
}

// A game saved with lit letters of the bonus word (EXTRA) comes back with
// them, after Continue and after F2 then F3; neither load warns of way
// settings the game has.
TEST(WalkThrough, ASavedGameComesBackWithItsLitLettersAndNoFalseWarning) {
  const std::string map = "CampaignScreen", game_screen = "GameScreen";
  GameHarness game;
  {
    Walk w(game);
    leave_a_game_in_play(w).click(at::exit).click(at::dialog_ok);
    const GameRun run = w.run(false);
    e2e::expect_clean_run(game, run, w, "saved");
    EXPECT_EQ(word_runs(game.file("playing.png")), "u") << "nothing lit yet";
  }
  // X and R lit in the saved word: its count, then per letter 0, the letter
  // and the lit flag.
  const std::string saved = autosave_file(game);
  ASSERT_FALSE(saved.empty());
  std::string bytes = game.read(saved);
  const std::string word = std::string("\5\0\0\0", 4) + std::string("\0E\0\0X\0\0T\0\0R\0\0A\0", 15);
  const std::size_t at_word = bytes.find(word);
  ASSERT_NE(at_word, std::string::npos);
  ASSERT_EQ(bytes.find(word, at_word + 1), std::string::npos);
  bytes[at_word + 4 + 3 * 1 + 2] = 1;
  bytes[at_word + 4 + 3 * 3 + 2] = 1;
  std::ofstream(game.file(saved), std::ios::binary | std::ios::trunc) << bytes;

  Walk w(game);
  w.through_logos()
      .click(at::play, 10)
      .click(at::dialog_first, 30)
      .checkpoint("continued", {menu, map, game_screen, "GamePauseScreen"})
      .click({400, 300}, 30)
      // F2 saves the restored game, F3 goes back to it, paused.
      .key("f2", 10)
      .key("f3", 30)
      .checkpoint("reloaded", {menu, map, game_screen, "GamePauseScreen"})
      .click({400, 300}, 10)
      .key("escape")
      .click(at::dialog_third, 10)
      .click(at::exit)
      .click(at::dialog_ok);
  const GameRun run = w.run(false);
  e2e::expect_clean_run(game, run, w, "continued");
  EXPECT_EQ(word_runs(game.file("continued.png")), "uLuLu");
  EXPECT_EQ(word_runs(game.file("reloaded.png")), "uLuLu");
  EXPECT_EQ(run.log.find("way settings"), std::string::npos) << run.log;
}

} // namespace

// The real game, run headless from a folder of its own on the generated data.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <pwd.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/shared_ptr.hpp>

#include "Core/Profiles.h"
#include "GameHarness.h"
#include "e2e/Walk.h"
#include "support/BuiltProgram.h"
#include "support/ChildProcess.h"
#include "support/FullDisk.h"
#include "support/FileSizeLimit.h"
#include "vorsk/File.h"

namespace {

using testsupport::GameHarness;
using testsupport::GameRun;
using testsupport::RunningGame;
using testsupport::box_says;
using testsupport::music_volume_of;
using testsupport::registry_dword;

using testsupport::TraceLine;

TraceLine parse(const std::string& line) { return testsupport::parse_trace_line(line); }

// A key skips the logos: 367 steps of them would only make the runs slow.
const std::vector<std::string> skip_logos = {"200 key space"};
// The main menu stays: a run is ended after this step.
constexpr int past_the_menu = 300;

TEST(GameApp, StartsOnTheShippedDataShowsTheLogosThenLoadingAndEndsInOrder) {
  GameHarness game;
  game.script(skip_logos);
  game.stop_after_step(past_the_menu);
  const GameRun run = game.run();
  ASSERT_EQ(run.exit_code, 0) << run.log;
  ASSERT_EQ(run.trace.size(), 6u) << run.log;
  const TraceLine logo = parse(run.trace[0]), logo_pop = parse(run.trace[1]),
                  loading = parse(run.trace[2]), loading_pop = parse(run.trace[3]),
                  menu = parse(run.trace[4]), name = parse(run.trace[5]);
  EXPECT_EQ(logo.command + " " + logo.screen, "push LogoScreen");
  EXPECT_EQ(logo.step, 1) << "the controller starts at the first step";
  EXPECT_EQ(logo_pop.command + " " + logo_pop.screen, "pop LogoScreen");
  EXPECT_EQ(loading.command + " " + loading.screen, "push LoadingScreen");
  EXPECT_EQ(loading.step, logo_pop.step) << "the loading screen follows in the same step";
  EXPECT_EQ(loading_pop.command + " " + loading_pop.screen, "pop LoadingScreen");
  // 500 ms of bar at 32 ms a step, then one step to close.
  EXPECT_GE(loading_pop.step - loading.step, 16);
  EXPECT_LE(loading_pop.step - loading.step, 19);
  EXPECT_EQ(menu.command + " " + menu.screen, "push MainMenuScreen");
  EXPECT_EQ(menu.step, loading_pop.step);
  EXPECT_EQ(name.command + " " + name.screen, "modal NewPlayerScreen") << "no player yet";

  // The statistics file: the stream's header, byte 0, the statistics.
  ASSERT_TRUE(game.exists("saves/stats.dat"));
  const std::string stats = game.read("saves/stats.dat");
  ASSERT_GT(stats.size(), 18u);
  EXPECT_EQ(stats.compare(0, 17, "vorsk::io::Stream"), 0);
  EXPECT_TRUE(game.exists("saves/profiles.dat"));
  // 3-D stays on where the software device recommends it.
  EXPECT_NE(game.read("config/Zelvar.cfg.xml").find("acceleration_3d=\"true\""), std::string::npos);
}

TEST(GameApp, AFirstStartWritesEveryKeyAtItsDefault) {
  GameHarness game(GameHarness::Config::none);
  game.script(skip_logos);
  game.stop_after_step(past_the_menu);
  const GameRun run = game.run();
  ASSERT_EQ(run.exit_code, 0) << run.log;
  const std::string config = game.read("config/Zelvar.cfg.xml");
  const std::vector<std::string> expected = {
      "dt=\"0.032\"",        "full_screen=\"false\"",     "acceleration_3d=\"false\"",
      "custom_cursors=\"false\"", "lx=\"800\"",           "ly=\"600\"",
      "path=\"Data/\"",      "lang=\"en\"",               "music_playlist=\"Data/Music/playlist.txt\"",
      "stats_file=\"./saves/stats.dat\"", "close_auto=\"true\""};
  for (const std::string& key : expected)
    EXPECT_NE(config.find(key), std::string::npos) << key << " in\n" << config;
  // Both volumes: the sound's and the music's section.
  for (const char* section : {"<music", "<sound"}) {
    const std::size_t at = config.find(section);
    ASSERT_NE(at, std::string::npos) << section;
    EXPECT_EQ(config.substr(at, config.find('>', at) - at).find("volume=\"50\"") != std::string::npos,
              true)
        << section;
  }
}

TEST(GameApp, AStatisticsFileOfOnlyItsFirstByteIsLeftAloneWithoutAnError) {
  // The byte alone, and the byte after the stream's header (the options
  // word 2: body lengths), as the game writes it.
  const std::string header = std::string("vorsk::io::Stream") + std::string("\x02\0\0\0", 4);
  for (const std::string& bytes : {std::string(1, '\0'), header + '\0'}) {
    SCOPED_TRACE(bytes.size());
    GameHarness game;
    std::filesystem::create_directory(game.file("saves"));
    { std::ofstream(game.file("saves/stats.dat"), std::ios::binary) << bytes; }
    game.script(skip_logos);
    game.stop_after_step(past_the_menu);
    const GameRun run = game.run();
    EXPECT_EQ(run.exit_code, 0) << run.log;
    EXPECT_EQ(run.trace.size(), 6u) << run.log;
    EXPECT_EQ(run.log.find("damaged"), std::string::npos) << run.log;
    EXPECT_FALSE(game.exists("saves/stats.dat.damaged"));
  }
}

// The exit writes fresh statistics over the file: what could not be read is
// reported and copied aside first, never lost.
TEST(GameApp, ADamagedStatisticsFileIsReportedAndKeptAside) {
  GameHarness game;
  std::filesystem::create_directory(game.file("saves"));
  std::string damage = "vorsk::io::Stream";
  for (int i = 0; i < 200; ++i) damage += char(0x80 + (i * 37) % 120);
  { std::ofstream(game.file("saves/stats.dat"), std::ios::binary) << damage; }
  game.script(skip_logos);
  game.stop_after_step(past_the_menu);
  const GameRun run = game.run();
  EXPECT_EQ(run.exit_code, 0) << run.log;
  EXPECT_EQ(run.trace.size(), 6u) << "the menu still comes: " << run.log;
  EXPECT_NE(run.log.find("saves/stats.dat is damaged"), std::string::npos) << run.log;
  ASSERT_TRUE(game.exists("saves/stats.dat.damaged"));
  EXPECT_EQ(game.read("saves/stats.dat.damaged"), damage);
  EXPECT_NE(game.read("saves/stats.dat"), damage) << "fresh statistics written at the exit";
}

TEST(GameApp, ThreeDStaysOnOnlyWhereTheCapabilityTestRecommendsIt) {
  const struct {
    const char* profile;
    bool on;
  } cases[] = {{"default", true}, {"additive-broken", false}, {"alpha-modulate-ignored", false}};
  for (const auto& c : cases) {
    GameHarness game;
    game.set_environment("GORVATH_3D_PROFILE", c.profile);
    game.script({"100 end"});
    const GameRun run = game.run();
    ASSERT_EQ(run.exit_code, 0) << c.profile << "\n" << run.log;
    const std::string config = game.read("config/Zelvar.cfg.xml");
    const std::size_t at = config.find("acceleration_3d=\"");
    ASSERT_NE(at, std::string::npos) << c.profile;
    const std::string value = config.substr(at + 17, config.find('"', at + 17) - (at + 17));
    EXPECT_EQ(value == "true" || value == "1", c.on) << c.profile << ": " << value;
  }
}

TEST(GameApp, AManifestWithoutThePointerEndsWithStatus255AndTheMessage) {
  GameHarness game;
  std::string manifest = GameHarness::generated_data_file("resources.xml");
  const std::size_t at = manifest.find("\"cursor/pointer\"");
  ASSERT_NE(at, std::string::npos);
  const std::size_t begin = manifest.rfind('<', at), end = manifest.find('>', at);
  manifest.erase(begin, end - begin + 1);
  game.replace_data_file("resources.xml", manifest);
  const GameRun run = game.run();
  EXPECT_EQ(run.exit_code, 255);
  EXPECT_NE(run.log.find("Image resource not found: cursor/pointer"), std::string::npos) << run.log;
  EXPECT_TRUE(run.trace.empty());
}

} // namespace

namespace {

// The data set is shared as links: a file written in a link's place there
// is refused as well, never written where the link leads.
TEST(GameApp, AChangeUnderTheSharedDataIsRefusedAndFailsTheTest) {
  namespace fs = std::filesystem;
  testsupport::TempDir shared;
  shared.write("stats.dat", "");
  for (const char* file : {"stats.dat", "linked.dat"}) {
    SCOPED_TRACE(file);
    GameHarness game;
    const std::string name = std::string("data/") + file;
    if (std::string(file) == "linked.dat")
      fs::create_symlink(shared.file("stats.dat"), game.file(name));
    game.set_config("data/@stats_file", name);
    game.script({"100 end"});
    GameRun run;
    ::testing::TestPartResultArray failures;
    {
      ::testing::ScopedFakeTestPartResultReporter reporter(
          ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
      run = game.run();
    }
    EXPECT_EQ(run.exit_code, 0) << "the run still ends in order\n" << run.log;
    ASSERT_FALSE(run.refused_writes.empty()) << run.output;
    EXPECT_NE(run.refused_writes[0].find("/" + name), std::string::npos) << run.refused_writes[0];
    ASSERT_EQ(failures.size(), int(run.refused_writes.size()));
    EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find(file), std::string::npos);
    EXPECT_EQ(game.exists(name), std::string(file) == "linked.dat");
    EXPECT_NE(run.log.find("Cannot save the statistics"), std::string::npos) << run.log;
  }
  EXPECT_EQ(shared.read("stats.dat"), "");
  EXPECT_EQ(std::distance(fs::directory_iterator(shared.path()), fs::directory_iterator()), 1);
}

} // namespace

namespace {

// Runs killed while writing leave their temporary files; the next start
// removes those nobody writes any more, and keeps one another instance may be
// writing (the registry's of a running process, a game save written just now).
TEST(GameApp, TemporariesLeftByKilledRunsAreRemovedAtTheNextStart) {
  GameHarness game;
  namespace fs = std::filesystem;
  fs::create_directories(game.file("saves/autosave"));
  const std::string ended_registry = "registry." + std::to_string(testsupport::ended_process_id()) + ".new";
  const std::string running_registry = "registry." + std::to_string(::getpid()) + ".new";
  const std::vector<std::string> abandoned = {"saves/autosave/0123ABCD.tmp", "saves/autosave/0123ABCDS.tmp",
                                              "config/Zelvar.cfg.xml.tmp", ended_registry};
  const std::vector<std::string> kept = {"saves/autosave/FEDC.tmp", running_registry};
  for (const std::string& name : abandoned) {
    std::ofstream(game.file(name), std::ios::binary) << "half written";
    fs::last_write_time(game.file(name), fs::file_time_type::clock::now() - std::chrono::hours(2));
  }
  for (const std::string& name : kept) std::ofstream(game.file(name), std::ios::binary) << "being written";
  game.script(skip_logos);
  game.stop_after_step(past_the_menu);
  const GameRun run = game.run();
  EXPECT_EQ(run.exit_code, 0) << run.log;
  for (const std::string& name : abandoned) EXPECT_FALSE(game.exists(name)) << name;
  for (const std::string& name : kept) EXPECT_TRUE(game.exists(name)) << name;
}

} // namespace

namespace {

// A damaged image of the data set ends the start: the failure names the file
// and what is wrong with it, not only its resource group.
TEST(GameApp, ADamagedImageOfTheDataSetIsNamedWithWhatIsWrong) {
  const std::string png = GameHarness::generated_data_file("gui/game/bonuses/aiming_hit.png");
  ASSERT_GT(png.size(), 100u);
  std::string garbled = png;
  for (std::size_t i = 60; i < garbled.size() - 20; i += 7) garbled[i] = char(garbled[i] ^ 0x5A);
  struct Case {
    std::string bytes;
    const char* why;
  };
  const Case cases[] = {
      {png.substr(0, png.size() / 2), "(the file ends early)"},
      {garbled, "(IDAT: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    GameHarness game;
    // One more image of the group, beside the manifest in the run folder.
    std::string manifest = GameHarness::generated_data_file("resources.xml");
    const std::string group = "<Resources id=\"Common\">";
    const std::size_t at = manifest.find(group);
    ASSERT_NE(at, std::string::npos);
    manifest.insert(at + group.size(), "<SetDefaults path=\"data\"/><Image id=\"damaged\" path=\"damaged.png\"/>");
    game.replace_data_file("resources.xml", manifest);
    game.replace_data_file("damaged.png", c.bytes);
    game.script(skip_logos);
    game.stop_after_step(past_the_menu);
    const GameRun run = game.run();
    EXPECT_EQ(run.exit_code, 255) << run.log;
    const std::size_t said = run.output.find("Resource group: 'Common' could not be loaded: Failed to load image: ");
    ASSERT_NE(said, std::string::npos) << run.output;
    const std::string line = run.output.substr(said, run.output.find('\n', said) - said);
    EXPECT_NE(line.find("damaged.png"), std::string::npos) << line;
    EXPECT_NE(line.find(c.why), std::string::npos) << line << "\n" << run.log;
  }
}

// A data or configuration file cut short: what was read stands (the start
// goes on as before) and the log names the file and the line where it ends.
TEST(GameApp, AnXmlFileCutShortIsNamedWithItsLine) {
  struct Case {
    const char* file; // in the run folder
    bool mid_tag;     // cut inside a tag rather than between two
    const char* said;
  };
  const Case cases[] = {
      {"data/skin.xml", false, "still open"},
      {"data/skin.xml", true, "Unexpected End of File"},
      {"data/en.xml", false, "still open"},
      {"data/records.xml", false, "still open"},
      {"config/Zelvar.cfg.xml", false, "still open"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.mid_tag ? " inside a tag" : ""));
    GameHarness game;
    const std::string name = c.file;
    const bool data = name.rfind("data/", 0) == 0;
    const std::string text = data ? GameHarness::generated_data_file(name.substr(5)) : game.read(name);
    ASSERT_GT(text.size(), 100u);
    // Just after a '>' near the middle, or just after a '<' there.
    const std::size_t cut = text.find(c.mid_tag ? '<' : '>', text.size() / 2) + 1;
    const std::string kept = text.substr(0, cut);
    if (data) {
      game.replace_data_file(name.substr(5), kept);
    } else {
      std::ofstream(game.file(name), std::ios::binary | std::ios::trunc) << kept;
    }
    game.script(skip_logos);
    game.stop_after_step(past_the_menu);
    const GameRun run = game.run();
    const int line = 1 + int(std::count(kept.begin(), kept.end(), '\n'));
    const std::string where = name.substr(name.find('/') + 1) + "', line " + std::to_string(line) + ": ";
    // The game asks for "Skin.xml": names compare without case.
    const std::string& log = run.log;
    auto lower = [](std::string text) {
      std::transform(text.begin(), text.end(), text.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
      return text;
    };
    const std::size_t at = lower(log).find(lower(where));
    ASSERT_NE(at, std::string::npos) << where << "\n" << run.log;
    EXPECT_NE(run.log.substr(at, run.log.find('\n', at) - at).find(c.said), std::string::npos)
        << run.log.substr(at, 200);
  }
}

} // namespace

namespace {

// A run that makes the player Ann, and with her every save file.
void make_ann(GameHarness& game) {
  auto at = [](int step) { return std::to_string(GameHarness::time_of_step(step)); };
  game.script({skip_logos[0], at(100) + " text Ann", at(105) + " key enter"});
  game.stop_after_step(150);
  const GameRun run = game.run();
  ASSERT_EQ(run.exit_code, 0) << run.log;
  ASSERT_NE(game.read("config/Zelvar.cfg.xml").find("last_logged=\"Ann\""), std::string::npos);
}

using e2e::Spot;
namespace spot = e2e::at;

// The script's time of a step, and an event at it.
std::string at_step(int step) { return std::to_string(GameHarness::time_of_step(step)); }
using testsupport::at_step;

std::string click(Spot s) { return "click left " + std::to_string(s.x) + " " + std::to_string(s.y); }

// From a main menu with a player: a new game of the campaign, past its help.
std::vector<std::string> start_a_game() {
  return {skip_logos[0], at_step(40, click(spot::play)), at_step(50, click(spot::map_start)),
          at_step(60, click(spot::bottom_ok))};
}

// The break's exit at the step: the game is saved, the main menu comes back.
std::vector<std::string> leave_through_the_break(int step) {
  return {at_step(step, "key escape"), at_step(step + 10, click(spot::dialog_third))};
}

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The player's saved game ("saves/autosave/<id>"); empty when none.
std::string saved_game(const GameHarness& game) {
  namespace fs = std::filesystem;
  if (!fs::is_directory(game.file("saves/autosave"))) return std::string();
  for (const fs::directory_entry& e : fs::directory_iterator(game.file("saves/autosave")))
    if (!e.path().has_extension()) return "saves/autosave/" + e.path().filename().string();
  return std::string();
}

// Ann's game, left through the break, which saves it: the saved game's path
// in the run folder, empty when that run failed.
std::string leave_a_saved_game(GameHarness& game) {
  make_ann(game);
  game.script(joined(start_a_game(), leave_through_the_break(120)));
  game.stop_after_step(160);
  if (game.run().exit_code != 0) return std::string();
  return saved_game(game);
}

// The number of boxes of that caption the run showed.
int boxes_of(const GameRun& run, const std::string& caption) {
  int count = 0;
  const std::string shown = "[message box] \"" + caption + "\"";
  for (std::size_t at = run.output.find(shown); at != std::string::npos;
       at = run.output.find(shown, at + 1))
    ++count;
  return count;
}

// A file the game may not read is never written over, copied or moved: the
// player is told at once which file and why, and the run ends in order.
TEST(GameApp, AFileThatCannotBeReadIsToldAndLeftAsItIs) {
  namespace fs = std::filesystem;
  const struct {
    const char* file;
    const char* caption;
  } cases[] = {
      {"saves/profiles.dat", "Players"},
      {"saves/stats.dat", "Statistics"},
      {"saves/results.bin", "Best results"},
      {"config/Zelvar.cfg.xml", "Configuration"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    GameHarness game(GameHarness::Config::shipped, GameHarness::User::other);
    make_ann(game);
    // No result yet: what the file holds does not matter, only that it stays.
    if (!game.exists(c.file)) std::ofstream(game.file(c.file)) << "best results of an earlier run";
    const std::string before = game.read(c.file);
    ASSERT_FALSE(before.empty());
    fs::permissions(game.file(c.file), fs::perms::none);
    game.script(skip_logos);
    game.stop_after_step(past_the_menu);
    const GameRun run = game.run();
    EXPECT_EQ(run.exit_code, 0) << run.output << run.log;
    EXPECT_TRUE(box_says(run, c.caption, c.file)) << run.output;
    EXPECT_TRUE(box_says(run, c.caption, "cannot be read: Access is denied.")) << run.output;
    // Still the very file: a file written beside it and renamed over it
    // would have a mode of its own.
    EXPECT_EQ(fs::status(game.file(c.file)).permissions(), fs::perms::none);
    fs::permissions(game.file(c.file), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(game.read(c.file), before);
    EXPECT_FALSE(game.exists(std::string(c.file) + ".damaged"));
    EXPECT_EQ(run.log.find("damaged"), std::string::npos) << run.log;
  }
}

// Every save the exit makes and cannot: the player is told which file and
// why before the program ends.
TEST(GameApp, ASaveThatFailsAtTheExitIsToldToThePlayer) {
  namespace fs = std::filesystem;
  struct Told {
    std::string caption, file, why;
  };
  const std::string no_path = "The path does not exist.";
  const struct {
    const char* setup;
    std::vector<Told> told;
  } cases[] = {
      {"stats_file inside a file", {{"Statistics", "saves/blocked/stats.dat", no_path}}},
      {"saves a file",
       {{"Players", "./saves/profiles.dat", no_path}, {"Statistics", "./saves/stats.dat", no_path}}},
      {"profiles.dat a folder", {{"Players", "./saves/profiles.dat", "Access is denied."}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setup);
    GameHarness game;
    const std::string setup = c.setup;
    if (setup == "stats_file inside a file") {
      game.set_config("data/@stats_file", "saves/blocked/stats.dat");
      std::filesystem::create_directory(game.file("saves"));
      std::ofstream(game.file("saves/blocked")) << "a file where the folder should be";
    } else if (setup == "saves a file") {
      std::ofstream(game.file("saves")) << "a file where the folder should be";
    } else {
      fs::create_directories(game.file("saves/profiles.dat"));
    }
    game.script(skip_logos);
    game.stop_after_step(past_the_menu);
    const GameRun run = game.run();
    EXPECT_EQ(run.exit_code, 0) << run.output << run.log;
    for (const Told& t : c.told) {
      EXPECT_TRUE(box_says(run, t.caption, "could not be saved to \"" + t.file + "\": " + t.why))
          << t.caption << "\n" << run.output;
    }
  }
}

// A setting the game cannot use (not a number, beyond its range, a language
// without texts or a name that is no plain name) is named in the log with the
// file, the section, the attribute and the value; its default takes its place
// in the run and in the file, and the game starts as usual.
TEST(GameApp, AnUnusableSettingIsNamedAndItsDefaultUsed) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> settings;
    std::vector<std::string> said; // after "config/Zelvar.cfg.xml, "
    std::vector<std::string> saved;
  };
  const Case cases[] = {
      // 2^32 pixels, 0 in 32 bits: the screens' backdrops would be too small.
      {{{"screen/@lx", "65536"}, {"screen/@ly", "65536"}},
       {"section screen, attribute lx: \"65536\" is not within 1..2048; 800 is used",
        "section screen, attribute ly: \"65536\" is not within 1..2048; 600 is used"},
       {"lx=\"800\"", "ly=\"600\""}},
      {{{"screen/@lx", "abc"}},
       {"section screen, attribute lx: \"abc\" is not a number; 800 is used"},
       {"lx=\"800\""}},
      {{{"app/@dt", "nan"}},
       {"section app, attribute dt: \"nan\" is not a number; 0.032 is used"},
       {"dt=\"0.032\""}},
      {{{"app/@dt", "5"}},
       {"section app, attribute dt: \"5\" is no step length (at least 0.001, at most 1); 0.032 is used"},
       {"dt=\"0.032\""}},
      // A step of no length: every pass would run its five steps at once.
      {{{"app/@dt", "1e-30"}},
       {"section app, attribute dt: \"1e-30\" is no step length (at least 0.001, at most 1); 0.032 is used"},
       {"dt=\"0.032\""}},
      {{{"sound/@volume", "150"}, {"music/@volume", "-1"}},
       {"section sound, attribute volume: \"150\" is not within 0..100; 50 is used",
        "section music, attribute volume: \"-1\" is not within 0..100; 50 is used"},
       {"volume=\"50\""}},
      {{{"screen/@full_screen", "yes"}},
       {"section screen, attribute full_screen: \"yes\" is neither true nor false; false is used"},
       {"full_screen=\"0\""}},
      {{{"app/@lang", "xx"}},
       {"section app, attribute lang: \"xx\" has no texts (data/xx.xml is missing); en is used"},
       {"lang=\"en\""}},
      {{{"app/@lang", "../../../../etc/passwd"}},
       {"section app, attribute lang: \"../../../../etc/passwd\" is not a plain name (letters, "
        "digits, _ and -); en is used"},
       {"lang=\"en\""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings[0].first + " " + c.settings[0].second);
    GameHarness game;
    for (const auto& [key, value] : c.settings) game.set_config(key, value);
    game.script(skip_logos);
    game.stop_after_step(past_the_menu);
    const GameRun run = game.run();
    ASSERT_EQ(run.exit_code, 0) << run.output << run.log;
    EXPECT_EQ(run.trace.size(), 6u) << "the menu comes: " << run.log;
    for (const std::string& said : c.said)
      EXPECT_NE(run.log.find("config/Zelvar.cfg.xml, " + said), std::string::npos) << said << "\n"
                                                                                   << run.log;
    // The texts are the default language's, from the data folder.
    EXPECT_EQ(run.log.find("Cannot open skin file"), std::string::npos) << run.log;
    const std::string config = game.read("config/Zelvar.cfg.xml");
    for (const std::string& saved : c.saved)
      EXPECT_NE(config.find(saved), std::string::npos) << saved << " in\n" << config;
  }
}

// Copies started together: while one holds the log, each later one writes a
// numbered log of its own, and one that has ended keeps it when the next starts.
TEST(GameApp, CopiesStartedWhileOneRunsEachKeepTheirOwnLog) {
  GameHarness game;
  vorsk::File held; // the running copy: its writer holds the log as the game does
  ASSERT_TRUE(held.open(game.file("gorvath.log").c_str(), vorsk::mode_out | vorsk::mode_truncate));
  ASSERT_EQ(held.write("held", 4), 4u);
  const std::vector<std::string> logs = {"gorvath_1.log", "gorvath_2.log", "gorvath_3.log"};
  game.stop_after_step(1);
  for (std::size_t copy = 0; copy < logs.size(); ++copy) ASSERT_EQ(game.run().exit_code, 0) << copy;
  for (const std::string& name : logs) {
    ASSERT_TRUE(game.exists(name)) << name;
    // A whole run: from the first screen to the saves at exit.
    const std::string log = game.read(name);
    EXPECT_NE(log.find("push LogoScreen 1"), std::string::npos) << name << "\n" << log;
    EXPECT_NE(log.find("profiles.dat.tmp' file opened."), std::string::npos) << name << "\n" << log;
  }
  EXPECT_FALSE(game.exists("gorvath_4.log"));
  held.close();
  EXPECT_EQ(game.read("gorvath.log"), "held");
}

} // namespace

namespace {

// A players file from elsewhere may hold a name far longer than the name box
// takes: it is cut to the box's length as the file is read, and the player
// keeps their place. A greeting wider than the screen is cut at the screen's
// edge. Neither ends the game with an image beyond the limits.
TEST(GameApp, ANameOrAGreetingTooLongForTheScreenIsCutAndTheMenuComes) {
  const std::string long_name(1024, 'N');
  const struct {
    const char* setup;
    const char* logged; // empty: nothing to log
  } cases[] = {
      {"a players file with a 1 KB name, logged in last",
       "a name of 1024 characters is longer than the 12 a name may have; \"NNNNNNNNNNNN\" is used"},
      {"a greeting of 4 KB", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setup);
    GameHarness game;
    const std::string setup = c.setup;
    if (setup.find("players file") != std::string::npos) {
      std::filesystem::create_directories(game.file("saves"));
      {
        vorsk::zv::core::Profiles profiles(game.file("saves/profiles.dat"));
        profiles.add(boost::shared_ptr<vorsk::zv::core::Profile>(new vorsk::zv::core::Profile(long_name)));
      } // written as the list goes
      game.set_config("profiles/@last_logged", long_name);
    } else {
      make_ann(game);
      std::string texts = GameHarness::generated_data_file("en.xml");
      const std::string welcome = "Welcome, %name%!";
      const std::size_t at = texts.find(welcome);
      ASSERT_NE(at, std::string::npos);
      std::string greeting = welcome;
      while (greeting.size() < 4096) greeting += " Welcome!";
      texts.replace(at, welcome.size(), greeting);
      game.replace_data_file("en.xml", texts);
    }
    game.script(skip_logos);
    game.stop_after_step(past_the_menu);
    const GameRun run = game.run();
    EXPECT_EQ(run.exit_code, 0) << run.output << run.log;
    EXPECT_EQ(run.log.find("beyond the limits"), std::string::npos) << run.log;
    EXPECT_GE(testsupport::step_of(run.trace, "push MainMenuScreen"), 0) << run.log;
    EXPECT_EQ(testsupport::step_of(run.trace, "pop MainMenuScreen"), -1) << "the menu stays: " << run.log;
    if (*c.logged != '\0') {
      EXPECT_NE(run.log.find(c.logged), std::string::npos) << run.log;
      // The exit wrote the cut name; the file reads without a cut.
      vorsk::zv::core::Profiles profiles(game.file("saves/profiles.dat"));
      ASSERT_EQ(profiles.size(), 1u);
      EXPECT_EQ(profiles.at(0)->name(), "NNNNNNNNNNNN");
    }
  }
}

// The data that ends the start names its file and attribute, or the file
// that is missing; a position that does not read as two numbers is taken as
// it reads, and logged with its place.
TEST(GameApp, DamagedLevelDataIsNamedWithItsFileAndAttribute) {
  const std::string sub_level = "levels-xml/level01/s1.xml";
  const std::string graphics = "levels-xml/graphicssettings/l1s1.xml";
  const std::string graphics_as_read = "data/levels-xml/GraphicsSettings/l1s1.xml";
  struct Case {
    const char* name;
    std::string file;        // in the data set
    std::string from, to;    // the text changed; "" to "" takes the file away
    bool folder;             // a folder in the file's place
    int exit_code;
    std::string said;        // in the output when the start ends, else in the log
  };
  const Case cases[] = {
      {"storage not a number", sub_level, "storage=\"6\"", "storage=\"six\"", false, 255,
       "Cannot convert value to Int: data/levels-xml/level01/s1.xml, section sub-level/settings, "
       "attribute storage, value \"six\""},
      {"position_y not a number", graphics, "position_y=\"550\"", "position_y=\"abc\"", false, 255,
       "Cannot convert value to float: " + graphics_as_read +
           ", section sub-level/settings/platform, attribute position_y, value \"abc\""},
      {"a colour no ball has", sub_level, "colors=\"red green blue\"", "colors=\"red Purple\"",
       false, 255,
       "Invalid color 'Purple': data/levels-xml/level01/s1.xml, section sub-level/settings/sequence, "
       "attribute colors"},
      {"graphics settings missing", graphics, "", "", false, 255,
       "Sub-level file data/levels-xml/level01/s1.xml: graphics settings file " + graphics_as_read +
           " cannot be read: The file does not exist."},
      {"graphics settings empty", graphics, "*", "", false, 255,
       "Sub-level file data/levels-xml/level01/s1.xml: no frame file is named (" + graphics_as_read +
           ", section sub-level/settings/frame, attribute file)"},
      {"graphics settings a folder", graphics, "", "", true, 255,
       "Sub-level file data/levels-xml/level01/s1.xml: graphics settings file " + graphics_as_read +
           " is a folder"},
      {"a sprite's position not two numbers", graphics, "position=\"294;388\"",
       "position=\"294;x\"", false, 0,
       graphics_as_read + ", section sub-level/sprites/sprite0, attribute position: \"294;x\" is "
                          "not two numbers; (0, 0) is used"},
      {"an animated sprite's position one number", graphics, "position=\"40;60\"", "position=\"40\"",
       false, 0,
       graphics_as_read + ", section sub-level/animated_sprites/sprite0, attribute position: \"40\" "
                          "is not two numbers; (40, 0) is used"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameHarness game;
    if (c.from.empty()) {
      game.remove_data_file(c.file);
      if (c.folder) std::filesystem::create_directory(game.file("data/" + c.file));
    } else if (c.from == "*") {
      game.replace_data_file(c.file, "");
    } else {
      std::string text = GameHarness::generated_data_file(c.file);
      const std::size_t at = text.find(c.from);
      ASSERT_NE(at, std::string::npos) << c.from;
      text.replace(at, c.from.size(), c.to);
      game.replace_data_file(c.file, text);
    }
    game.script(skip_logos);
    game.stop_after_step(past_the_menu);
    const GameRun run = game.run();
    EXPECT_EQ(run.exit_code, c.exit_code) << run.output << run.log;
    const std::string& where = c.exit_code == 0 ? run.log : run.output;
    EXPECT_NE(where.find(c.said), std::string::npos) << c.said << "\n" << where;
  }
}

// A manifest damaged before an id the game asks for: the failure names the
// id and the damage, with the manifest's file and line.
TEST(GameApp, AnIdADamagedManifestLeftOutIsNamedWithTheDamage) {
  const std::string manifest = GameHarness::generated_data_file("resources.xml");
  // The end of line 20, well before the pointer's entry.
  std::size_t line_20 = 0;
  for (int line = 1; line < 20; ++line) line_20 = manifest.find('\n', line_20) + 1;
  const std::size_t end_of_20 = manifest.find('\n', line_20);
  ASSERT_LT(end_of_20, manifest.find("\"cursor/pointer\""));
  std::string stray = manifest;
  stray.insert(manifest.find('<', line_20) + 1, "<");
  const struct {
    const char* name;
    std::string text;
    const char* said;
  } cases[] = {
      {"a stray '<'", stray, "Unexpected '<' on Line 20 in File 'data/resources.xml'"},
      {"cut inside a tag", manifest.substr(0, manifest.find('<', line_20) + 3),
       "Unexpected End of File on Line 20 in File 'data/resources.xml'"},
      {"cut between two tags", manifest.substr(0, end_of_20),
       "'data/resources.xml', line 20: the file ends with 'ResourceManifest/Resources' still open"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameHarness game;
    game.replace_data_file("resources.xml", c.text);
    game.script(skip_logos);
    game.stop_after_step(past_the_menu);
    const GameRun run = game.run();
    EXPECT_EQ(run.exit_code, 255) << run.log;
    const std::string said = std::string("Image resource not found: cursor/pointer; the resource "
                                         "manifest was not read whole: ") + c.said;
    EXPECT_NE(run.output.find(said), std::string::npos) << said << "\n" << run.output;
  }
}

// A text file that holds nothing leaves every text showing its key: the log
// says which file.
TEST(GameApp, ATextFileThatHoldsNothingIsNamed) {
  for (const std::string& text : {std::string(), std::string("<?xml version=\"1.0\"?>\n<menu/>\n")}) {
    SCOPED_TRACE(text);
    GameHarness game;
    game.replace_data_file("en.xml", text);
    game.script(skip_logos);
    game.stop_after_step(past_the_menu);
    const GameRun run = game.run();
    EXPECT_EQ(run.exit_code, 0) << run.log;
    EXPECT_NE(run.log.find("Skin file \"data/en.xml\" holds no entries"), std::string::npos) << run.log;
  }
}

// Music that cannot be played is not worth ending the game over, but the log
// names the playlist or the track and why.
TEST(GameApp, MusicThatCannotBePlayedIsLoggedWithItsFile) {
  const struct {
    const char* name;
    const char* playlist; // the playlist's text; null takes it away
    std::string track;    // a file put in the music folder, with its text
    std::string text;
    const char* said;
  } cases[] = {
      {"playlist missing", nullptr, "", "",
       "Music playlist data/music/playlist.txt cannot be read: The file does not exist."},
      {"playlist empty", "", "", "", "Music playlist data/music/playlist.txt names no track"},
      {"track missing", "data/music/gone.ogg\n", "", "",
       "Music file \"data/music/gone.ogg\" of the playlist data/music/playlist.txt cannot be "
       "loaded: The file does not exist."},
      {"track damaged", "data/music/bad.ogg\n", "music/bad.ogg", "OggS and nothing a player reads",
       "Music file \"data/music/bad.ogg\" of the playlist data/music/playlist.txt cannot be "
       "loaded: it is no music the player reads"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameHarness game;
    if (c.playlist == nullptr)
      game.remove_data_file("music/playlist.txt");
    else
      game.replace_data_file("music/playlist.txt", c.playlist);
    if (!c.track.empty()) game.replace_data_file(c.track, c.text);
    game.script(skip_logos);
    game.stop_after_step(past_the_menu);
    const GameRun run = game.run();
    EXPECT_EQ(run.exit_code, 0) << run.log;
    EXPECT_EQ(run.trace.size(), 6u) << "the menu comes: " << run.log;
    EXPECT_NE(run.log.find(c.said), std::string::npos) << c.said << "\n" << run.log;
  }
}

// Each box of the run by its caption, with the window it opened over:
// "Saved game over \"Gorvath\"".
std::vector<std::string> boxes_shown(const GameRun& run) {
  std::vector<std::string> boxes;
  const std::string mark = "[message box] \"", over = " (over ";
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);) {
    if (line.compare(0, mark.size(), mark) != 0) continue;
    const std::size_t end = line.find('"', mark.size()), at = line.rfind(over);
    std::string box = line.substr(mark.size(), end - mark.size());
    if (at != std::string::npos)
      box += " over " + line.substr(at + over.size(), line.size() - at - over.size() - 1);
    boxes.push_back(box);
  }
  return boxes;
}

// A failure the game shows in a box opens it over the game's window, which
// full screen is kept on top: a box over nothing would open below it.
TEST(GameApp, AFailureBoxOpensOverTheGameWindow) {
  struct Case {
    const char* what;
    int exit_code;
    const char* said;
  };
  const Case cases[] = {
      // Ends the start, at the program's entry.
      {"an image of the data set damaged", 255, "Resource group: 'Common' could not be loaded"},
      // Gives the player the map back.
      {"the first sub-level's contour missing", 0, "Cannot load way-contour file."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameHarness game;
    auto at = [](int step) { return std::to_string(GameHarness::time_of_step(step)); };
    if (c.exit_code != 0) {
      std::string manifest = GameHarness::generated_data_file("resources.xml");
      const std::string group = "<Resources id=\"Common\">";
      const std::size_t in_group = manifest.find(group);
      ASSERT_NE(in_group, std::string::npos);
      manifest.insert(in_group + group.size(),
                      "<SetDefaults path=\"data\"/><Image id=\"damaged\" path=\"damaged.png\"/>");
      game.replace_data_file("resources.xml", manifest);
      game.replace_data_file("damaged.png", "\x89PNG\r\n\x1a\n");
      game.script(skip_logos);
    } else {
      game.remove_data_file("ways/l1s1_contour.way");
      // A new player, the map, Start, the help's OK.
      game.script({skip_logos[0], at(100) + " text Ann", at(105) + " key enter",
                   at_step(120, click(spot::play)), at_step(135, click(spot::map_start)),
                   at_step(150, click(spot::bottom_ok))});
    }
    game.stop_after_step(200);
    const GameRun run = game.run();
    EXPECT_EQ(run.exit_code, c.exit_code) << run.log;
    EXPECT_EQ(boxes_shown(run), std::vector<std::string>{"std::runtime_error over \"Gorvath\""})
        << run.output;
    EXPECT_TRUE(box_says(run, "std::runtime_error", c.said)) << run.output;
  }
}

// A game saved at a stage, then its level moved away: "Load game" tells the
// player the save cannot be loaded, and the last sub-level there is starts
// afresh in its place, the debug start stage kept there too.
TEST(GameApp, ASavedGameFromALargerCatalogueIsToldAndTheLastSubLevelThereIsStarts) {
  GameHarness game;
  // Sub-level 3-3: the last of the last level.
  game.set_config("debug/@usual_start", "false");
  game.set_config("debug/@start_level", "2");
  game.set_config("debug/@start_sublevel", "2");
  auto at = [](int step) { return std::to_string(GameHarness::time_of_step(step)); };
  // A new player; Play offers to continue at 3-3, the map, Start, the help,
  // the game; its break's Exit saves it.
  game.script({skip_logos[0], at(100) + " text Ann", at(105) + " key enter",
               at_step(120, click(spot::play)), at_step(140, click(spot::dialog_first)),
               at_step(160, click(spot::map_start)), at_step(175, click(spot::bottom_ok)),
               at(260) + " key escape", at_step(270, click(spot::dialog_third))});
  game.stop_after_step(290);
  const GameRun saved = game.run();
  ASSERT_EQ(saved.exit_code, 0) << saved.log;
  ASSERT_NE(saved.log.find("'data/ways/l3s3.way' file opened."), std::string::npos) << saved.log;
  ASSERT_NE(testsupport::step_of(saved.trace, "pop GameScreen"), -1) << saved.log;

  game.remove_data_file("levels-xml/level03");
  game.script(
      {skip_logos[0], at_step(60, click(spot::play)), at_step(75, click(spot::dialog_first))});
  game.stop_after_step(150);
  const GameRun run = game.run();
  EXPECT_EQ(run.exit_code, 0) << run.log;
  EXPECT_EQ(boxes_shown(run), std::vector<std::string>{"Saved game over \"Gorvath\""})
      << run.output;
  EXPECT_TRUE(box_says(run, "Saved game", "the stage names no level of the catalogue"))
      << run.output;
  EXPECT_EQ(run.log.find("non-existent"), std::string::npos) << run.log;
  // 2-3 is played: its way is read and the game stays.
  EXPECT_NE(run.log.find("'data/ways/l2s3.way' file opened."), std::string::npos) << run.log;
  EXPECT_NE(testsupport::step_of(run.trace, "push GameScreen"), -1) << run.log;
  EXPECT_EQ(testsupport::step_of(run.trace, "pop GameScreen"), -1) << run.log;
}

// A quote left open in the configuration: what was read before it stays in
// the run and in the file written again; the file as it was is copied aside
// first and the player told, or, when it cannot be copied, it is left as it
// is for the run and the player told why.
TEST(GameApp, ADamagedConfigurationIsKeptAsideAndWhatWasReadBeforeStays) {
  namespace fs = std::filesystem;
  for (const bool can_copy : {true, false}) {
    SCOPED_TRACE(can_copy ? "copied aside" : "config/ not writable");
    GameHarness game(GameHarness::Config::shipped, GameHarness::User::other);
    make_ann(game);
    const std::string name = "config/Zelvar.cfg.xml", path = game.file(name);
    game.set_config("music/@volume", "20");
    game.set_config("sound/@volume", "30");
    // Between the two volumes: the quote takes in the rest of the file.
    std::string damaged = game.read(name);
    const std::size_t at = damaged.find("  <render");
    ASSERT_TRUE(at != std::string::npos && at > damaged.find("<music") &&
                at < damaged.find("<sound"))
        << damaged;
    damaged.insert(at, "  <render oops=\"\r\n");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << damaged;
    if (!can_copy)
      fs::permissions(game.file("config"), fs::perms::owner_read | fs::perms::owner_exec);
    game.script(skip_logos);
    game.stop_after_step(past_the_menu);
    const GameRun run = game.run();
    fs::permissions(game.file("config"), fs::perms::owner_all);
    EXPECT_EQ(run.exit_code, 0) << run.output << run.log;
    EXPECT_GE(testsupport::step_of(run.trace, "push MainMenuScreen"), 0) << run.log;
    const std::string where = "line " +
                              std::to_string(1 + std::count(damaged.begin(), damaged.end(), '\n')) +
                              ": Unexpected End of File";
    EXPECT_TRUE(box_says(run, "Configuration", "\"" + path + "\" is damaged (" + where + ")"))
        << run.output;
    EXPECT_EQ(boxes_of(run, "Configuration"), 1) << run.output;
    if (can_copy) {
      EXPECT_TRUE(box_says(run, "Configuration", "kept as \"" + path + ".damaged\"")) << run.output;
      EXPECT_EQ(game.read(name + ".damaged"), damaged);
      const std::string config = game.read(name);
      EXPECT_EQ(config.find("oops"), std::string::npos) << config;
      EXPECT_NE(config.find("last_logged=\"Ann\""), std::string::npos) << config;
      const std::size_t music = config.find("<music");
      EXPECT_NE(config.find("volume=\"20\""), std::string::npos) << config;
      EXPECT_EQ(config.find("volume=\"20\""), config.find("volume=", music)) << config;
    } else {
      EXPECT_TRUE(box_says(run, "Configuration", "cannot be copied aside: Access is denied."))
          << run.output;
      EXPECT_EQ(game.read(name), damaged);
      EXPECT_FALSE(game.exists(name + ".damaged"));
    }
  }
}

// The configuration cannot be written at the exit: the settings of the run
// (here the player made in it) are lost, and the log and a box say which file
// and why.
TEST(GameApp, AConfigurationNotSavedAtTheExitIsToldWithTheReason) {
  namespace fs = std::filesystem;
  auto at = [](int step) { return std::to_string(GameHarness::time_of_step(step)); };
  const struct {
    const char* setup;
    GameHarness::User user;
  } cases[] = {
      {"config/ not writable", GameHarness::User::other},
      {"a folder in the file's place", GameHarness::User::test},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setup);
    GameHarness game(GameHarness::Config::shipped, c.user);
    const std::string name = "config/Zelvar.cfg.xml", path = game.file(name);
    const std::string before = game.read(name);
    if (c.user == GameHarness::User::other) {
      fs::permissions(game.file("config"), fs::perms::owner_read | fs::perms::owner_exec);
    } else {
      fs::remove(path);
      fs::create_directories(path + "/inside");
    }
    game.script({skip_logos[0], at(100) + " text Ann", at(105) + " key enter"});
    game.stop_after_step(150);
    const GameRun run = game.run();
    fs::permissions(game.file("config"), fs::perms::owner_all);
    EXPECT_EQ(run.exit_code, 0) << run.output << run.log;
    const std::string why = "Access is denied.";
    EXPECT_TRUE(box_says(run, "Configuration",
                         "The settings could not be saved to \"" + path + "\": " + why))
        << run.output;
    EXPECT_EQ(boxes_of(run, "Configuration"), 1) << "at the exit only\n" << run.output;
    EXPECT_NE(run.log.find("Cannot save configuration file " + path + ": " + why),
              std::string::npos)
        << run.log;
    if (c.user == GameHarness::User::other) {
      EXPECT_EQ(game.read(name), before);
    } else {
      EXPECT_TRUE(fs::is_directory(path + "/inside"));
    }
  }
}

// What the platform reports reaches the game's log, not only standard error:
// here registry settings it cannot write (their folder is missing).
TEST(GameApp, RegistrySettingsThatCannotBeSavedAreLogged) {
  GameHarness game;
  const std::string registry = game.file("missing/registry");
  game.set_environment("GORVATH_REGISTRY", registry);
  game.script({"100 end"});
  const GameRun run = game.run();
  EXPECT_EQ(run.exit_code, 0) << run.output << run.log;
  const std::string said = "registry: settings not saved: cannot write " + registry;
  EXPECT_NE(run.log.find(said), std::string::npos) << run.log;
  EXPECT_NE(run.output.find(said), std::string::npos) << run.output;
}

} // namespace

// ---- the run under hostile conditions --------------------------------------

namespace {

// Ctrl+C in a terminal ends the session as a termination and a hang-up do,
// like a log-off: the exit saves are made and the status is 0.
TEST(GameApp, AnInterruptEndsTheSessionInOrderLikeATermination) {
  const struct {
    int signal;
    const char* name;
  } cases[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameHarness game;
    game.script(skip_logos);
    const int signal = c.signal;
    game.when_log_shows("modal NewPlayerScreen", [signal](int pid) { ::kill(pid, signal); });
    const GameRun run = game.run();
    EXPECT_EQ(run.exit_code, 0) << run.output << run.log;
    const std::size_t menu = run.log.find("modal NewPlayerScreen");
    ASSERT_NE(menu, std::string::npos) << run.log;
    EXPECT_NE(run.log.find("profiles.dat.tmp' file opened.", menu), std::string::npos)
        << "the exit saves\n"
        << run.log;
    EXPECT_TRUE(game.exists("saves/profiles.dat"));
  }
}

using testsupport::FullDisk;

// Room on a disk of its own for a run folder: the program and a little more.
std::uint64_t run_folder_room() {
  return std::filesystem::file_size(testsupport::built_program("../game/gorvath")) + (8u << 20);
}

// A disk with no byte left under the run folder: the log takes nothing and
// says so once on standard error; the game still shows its menu as on a disk
// with room, and ends in order, without a crash, the player told once that
// nothing can be saved. (Filled later, the log's few lines would still find
// room in what the disk gave it before.)
TEST(GameApp, AFullDiskUnderTheRunFolderEndsTheGameInOrder) {
  FullDisk disk(run_folder_room());
  if (!disk.mounted()) GTEST_SKIP() << disk.reason();
  GameHarness game(GameHarness::Config::shipped, GameHarness::User::test, disk.path());
  game.before_start([&disk] { ASSERT_TRUE(disk.fill()); });
  // The menu, as the game shows it, taken where there is room; and as a game
  // with room on its disk shows it.
  testsupport::TempDir elsewhere;
  auto script = [&](GameHarness& g, const std::string& picture) {
    g.script({skip_logos[0], at_step(past_the_menu) + " screenshot " + elsewhere.file(picture)});
    g.stop_after_step(past_the_menu);
  };
  GameHarness with_room;
  script(with_room, "room.png");
  ASSERT_EQ(with_room.run().exit_code, 0);
  script(game, "full.png");
  const GameRun run = game.run();
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(run.output.find("Fatal Error!"), std::string::npos) << run.output;
  EXPECT_EQ(run.log, "");
  const std::string told = "gorvath.log: writing failed: There is not enough space on the disk.";
  const std::size_t first = run.output.find(told);
  EXPECT_NE(first, std::string::npos) << run.output;
  EXPECT_EQ(first, run.output.rfind(told)) << "told once\n" << run.output;
  ASSERT_TRUE(elsewhere.exists("full.png")) << run.output;
  EXPECT_TRUE(elsewhere.read("full.png") == elsewhere.read("room.png"));
  // The exit's saves each meet the full disk; the first tells it, for all.
  const std::vector<std::string> boxes = boxes_shown(run);
  ASSERT_EQ(boxes.size(), 1u) << run.output;
  const std::string caption = boxes[0].substr(0, boxes[0].find(" over "));
  EXPECT_TRUE(box_says(run, caption, "There is not enough space on the disk.")) << run.output;
  EXPECT_TRUE(box_says(run, caption, "Nothing can be saved while the disk is full.")) << run.output;
}

// Under a file-size limit a save that would grow past it fails as on a full
// disk, with its own reason: the player is told which file and why, play
// goes on, and the exit saves are made. (The limit's signal would end the
// game at the save.)
TEST(GameApp, ASaveBeyondTheFileSizeLimitIsToldAndPlayGoesOn) {
  GameHarness game;
  make_ann(game);
  // 16 KB in blocks of 512 bytes: the players and the statistics fit, a
  // saved game does not.
  game.shell_before("ulimit -f 32");
  game.script(joined(joined(start_a_game(), {at_step(120, "key f2")}), leave_through_the_break(140)));
  game.stop_after_step(200);
  const GameRun run = game.run();
  EXPECT_EQ(run.exit_code, 0) << run.output << run.log;
  EXPECT_EQ(boxes_of(run, "Saved game"), 1) << run.output;
  EXPECT_TRUE(box_says(run, "Saved game", "game could not be saved to \"saves/autosave/")) << run.output;
  EXPECT_TRUE(box_says(run, "Saved game", "The file would grow beyond the largest size allowed for it."))
      << run.output;
  const int left = testsupport::step_of(run.trace, "pop GameScreen");
  EXPECT_GE(left, 150) << "played on to the break's exit\n" << run.log;
  const std::size_t menu = run.log.find("pop GameScreen");
  ASSERT_NE(menu, std::string::npos) << run.log;
  EXPECT_NE(run.log.find("profiles.dat.tmp' file opened.", menu), std::string::npos)
      << "the exit saves\n"
      << run.log;
  EXPECT_NE(game.read("config/Zelvar.cfg.xml").find("last_logged=\"Ann\""), std::string::npos);
}

// Standard output and error a pipe whose reader is gone: what the game
// writes there fails, and the game goes on. Here the boxes of the exit's
// failed saves are written there; the run still ends in order.
TEST(GameApp, AnOutputNobodyReadsEndsNoRun) {
  GameHarness game;
  std::ofstream(game.file("saves")) << "a file where the folder should be";
  // Opened for reading and writing, then the reading end closed: a pipe
  // nobody can read any more.
  const std::string pipe = game.file("pipe");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  game.shell_before("exec 3<>'" + pipe + "' 4>'" + pipe + "' 3<&-\nexec >&4 4>&-");
  game.script(skip_logos);
  game.stop_after_step(past_the_menu);
  const GameRun run = game.run();
  EXPECT_EQ(run.exit_code, 0) << run.log;
  EXPECT_EQ(run.output, "") << "nothing reaches the harness";
  EXPECT_GE(testsupport::step_of(run.trace, "push MainMenuScreen"), 0) << run.log;
  // The players are saved last, after the statistics' box.
  EXPECT_NE(run.log.find("Cannot save profiles to ./saves/profiles.dat"), std::string::npos)
      << run.log;
}

// A run folder whose name holds a '\': the folder is the system's name, used
// as it is. The configuration in it is read and written there, the log goes
// there, and the registry into the configuration folder it is given; no
// folder is made of the name's pieces.
TEST(GameApp, ARunFolderWhoseNameHoldsABackslashIsUsedAsItIs) {
  namespace fs = std::filesystem;
  testsupport::TempDir parent;
  const std::string named = parent.file("back\\slash run");
  fs::create_directory(named);
  GameHarness game(GameHarness::Config::shipped, GameHarness::User::test, named);
  game.set_config("music/@volume", "20");
  game.set_environment("GORVATH_REGISTRY", "");
  game.set_environment("XDG_CONFIG_HOME", game.file("settings"));
  game.script({skip_logos[0], at_step(100, "text Ann"), at_step(105, "key enter")});
  game.stop_after_step(150);
  const GameRun run = game.run();
  EXPECT_EQ(run.exit_code, 0) << run.output << run.log;
  EXPECT_NE(run.log.find("push MainMenuScreen"), std::string::npos) << "the log in the run folder";
  EXPECT_EQ(run.log.find("Cannot load configuration"), std::string::npos) << run.log;
  const std::string config = game.read("config/Zelvar.cfg.xml");
  EXPECT_NE(config.find("last_logged=\"Ann\""), std::string::npos) << config;
  EXPECT_NE(config.find("volume=\"20\""), std::string::npos) << "the one read\n" << config;
  EXPECT_TRUE(game.exists("saves/profiles.dat"));
  EXPECT_TRUE(game.exists("settings/gorvath/registry"));
  std::vector<std::string> entries;
  for (const fs::directory_entry& e : fs::directory_iterator(parent.path()))
    entries.push_back(e.path().filename().string());
  EXPECT_EQ(entries, std::vector<std::string>{"back\\slash run"});
}

// A run folder the player may not write (an install of root's): the log goes
// to a folder of the player's own, the runtime folder's or one made private
// in the temporary folder. Links another user planted in the shared
// temporary folder under the log's names lead nowhere: the file of the
// player's they point at stays as it was.
TEST(GameApp, ALogWithNowhereElseToGoShunsLinksPlantedInTheSharedTemporaryFolder) {
  namespace fs = std::filesystem;
  const passwd* nobody = ::getpwnam("nobody");
  const bool as_root = ::geteuid() == 0;
  if (as_root && nobody == nullptr) GTEST_SKIP() << "no user \"nobody\" to run the game as";
  const uid_t player = as_root ? nobody->pw_uid : ::getuid();
  const gid_t group = as_root ? nobody->pw_gid : ::getgid();
  for (const bool runtime_folder : {false, true}) {
    SCOPED_TRACE(runtime_folder ? "with a runtime folder" : "without a runtime folder");
    testsupport::TempDir shared("/tmp"), runtime("/tmp"), players("/tmp");
    fs::permissions(shared.path(), fs::perms::all | fs::perms::sticky_bit);
    // The player's own file, that every planted link points at.
    players.write("notes.txt", "the player's own words");
    const std::string notes = players.file("notes.txt");
    for (const std::string& path : {players.path(), notes, runtime.path()})
      ASSERT_EQ(::chown(path.c_str(), player, group), 0) << path;
    const std::vector<std::string> planted = {"gorvath.log", "gorvath.prev.log", "gorvath_1.log"};
    for (const std::string& name : planted) fs::create_symlink(notes, shared.file(name));

    GameHarness game(GameHarness::Config::shipped, GameHarness::User::other);
    // What the player writes besides the log stays writable.
    for (const char* folder : {"saves", "cached"}) fs::create_directory(game.file(folder));
    game.set_environment("GORVATH_REGISTRY", game.file("saves/registry"));
    game.set_environment("TMPDIR", shared.path());
    game.set_environment("XDG_RUNTIME_DIR", runtime_folder ? runtime.path() : "");
    fs::permissions(game.folder(), fs::perms::owner_read | fs::perms::owner_exec |
                                       fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec);
    game.script(skip_logos);
    game.stop_after_step(past_the_menu);
    const GameRun run = game.run();
    EXPECT_EQ(run.exit_code, 0) << run.output;

    EXPECT_EQ(players.read("notes.txt"), "the player's own words");
    for (const std::string& name : planted) {
      ASSERT_TRUE(fs::is_symlink(shared.file(name))) << name;
      EXPECT_EQ(fs::read_symlink(shared.file(name)), notes) << name;
    }
    EXPECT_FALSE(game.exists("gorvath.log"));
    const std::string own =
        runtime_folder ? runtime.file("gorvath") : shared.file("gorvath-" + std::to_string(player));
    struct stat st {};
    ASSERT_EQ(::lstat(own.c_str(), &st), 0) << own;
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, player);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    std::ifstream in(own + "/gorvath.log", std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("push LogoScreen 1"), std::string::npos) << log;
    EXPECT_NE(log.find("profiles.dat.tmp' file opened."), std::string::npos) << log;
    // The shared folder holds the links and, without a runtime folder, the
    // player's private one; nothing else.
    std::size_t entries = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(shared.path())) {
      (void)e;
      ++entries;
    }
    EXPECT_EQ(entries, planted.size() + (runtime_folder ? 0 : 1));
  }
}

// A FIFO or a device in the place of a file the game reads at its start: a
// FIFO would hold the start for good, a device would be read (or copied
// aside) without end. Each is told and left as it is, as a file that cannot
// be read is.
TEST(GameApp, WhatIsNoRegularFileInAFilesPlaceIsToldAndLeftAsItIs) {
  namespace fs = std::filesystem;
  const struct {
    const char* file;
    const char* target; // of a link; null for a FIFO
    const char* caption; // of the box; null where the log tells it
  } cases[] = {
      {"saves/profiles.dat", nullptr, "Players"},
      {"saves/stats.dat", nullptr, "Statistics"},
      {"config/Zelvar.cfg.xml", nullptr, "Configuration"},
      {"registry", nullptr, nullptr},
      {"saves/profiles.dat", "/dev/urandom", "Players"},
      {"saves/stats.dat", "/dev/zero", "Statistics"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.target ? std::string(" -> ") + c.target : " (FIFO)"));
    GameHarness game;
    // Should a copy go on without end, it fails at this size instead of
    // filling the disk.
    const testsupport::FileSizeLimit limit(64 << 20);
    const std::string path = game.file(c.file);
    fs::create_directories(fs::path(path).parent_path());
    fs::remove(path);
    if (c.target != nullptr)
      ASSERT_EQ(::symlink(c.target, path.c_str()), 0);
    else
      ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    game.script(skip_logos);
    game.stop_after_step(past_the_menu);
    const GameRun run = game.run();
    EXPECT_EQ(run.exit_code, 0) << run.output << run.log;
    EXPECT_EQ(run.trace.size(), 6u) << "the menu still comes: " << run.log;
    if (c.caption != nullptr) {
      EXPECT_TRUE(box_says(run, c.caption, c.file)) << run.output;
      EXPECT_TRUE(box_says(run, c.caption, "cannot be read: Access is denied.")) << run.output;
    } else {
      EXPECT_NE((run.log + run.output).find("cannot read " + path + " (Access is denied.)"), std::string::npos)
          << run.output << run.log;
    }
    EXPECT_EQ(fs::symlink_status(path).type(), c.target ? fs::file_type::symlink : fs::file_type::fifo);
    EXPECT_FALSE(game.exists(std::string(c.file) + ".damaged"));
  }
}

// The players' saves kept in another folder (one kept in step with another
// machine, say), each linked where the game looks for it: a session saves
// through the links into the files they lead to, and the links stay.
TEST(GameApp, SavesThatAreLinksAreSavedWhereTheyLeadAndStayLinks) {
  namespace fs = std::filesystem;
  GameHarness game;
  make_ann(game);
  testsupport::TempDir elsewhere;
  const std::string away = fs::path(elsewhere.path()).filename().string();
  const struct {
    const char* file;
    const char* kept; // its name in the other folder
    std::string link; // what the link holds
    const char* holds; // what the session leaves in it
  } cases[] = {
      {"saves/profiles.dat", "profiles.dat", elsewhere.file("profiles.dat"), "Bob"},
      {"saves/stats.dat", "stats.dat", "../../" + away + "/stats.dat", nullptr},
      // A link to a link, relative, beside the file.
      {"config/Zelvar.cfg.xml", "Zelvar.cfg.xml", elsewhere.file("settings"), "last_logged=\"Bob\""},
  };
  ASSERT_EQ(::symlink("Zelvar.cfg.xml", elsewhere.file("settings").c_str()), 0);
  std::vector<std::uint64_t> old_file;
  for (const auto& c : cases) {
    fs::rename(game.file(c.file), elsewhere.file(c.kept));
    ASSERT_EQ(::symlink(c.link.c_str(), game.file(c.file).c_str()), 0) << c.file;
    struct stat st {};
    ASSERT_EQ(::stat(elsewhere.file(c.kept).c_str(), &st), 0);
    old_file.push_back(st.st_ino);
  }
  // Bob joins: log off, a new player.
  game.script({skip_logos[0], at_step(40, click(spot::logoff)), at_step(50, click(spot::select_new)),
               at_step(60, "text Bob"), at_step(70, click(spot::new_ok))});
  game.stop_after_step(150);
  const GameRun run = game.run();
  EXPECT_EQ(run.exit_code, 0) << run.output << run.log;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.file);
    ASSERT_TRUE(fs::is_symlink(game.file(c.file))) << "the link was replaced";
    EXPECT_EQ(fs::read_symlink(game.file(c.file)).string(), c.link);
    struct stat st {};
    ASSERT_EQ(::stat(elsewhere.file(c.kept).c_str(), &st), 0);
    EXPECT_NE(st.st_ino, old_file[i]) << "not saved where the link leads";
    if (c.holds != nullptr) {
      EXPECT_NE(elsewhere.read(c.kept).find(c.holds), std::string::npos);
    }
  }
  EXPECT_NE(elsewhere.read("profiles.dat").find("Ann"), std::string::npos);
  EXPECT_TRUE(fs::is_symlink(elsewhere.file("settings")));
  // Nothing left behind on either side of the links.
  for (const std::string& folder : {elsewhere.path(), game.file("saves"), game.file("config")})
    for (const fs::directory_entry& e : fs::directory_iterator(folder))
      EXPECT_NE(e.path().extension(), ".tmp") << e.path();
}

// A FIFO where the game reads or writes a file in play: its music, the demo
// it records, a screenshot, its input script. None is waited on: the game
// starts and ends as before, says what it could not do, and leaves the FIFO
// as it is.
TEST(GameApp, AFifoWhereTheGameReadsOrWritesInPlayHoldsNothing) {
  namespace fs = std::filesystem;
  const struct {
    const char* name;
    const char* fifo; // in the run folder
    std::vector<std::string> arguments;
    std::vector<std::string> script; // none: the FIFO is the script
    const char* said;                // in the log or the output
  } cases[] = {
      {"music", "data/music/theme1.ogg", {}, skip_logos,
       "Music file \"data/music/theme1.ogg\" of the playlist data/music/playlist.txt cannot be "
       "loaded: Access is denied."},
      {"demo", "kitapp.dmo.tmp", {"-record"}, skip_logos,
       "Failed to write demo kitapp.dmo: Access is denied."},
      {"screenshot", "shot.png", {}, {skip_logos[0], at_step(60, "screenshot shot.png")},
       "no screenshot written to shot.png"},
      {"input script", "input-fifo", {}, {}, "input-fifo: cannot be read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameHarness game;
    const std::string path = game.file(c.fifo);
    if (std::string(c.fifo).rfind("data/", 0) == 0) game.replace_data_file(c.fifo + 5, "");
    fs::remove(path);
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    game.arguments(c.arguments);
    game.set_environment("GORVATH_DEBUG_OUTPUT", "1");
    if (c.script.empty()) {
      game.set_environment("GORVATH_INPUT_SCRIPT", path);
    } else {
      game.script(c.script);
      game.stop_after_step(past_the_menu);
    }
    // A FIFO waited on would hold the run: it fails within this time instead.
    const GameRun run = game.run(120000);
    EXPECT_EQ(run.exit_code, 0) << run.output << run.log;
    if (!c.script.empty()) {
      EXPECT_NE(testsupport::step_of(run.trace, "push MainMenuScreen"), -1) << run.log;
    }
    EXPECT_NE((run.log + run.output).find(c.said), std::string::npos)
        << c.said << "\n" << run.output << run.log;
    EXPECT_EQ(fs::symlink_status(path).type(), fs::file_type::fifo);
  }
}

// A saved game that is a link to a device: continued, it is told and held as
// a file that cannot be read, and never copied aside (the copy would not end); a new
// game is played instead.
TEST(GameApp, ASavedGameThatIsNoRegularFileIsToldAndNeverCopied) {
  namespace fs = std::filesystem;
  GameHarness game;
  make_ann(game);
  // Play, start the first sub-level, close its help, and save with F2.
  game.script({skip_logos[0], at_step(60, click(spot::play)), at_step(80, click(spot::map_start)),
               at_step(110, click(spot::bottom_ok)), at_step(200, "key f2")});
  game.stop_after_step(260);
  ASSERT_EQ(game.run().exit_code, 0);
  std::string save;
  for (const fs::directory_entry& e : fs::directory_iterator(game.file("saves/autosave")))
    if (!e.path().has_extension()) save = e.path().string();
  ASSERT_FALSE(save.empty()) << "no saved game";

  // Should the copy go on without end, it fails at this size instead of
  // filling the disk.
  const testsupport::FileSizeLimit limit(64 << 20);
  for (const char* device : {"/dev/zero", "/dev/urandom"}) {
    SCOPED_TRACE(device);
    fs::remove(save);
    ASSERT_EQ(::symlink(device, save.c_str()), 0);
    // Play, and continue the saved game.
    game.script({skip_logos[0], at_step(60, click(spot::play)),
                 at_step(80, click(spot::dialog_first))});
    game.stop_after_step(160);
    const GameRun run = game.run();
    EXPECT_EQ(run.exit_code, 0) << run.output << run.log;
    EXPECT_NE(testsupport::step_of(run.trace, "push GameScreen"), -1) << run.log;
    EXPECT_TRUE(box_says(run, "Saved game", "cannot be read: Access is denied.")) << run.output;
    EXPECT_TRUE(box_says(run, "Saved game", "no game is saved over it in this run.")) << run.output;
    EXPECT_FALSE(fs::exists(save + ".damaged"));
    EXPECT_FALSE(fs::exists(save + ".damaged.tmp"));
  }
}

// One run folder, one running game, whatever the environment says: a copy
// started from another session (here without a runtime folder of its own,
// where the first has one) would share the players file, and the last to
// save would drop the other's new player. It is refused as any second copy
// is: it ends at once with status 0 and says nothing.
TEST(GameApp, ASecondCopyOnOneRunFolderIsRefusedWhateverItsRuntimeFolder) {
  namespace fs = std::filesystem;
  GameHarness game;
  for (const char* folder : {"session", "tmp"}) fs::create_directory(game.file(folder));
  // The first copy makes Ann and stays, holding whatever it holds, until the
  // second has come and gone; then it is ended as a log-off would.
  game.set_environment("XDG_RUNTIME_DIR", game.file("session"));
  auto at = [](int step) { return std::to_string(GameHarness::time_of_step(step)); };
  game.script({skip_logos[0], at(100) + " text Ann", at(105) + " key enter"});
  RunningGame running(game, "pop NewPlayerScreen");
  ASSERT_TRUE(running.running()) << "the first copy ended before it made Ann\n"
                                 << running.end().output;

  game.set_environment("XDG_RUNTIME_DIR", "");
  game.set_environment("TMPDIR", game.file("tmp"));
  game.script({skip_logos[0], at(100) + " text Bob", at(105) + " key enter"});
  game.stop_after_step(150);
  const GameRun second = game.run();
  const GameRun& first = running.end();

  EXPECT_EQ(first.exit_code, 0) << first.output << first.log;
  EXPECT_NE(testsupport::step_of(first.trace, "push MainMenuScreen"), -1) << first.log;
  EXPECT_EQ(second.exit_code, 0) << second.output;
  EXPECT_EQ(second.output.find("[message box]"), std::string::npos) << second.output;
  // Every log but the first copy's: the second showed nothing.
  bool second_ran = false;
  for (const fs::directory_entry& e : fs::directory_iterator(game.folder())) {
    const std::string name = e.path().filename().string();
    if (name.rfind("gorvath", 0) == 0 && name != "gorvath.log" && e.path().extension() == ".log" &&
        game.read(name).find("push LogoScreen") != std::string::npos)
      second_ran = true;
  }
  EXPECT_FALSE(second_ran) << "the second copy started a game of its own";
  // No player is lost: every one a copy made is in the file.
  const std::string players = game.read("saves/profiles.dat");
  EXPECT_NE(players.find("Ann"), std::string::npos);
  if (second_ran) {
    EXPECT_NE(players.find("Bob"), std::string::npos) << "Bob was lost";
  }
}

// The registry is one file per user, shared by copies in other run folders.
// While the first copy runs, changing nothing, a second copy elsewhere turns
// the music down and ends; the first one's end keeps the second's volume.
TEST(GameApp, ACopyEndingLaterKeepsTheRegistryValuesAnotherCopyChanged) {
  GameHarness first, second;
  const std::string registry = first.file("registry");
  second.set_environment("GORVATH_REGISTRY", registry);
  // Both have run before: the registry holds their volume.
  make_ann(first);
  make_ann(second);
  ASSERT_EQ(registry_dword(first.read("registry"), "MusicVolume"), 50) << first.read("registry");

  // The first copy, once at the menu, has read the registry; it stays there
  // until the second has come and gone.
  first.script({skip_logos[0]});
  RunningGame running(first, "push MainMenuScreen");
  ASSERT_TRUE(running.running()) << "the first copy ended before the menu\n"
                                 << running.end().output;

  // Options; the music bar's thumb dragged from the middle near its left
  // end, as a player would; OK.
  auto xy = [](Spot s) { return std::to_string(s.x) + " " + std::to_string(s.y); };
  const Spot from{spot::bar_left + spot::bar_width / 2, spot::music_y};
  const Spot to{spot::bar_left + 40, spot::music_y};
  std::vector<std::string> lines = {skip_logos[0], at_step(40, "move " + xy(spot::options)),
                                    at_step(41, click(spot::options)), at_step(60, "move " + xy(from)),
                                    at_step(61, "down left " + xy(from))};
  for (int i = 1; i <= 4; ++i)
    lines.push_back(at_step(61 + i, "move " + xy({from.x + (to.x - from.x) * i / 4, to.y})));
  lines.push_back(at_step(66, "up left " + xy(to)));
  lines.push_back(at_step(80, "move " + xy(spot::options_ok)));
  lines.push_back(at_step(81, click(spot::options_ok)));
  second.script(lines);
  second.stop_after_step(120);
  const GameRun second_run = second.run();
  EXPECT_EQ(second_run.exit_code, 0) << second_run.output << second_run.log;
  const long chosen = music_volume_of(second);
  EXPECT_EQ(registry_dword(first.read("registry"), "MusicVolume"), chosen) << first.read("registry");

  const GameRun& first_run = running.end();
  EXPECT_EQ(first_run.exit_code, 0) << first_run.output << first_run.log;
  ASSERT_GE(chosen, 0);
  ASSERT_LT(chosen, 50) << "the music bar was not dragged";
  EXPECT_EQ(music_volume_of(first), 50);
  EXPECT_EQ(registry_dword(first.read("registry"), "MusicVolume"), chosen) << first.read("registry");
}

} // namespace

namespace {

// Failed saves told to the player, damaged files told, a saved game that
// cannot be read held: the game played as a player would, through the menus.


// A game that cannot be saved in play (F2) or when left through the break:
// the player is told which file and why, once, and play goes on.
TEST(GameApp, ARunningGameThatCannotBeSavedIsToldOnceAndPlayGoesOn) {
  const struct {
    const char* name;
    std::vector<std::string> in_play;
  } cases[] = {
      {"F2 twice, then the break", {at_step(120, "key f2"), at_step(130, "key f2")}},
      {"the break alone", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameHarness game;
    make_ann(game);
    std::filesystem::remove_all(game.file("saves/autosave"));
    std::ofstream(game.file("saves/autosave")) << "a file where the folder should be";
    game.script(joined(joined(start_a_game(), c.in_play), leave_through_the_break(140)));
    game.stop_after_step(200);
    const GameRun run = game.run();
    EXPECT_EQ(run.exit_code, 0) << run.output << run.log;
    EXPECT_EQ(boxes_of(run, "Saved game"), 1) << run.output;
    EXPECT_TRUE(box_says(run, "Saved game", "game could not be saved to \"saves/autosave/")) << run.output;
    EXPECT_TRUE(box_says(run, "Saved game", "The path does not exist.")) << run.output;
    // Played on to the break, whose exit brought the main menu back.
    EXPECT_GE(testsupport::step_of(run.trace, "modal GameBreakScreen"), 140) << run.log;
    EXPECT_GE(testsupport::step_of(run.trace, "pop GameScreen"), 150) << run.log;
  }
}

// A saved game continued is removed at once; when the game cannot be saved
// again, the player learns at the break that it was not kept.
TEST(GameApp, AContinuedGameThatCannotBeKeptIsToldAtTheBreak) {
  GameHarness game;
  const std::string saved = leave_a_saved_game(game);
  ASSERT_FALSE(saved.empty());
  // Its next save cannot be written where a folder stands.
  std::filesystem::create_directory(game.file(saved + ".tmp"));
  game.script(joined({skip_logos[0], at_step(40, click(spot::play)), at_step(50, click(spot::dialog_first)),
                      at_step(90, click({400, 300}))},
                     leave_through_the_break(110)));
  game.stop_after_step(160);
  const GameRun run = game.run();
  EXPECT_EQ(run.exit_code, 0) << run.output << run.log;
  EXPECT_FALSE(game.exists(saved)) << "continued, so removed";
  EXPECT_TRUE(box_says(run, "Saved game", "could not be saved to \"" + saved + "\": Access is denied."))
      << run.output;
}

// A save of the menus that fails (a new player, the best results) is told
// once, whatever repeats it, and the game goes on.
TEST(GameApp, AMenuSaveThatFailsIsToldOnceAndTheGameGoesOn) {
  const struct {
    const char* name;
    std::function<void(GameHarness&)> set_up;
    std::vector<std::string> script;
    const char* caption;
    std::string said;
  } cases[] = {
      // Saved again at the exit, failing the same way.
      {"a new player, saves a file",
       [](GameHarness& game) { std::ofstream(game.file("saves")) << "a file where the folder should be"; },
       {skip_logos[0], at_step(100, "text Ann"), at_step(105, "key enter")},
       "Players",
       "players could not be saved to \"./saves/profiles.dat\": The path does not exist."},
      // The screen fills an empty table with its five default entries, each
      // saved.
      {"the best results, written where a folder stands",
       [](GameHarness& game) {
         make_ann(game);
         std::filesystem::create_directories(game.file("saves/results.bin.tmp"));
       },
       {skip_logos[0], at_step(40, click(spot::results)), at_step(60, "key escape")},
       "Best results",
       "best results could not be saved to \"saves/results.bin\": Access is denied."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameHarness game;
    c.set_up(game);
    game.script(c.script);
    game.stop_after_step(150);
    const GameRun run = game.run();
    EXPECT_EQ(run.exit_code, 0) << run.output << run.log;
    EXPECT_EQ(boxes_of(run, c.caption), 1) << run.output;
    EXPECT_TRUE(box_says(run, c.caption, c.said)) << run.output;
    EXPECT_EQ(run.output.find("vorsk::io::Failure"), std::string::npos) << run.output;
    EXPECT_EQ(testsupport::step_of(run.trace, "pop MainMenuScreen"), -1) << "the menu stays: " << run.log;
  }
}

// A save file cut short is copied aside before the game writes over it, and
// the player is told which file and where its bytes are kept.
TEST(GameApp, ADamagedSaveFileIsToldWithWhereItsCopyIs) {
  GameHarness game;
  make_ann(game);
  // The best results screen fills and saves the table.
  game.script({skip_logos[0], at_step(40, click(spot::results)), at_step(60, "key escape")});
  game.stop_after_step(100);
  ASSERT_EQ(game.run().exit_code, 0);
  const struct {
    const char* file;
    const char* caption;
    const char* what;
    std::string named; // as the game names it
    const char* why;    // the end of the file met before its data
  } cases[] = {
      {"saves/results.bin", "Best results", "The best results file", "saves/results.bin",
       "it does not read whole"},
      {"saves/stats.dat", "Statistics", "The statistics file", "./saves/stats.dat",
       "cut short: the data ends too soon"},
      // Last: the players before the damage are all that is left.
      {"saves/profiles.dat", "Players", "The players file", "./saves/profiles.dat",
       "cut short: the data ends too soon"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string whole = game.read(c.file);
    ASSERT_GT(whole.size(), 40u);
    const std::string cut = whole.substr(0, whole.size() / 2);
    std::ofstream(game.file(c.file), std::ios::binary | std::ios::trunc) << cut;
    game.script(skip_logos);
    game.stop_after_step(past_the_menu);
    const GameRun run = game.run();
    EXPECT_EQ(run.exit_code, 0) << run.output << run.log;
    EXPECT_TRUE(box_says(run, c.caption, std::string(c.what) + " \"" + c.named + "\" is damaged")) << run.output;
    EXPECT_TRUE(box_says(run, c.caption, std::string("is damaged (") + c.why)) << run.output;
    EXPECT_EQ(box_text(run, c.caption).find("i/o error"), std::string::npos) << run.output;
    EXPECT_TRUE(box_says(run, c.caption, "kept as \"" + c.named + ".damaged\".")) << run.output;
    EXPECT_EQ(game.read(std::string(c.file) + ".damaged"), cut);
  }
}

// A saved game the player may not read is neither loaded, copied, written
// over nor removed in that run: "Continue" tells why, and F2 and the break
// leave it as it is.
TEST(GameApp, ASavedGameThatCannotBeReadIsHeldAndNeverWrittenOver) {
  namespace fs = std::filesystem;
  GameHarness game(GameHarness::Config::shipped, GameHarness::User::other);
  const std::string saved = leave_a_saved_game(game);
  ASSERT_FALSE(saved.empty());
  const std::string before = game.read(saved);
  fs::permissions(game.file(saved), fs::perms::none);
  game.script(joined({skip_logos[0], at_step(40, click(spot::play)), at_step(50, click(spot::dialog_first)),
                      at_step(100, "key f2")},
                     leave_through_the_break(110)));
  game.stop_after_step(160);
  const GameRun run = game.run();
  EXPECT_EQ(run.exit_code, 0) << run.output << run.log;
  EXPECT_EQ(boxes_of(run, "Saved game"), 1) << run.output;
  EXPECT_TRUE(box_says(run, "Saved game", "\"" + saved + "\" cannot be read: Access is denied.")) << run.output;
  EXPECT_TRUE(box_says(run, "Saved game", "no game is saved over it in this run.")) << run.output;
  // Still the very file: one written beside it and renamed over it would
  // have a mode of its own.
  EXPECT_EQ(fs::status(game.file(saved)).permissions(), fs::perms::none);
  fs::permissions(game.file(saved), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(game.read(saved), before);
  EXPECT_FALSE(game.exists(saved + ".damaged"));
}

// A disk that fails under a damaged players file: the read that copies it
// aside stops at a bad spot past the first 64 KB. What did not reach the copy
// is nowhere else, so there is no copy: the file is held, the box says so
// (never that it is kept), and the players of the run are not written over it.
TEST(GameApp, APlayersFileThatCannotBeCopiedWholeIsHeldAndToldSo) {
  GameHarness game;
  const std::string name = "saves/profiles.dat";
  std::filesystem::create_directories(game.file("saves"));
  std::string damaged(201536, '\0');
  for (std::size_t i = 0; i < damaged.size(); ++i) damaged[i] = char((i * 131 + i / 256 * 17) ^ 0x5a);
  std::ofstream(game.file(name), std::ios::binary | std::ios::trunc) << damaged;
  game.set_environment("GORVATH_BAD_SPOT", "65536:" + game.file(name));
  // Cat is made a player in the run.
  game.script({skip_logos[0], at_step(100, "text Cat"), at_step(105, "key enter")});
  game.stop_after_step(150);
  const GameRun run = game.run();
  EXPECT_EQ(run.exit_code, 0) << run.output << run.log;
  EXPECT_EQ(boxes_of(run, "Players"), 1) << run.output;
  EXPECT_TRUE(box_says(run, "Players", "The players file \"./" + name + "\" is damaged")) << run.output;
  EXPECT_TRUE(box_says(run, "Players", "and cannot be copied aside:")) << run.output;
  EXPECT_TRUE(box_says(run, "Players", "It is left untouched, and changes to the players in this run are not saved."))
      << run.output;
  EXPECT_FALSE(box_says(run, "Players", "kept as")) << run.output;
  EXPECT_NE(game.read("config/Zelvar.cfg.xml").find("last_logged=\"Cat\""), std::string::npos)
      << "Cat was made";
  EXPECT_EQ(game.read(name), damaged);
  for (const char* left : {".damaged", ".damaged.tmp", ".damaged.2"})
    EXPECT_FALSE(game.exists(name + left)) << left;
}

// Every save damaged twice, in two runs: each damage is kept in a copy of its
// own, the first copy is never written over, and the boxes of the second run
// name the copies it made.
TEST(GameApp, ASecondDamageIsKeptBesideTheFirstNeverOverIt) {
  GameHarness game;
  make_ann(game);
  // The best results screen fills and saves the table.
  game.script({skip_logos[0], at_step(40, click(spot::results)), at_step(60, "key escape")});
  game.stop_after_step(100);
  ASSERT_EQ(game.run().exit_code, 0);
  struct Case {
    const char* file;
    const char* caption;
    std::string named; // as the game names it
    std::string damaged[2];
  };
  std::vector<Case> cases = {
      {"saves/profiles.dat", "Players", "./saves/profiles.dat", {}},
      {"saves/stats.dat", "Statistics", "./saves/stats.dat", {}},
      {"saves/results.bin", "Best results", "saves/results.bin", {}},
      {"config/Zelvar.cfg.xml", "Configuration", game.file("config/Zelvar.cfg.xml"), {}},
  };
  for (Case& c : cases) {
    const std::string whole = game.read(c.file);
    ASSERT_GT(whole.size(), 40u) << c.file;
    if (c.caption == std::string("Configuration")) {
      // A quote left open after the players' part: the player stays.
      const std::size_t at = whole.find("  <render");
      ASSERT_NE(at, std::string::npos) << whole;
      c.damaged[0] = std::string(whole).insert(at, "  <render oops=\"\r\n");
      c.damaged[1] = std::string(whole).insert(at, "  <render again=\"\r\n");
    } else {
      c.damaged[0] = whole.substr(0, whole.size() / 2);
      c.damaged[1] = whole.substr(0, whole.size() / 3);
    }
  }
  for (int damage = 0; damage < 2; ++damage) {
    SCOPED_TRACE(damage == 0 ? "damaged once" : "damaged again");
    for (const Case& c : cases)
      std::ofstream(game.file(c.file), std::ios::binary | std::ios::trunc) << c.damaged[damage];
    game.script(skip_logos);
    game.stop_after_step(past_the_menu);
    const GameRun run = game.run();
    EXPECT_EQ(run.exit_code, 0) << run.output << run.log;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.file);
      const std::string copy = std::string(c.file) + (damage == 0 ? ".damaged" : ".damaged.2");
      const std::string named = c.named + (damage == 0 ? ".damaged" : ".damaged.2");
      EXPECT_TRUE(box_says(run, c.caption, "\"" + c.named + "\" is damaged")) << run.output;
      EXPECT_TRUE(box_says(run, c.caption, "kept as \"" + named + "\"")) << run.output;
      EXPECT_EQ(game.read(copy), c.damaged[damage]);
      EXPECT_EQ(game.read(std::string(c.file) + ".damaged"), c.damaged[0]);
      EXPECT_FALSE(game.exists(std::string(c.file) + ".damaged.3"));
    }
  }
}

} // namespace

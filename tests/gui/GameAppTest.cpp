// The real game, run headless from a folder of its own on the generated data.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "GameHarness.h"
#include "e2e/Walk.h"
#include "support/ChildProcess.h"
#include "vorsk/File.h"

namespace {

using testsupport::GameHarness;
using testsupport::GameRun;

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

TEST(GameApp, AChangeUnderTheSharedDataIsRefusedAndFailsTheTest) {
  GameHarness game;
  game.set_config("data/@stats_file", "data/stats.dat");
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
  EXPECT_NE(run.refused_writes[0].find("/data/stats.dat"), std::string::npos) << run.refused_writes[0];
  ASSERT_EQ(failures.size(), int(run.refused_writes.size()));
  EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find("stats.dat"), std::string::npos);
  EXPECT_FALSE(game.exists("data/stats.dat"));
  EXPECT_NE(run.log.find("Cannot save the statistics"), std::string::npos) << run.log;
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

// The text of the first box of that caption in the run's output, without
// the breaks the box puts between its lines (a blank or nothing, when a long
// path is cut); empty when none was shown.
std::string box_text(const GameRun& run, const std::string& caption) {
  const std::size_t at = run.output.find("[message box] \"" + caption + "\"");
  if (at == std::string::npos) return std::string();
  std::istringstream lines(run.output.substr(run.output.find('\n', at) + 1));
  std::string text, line;
  while (std::getline(lines, line) && !line.empty() && line[0] != '[') text += line;
  return text;
}

// Whether the box says `words`, wherever its lines break.
bool box_says(const GameRun& run, const std::string& caption, std::string words) {
  std::string text = box_text(run, caption);
  for (std::string* s : {&text, &words}) s->erase(std::remove(s->begin(), s->end(), ' '), s->end());
  return text.find(words) != std::string::npos;
}

// A run that makes the player Ann, and with her every save file.
void make_ann(GameHarness& game) {
  auto at = [](int step) { return std::to_string(GameHarness::time_of_step(step)); };
  game.script({skip_logos[0], at(100) + " text Ann", at(105) + " key enter"});
  game.stop_after_step(150);
  const GameRun run = game.run();
  ASSERT_EQ(run.exit_code, 0) << run.log;
  ASSERT_NE(game.read("config/Zelvar.cfg.xml").find("last_logged=\"Ann\""), std::string::npos);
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
       {"section app, attribute dt: \"5\" is no step length (above 0, at most 1); 0.032 is used"},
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

// Failed saves told to the player, damaged files told, a saved game that
// cannot be read held: the game played as a player would, through the menus.

using e2e::Spot;
namespace spot = e2e::at;

std::string at_step(int step, const std::string& event) {
  return std::to_string(GameHarness::time_of_step(step)) + " " + event;
}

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

int boxes_shown(const GameRun& run, const std::string& caption) {
  int n = 0;
  const std::string head = "[message box] \"" + caption + "\"";
  for (std::size_t at = run.output.find(head); at != std::string::npos; at = run.output.find(head, at + 1))
    ++n;
  return n;
}

// The player's saved game ("saves/autosave/<id>"); empty when none.
std::string saved_game(const GameHarness& game) {
  namespace fs = std::filesystem;
  if (!fs::is_directory(game.file("saves/autosave"))) return std::string();
  for (const fs::directory_entry& e : fs::directory_iterator(game.file("saves/autosave")))
    if (!e.path().has_extension()) return "saves/autosave/" + e.path().filename().string();
  return std::string();
}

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
    EXPECT_EQ(boxes_shown(run, "Saved game"), 1) << run.output;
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
  make_ann(game);
  game.script(joined(start_a_game(), leave_through_the_break(120)));
  game.stop_after_step(160);
  ASSERT_EQ(game.run().exit_code, 0);
  const std::string saved = saved_game(game);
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
    EXPECT_EQ(boxes_shown(run, c.caption), 1) << run.output;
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
  } cases[] = {
      {"saves/results.bin", "Best results", "The best results file", "saves/results.bin"},
      {"saves/stats.dat", "Statistics", "The statistics file", "./saves/stats.dat"},
      // Last: the players before the damage are all that is left.
      {"saves/profiles.dat", "Players", "The players file", "./saves/profiles.dat"},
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
  make_ann(game);
  game.script(joined(start_a_game(), leave_through_the_break(120)));
  game.stop_after_step(160);
  ASSERT_EQ(game.run().exit_code, 0);
  const std::string saved = saved_game(game);
  ASSERT_FALSE(saved.empty());
  const std::string before = game.read(saved);
  fs::permissions(game.file(saved), fs::perms::none);
  game.script(joined({skip_logos[0], at_step(40, click(spot::play)), at_step(50, click(spot::dialog_first)),
                      at_step(100, "key f2")},
                     leave_through_the_break(110)));
  game.stop_after_step(160);
  const GameRun run = game.run();
  EXPECT_EQ(run.exit_code, 0) << run.output << run.log;
  EXPECT_EQ(boxes_shown(run, "Saved game"), 1) << run.output;
  EXPECT_TRUE(box_says(run, "Saved game", "\"" + saved + "\" cannot be read: Access is denied.")) << run.output;
  EXPECT_TRUE(box_says(run, "Saved game", "no game is saved over it in this run.")) << run.output;
  // Still the very file: one written beside it and renamed over it would
  // have a mode of its own.
  EXPECT_EQ(fs::status(game.file(saved)).permissions(), fs::perms::none);
  fs::permissions(game.file(saved), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(game.read(saved), before);
  EXPECT_FALSE(game.exists(saved + ".damaged"));
}

} // namespace

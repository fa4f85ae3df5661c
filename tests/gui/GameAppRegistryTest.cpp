// The real game and its registry file where locking it goes wrong: a file
// system with a network's flock rule, a lock someone else keeps, a lock file
// the player may only read, and a configuration folder spelt oddly.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "GameHarness.h"
#include "e2e/Walk.h"
#include "support/BuiltProgram.h"

namespace {

namespace fs = std::filesystem;

using testsupport::GameHarness;
using testsupport::GameRun;
using testsupport::Player;
using testsupport::at_step;
using testsupport::music_volume_of;
using testsupport::registry_dword;
using e2e::Spot;
namespace spot = e2e::at;

const std::string skip_logos = "200 key space";
const std::string not_saved = "registry: settings not saved";

std::string xy(Spot s) { return std::to_string(s.x) + " " + std::to_string(s.y); }

// Options; the music bar's thumb dragged from the middle near its left end,
// as a player would; OK. Ends after step 120.
std::vector<std::string> turn_the_music_down() {
  const Spot from{spot::bar_left + spot::bar_width / 2, spot::music_y};
  const Spot to{spot::bar_left + 40, spot::music_y};
  std::vector<std::string> lines = {skip_logos, at_step(40, "move " + xy(spot::options)),
                                    at_step(41, "click left " + xy(spot::options)),
                                    at_step(60, "move " + xy(from)), at_step(61, "down left " + xy(from))};
  for (int i = 1; i <= 4; ++i)
    lines.push_back(at_step(61 + i, "move " + xy({from.x + (to.x - from.x) * i / 4, to.y})));
  lines.push_back(at_step(66, "up left " + xy(to)));
  lines.push_back(at_step(80, "move " + xy(spot::options_ok)));
  lines.push_back(at_step(81, "click left " + xy(spot::options_ok)));
  return lines;
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The registry's lock, kept as a copy stopped in its save keeps it; -1 when
// it cannot be.
int keep_registry_lock(const GameHarness& game) {
  const int fd = ::open(game.file("registry.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd >= 0 && ::flock(fd, LOCK_EX) == 0) return fd;
  ADD_FAILURE() << "cannot keep " << game.file("registry.lock");
  if (fd >= 0) ::close(fd);
  return -1;
}

// A home folder on NFS: flock is carried out as a lock on the whole file,
// and an exclusive one is refused on a descriptor open only for reading.
// The music volume set in Options is in the registry after the exit, and the
// next start, reading it, keeps it there.
TEST(GameApp, SettingsOnAFileSystemThatLocksOnlyForWritersAreSavedAtExit) {
  GameHarness game;
  game.set_environment("LD_PRELOAD", testsupport::built_program(NFS_FLOCK_SHIM));
  // A player first: without one the menu asks for a name.
  game.script({skip_logos, at_step(100, "text Ann"), at_step(105, "key enter")});
  game.stop_after_step(150);
  const GameRun first = game.run();
  ASSERT_EQ(first.exit_code, 0) << first.output << first.log;
  ASSERT_NE(game.read("config/Zelvar.cfg.xml").find("last_logged=\"Ann\""), std::string::npos);

  game.script(turn_the_music_down());
  game.stop_after_step(120);
  const GameRun run = game.run();
  EXPECT_EQ(run.exit_code, 0) << run.output << run.log;
  EXPECT_NE(testsupport::step_of(run.trace, "pop OptionsScreen"), -1) << run.log;
  EXPECT_EQ(run.log.find(not_saved), std::string::npos) << run.log;
  const long chosen = music_volume_of(game);
  ASSERT_GE(chosen, 0);
  ASSERT_LT(chosen, 50) << "the music bar was not dragged";
  EXPECT_EQ(registry_dword(game.read("registry"), "MusicVolume"), chosen) << game.read("registry");

  game.script({skip_logos});
  game.stop_after_step(40);
  const GameRun next = game.run();
  EXPECT_EQ(next.exit_code, 0) << next.output << next.log;
  EXPECT_NE(testsupport::step_of(next.trace, "push MainMenuScreen"), -1) << next.log;
  EXPECT_EQ(next.log.find(not_saved), std::string::npos) << next.log;
  EXPECT_EQ(registry_dword(game.read("registry"), "MusicVolume"), chosen) << game.read("registry");
  EXPECT_EQ(registry_dword(game.read("registry"), "InProgress"), 0) << game.read("registry");
}

// Another process keeps the registry's lock (a copy stopped in its exit
// save, `flock registry.lock sleep 60`): the game still reaches its main
// menu, tells once that its settings are not saved, and saves them once the
// lock is free, at its exit.
TEST(GameApp, ARegistryLockKeptElsewhereHoldsNoStartAndTheSettingsAreSavedLater) {
  GameHarness game;
  const int held = keep_registry_lock(game);
  ASSERT_GE(held, 0);

  game.script({skip_logos});
  std::atomic<int> pid{-1};
  std::atomic<bool> ended{false};
  game.when_log_shows("push MainMenuScreen", [&pid](int id) { pid = id; });
  GameRun run;
  std::thread runner([&] {
    run = game.run();
    ended = true;
  });
  // Generous: a start takes a second or two in a release build.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
  bool at_menu = false;
  while (!ended && std::chrono::steady_clock::now() < deadline) {
    if (pid >= 0 && game.read("gorvath.log").find(not_saved) != std::string::npos) {
      at_menu = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(at_menu) << "no main menu, or nothing told, while another process held the lock\n"
                       << game.read("gorvath.log");
  ::close(held);
  // Held back, it comes to the menu once the lock is free; then it is ended
  // as a log-off does.
  while (pid < 0 && !ended) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (!ended) ::kill(pid, SIGTERM);
  runner.join();

  EXPECT_EQ(run.exit_code, 0) << run.output << run.log;
  EXPECT_EQ(count_of(run.log, not_saved), 1u) << run.log;
  EXPECT_NE(run.log.find(not_saved + ": cannot lock " + game.file("registry.lock")), std::string::npos)
      << run.log;
  // The 3-D test's results, set at the start only, waited for the exit.
  const std::string registry = game.read("registry");
  EXPECT_EQ(registry_dword(registry, "Version"), 2) << registry;
  EXPECT_EQ(registry_dword(registry, "MusicVolume"), 50) << registry;
  EXPECT_EQ(registry_dword(registry, "InProgress"), 0) << registry;
}

// The registry's lock file the player may only read: the player's own made
// read-only, or root's (a start with sudo that kept HOME leaves one, as does a
// settings file shared by two users). A local disk locks a file open only for
// reading: the music volume set in Options is saved all the same.
TEST(GameApp, SettingsAreSavedWhereTheirLockFileThePlayerMayOnlyRead) {
  const Player player;
  if (!player.known) GTEST_SKIP() << "no user \"nobody\" to run the game as";
  const struct {
    const char* what;
    bool roots;
    fs::perms mode;
  } cases[] = {
      {"the player's own, 0444", false,
       fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read},
      {"root's, 0644", true,
       fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
           fs::perms::others_read},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.roots && !player.as_root) continue; // only root gives a file to root
    GameHarness game(GameHarness::Config::shipped, GameHarness::User::other);
    const auto lock_file_as_found = [&] {
      const std::string lock = game.file("registry.lock");
      fs::remove(lock);
      std::ofstream(lock).close();
      if (c.roots)
        ASSERT_EQ(::chown(lock.c_str(), 0, 0), 0);
      else
        player.own(lock);
      fs::permissions(lock, c.mode);
    };
    game.script({skip_logos, at_step(100, "text Ann"), at_step(105, "key enter")});
    game.stop_after_step(150);
    game.before_start(lock_file_as_found);
    const GameRun first = game.run();
    ASSERT_EQ(first.exit_code, 0) << first.output << first.log;
    EXPECT_EQ(first.log.find(not_saved), std::string::npos) << first.log;

    game.script(turn_the_music_down());
    game.stop_after_step(120);
    game.before_start(lock_file_as_found);
    const GameRun run = game.run();
    EXPECT_EQ(run.exit_code, 0) << run.output << run.log;
    EXPECT_NE(testsupport::step_of(run.trace, "pop OptionsScreen"), -1) << run.log;
    EXPECT_EQ(run.log.find(not_saved), std::string::npos) << run.log;
    EXPECT_EQ(run.output.find(not_saved), std::string::npos) << run.output;
    const long chosen = music_volume_of(game);
    ASSERT_GE(chosen, 0);
    ASSERT_LT(chosen, 50) << "the music bar was not dragged";
    EXPECT_EQ(registry_dword(game.read("registry"), "MusicVolume"), chosen) << game.read("registry");
  }
}

// XDG_CONFIG_HOME spelt in a form the game's own path rules resolve: a '\'
// for a '/', a folder's name in other letters. The settings, their folders
// and their lock all go where the name resolves, and are saved there.
TEST(GameApp, SettingsAreSavedWhereAnOddlySpeltConfigurationFolderResolves) {
  const struct {
    const char* what;
    const char* spelt;      // below the run folder
    const char* made;       // a folder there before the start
    const char* resolved;   // where the settings are then
  } cases[] = {
      {"a trailing backslash, the folder absent", "cfg\\", nullptr, "cfg/gorvath/registry"},
      {"the run folder's config/ as Config", "Config", nullptr, "config/gorvath/registry"},
      {"settings/ as SETTINGS", "SETTINGS", "settings", "settings/gorvath/registry"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GameHarness game;
    if (c.made != nullptr) fs::create_directory(game.file(c.made));
    game.set_environment("GORVATH_REGISTRY", "");
    game.set_environment("XDG_CONFIG_HOME", game.folder() + "/" + c.spelt);
    game.script({skip_logos});
    game.stop_after_step(40);
    const GameRun run = game.run();
    EXPECT_EQ(run.exit_code, 0) << run.output << run.log;
    EXPECT_EQ(run.log.find(not_saved), std::string::npos) << run.log;
    const std::string registry = game.read(c.resolved);
    EXPECT_EQ(registry_dword(registry, "InProgress"), 0) << c.resolved << ":\n" << registry;
    EXPECT_EQ(registry_dword(registry, "Version"), 2) << c.resolved << ":\n" << registry;
  }
}

// The registry's lock kept by another process from before the start until
// after the exit: the start is told once, and the exit's save, given up as
// well, is told at the exit, on standard error and in the log, since what
// the run changed in the settings alone is lost.
TEST(GameApp, AnExitSaveThatCannotHaveItsTurnIsToldAtTheExit) {
  GameHarness game;
  const int held = keep_registry_lock(game);
  ASSERT_GE(held, 0);
  game.script({skip_logos});
  game.stop_after_step(60);
  const GameRun run = game.run();
  ::close(held);
  EXPECT_EQ(run.exit_code, 0) << run.output << run.log;
  EXPECT_NE(testsupport::step_of(run.trace, "push MainMenuScreen"), -1) << run.log;
  const std::string at_exit = "registry: settings not saved at exit: cannot lock " +
                              game.file("registry.lock") + " (The file is in use by another process.)";
  EXPECT_EQ(count_of(run.log, not_saved), 2u) << run.log;
  EXPECT_EQ(count_of(run.log, at_exit), 1u) << run.log;
  EXPECT_NE(run.output.find(at_exit), std::string::npos) << run.output;
  EXPECT_FALSE(game.exists("registry"));
}

} // namespace

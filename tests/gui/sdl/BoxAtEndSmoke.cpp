// The game in a real window on a bare X display, ended by a signal (as a
// log-off ends it) with a box at hand: its players file damaged and the box
// up, SDL shows it from a child of the game, which must go with it and hold
// nothing of the run folder, its lock above all, and the next start on the
// folder runs; its saves failing at the end, no box comes for anybody to
// answer and the game ends by itself.
#include <gtest/gtest.h>

#include "GameHarness.h"
#include "platform/sdl/XDisplay.h"
#include "support/FullDisk.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;
using testsupport::GameHarness;
using testsupport::GameRun;
using testsupport::FullDisk;

namespace {

std::string link_target(const fs::path& link) {
  std::error_code error;
  const fs::path target = fs::read_symlink(link, error);
  return error ? std::string() : target.string();
}

bool in_folder(const std::string& path, const std::string& folder) {
  return path == folder || path.compare(0, folder.size() + 1, folder + "/") == 0;
}

// A folder's entries; a process's folder may go while it is read.
std::vector<fs::path> entries(const fs::path& folder) {
  std::vector<fs::path> out;
  std::error_code error;
  for (fs::directory_iterator at(folder, error), end; !error && at != end; at.increment(error))
    out.push_back(at->path());
  return out;
}

// Every process that runs the run folder's program or holds something in the
// folder open: "<pid> runs the game", "<pid> holds <file>".
std::vector<std::string> holders(const std::string& folder, std::vector<int>* runners = nullptr) {
  std::vector<std::string> out;
  for (const fs::path& process : entries("/proc")) {
    const std::string pid = process.filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    if (link_target(process / "exe") == folder + "/gorvath") {
      out.push_back(pid + " runs the game");
      if (runners) runners->push_back(std::stoi(pid));
    }
    // Each thread's own view: a process killed whole shows no descriptors
    // for its first thread while the others, still ending, hold them.
    std::set<std::string> held;
    for (const fs::path& task : entries(process / "task")) {
      for (const fs::path& fd : entries(task / "fd")) {
        const std::string target = link_target(fd);
        if (in_folder(target, folder)) held.insert(target);
      }
    }
    for (const std::string& target : held) out.push_back(pid + " holds " + target);
  }
  return out;
}

bool lock_free(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return free;
}

template <class Check>
bool within_a_minute(Check check) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!check()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

TEST(BoxAtEnd, ABoxGoesWithTheGameASignalEndsAndLeavesTheRunFolderFree) {
  const struct {
    const char* name;
    int signal;
  } cases[] = {{"SIGTERM", SIGTERM}, {"SIGKILL", SIGKILL}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameHarness game;
    fs::create_directory(game.file("saves"));
    std::string damage;
    for (int i = 0; i < 100; ++i) damage += char((i * 73 + 19) % 256);
    { std::ofstream(game.file("saves/profiles.dat"), std::ios::binary) << damage; }
    game.set_environment("GORVATH_PLATFORM", "sdl");
    const std::string folder = fs::canonical(game.folder()).string();

    bool shown = false, freed = false, lock_taken = false, box_gone = false;
    std::vector<std::string> left;
    game.when_log_shows("is damaged", [&](int pid) {
      const xdisplay::KeptConnection watching;
      xdisplay::Box box;
      const auto box_shown = [&] { return xdisplay::window_titled("Players", &box); };
      shown = within_a_minute(box_shown);
      ::kill(pid, c.signal);
      freed = within_a_minute([&] { return holders(folder).empty(); });
      lock_taken = within_a_minute([&] { return lock_free(folder + "/GorvathMutex.lock"); });
      box_gone = freed ? within_a_minute([&] { return !box_shown(); }) : !box_shown();
      // What the game left behind goes now, so that the run ends.
      std::vector<int> runners;
      left = holders(folder, &runners);
      for (int runner : runners) ::kill(runner, SIGKILL);
    });
    const GameRun ended = game.run();
    ASSERT_TRUE(shown) << "no box titled Players: " << ended.output;
    EXPECT_TRUE(freed) << ::testing::PrintToString(left);
    EXPECT_TRUE(lock_taken) << "another start would find the run folder locked";
    EXPECT_TRUE(box_gone);

    // The folder is the next start's: it runs to its menu.
    game.set_environment("GORVATH_PLATFORM", "headless");
    game.stop_after_step(20);
    const GameRun next = game.run();
    EXPECT_EQ(next.exit_code, 0) << next.output;
    EXPECT_NE(testsupport::step_of(next.trace, "push LogoScreen"), -1) << next.log;
  }
}

// A player, so that the game starts at its menu, and with her every save file
// there is: made headless, while its disk has room.
void make_ann(GameHarness& game) {
  auto at = [](int step) { return std::to_string(GameHarness::time_of_step(step)); };
  game.script({"200 key space", at(100) + " text Ann", at(105) + " key enter"});
  game.stop_after_step(150);
  const GameRun run = game.run();
  ASSERT_EQ(run.exit_code, 0) << run.output << run.log;
  ASSERT_TRUE(game.exists("saves/profiles.dat"));
  // Its log goes: the next run is watched for its own menu.
  fs::remove(game.file("gorvath.log"));
}

// The saves on a disk that takes nothing more, full or read-only; the game at
// its menu, ended as a log-off ends it: the exit saves fail, and are told on
// standard error and in the log, while the game goes on to its end.
TEST(BoxAtEnd, ASignalEndsTheGameWhoseExitSavesFailWithNoBoxLeftWaiting) {
  // A full disk is told once, whichever file meets it first.
  const char* const full = "could not be saved to \"./saves/";
  const char* const read_only = "could not be saved to \"./saves/profiles.dat\"";
  const struct {
    const char* name;
    int signal;
    bool read_only;
    const char* told;
  } cases[] = {{"SIGTERM, saves on a full disk", SIGTERM, false, full},
               {"SIGHUP, saves on a full disk", SIGHUP, false, full},
               {"SIGTERM, saves on a read-only disk", SIGTERM, true, read_only},
               {"SIGHUP, saves on a read-only disk", SIGHUP, true, read_only}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FullDisk disk(1 << 20);
    if (!disk.mounted()) GTEST_SKIP() << disk.reason();
    GameHarness game;
    fs::create_directory_symlink(disk.path(), game.file("saves"));
    make_ann(game);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(c.read_only ? disk.make_read_only() : disk.fill());
    game.set_environment("GORVATH_PLATFORM", "sdl");
    // Past the logos, and on at the menu until the signal comes.
    game.script({"200 key space"});
    game.stop_after_step(-1);
    const std::string folder = fs::canonical(game.folder()).string();

    bool shown = false, ended = false, box_seen = false;
    game.when_log_shows("push MainMenuScreen", [&](int pid) {
      const xdisplay::KeptConnection watching;
      xdisplay::Box window;
      shown = within_a_minute([&] { return xdisplay::window_titled("Gorvath", &window); });
      ::kill(pid, c.signal);
      // Any other window on top is a box.
      ended = within_a_minute([&] {
        xdisplay::Box top;
        if (xdisplay::top_window(&top) && top.id != window.id) box_seen = true;
        return holders(folder).empty();
      });
      std::vector<int> runners;
      holders(folder, &runners);
      for (int runner : runners) ::kill(runner, SIGKILL);
    });
    const GameRun run = game.run();
    ASSERT_TRUE(shown) << "no window titled Gorvath: " << run.output << run.log;
    EXPECT_TRUE(ended) << "the game still ran a minute after the signal";
    EXPECT_FALSE(box_seen) << "a box came up";
    EXPECT_EQ(run.exit_code, 0) << run.output << run.log;
    // Told where it stays: on standard error and in the log.
    EXPECT_NE(run.output.find(c.told), std::string::npos) << run.output;
    EXPECT_NE(run.log.find(c.told), std::string::npos) << run.log;
    EXPECT_TRUE(lock_free(folder + "/GorvathMutex.lock"))
        << "another start would find the run folder locked";
  }
}

} // namespace

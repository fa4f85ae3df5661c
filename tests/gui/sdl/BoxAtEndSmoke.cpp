// The game in a real window on a bare X display, its players file damaged,
// ended by a signal while its box is up: SDL shows the box from a child of
// the game, which must go with it and hold nothing of the run folder, its
// lock above all; the next start on the folder runs.
#include <gtest/gtest.h>

#include "GameHarness.h"
#include "platform/sdl/XDisplay.h"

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

} // namespace

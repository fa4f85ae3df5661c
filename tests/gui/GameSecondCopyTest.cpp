// The real game and a second copy of it on the same run folder: the one that
// holds the folder is the only one that reads or writes there.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "GameHarness.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::GameHarness;
using testsupport::GameRun;
using testsupport::RunningGame;
using testsupport::lines_of;
using testsupport::new_player;
using testsupport::read_file;


// What a folder holds, entry by entry (the folder itself as "."): kind and
// mode, identity, size, time of the last change and, for a file short enough,
// its bytes. Links are not followed.
std::map<std::string, std::string> snapshot(const std::string& folder) {
  std::map<std::string, std::string> out;
  const auto note = [&](const fs::path& path, const std::string& name) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return;
    std::ostringstream d;
    d << "mode " << std::oct << st.st_mode << std::dec << " inode " << st.st_ino << " size "
      << st.st_size << " changed " << st.st_mtim.tv_sec << "." << st.st_mtim.tv_nsec;
    if (S_ISREG(st.st_mode) && st.st_size < (1 << 20)) d << " bytes " << read_file(path);
    out[name] = d.str();
  };
  note(folder, ".");
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder))
    note(e.path(), fs::relative(e.path(), folder).string());
  return out;
}

// "+ name" for a new entry, "- name" for one gone, "~ name" for a changed one.
std::vector<std::string> changes(const std::map<std::string, std::string>& before,
                                 const std::map<std::string, std::string>& after) {
  std::vector<std::string> out;
  for (const auto& [name, what] : before) {
    const auto now = after.find(name);
    if (now == after.end())
      out.push_back("- " + name);
    else if (now->second != what)
      out.push_back("~ " + name);
  }
  for (const auto& [name, what] : after)
    if (!before.count(name)) out.push_back("+ " + name);
  return out;
}

// Opens a FIFO's writing end once its reader has it open; -1 when `ended`
// comes first.
int open_when_read(const std::string& fifo, const std::atomic<bool>& ended) {
  int fd = -1;
  while (fd < 0 && !ended) {
    fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return fd;
}

// The first copy makes a player and stays, holding the run folder, until the
// test ends it as a log-off would. Its session's runtime folder lies outside
// the run folder.
const char* const first_copy_ready = "pop NewPlayerScreen";
void prepare_first_copy(GameHarness& game, const testsupport::TempDir& outside,
                        const std::string& player) {
  fs::create_directory(outside.file("first"));
  game.set_environment("XDG_RUNTIME_DIR", outside.file("first"));
  std::vector<std::string> events = new_player(player);
  events.pop_back(); // no end of its own
  game.script(events);
}

// A copy refused while another runs on the folder reads and writes nothing
// there (no configuration written again, no log of its own, no lock file
// made again), even when the lock file was taken away; the first copy's
// players stay as it left them.
TEST(GameApp, ASecondCopyIsRefusedAndLeavesTheRunFolderAsItFoundIt) {
  const struct {
    const char* what;
    bool remove_lock_file;
  } cases[] = {{"the lock file in place", false}, {"the lock file removed", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GameHarness game;
    testsupport::TempDir outside;
    prepare_first_copy(game, outside, "Ann");
    RunningGame first(game, first_copy_ready);
    ASSERT_TRUE(first.running()) << "the first copy ended before it made Ann\n"
                                 << first.end().output;
    if (c.remove_lock_file) {
      EXPECT_TRUE(fs::remove(game.file("GorvathMutex.lock")));
    }

    // Were it let in, the second would add a player of its own. Its input
    // lies outside: the harness would write the run folder's.
    game.script({});
    outside.write("second-input", lines_of(new_player("Second")));
    fs::create_directory(outside.file("second"));
    game.set_environment("GORVATH_INPUT_SCRIPT", outside.file("second-input"));
    game.set_environment("XDG_RUNTIME_DIR", outside.file("second"));
    const std::map<std::string, std::string> before = snapshot(game.folder());
    const GameRun second = game.run();
    EXPECT_EQ(changes(before, snapshot(game.folder())), std::vector<std::string>{});
    EXPECT_EQ(second.exit_code, 0) << second.output;
    EXPECT_EQ(second.output.find("[message box]"), std::string::npos) << second.output;

    const GameRun& ran = first.end();
    EXPECT_EQ(ran.exit_code, 0) << ran.output << ran.log;
    const std::string players = game.read("saves/profiles.dat");
    EXPECT_NE(players.find("Ann"), std::string::npos);
    EXPECT_EQ(players.find("Second"), std::string::npos);
  }
}

// A copy started while another runs, and held just before the run folder's
// lock until the other has changed its settings and ended, runs on what the
// other left, and its end writes nothing older back.
TEST(GameApp, ACopyThatStartsAsAnotherEndsRunsOnWhatTheOtherLeft) {
  GameHarness game;
  testsupport::TempDir outside;
  prepare_first_copy(game, outside, "Zoe");
  RunningGame first(game, first_copy_ready);
  ASSERT_TRUE(first.running()) << "the first copy ended before it made Zoe\n"
                               << first.end().output;

  const std::string gate = outside.file("second-gate");
  ASSERT_EQ(::mkfifo(gate.c_str(), 0600), 0);
  fs::create_directory(outside.file("second"));
  game.set_environment("XDG_RUNTIME_DIR", outside.file("second"));
  game.set_environment("GORVATH_FOLDER_LOCK_GATE", gate);
  game.script({"200 key space"});
  game.stop_after_step(150);
  GameRun second;
  std::atomic<bool> second_ended{false};
  std::thread starting([&] {
    second = game.run();
    second_ended = true;
  });
  // Once the second waits at its lock, the first, which made Zoe, ends.
  const int to_gate = open_when_read(gate, second_ended);
  const GameRun& ran = first.end();
  const std::string left = game.read("config/Zelvar.cfg.xml");
  if (to_gate >= 0) ::close(to_gate);
  starting.join();
  ASSERT_GE(to_gate, 0) << "the second copy ended before it reached its lock\n" << second.output;

  EXPECT_EQ(ran.exit_code, 0) << ran.output << ran.log;
  ASSERT_NE(left.find("last_logged=\"Zoe\""), std::string::npos) << left;
  EXPECT_EQ(second.exit_code, 0) << second.output;
  // The second ran, with Zoe logged in: no new player asked for.
  EXPECT_NE(testsupport::step_of(second.trace, "push MainMenuScreen"), -1) << second.log;
  EXPECT_EQ(testsupport::step_of(second.trace, "modal NewPlayerScreen"), -1) << second.log;
  const std::string config = game.read("config/Zelvar.cfg.xml");
  EXPECT_NE(config.find("last_logged=\"Zoe\""), std::string::npos) << config;
  EXPECT_NE(game.read("saves/profiles.dat").find("Zoe"), std::string::npos);
}

} // namespace

namespace {

// The test gate holds a start only where a test put a FIFO: a device that
// never ends, or a plain file, is told and passed, and the start runs.
TEST(GameApp, AGateThatIsNoFifoHoldsNoStart) {
  GameHarness game;
  { std::ofstream(game.file("gate.txt")) << "not a FIFO\n"; }
  for (const std::string& gate : {std::string("/dev/zero"), game.file("gate.txt")}) {
    SCOPED_TRACE(gate);
    game.set_environment("GORVATH_FOLDER_LOCK_GATE", gate);
    game.script({"200 key space"});
    game.stop_after_step(40);
    // A start takes a second; one held at the gate never ends by itself.
    const GameRun run = game.run(60000);
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_NE(run.output.find("GORVATH_FOLDER_LOCK_GATE: " + gate + " is no FIFO"), std::string::npos)
        << run.output;
    EXPECT_NE(testsupport::step_of(run.trace, "push LogoScreen"), -1) << run.log;
  }
}

} // namespace

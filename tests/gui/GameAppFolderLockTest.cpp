// The real game on a run folder it cannot lock the usual way, and a second
// copy started beside a first: whatever the second can open, it meets the
// first's lock, and a copy refused leaves the folder as it found it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <pwd.h>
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


// Every entry below the folder, with its size and time of the last change.
std::map<std::string, std::string> entries(const std::string& folder) {
  std::map<std::string, std::string> out;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder)) {
    struct stat st {};
    if (::lstat(e.path().c_str(), &st) != 0) continue;
    out[fs::relative(e.path(), folder).string()] = std::to_string(st.st_size) + " " +
                                                   std::to_string(st.st_mtim.tv_sec) + "." +
                                                   std::to_string(st.st_mtim.tv_nsec);
  }
  return out;
}

// Whether a copy whose runtime folder this is started a game: with the run
// folder taking no file, its log went there.
bool started_a_game(const std::string& runtime) {
  std::error_code error;
  for (fs::directory_iterator e(runtime + "/gorvath", error), end; !error && e != end;
       e.increment(error))
    if (e->path().extension() == ".log" &&
        read_file(e->path().string()).find("push LogoScreen") != std::string::npos)
      return true;
  return false;
}

// Who plays: as root, "nobody", whom a folder's mode binds; else the test's
// own user.
struct Player {
  bool as_root = ::geteuid() == 0;
  uid_t uid = ::getuid();
  gid_t gid = ::getgid();
  bool known = true;
  Player() {
    if (!as_root) return;
    const passwd* nobody = ::getpwnam("nobody");
    known = nobody != nullptr;
    if (known) {
      uid = nobody->pw_uid;
      gid = nobody->pw_gid;
    }
  }
  void own(const std::string& path) const {
    if (::lchown(path.c_str(), uid, gid) != 0) ADD_FAILURE() << "cannot give " << path << " away";
  }
};

// A run folder the player may enter but not list, nor make a file in: the
// run folder cannot be locked, nor hold a lock file. A second copy started
// from another runtime folder while a first runs is refused all the same; it
// makes and changes nothing, and the first copy's players are all there.
TEST(GameApp, ASecondCopyIsRefusedOnARunFolderThePlayerCanEnterButNotListOrWrite) {
  const Player player;
  if (!player.known) GTEST_SKIP() << "no user \"nobody\" to run the game as";
  const struct {
    const char* what;
    bool roots; // the run folder root's, its saves/ and config/ the player's
    fs::perms mode;
  } cases[] = {
      {"the player's own, mode 111", false,
       fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec},
      {"root's, mode 711", true,
       fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.roots && !player.as_root) continue; // only root gives a folder to root
    GameHarness game(GameHarness::Config::shipped, GameHarness::User::other);
    // What the player writes there is there already, the player's own; the
    // log is written in place.
    for (const char* folder : {"saves", "cached"}) fs::create_directory(game.file(folder));
    std::ofstream(game.file("gorvath.log")).close();
    // The registry, the runtime folders and the second copy's input lie
    // outside, where the player may write.
    testsupport::TempDir outside("/tmp");
    player.own(outside.path());
    for (const char* folder : {"first", "second"}) {
      fs::create_directory(outside.file(folder));
      player.own(outside.file(folder));
    }
    game.set_environment("GORVATH_REGISTRY", outside.file("registry"));
    // At each start, once the harness has given the run folder to the player.
    const auto close_run_folder = [&] {
      if (c.roots) ASSERT_EQ(::chown(game.folder().c_str(), 0, 0), 0);
      fs::permissions(game.folder(), c.mode);
    };
    game.before_start(close_run_folder);

    game.set_environment("XDG_RUNTIME_DIR", outside.file("first"));
    std::vector<std::string> events = new_player("Ann");
    events.pop_back(); // no end of its own
    game.script(events);
    RunningGame first(game, "pop NewPlayerScreen");
    ASSERT_TRUE(first.running()) << "the first copy ended before it made Ann\n"
                                 << first.end().output;

    game.script({});
    outside.write("second-input", lines_of(new_player("Sec")));
    game.set_environment("GORVATH_INPUT_SCRIPT", outside.file("second-input"));
    game.set_environment("XDG_RUNTIME_DIR", outside.file("second"));
    game.before_start(close_run_folder);
    // The first copy's log is its own, written as it goes.
    std::map<std::string, std::string> before = entries(game.folder());
    before.erase("gorvath.log");
    const GameRun second = game.run();
    const bool second_ran = started_a_game(outside.file("second"));
    EXPECT_FALSE(second_ran) << "the second copy started a game of its own";
    EXPECT_EQ(second.exit_code, 0) << second.output;
    EXPECT_EQ(second.output.find("[message box]"), std::string::npos) << second.output;
    if (!second_ran) {
      std::map<std::string, std::string> after = entries(game.folder());
      after.erase("gorvath.log");
      EXPECT_EQ(after, before);
    }

    const GameRun& ran = first.end();
    EXPECT_EQ(ran.exit_code, 0) << ran.output << ran.log;
    EXPECT_NE(testsupport::step_of(ran.trace, "push MainMenuScreen"), -1) << ran.log;
    // No player is lost: every one a copy made is in the file.
    const std::string players = game.read("saves/profiles.dat");
    EXPECT_NE(players.find("Ann"), std::string::npos);
    if (second_ran) {
      EXPECT_NE(players.find("Sec"), std::string::npos) << "Sec was lost";
    }
  }
}

// A run folder that takes no lock at all, with no saves folder that would:
// no copy could tell another is there, so the start is refused with a box,
// and nothing in the folder is made or changed.
TEST(GameApp, ACopyThatCanLockNothingOnItsRunFolderDoesNotStart) {
  const Player player;
  if (!player.known) GTEST_SKIP() << "no user \"nobody\" to run the game as";
  GameHarness game(GameHarness::Config::shipped, GameHarness::User::other);
  testsupport::TempDir outside("/tmp");
  player.own(outside.path());
  game.set_environment("GORVATH_REGISTRY", outside.file("registry"));
  game.set_environment("XDG_RUNTIME_DIR", outside.path());
  game.script(new_player("Ann"));
  game.before_start([&] {
    fs::permissions(game.folder(),
                    fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec);
  });
  std::map<std::string, std::string> before = entries(game.folder());
  const GameRun run = game.run();
  EXPECT_EQ(run.exit_code, 1) << run.output;
  const std::string box = "[message box] \"FATAL ERROR\"";
  const std::size_t shown = run.output.find(box);
  ASSERT_NE(shown, std::string::npos) << run.output;
  EXPECT_EQ(run.output.find(box, shown + 1), std::string::npos) << "one box\n" << run.output;
  EXPECT_NE(run.output.find("Gorvath cannot lock its folder \"" + game.folder() + "\"", shown),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("Access is denied.", shown), std::string::npos) << run.output;
  EXPECT_FALSE(started_a_game(outside.path()));
  // The input is the harness's, written before the run.
  std::map<std::string, std::string> after = entries(game.folder());
  before.erase("input.txt");
  after.erase("input.txt");
  EXPECT_EQ(after, before);
}

// A copy started to record a numbered demo while another runs on the folder
// is refused and leaves every demo; the next copy, let in, removes the
// oldest as it always did.
TEST(GameApp, ARefusedCopyRecordingNumberedDemosLeavesEveryDemo) {
  GameHarness game;
  testsupport::TempDir outside;
  for (const char* folder : {"first", "second"}) fs::create_directory(outside.file(folder));
  game.set_environment("XDG_RUNTIME_DIR", outside.file("first"));
  std::vector<std::string> events = new_player("Ann");
  events.pop_back(); // no end of its own
  game.script(events);
  RunningGame first(game, "pop NewPlayerScreen");
  ASSERT_TRUE(first.running()) << "the first copy ended before it made Ann\n" << first.end().output;
  std::ofstream(game.file("kitapp1.dmo"), std::ios::binary) << "the first demo";
  std::ofstream(game.file("kitapp2.dmo"), std::ios::binary) << "the second demo";

  game.script({});
  outside.write("second-input", lines_of(new_player("Sec")));
  game.set_environment("GORVATH_INPUT_SCRIPT", outside.file("second-input"));
  game.set_environment("XDG_RUNTIME_DIR", outside.file("second"));
  game.arguments({"-recnum=2"});
  const GameRun second = game.run();
  EXPECT_EQ(second.exit_code, 0) << second.output;
  EXPECT_EQ(second.output.find("[message box]"), std::string::npos) << second.output;
  EXPECT_EQ(game.read("kitapp1.dmo"), "the first demo");
  EXPECT_EQ(game.read("kitapp2.dmo"), "the second demo");
  EXPECT_FALSE(game.exists("kitapp3.dmo"));
  const GameRun& ran = first.end();
  EXPECT_EQ(ran.exit_code, 0) << ran.output << ran.log;

  // The folder free again, the next copy records.
  game.set_environment("GORVATH_INPUT_SCRIPT", "");
  game.script({"200 key space"});
  game.stop_after_step(60);
  const GameRun next = game.run();
  EXPECT_EQ(next.exit_code, 0) << next.output << next.log;
  EXPECT_FALSE(game.exists("kitapp1.dmo"));
  EXPECT_EQ(game.read("kitapp2.dmo"), "the second demo");
  EXPECT_TRUE(game.exists("kitapp3.dmo"));
}

} // namespace

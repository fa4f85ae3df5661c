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

#include <sys/stat.h>
#include <unistd.h>

#include "GameHarness.h"
#include "support/BuiltProgram.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::GameHarness;
using testsupport::GameRun;
using testsupport::Player;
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

// The log of the game a copy whose runtime folder this is started: with the
// run folder taking no file, its log went there. Empty when it started none.
std::string runtime_log(const std::string& runtime) {
  std::error_code error;
  for (fs::directory_iterator e(runtime + "/gorvath", error), end; !error && e != end;
       e.increment(error)) {
    if (e->path().extension() != ".log") continue;
    const std::string log = read_file(e->path().string());
    if (log.find("push LogoScreen") != std::string::npos) return log;
  }
  return std::string();
}

bool started_a_game(const std::string& runtime) { return !runtime_log(runtime).empty(); }

// NFS's flock rule (tests/support/nfs_flock.c) for a game run as the player,
// from a copy the player reaches.
void apply_nfs_flock_rule(GameHarness& game, const testsupport::TempDir& outside,
                          const Player& player) {
  const std::string shim = outside.file("nfs_flock.so");
  fs::copy_file(testsupport::built_program(NFS_FLOCK_SHIM), shim);
  fs::permissions(shim, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  player.own(shim);
  game.set_environment("LD_PRELOAD", shim);
}

constexpr fs::perms k_read_and_enter = fs::perms::owner_read | fs::perms::owner_exec |
                                       fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec;
constexpr fs::perms k_enter_only =
    fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;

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

// A run folder in which the player may write nothing, and which no lock can
// be taken on: two copies there cannot write over each other's saves, so the
// game starts unheld, as it always did there, and says so in its log; the
// saves it cannot make are told as ever.
TEST(GameApp, ARunFolderThePlayerCanWriteNothingInStartsThoughNoLockCanBeTaken) {
  const Player player;
  if (!player.known) GTEST_SKIP() << "no user \"nobody\" to run the game as";
  const struct {
    const char* what;
    bool roots;      // the run folder and its saves/ root's
    fs::perms mode;  // the run folder's, and its saves/'s where there is one
    bool saves;
    bool nfs;        // NFS's flock rule: a lock only on a file open for writing
  } cases[] = {
      {"root's, 0755, with root's saves/, on NFS", true,
       fs::perms::owner_all | k_read_and_enter, true, true},
      {"the player's own, 0555, with saves/ 0555, on NFS", false, k_read_and_enter, true, true},
      {"the player's own, mode 111, no saves/", false, k_enter_only, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.roots && !player.as_root) continue; // only root gives a folder to root
    GameHarness game(GameHarness::Config::shipped, GameHarness::User::other);
    testsupport::TempDir outside("/tmp");
    player.own(outside.path());
    game.set_environment("GORVATH_REGISTRY", outside.file("registry"));
    game.set_environment("XDG_RUNTIME_DIR", outside.path());
    if (c.nfs) apply_nfs_flock_rule(game, outside, player);
    game.script(new_player("Ann"));
    game.before_start([&] {
      const std::vector<std::string> folders =
          c.saves ? std::vector<std::string>{game.file("saves"), game.folder()}
                  : std::vector<std::string>{game.folder()};
      if (c.saves) fs::create_directory(game.file("saves"));
      for (const std::string& folder : folders) {
        if (c.roots)
          ASSERT_EQ(::chown(folder.c_str(), 0, 0), 0);
        else
          player.own(folder);
        fs::permissions(folder, c.mode);
      }
    });
    const GameRun run = game.run();
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(run.output.find("FATAL ERROR"), std::string::npos) << run.output;
    const std::string log = runtime_log(outside.path());
    ASSERT_FALSE(log.empty()) << "no game started\n" << run.output;
    EXPECT_NE(log.find("push MainMenuScreen"), std::string::npos) << log;
    const std::string unheld = game.folder() + " cannot be locked against a second copy";
    EXPECT_NE(log.find(unheld), std::string::npos) << log;
    EXPECT_NE(run.output.find(unheld), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("could not be saved"), std::string::npos) << run.output;
  }
}

// A copy that can lock nothing on its run folder, though it could write its
// saves there (NFS's flock rule, a run folder of mode 0555 and a read-only
// lock file in saves/): no copy could tell another is there, so the start is
// refused with a box that says why, and nothing in the folder is made or
// changed.
TEST(GameApp, ACopyThatCanLockNothingWhereItCouldWriteItsSavesDoesNotStart) {
  const Player player;
  if (!player.known) GTEST_SKIP() << "no user \"nobody\" to run the game as";
  GameHarness game(GameHarness::Config::shipped, GameHarness::User::other);
  testsupport::TempDir outside("/tmp");
  player.own(outside.path());
  game.set_environment("GORVATH_REGISTRY", outside.file("registry"));
  game.set_environment("XDG_RUNTIME_DIR", outside.path());
  apply_nfs_flock_rule(game, outside, player);
  game.script(new_player("Ann"));
  fs::create_directory(game.file("saves"));
  std::ofstream(game.file("saves/GorvathMutex.lock")).close();
  fs::permissions(game.file("saves/GorvathMutex.lock"),
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  game.before_start([&] { fs::permissions(game.folder(), k_read_and_enter); });
  std::map<std::string, std::string> before = entries(game.folder());
  const GameRun run = game.run();
  EXPECT_EQ(run.exit_code, 1) << run.output;
  const std::string box = "[message box] \"FATAL ERROR\"";
  const std::size_t shown = run.output.find(box);
  ASSERT_NE(shown, std::string::npos) << run.output;
  EXPECT_EQ(run.output.find(box, shown + 1), std::string::npos) << "one box\n" << run.output;
  EXPECT_TRUE(testsupport::box_says(run, "FATAL ERROR",
                                    "Gorvath cannot lock its folder \"" + game.folder() + "\""))
      << run.output;
  EXPECT_TRUE(testsupport::box_says(run, "FATAL ERROR",
                                    "The file system does not support the operation."))
      << run.output;
  EXPECT_FALSE(testsupport::box_says(run, "FATAL ERROR", "The handle is invalid.")) << run.output;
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

#pragma once
// Runs the real game (`gorvath`) headless in a run folder of its own (its
// registry file there too): the executable and a configuration copied in, the generated data set linked and
// shared read-only (a change under it fails and shows in `refused_writes`),
// or one file swapped for a copy to damage.
//
// Driving it: give an input script (the lines GORVATH_INPUT_SCRIPT takes, see
// platform/input_script.h; times in milliseconds of the virtual clock) and/or
// a step to stop after. Reading it: the exit status, the log, the stack's
// commands and the input each step took, the screenshots the script wrote.
//
//   GameHarness game;
//   game.script({"400 click left 300 200", "900 screenshot menu.png"});
//   game.stop_after_step(60);
//   const GameRun run = game.run();
//   EXPECT_EQ(run.exit_code, 0);
//   run.trace   → {"push LogoScreen 1", "pop LogoScreen 14", …}
//   run.input   → {"lbuttondown 14", "lbuttonup 14"}
//   game.file("menu.png") → the screenshot's path
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

#include "support/TempDir.h"

namespace testsupport {

struct GameRun {
  int exit_code = -1;
  // Standard output and error, line by line.
  std::string output;
  std::string log;
  // "push LogoScreen 1", "modal ConfirmCloseGameScreen 40", "pop … 41": the
  // stack's commands with the step they ran in, in order.
  std::vector<std::string> trace;
  // "lbuttondown 14", "keydown 27 20", "char 97 20": presses, releases and
  // characters with the step that took them (moves are left out).
  std::vector<std::string> input;
  // Changes the read-only data folder refused (each fails the test).
  std::vector<std::string> refused_writes;
};

// "push LogoScreen 12" → command "push", screen "LogoScreen", step 12;
// "keydown 27 12" → command "keydown", screen "27", step 12.
struct TraceLine {
  std::string command, screen;
  int step = -1;
};
TraceLine parse_trace_line(const std::string& line);
// The step of the first line that starts with `prefix`; -1 for none.
int step_of(const std::vector<std::string>& lines, const std::string& prefix);

class GameHarness {
public:
  enum class Config { none, shipped };
  // Who runs the game: the test's own user, or another one, so that a file's
  // mode alone decides what the game may read (root reads every file). As
  // root the other is "nobody": the run folder is given to that user and
  // lies where any user reaches it, with the data copied in, not linked.
  enum class User { test, other };
  explicit GameHarness(Config config = Config::shipped, User user = User::test);
  // The run folder made in the given folder (a small disk of its own, say),
  // which the user who runs the game must be able to reach.
  GameHarness(Config config, User user, const std::string& parent);

  // The length of a step with the shipped configuration, and the script time
  // at which step n is taken: input sent at that time is taken by step n.
  static constexpr std::uint32_t step_ms = 33;
  static std::uint32_t time_of_step(int n);

  // The input script, one event a line.
  void script(const std::vector<std::string>& lines);
  // Ends the run in order after that step (an "end" event at the next step's
  // time, after the script's own lines).
  void stop_after_step(int n);

  // Replaces the linked data file with a copy of the given text. A name in a
  // folder of the data set ("levels-xml/level01/s1.xml") gets every folder on
  // its way made the run folder's own, its other entries still linked.
  void replace_data_file(const std::string& name, const std::string& text);
  // Takes the file (or folder) out of the run folder's data set, the same
  // way; the shared data keeps it.
  void remove_data_file(const std::string& name);
  // The generated data file's text.
  static std::string generated_data_file(const std::string& name);
  // Sets one attribute of the configuration file ("loading_screen/@close_auto")
  // before the run.
  void set_config(const std::string& key, const std::string& value);

  // An environment variable of the game's process (GORVATH_3D_PROFILE, say);
  // an empty value removes it.
  void set_environment(const std::string& name, const std::string& value);

  // Runs at the next run's start, once the run folder holds all it gets and
  // before the game starts (to fill its disk, say).
  void before_start(std::function<void()> action) { before_start_ = std::move(action); }

  // While the next run goes on: once the game's log holds the text, the
  // action runs once, on a thread of its own, with the game's process id (to
  // send it a signal, say). A game that ends first leaves it undone.
  // The watch is the next run's alone: a run started meanwhile on another
  // thread has none.
  void when_log_shows(const std::string& text, std::function<void(int pid)> action);

  // The program the following runs start, copied in under the game's name:
  // the game, or the walk-through's program, which starts as the game does
  // and plays the sub-levels itself through the window's mouse
  // (tests/e2e/autoplay; GORVATH_AUTOPLAY says how). Only a test executable
  // that depends on that program may ask for it.
  enum class Program { game, autoplay };
  void use_program(Program program);

  // Command-line arguments of the game ("-record", "-demofile=walk.dmo").
  void arguments(const std::vector<std::string>& args) { arguments_ = args; }

  // Shell commands run in the process that then becomes the game, before it
  // starts: a limit ("ulimit -f 32"), or redirections ("exec >&4") that its
  // standard output and error follow.
  void shell_before(const std::string& commands) { shell_before_ = commands; }

  // The limit only catches a hung game: a sanitizer build on a busy machine
  // takes minutes for a start that takes a second in a release build.
  GameRun run(int timeout_ms = 600000);

  const std::string& folder() const { return dir_.path(); }
  std::string file(const std::string& name) const { return dir_.file(name); }
  bool exists(const std::string& name) const { return dir_.exists(name); }
  std::string read(const std::string& name) const { return dir_.read(name); }

private:
  User user_;
  TempDir dir_;
  std::vector<std::string> script_;
  int stop_after_ = -1;
  std::vector<std::string> arguments_;
  std::string shell_before_;
  std::map<std::string, std::string> environment_;
  std::function<void()> before_start_;
  std::string awaited_text_;
  std::function<void(int pid)> action_;
};

// A copy of the game left running while the test goes on (a second copy
// started beside it, say). It runs the harness's script with no end step and
// counts as running once its log shows `ready`; end() ends it as a log-off
// does (SIGTERM: the exit saves are made) and waits for it.
//
//   game.script(new_player("Ann"));
//   RunningGame first(game, "pop NewPlayerScreen");
//   ASSERT_TRUE(first.running());
//   … a second copy …
//   const GameRun& ran = first.end();
class RunningGame {
public:
  RunningGame(GameHarness& game, const std::string& ready);
  // A test that stopped early still ends it.
  ~RunningGame();
  RunningGame(const RunningGame&) = delete;
  RunningGame& operator=(const RunningGame&) = delete;

  // False when it ended before its log showed the text.
  bool running() const { return pid_ >= 0; }
  const GameRun& end();

private:
  std::atomic<int> pid_{-1};
  std::atomic<bool> ended_{false};
  GameRun run_;
  std::thread thread_;
};

// Who plays when the harness runs the game as User::other: as root,
// "nobody", whom a file's mode binds; else the test's own user.
struct Player {
  bool as_root;
  uid_t uid;
  gid_t gid;
  bool known = true; // false as root where there is no "nobody"
  Player();
  // Gives the file or folder (itself, not what a link leads to) to the player.
  void own(const std::string& path) const;
};

// Script lines and readings of what a run left, for the tests of the real
// game.

// An event at the script time that step n takes it: "<ms> <event>".
std::string at_step(int step, const std::string& event);
// A first start's script: the logos skipped, a new player named on the screen
// that asks for one, the end after step 150.
std::vector<std::string> new_player(const std::string& name);
// Script lines as a file holds them.
std::string lines_of(const std::vector<std::string>& events);
// A whole file's bytes; empty when it cannot be read.
std::string read_file(const std::string& path);

// The text of the first box of that caption the run showed, its lines joined
// as the box broke them (a long path may be cut anywhere); empty for none.
std::string box_text(const GameRun& run, const std::string& caption);
// Whether that box says `words`, wherever its lines break.
bool box_says(const GameRun& run, const std::string& caption, std::string words);

// A DWORD of the registry file's text ("value \"MusicVolume\" 4 0C000000");
// -1 when it holds none of that name.
long registry_dword(const std::string& registry, const std::string& name);
// The music volume the run folder's configuration holds; -1 for none.
long music_volume_of(const GameHarness& game);

} // namespace testsupport

#include <gtest/gtest.h>

#include "LogTestSupport.h"
#include "platform/headless/debugger_control.h"
#include "platform/process.h"
#include "support/BuiltProgram.h"
#include "vorsk/Failure.h"

#include <atomic>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

using namespace vorsk;
using testsupport::CapturedLog;

namespace {
// Restores a settings record after a test changed it.
class SavedSettings {
public:
  explicit SavedSettings(const std::string& name) : name_(name), saved_(log_settings(name)) {}
  ~SavedSettings() { log_settings(name_) = saved_; }

private:
  std::string name_;
  LogSettings saved_;
};
} // namespace

TEST(Log, HeadersAndContinuationIndent) {
  struct Case {
    const char* name;
    int flags;
    const char* message;
    const char* expected;
  };
  const Case cases[] = {
      {"x", log_flag_warning, "abc\ndef\n", "[x] warning: abc\n             def\n"},
      {"Core.Profiles", log_flag_info, "a\nb\n", "[Core.Profiles] a\n                b\n"},
      {"", log_flag_error, "boom\n", "[] error: boom\n"},
      {"c", log_flag_error | log_flag_warning, "e\n", "[c] error: e\n"},
  };
  for (const Case& c : cases) {
    CapturedLog log;
    LogChannel channel(log.sink(), c.flags);
    // A channel made over a sink has no name of its own; open the entry under the case's name.
    channel.open_entry(c.name, channel.category(), 0) << c.message << std::flush;
    EXPECT_EQ(log.text(), c.expected) << c.name;
  }
}

TEST(Log, FileGetsCrLf) {
  CapturedLog log;
  LogChannel channel(log.sink(), log_flag_info);
  channel.entry() << "a" << std::endl;
  EXPECT_EQ(log.raw(), "[] a\r\n");
}

TEST(Log, SameChannelAndCategoryShareOneHeader) {
  CapturedLog log;
  LogChannel channel(log.sink(), log_flag_info);
  channel.entry() << "first ";
  channel.entry() << "second" << std::endl;
  LogChannel other(log.sink(), log_flag_error);
  other.entry() << "third" << std::endl;
  EXPECT_EQ(log.text(), "[] first second\n[] error: third\n");
}

TEST(Log, CategoryChangeFlushesPendingTextUnderItsOwnHeader) {
  CapturedLog log;
  LogChannel info(log.sink(), log_flag_info);
  LogChannel warn(log.sink(), log_flag_warning);
  info.entry() << "pending";
  warn.entry() << "w" << std::endl;
  EXPECT_EQ(log.text(), "[] pending[] warning: w\n");
}

TEST(Log, FiltersBeforeFormatting) {
  SavedSettings global("!"), named("test.filter");
  CapturedLog log;
  LogChannel named_channel("test.filter", log_flag_info);
  EXPECT_TRUE(named_channel.enabled(log_info, 1000000));

  log_settings("test.filter").thresholds[log_info] = 3;
  EXPECT_TRUE(named_channel.enabled(log_info, 3));
  EXPECT_FALSE(named_channel.enabled(log_info, 4));
  EXPECT_FALSE(named_channel.entry(4).is_open());
  EXPECT_TRUE(named_channel.enabled(log_error, 4));

  log_settings("!").suspend = 1;
  EXPECT_FALSE(named_channel.enabled(log_error, 0));
  LogChannel unnamed(log.sink(), log_flag_error);
  unnamed.entry() << "dropped" << std::endl;
  log_settings("!").suspend = 0;
  EXPECT_EQ(log.text(), "");
}

TEST(Log, NewNamesCopyTheDefaults) {
  SavedSettings defaults("*");
  log_settings("*").thresholds[log_warning] = 7;
  LogSettings& fresh = log_settings("test.fresh.name");
  EXPECT_EQ(fresh.thresholds[log_warning], 7);
  EXPECT_EQ(fresh.inherits, 1);
  EXPECT_EQ(&log_settings("!"), &log_settings("!"));
  log_settings_registry().erase("test.fresh.name");
}

TEST(Log, OnlyErrorsAndWarningsReachTheDebugger) {
  std::vector<std::string> seen;
  platform::process::set_debugger_present_override(1);
  platform::process::set_debug_output_hook([&](const std::string& s) { seen.push_back(s); });
  {
    CapturedLog log; // built while the debugger is "attached"
    LogChannel error(log.sink(), log_flag_error), info(log.sink(), log_flag_info);
    error.entry() << "bad" << std::endl;
    info.entry() << "fine" << std::endl;
  }
  platform::process::set_debug_output_hook(nullptr);
  platform::process::set_debugger_present_override(-1);
  EXPECT_EQ(seen, (std::vector<std::string>{"[] error: bad\n"}));
}

TEST(Log, SinkWithoutFileWritesNothingAndFailsTheStream) {
  LogStream silent(std::string(), 0);
  LogChannel channel(&silent, log_flag_info);
  channel.entry() << "lost" << std::endl;
  EXPECT_FALSE(silent.good());
}

TEST(Log, AnEntryHoldsTheSinkUntilItsLastCopyGoes) {
  CapturedLog log;
  LogChannel channel(log.sink(), log_flag_info);
  auto try_lock_elsewhere = [&] {
    std::atomic<bool> got{false};
    std::thread t([&] {
      if (log.sink()->file_buf()->lock().try_enter()) {
        got = true;
        log.sink()->file_buf()->lock().leave();
      }
    });
    t.join();
    return got.load();
  };
  {
    LogEntry e = channel.entry();
    LogEntry copy = e;
    { LogEntry drop = std::move(e); }
    EXPECT_FALSE(try_lock_elsewhere());
  }
  EXPECT_TRUE(try_lock_elsewhere());
}

TEST(Log, LocationsAndSystemErrorsStreamAsText) {
  CapturedLog log;
  LogChannel channel(log.sink(), log_flag_info);
  TextualErrorInfo info("broken", "f.bin");
  channel.entry() << FailureLocation{"a", 3, "ns::f"} << "|"
                  << static_cast<const ErrorInfo&>(info).context() << std::endl;
  EXPECT_EQ(log.text(), "[] a(3) : ns::f : |f.bin\n");
}

#ifdef LOG_PROBE
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <vector>

// The real program's log file: beside the executable, previous run kept, fallbacks in order.
class LogFileOfAProgram : public ::testing::Test {
protected:
  testsupport::TempDir dir, tmp;
  std::string exe = dir.file("probe");
  void SetUp() override { std::filesystem::copy_file(testsupport::built_program(LOG_PROBE), exe); }
  int run(const std::string& args = "") { return run_shell("'" + exe + "' " + args); }
  // Runs a shell command in the program's folder, with its own temporary folder.
  int run_shell(const std::string& command) {
    std::string cmd =
        "cd '" + dir.path() + "' || exit 1; export TMPDIR='" + tmp.path() + "'; " + command;
    return std::system(cmd.c_str());
  }
};

// A log the disk takes nothing more of tells it once on standard error, never
// into itself, and drops the messages it cannot write.
TEST_F(LogFileOfAProgram, ALogThatCannotBeWrittenTellsItOnceElsewhereAndNeverIntoItself) {
  ASSERT_EQ(run("disk-full 2>failures.txt"), 0);
  const std::string log = dir.read("probe.log"), failures = dir.read("failures.txt");
  EXPECT_NE(log.find("[] before\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("[] after\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("lost"), std::string::npos) << log;
  EXPECT_EQ(log.find("writing failed"), std::string::npos) << log;
  const std::string told =
      "probe.log: writing failed: There is not enough space on the disk. What the log cannot "
      "take is dropped.\n";
  ASSERT_GE(failures.size(), told.size()) << failures;
  EXPECT_EQ(failures.compare(failures.size() - told.size(), told.size(), told), 0) << failures;
  EXPECT_EQ(failures.find("writing failed"), failures.rfind("writing failed")) << failures;
}

TEST_F(LogFileOfAProgram, WritesBesideItselfAndKeepsThePreviousRun) {
  ASSERT_EQ(run("first"), 0);
  ASSERT_EQ(run("second"), 0);
  std::string log = dir.read("probe.log");
  EXPECT_NE(log.find("[] info second\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("[probe.named] warning: two\r\n" + std::string(23, ' ') + "lines\r\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("[exception] error: std::runtime_error\r\n"), std::string::npos) << log;
  EXPECT_NE(dir.read("probe.prev.log").find("[] info first"), std::string::npos);
}

// Two instances starting together, round after round: one keeps the previous
// run and writes the log, the other a numbered sibling; neither writes into a
// file that was moved, and the previous run is never lost.
TEST_F(LogFileOfAProgram, TwoStartingTogetherNeitherShareNorLoseALog) {
  const int rounds = 300;
  dir.write("probe.log", "before -1\r\n");
  const std::string racer =
      "'" + exe + "' race %s '" + dir.file("barrier") + "' " + std::to_string(rounds) + " >%s.out";
  auto command = [&](const char* tag) {
    char text[2048];
    std::snprintf(text, sizeof text, racer.c_str(), tag, tag);
    return std::string(text);
  };
  ASSERT_EQ(run_shell(command("a") + " & a=$!; " + command("b") + "; b=$?; wait $a && [ $b = 0 ]"),
            0);
  std::istringstream a(dir.read("a.out")), b(dir.read("b.out"));
  std::string line_a, line_b;
  int round = 0;
  for (; std::getline(a, line_a) && std::getline(b, line_b); ++round) {
    std::istringstream fields_a(line_a), fields_b(line_b);
    int k_a = -1, k_b = -1;
    std::string path_a, path_b, mine_a, mine_b, kept_a, kept_b;
    fields_a >> k_a >> path_a >> mine_a >> kept_a;
    fields_b >> k_b >> path_b >> mine_b >> kept_b;
    ASSERT_EQ(k_a, round);
    ASSERT_EQ(k_b, round);
    EXPECT_NE(path_a, path_b) << round;
    EXPECT_EQ(mine_a + mine_b, "minemine") << line_a << "\n" << line_b;
    EXPECT_EQ(kept_a + kept_b, "keptkept") << line_a << "\n" << line_b;
    if (HasFailure()) break;
  }
  EXPECT_EQ(round, rounds);
}

// Four instances starting together, round after round, all running at once:
// one keeps the previous run and writes the log, each other one a numbered
// file that no other instance of the round opens, whatever the numbered files
// the rounds before left.
TEST_F(LogFileOfAProgram, FourStartingTogetherEachKeepTheirOwnLog) {
  const int rounds = 100, racers = 4;
  dir.write("probe.log", "before -1\r\n");
  std::string script;
  for (char tag = 'a'; tag < 'a' + racers; ++tag)
    script += "'" + exe + "' race " + tag + " '" + dir.file("barrier") + "' " +
              std::to_string(rounds) + " " + std::to_string(racers) + " >" + tag + ".out & p" +
              tag + "=$!; ";
  for (char tag = 'a'; tag < 'a' + racers; ++tag) script += "wait $p" + std::string(1, tag) + " || exit 1; ";
  ASSERT_EQ(run_shell(script), 0);
  std::vector<std::istringstream> outs;
  for (char tag = 'a'; tag < 'a' + racers; ++tag) outs.emplace_back(dir.read(std::string(1, tag) + ".out"));
  for (int round = 0; round < rounds; ++round) {
    std::set<std::string> paths;
    for (std::istringstream& out : outs) {
      int k = -1;
      std::string path, mine, kept;
      out >> k >> path >> mine >> kept;
      ASSERT_EQ(k, round);
      EXPECT_TRUE(paths.insert(path).second) << "round " << round << ": two write " << path;
      EXPECT_EQ(mine + " " + kept, "mine kept") << "round " << round << ": " << path;
    }
    if (HasFailure()) break;
  }
  // The numbered files of a round are kept once by the next: they do not pile up.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    files += entry.path().extension() == ".log";
  EXPECT_LE(files, 4 * racers);
}

// Two short runs starting together, round after round: each writes its lines
// and closes at once. Whichever file each log went to, the folder holds every
// line of both, even when one run has closed before the other opens.
TEST_F(LogFileOfAProgram, TwoShortRunsStartingTogetherKeepEveryLine) {
  const int rounds = 300, lines = 20;
  dir.write("probe.log", "before\r\n");
  auto command = [&](const std::string& tag) {
    return "'" + exe + "' race-and-close " + tag + " '" + dir.file("barrier") + "' " +
           std::to_string(rounds) + " " + std::to_string(lines) + " >" + tag + ".out";
  };
  ASSERT_EQ(run_shell(command("a") + " & a=$!; " + command("b") + "; b=$?; wait $a && [ $b = 0 ]"),
            0);
  std::istringstream a(dir.read("a.out")), b(dir.read("b.out"));
  int round = 0, lost = 0;
  for (int k_a, found_a, k_b, found_b; a >> k_a >> found_a && b >> k_b >> found_b; ++round) {
    ASSERT_EQ(k_a, round);
    ASSERT_EQ(k_b, round);
    if ((found_a != lines || found_b != lines) && ++lost <= 5)
      ADD_FAILURE() << "round " << round << ": a has " << found_a << ", b has " << found_b
                    << " of " << lines << " lines";
  }
  EXPECT_EQ(round, rounds);
  EXPECT_EQ(lost, 0) << "rounds that lost lines";
}

// Where the program's folder takes no file, the log goes to a folder of the
// user's own: the runtime folder's, else one made private in the temporary
// folder; else to the current folder. Never into the temporary folder
// itself, where another user may have planted a link in the log's place, nor
// into a "private" folder that others can reach or that is a link.
TEST_F(LogFileOfAProgram, FallsBackToAFolderOfTheUsersOwnNeverToTheSharedOne) {
  namespace fs = std::filesystem;
  const std::string own = "gorvath-" + std::to_string(::getuid());
  enum class Goes { to_runtime, to_own, to_current };
  struct Case {
    const char* what;
    bool runtime;           // XDG_RUNTIME_DIR set
    const char* own_folder; // the private folder in the temporary one, before the run
    Goes log;
  };
  const Case cases[] = {
      {"a runtime folder", true, "missing", Goes::to_runtime},
      {"no runtime folder", false, "missing", Goes::to_own},
      {"made before", false, "private", Goes::to_own},
      {"others may enter it", false, "open", Goes::to_current},
      {"a link to a private folder", false, "link", Goes::to_current},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempDir shared, runtime, current, elsewhere;
    fs::permissions(shared.path(), fs::perms::all | fs::perms::sticky_bit);
    elsewhere.write("mine.txt", "the player's own words");
    const std::string mine = elsewhere.file("mine.txt");
    for (const char* name : {"probe.log", "probe.prev.log", "probe_1.log"})
      fs::create_symlink(mine, shared.file(name));
    const std::string own_folder = shared.file(own), kind = c.own_folder;
    if (kind == "private" || kind == "open") fs::create_directory(own_folder);
    if (kind == "open") fs::permissions(own_folder, fs::perms::all);
    if (kind == "private") fs::permissions(own_folder, fs::perms::owner_all);
    if (kind == "link") fs::create_directory_symlink(elsewhere.path(), own_folder);

    const std::string environment = "export TMPDIR='" + shared.path() + "'; " +
                                    (c.runtime ? "export XDG_RUNTIME_DIR='" + runtime.path() + "'; "
                                               : "unset XDG_RUNTIME_DIR; ");
    ASSERT_EQ(run_shell(environment + "cd '" + current.path() + "' && '" + exe + "' blocked"), 0);
    EXPECT_FALSE(dir.exists("probe.log"));
    EXPECT_EQ(elsewhere.read("mine.txt"), "the player's own words");
    for (const char* name : {"probe.log", "probe.prev.log", "probe_1.log"})
      EXPECT_TRUE(fs::is_symlink(shared.file(name))) << name;
    EXPECT_FALSE(elsewhere.exists("probe.log"));
    const std::string log = c.log == Goes::to_runtime ? runtime.file("gorvath/probe.log")
                            : c.log == Goes::to_own   ? own_folder + "/probe.log"
                                                      : current.file("probe.log");
    EXPECT_EQ(current.exists("probe.log"), c.log == Goes::to_current);
    if (c.log == Goes::to_current) {
      EXPECT_FALSE(fs::exists(own_folder + "/probe.log"));
      EXPECT_NE(current.read("probe.log").find("[] info blocked"), std::string::npos);
      continue;
    }
    std::ifstream in(log, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("[] info blocked"), std::string::npos) << log;
    struct stat st {};
    ASSERT_EQ(::stat(log.substr(0, log.rfind('/')).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
  }
}
#endif

#include <gtest/gtest.h>

#include "LogTestSupport.h"
#include "platform/headless/debugger_control.h"
#include "platform/process.h"
#include "support/BuiltProgram.h"
#include "vorsk/Failure.h"

#include <atomic>
#include <thread>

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
  channel.entry() << FailureLocation{"a.cpp", 3, "ns::f"} << "|"
                  << static_cast<const ErrorInfo&>(info).context() << std::endl;
  EXPECT_EQ(log.text(), "[] a.cpp(3) : ns::f : |f.bin\n");
}

#ifdef LOG_PROBE
#include <cstdlib>
#include <filesystem>

// The real program's log file: beside the executable, previous run kept, fallbacks in order.
class LogFileOfAProgram : public ::testing::Test {
protected:
  testsupport::TempDir dir, tmp;
  std::string exe = dir.file("probe");
  void SetUp() override { std::filesystem::copy_file(testsupport::built_program(LOG_PROBE), exe); }
  int run(const std::string& args = "") {
    std::string cmd =
        "cd '" + dir.path() + "' && TMPDIR='" + tmp.path() + "' '" + exe + "' " + args;
    return std::system(cmd.c_str());
  }
};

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

TEST_F(LogFileOfAProgram, FallsBackToTheTemporaryFolder) {
  ASSERT_EQ(run("blocked"), 0); // every open beside the executable fails
  EXPECT_FALSE(dir.exists("probe.log"));
  EXPECT_NE(tmp.read("probe.log").find("[] info blocked"), std::string::npos);
}
#endif

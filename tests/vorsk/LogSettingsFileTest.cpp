/*
 * Checks how a log settings file sets the thresholds of named records: "!" is global, "*" holds
 * the defaults, and other section names are channels. A key's first letter picks the error,
 * warning or information threshold, and a value after a section or after another value sets all
 * three. A value -n lowers a threshold to at most n-1 (-5 gives 4), a positive value only raises
 * it, and zero sets it exactly. The fixture saves every record, starts each test from
 * default-constructed ones, and restores them afterwards.
 */
#include <gtest/gtest.h>

#include <array>
#include <unordered_map>

#include "LogTestSupport.h"
#include "support/BuiltProgram.h"
#include "support/TempDir.h"
#include "vorsk/Log.h"
#include "vorsk/LogSettingsFile.h"

using namespace vorsk;

namespace {

// The largest int, which a default-constructed record holds as the threshold of every category.
constexpr int all = 2147483647;
using Thresholds = std::array<int, 3>; // error, warning, information

Thresholds of(const std::string& name) {
  const LogSettings& s = log_settings(name);
  return {s.thresholds[0], s.thresholds[1], s.thresholds[2]};
}

// Every record back to how the process had it.
class LogSettingsFile : public ::testing::Test {
protected:
  void SetUp() override {
    global_ = log_settings("!");
    defaults_ = log_settings("*");
    registry_ = log_settings_registry();
    reset_all();
  }
  void TearDown() override {
    log_settings("!") = global_;
    log_settings("*") = defaults_;
    // A record made during the test and absent from the saved registry stays registered, but it
    // takes the saved defaults.
    for (auto& [name, record] : log_settings_registry()) {
      auto it = registry_.find(name);
      record = it != registry_.end() ? it->second : defaults_;
    }
  }
  static void reset_all() {
    log_settings("!") = LogSettings();
    log_settings("*") = LogSettings();
    for (auto& [name, record] : log_settings_registry()) record = LogSettings();
  }
  // Every load writes the same file in the fixture's folder, replacing the one before.
  void load(const std::string& text) {
    dir.write("t.log.ini", text);
    load_log_settings_from(dir.file("t.log.ini").c_str());
  }

  testsupport::TempDir dir;

private:
  LogSettings global_, defaults_;
  std::unordered_map<std::string, LogSettings> registry_;
};

} // namespace

TEST_F(LogSettingsFile, TokensSetTheThresholdsOfTheNamedRecord) {
  struct Case {
    const char* name;
    const char* file;
    const char* record;
    Thresholds expected;
  };
  // Two traces: -5 then 3 then 7 leaves 7, since 3 raises nothing above 4. "e=-1=-3" gives e 0 and
  // then lowers all three to at most 2, so e stays 0.
  const Case cases[] = {
      {"lower one category", "[chan]\ne=-5\n", "chan", {4, all, all}},
      {"positive values only raise", "[chan]\ne=-5\ne=3\ne=7\n", "chan", {7, all, all}},
      {"zero is exact", "[chan]\nw=0\n", "chan", {all, 0, all}},
      {"none, then all", "[chan]\n-*\ne = *\n", "chan", {all, -1, -1}},
      {"key by first letter", "[chan]\neverything=-3\n", "chan", {2, all, all}},
      {"sign without equals", "[chan]\ni -2\n", "chan", {all, all, 1}},
      {"value after a section: all three", "[chan]\n=-3\n", "chan", {2, 2, 2}},
      {"value after a value: all three", "[chan]\ne=-1=-3\n", "chan", {0, 2, 2}},
      {"before any section: the unused empty name", "=-3\n[chan]\n", "", {2, 2, 2}},
      {"equals without a number is zero", "[chan]\ne=\n[next]\n", "chan", {0, all, all}},
      {"comment between key and value", "[chan]\ne ; note\n=-2\n", "chan", {1, all, all}},
      {"slash comment", "[chan]\n// e=-9\ni=-9\n", "chan", {all, all, 8}},
      {"directive takes its line", "[chan]\n#pragma e=-9\nw=-2\n", "chan", {all, 1, all}},
      {"lone slash is nothing", "[chan]\ne/x=-2\n", "chan", {1, 1, 1}},
      {"value at the very end has no effect", "[chan]\ne=-5", "chan", {all, all, all}},
      {"quoted name with blanks and bracket", "[ \"my \\]chan\" ]\n=-1\n", "my ]chan", {0, 0, 0}},
      {"single quotes", "['a b']\nw-*\n", "a b", {all, -1, all}},
      {"escapes", "[tab\\there]\ne=-1\n", "tab\there", {0, all, all}},
      {"global record", "[!]\nw=-1\n", "!", {all, 0, all}},
      {"huge numbers saturate",
       "[chan]\ne=-99999999999999999999\nw=99999999999999999999\n",
       "chan",
       {all, all, all}},
      {"CR LF lines", "[chan]\r\ne=-5\r\n", "chan", {4, all, all}},
  };
  for (const Case& c : cases) {
    reset_all();
    load(c.file);
    EXPECT_EQ(of(c.record), c.expected) << c.name;
    // Loading never turns on the global suspend.
    EXPECT_EQ(log_settings("!").suspend, 0) << c.name;
  }
}

TEST_F(LogSettingsFile, DefaultsSectionReachesEveryChannel) {
  // A record made before the file is read still follows the defaults section, because it inherits.
  // A channel given its own section stops inheriting.
  log_settings("early.channel"); // made before the file is read
  load("[*]\ni=-*\n[vorsk.io]\ni=4\n");
  EXPECT_EQ(of("*"), (Thresholds{all, all, -1}));
  EXPECT_EQ(of("early.channel"), (Thresholds{all, all, -1}));
  EXPECT_EQ(log_settings("early.channel").inherits, 1);
  EXPECT_EQ(of("vorsk.io"), (Thresholds{all, all, 4}));
  EXPECT_EQ(log_settings("vorsk.io").inherits, 0);
  EXPECT_EQ(of("made.later"), (Thresholds{all, all, -1}));
}

TEST_F(LogSettingsFile, ABrokenFileLeavesEveryThresholdAndSaysSo) {
  log_settings("chan").thresholds[0] = 5;
  const std::string before = testsupport::default_log_text();
  // The "+=" line makes the whole file ignored, including the sections read before it, and a
  // warning names the file.
  load("[*]\ni=-*\n[chan]\ne=-3\n[new.one]\nw=-1\n+=\n");
  EXPECT_EQ(of("*"), (Thresholds{all, all, all}));
  EXPECT_EQ(of("chan"), (Thresholds{5, all, all}));
  EXPECT_EQ(of("new.one"), (Thresholds{all, all, all}));
  EXPECT_EQ(log_settings("!").suspend, 0);
  const std::string log = testsupport::default_log_text().substr(before.size());
  EXPECT_NE(log.find("[] warning: Log settings file '" + dir.file("t.log.ini") +
                     "' ignored: NOT IMPLEMENTED"),
            std::string::npos)
      << log;
}

TEST_F(LogSettingsFile, AMissingFileChangesNothing) {
  load_log_settings_from(dir.file("absent.log.ini").c_str());
  EXPECT_EQ(of("*"), (Thresholds{all, all, all}));
  EXPECT_EQ(log_settings("!").suspend, 0);
}

#ifdef LOG_PROBE
#include <cstdlib>
#include <filesystem>

// The real program reads "<name>.log.ini" beside itself at its first log entry.
class LogSettingsOfAProgram : public ::testing::Test {
protected:
  testsupport::TempDir dir;
  // exe is initialized from dir, which works only because dir is declared first.
  std::string exe = dir.file("probe");
  void SetUp() override { std::filesystem::copy_file(testsupport::built_program(LOG_PROBE), exe); }
  std::string run(const std::string& ini) {
    // The program reads its settings file from beside itself, so run writes the file there and
    // runs the program in that folder.
    dir.write("probe.log.ini", ini);
    const std::string cmd = "cd '" + dir.path() + "' && '" + exe + "' run";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return dir.read("probe.log");
  }
};

TEST_F(LogSettingsOfAProgram, SilencesACategoryAndRaisesOneChannelBack) {
  // Warnings go off for every inheriting channel, while probe.named raises its own back to 3. In
  // the second run the global section silences information too, yet the exception's error entry
  // stays in both runs.
  const std::string log =
      run("; warnings off, except for one channel\n[*]\nw=-*\n[probe.named]\nw=3\n");
  EXPECT_NE(log.find("[] info run"), std::string::npos) << log;
  EXPECT_NE(log.find("[probe.named] warning: two"), std::string::npos) << log;
  EXPECT_NE(log.find("[exception] error:"), std::string::npos) << log;

  const std::string silent = run("[*]\nw=-*\n[!]\ni=-*\n");
  EXPECT_EQ(silent.find("[] info run"), std::string::npos) << silent;
  EXPECT_EQ(silent.find("[probe.named]"), std::string::npos) << silent;
  EXPECT_NE(silent.find("[exception] error:"), std::string::npos) << silent;
}

TEST_F(LogSettingsOfAProgram, ABrokenFileKeepsTheDefaultsAndWarns) {
  const std::string log = run("[*]\ni=-*\n-=\n");
  // The broken file leaves the defaults in place, so information and warnings are still written.
  EXPECT_NE(log.find("[] warning: Log settings file 'probe.log.ini' ignored: NOT IMPLEMENTED"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("[] info run"), std::string::npos) << log;
  EXPECT_NE(log.find("[probe.named] warning: two"), std::string::npos) << log;
}
#endif

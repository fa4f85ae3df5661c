// Command lines as the process's arguments rebuild them, and what each
// parameter sets.

#include <gtest/gtest.h>

#include "framework/app/AppBase.h"
#include "platform/headless/message_box_script.h"
#include "platform/process.h"
#include "support/TempDir.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

using Kit::AppBase;

// Keeps the parameters instead of acting on them.
class ParamLog : public AppBase {
public:
  // Records each name/value pair in the order the parser hands them over, instead of acting on it,
  // so the base's own handling (and its refusal of unknown names) never runs and the cases can
  // compare whole lists.
  void HandleCommandLineParam(const std::string& name, const std::string& value) override {
    params.emplace_back(name, value);
  }
  std::vector<std::pair<std::string, std::string>> params;
};

using Params = std::vector<std::pair<std::string, std::string>>;

// Only the program name, quoted or bare, is cut off, with the one blank after it: "game  -play"
// keeps " -play". A quote that never closes takes the whole line, leaving no parameters.
TEST(AppBaseCommandLine, ProgramNameIsSkipped) {
  const struct {
    const char* line;
    const char* parameters;
  } cases[] = {
      {"game -play", "-play"},
      {"\"C:\\Program Files\\game.exe\" -play -x", "-play -x"},
      {"\"/opt/my game/gorvath\" \"-demofile=my demo.dmo\"", "\"-demofile=my demo.dmo\""},
      {"game", ""},
      {"\"/opt/my game/gorvath\"", ""},
      {"\"unterminated -play", ""},
      {"game  -play", " -play"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.parameters, AppBase::CommandLineParameters(c.line)) << c.line;
}

// An argument holding a blank is quoted, and an empty one becomes "" so that it still counts as an
// argument.
TEST(AppBaseCommandLine, ArgumentsAreJoinedWithQuotesAroundBlanks) {
  EXPECT_EQ("\"/opt/my game/gorvath\" \"-demofile=my demo.dmo\" -play \"\"",
            platform::process::join_command_line(
                {"/opt/my game/gorvath", "-demofile=my demo.dmo", "-play", ""}));
  // The test executable's own line starts with its path.
  const std::string own = platform::process::command_line();
  EXPECT_NE(std::string::npos, own.find("test_kit_app")) << own;
}

// A parameter splits at its first '='; a second '=' is dropped, so "a=b=c" gives "a" and "bc".
// Quotes around the whole parameter or around its value alone are both removed.
TEST(AppBaseCommandLine, SplitsIntoNamesAndValues) {
  const struct {
    const char* text;
    Params params;
  } cases[] = {
      {"-play", {{"-play", ""}}},
      {"-recnum=3 -record", {{"-recnum", "3"}, {"-record", ""}}},
      {"\"-demofile=my demo.dmo\"", {{"-demofile", "my demo.dmo"}}},
      {"-demofile=\"my demo.dmo\" -play", {{"-demofile", "my demo.dmo"}, {"-play", ""}}},
      {"a=b=c", {{"a", "bc"}}},
      // Empty parameters (doubled blanks, a blank after a closing quote, an
      // empty quoted argument) name nothing and are skipped.
      {" -play", {{"-play", ""}}},
      {"\"-demofile=x.dmo\" -play", {{"-demofile", "x.dmo"}, {"-play", ""}}},
      {"-play   \"\"  -record", {{"-play", ""}, {"-record", ""}}},
      {"", {}},
      // A value without a name is handed on (and refused by the base).
      {"=5", {{"", "5"}}},
  };
  for (const auto& c : cases) {
    ParamLog app;
    app.ParseCommandLineString(c.text);
    EXPECT_EQ(c.params, app.params) << c.text;
  }
}

// One app parses several strings in turn and keeps what each set: -play after -record clears
// recording, and the file name stays "kitapp.dmo" until -demofile names another.
TEST(AppBaseCommandLine, ParametersSetDemoAndScreenSaverModes) {
  AppBase app;
  EXPECT_EQ("kitapp.dmo", app.mDemoFileName);
  app.ParseCommandLineString("-record");
  EXPECT_TRUE(app.mRecordingDemo);
  app.ParseCommandLineString("-play");
  EXPECT_TRUE(app.mPlayingDemo);
  EXPECT_FALSE(app.mRecordingDemo);
  EXPECT_EQ("kitapp.dmo", app.mDemoFileName);
  app.ParseCommandLineString("\"-demofile=my demo.dmo\" -screensaver");
  EXPECT_EQ("my demo.dmo", app.mDemoFileName);
  EXPECT_TRUE(app.mIsScreenSaver);
}

// -recnum records into the number after the highest kitappN present (1..4 give 5, none gives 1),
// and its removal leaves the newest N of the files present. -playnum=N plays the Nth from the
// highest (4 and 5 with N=2 give 4); bare -playnum plays the highest. Playing removes nothing.
TEST(AppBaseCommandLine, NumberedDemoFiles) {
  const struct {
    std::vector<const char*> present;
    const char* param;
    const char* file;
    bool recording;
    std::vector<const char*> left;
  } cases[] = {
      {{"kitapp1.dmo", "kitapp2.dmo", "kitapp3.dmo", "kitapp4.dmo"},
       "-recnum=3",
       "kitapp5.dmo",
       true,
       {"kitapp2.dmo", "kitapp3.dmo", "kitapp4.dmo"}},
      {{"kitapp2.dmo", "kitapp3.dmo"},
       "-recnum=3",
       "kitapp4.dmo",
       true,
       {"kitapp2.dmo", "kitapp3.dmo"}},
      {{}, "-recnum", "kitapp1.dmo", true, {}},
      {{"kitapp4.dmo", "kitapp5.dmo", "kitappX.dmo", "other7.dmo"},
       "-playnum=2",
       "kitapp4.dmo",
       false,
       {"kitapp4.dmo", "kitapp5.dmo"}},
      {{"kitapp4.dmo", "kitapp5.dmo"},
       "-playnum",
       "kitapp5.dmo",
       false,
       {"kitapp4.dmo", "kitapp5.dmo"}},
  };
  for (const auto& c : cases) {
    testsupport::TempDir dir;
    for (const char* name : c.present) dir.write(name, "demo");
    // The numbered files are looked up in the current folder, so the case works inside its own
    // temporary one.
    testsupport::ScopedCurrentDir inside(dir.path());
    AppBase app;
    app.ParseCommandLineString(c.param);
    EXPECT_EQ(c.file, app.mDemoFileName) << c.param;
    EXPECT_EQ(c.recording, app.mRecordingDemo) << c.param;
    EXPECT_EQ(!c.recording, app.mPlayingDemo) << c.param;
    // Nothing goes before the folder is held: a copy refused there keeps all.
    for (const char* name : c.present) EXPECT_TRUE(dir.exists(name)) << c.param << " " << name;
    // Removal is a step of its own; it must not change the name chosen by the parse.
    app.RemoveOldestNumberedDemo();
    EXPECT_EQ(c.file, app.mDemoFileName) << c.param;
    for (const char* name : c.present) {
      const bool kept = std::find_if(c.left.begin(), c.left.end(), [&](const char* left) {
                          return std::string(left) == name;
                        }) != c.left.end();
      // kitappX and other7 are not numbered files of this app, so their fate is not checked.
      if (std::string(name) != "kitappX.dmo" && std::string(name).find("kitapp") == 0) {
        EXPECT_EQ(kept, dir.exists(name)) << c.param << " " << name;
      }
    }
  }
}

// The box's caption and text go to standard error, where the death test
// looks for them.
void PrintBoxes() {
  // The box prints as "[caption] text", which is why the death test's patterns escape the
  // brackets.
  platform::headless::set_message_box_hook([](const platform::headless::MessageBoxRecord& box) {
    std::fprintf(stderr, "[%s] %s\n", box.caption.c_str(), box.text.c_str());
  });
}

// Names are matched case by case: -play passes and -Play ends the program. "=value" has an empty
// name, so its message ends at the colon and the pattern closes with the newline.
TEST(AppBaseCommandLineDeathTest, UnknownParametersEndTheProgram) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"-x", "\\[FATAL ERROR\\] Invalid Command Line Param: -x"},
      {"-play -Play", "\\[FATAL ERROR\\] Invalid Command Line Param: -Play"},
      {"=value", "\\[FATAL ERROR\\] Invalid Command Line Param: \n"},
  };
  for (const auto& c : cases) {
    // EXPECT_EXIT runs the block in a child process, so the hook is set inside the block where the
    // child will use it.
    EXPECT_EXIT(
        {
          PrintBoxes();
          AppBase app;
          app.ParseCommandLineString(c.text);
        },
        ::testing::ExitedWithCode(1), c.message)
        << c.text;
  }
}

// Only the death is checked; the empty pattern accepts any output.
TEST(AppBaseCommandLineDeathTest, CrashWritesThroughANullPointer) {
  EXPECT_DEATH(
      {
        AppBase app;
        app.ParseCommandLineString("-crash");
      },
      "");
}

} // namespace

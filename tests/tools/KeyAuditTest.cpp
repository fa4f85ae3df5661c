// The key audit on the generated set, on copies with one thing taken away,
// and its list's patterns.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "AuditList.h"
#include "support/TempDir.h"
#include "tools/GeneratedData.h"

namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes, so the regex edits below see the exact text.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Overwrites the file with the given bytes; the stream is a temporary, so it is flushed and closed
// at the end of the statement.
void write_file(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// On the untouched set, the audit must exit 0, print no MISSING line, and print both the Common
// group's line and the summary.
TEST(KeyAudit, PassesOnTheGeneratedSet) {
  const auto run = testsupport::run_tool(testsupport::keyaudit_program(), {testsupport::game_folder()});
  EXPECT_EQ(0, run.exit_code) << run.output;
  EXPECT_EQ(std::string::npos, run.output.find("MISSING")) << run.output;
  EXPECT_NE(std::string::npos, run.output.find("ok       group  Common"));
  EXPECT_NE(std::string::npos, run.output.find("nothing missing"));
}

// One way of breaking a copy of the set, and the line the audit must print about it.
struct Removal {
  const char* name;
  const char* file;    // below the copied game folder
  const char* pattern; // what is cut out of it (a regular expression); null: the file goes
  const char* missing; // the line the audit must print
};

// gtest uses this to show a parameter by its name instead of as raw bytes.
void PrintTo(const Removal& r, std::ostream* out) { *out << r.name; }

class KeyAuditMiss : public testing::TestWithParam<Removal> {};

TEST_P(KeyAuditMiss, NamesTheRemovedEntry) {
  const Removal& r = GetParam();
  testsupport::TempDir dir;
  const std::string copy = dir.file("game");
  // Works on a full recursive copy in a temporary folder, so the generated set stays read-only.
  fs::copy(testsupport::game_folder(), copy, fs::copy_options::recursive);
  const std::string path = copy + "/" + r.file;
  if (r.pattern) {
    const std::string before = read_file(path);
    // regex_replace removes every match of the pattern, not only the first.
    const std::string after = std::regex_replace(before, std::regex(r.pattern), "");
    // If the pattern no longer matches, the copy is unchanged; stopping here keeps the failure
    // from being blamed on the audit.
    ASSERT_NE(before, after) << r.pattern;
    write_file(path, after);
  } else {
    // fs::remove returns false when there was no file to remove.
    ASSERT_TRUE(fs::remove(path)) << path;
  }
  const auto run = testsupport::run_tool(testsupport::keyaudit_program(), {copy});
  // Exit code 1 marks a run that found something missing.
  EXPECT_EQ(1, run.exit_code) << run.output;
  EXPECT_NE(std::string::npos, run.output.find(r.missing)) << run.output;
}

// Each case is named after its Removal. The File case expects the doubled slashes exactly as the
// audit prints them, and DamagedImage cuts everything from the IDAT chunk to the end of the PNG.
INSTANTIATE_TEST_SUITE_P(
    OnePerKind, KeyAuditMiss,
    testing::Values(
        Removal{"SkinAttribute", "data/skin.xml", " string_height=\"[0-9]+\"",
                "MISSING  skin-attr  menu/mission-complete/table/@string_height"},
        Removal{"Text", "data/en.xml", "<window_name>[^<]*</window_name>", "MISSING  text  menu/window_name"},
        Removal{"TextAttribute", "data/en.xml", "<prize_place2 [^>]*/>\\n",
                "MISSING  text  menu/trophy-room/medals/prize_place2/@not_exist"},
        Removal{"Image", "data/resources.xml", "<Image id=\"cursor/hand\"[^>]*/>\\n", "MISSING  image  cursor/hand"},
        Removal{"Font", "data/resources.xml", "<Font id=\"DebugFont\"[^>]*/>\\n", "MISSING  font  DebugFont"},
        Removal{"File", "data/gui/logo/developer.png", nullptr, "MISSING  file  data//gui//logo//developer"},
        Removal{"HelpSparkTooShort", "data/skin.xml", " play_time=\"1\\.2\"",
                "MISSING  help  menu/help/movable_effect0/@play_time: under 0.6 s"},
        Removal{"DamagedImage", "data/gui/menu/tooltip.png", "IDAT[\\s\\S]*", "Failed to load image: data/gui/menu/tooltip.png"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyAudit, AMissingSoundIsAMiss) {
  testsupport::TempDir dir;
  // Uses a list file of its own: one required sound (R), and one optional template (O) whose
  // %state% expands to several files.
  dir.write("list.txt", "sound sounds/none/tick.wav R\nsound sounds/none/button_%state%.wav O\n");
  const auto run = testsupport::run_tool(testsupport::keyaudit_program(),
                                          {"--list", dir.file("list.txt"), testsupport::game_folder()});
  EXPECT_EQ(1, run.exit_code) << run.output;
  EXPECT_NE(std::string::npos, run.output.find("MISSING  sound  sounds/none/tick.wav")) << run.output;
  // An optional template reports its four files without counting them.
  EXPECT_NE(std::string::npos, run.output.find("absent   sound  sounds/none/button_deselected.wav")) << run.output;
  // Only the required sound counts toward the total, so the summary says 1 missing.
  EXPECT_NE(std::string::npos, run.output.find("1 missing")) << run.output;
}

TEST(AuditList, PatternsExpandInPlace) {
  const auto items = keyaudit::parse_list(
      "# a comment\n"
      "text menu/trophy-room/medals/{medal}{grade}/@exist R\n"
      "levels 2\nsublevels 3\n"
      "image menu/campaign/sublevel-button/stage{level}-{sublevel}/image O\n");
  // The 72 keys from the {medal}{grade} line come first, then the 6 stage keys.
  ASSERT_EQ(72u + 6u, items.size());
  EXPECT_EQ("menu/trophy-room/medals/consume_red0/@exist", items[0].key);
  EXPECT_EQ("menu/trophy-room/medals/prize_place2/@exist", items[71].key);
  EXPECT_TRUE(items[0].required);
  EXPECT_EQ("menu/campaign/sublevel-button/stage1-1/image", items[72].key);
  EXPECT_EQ("menu/campaign/sublevel-button/stage2-3/image", items[77].key);
  EXPECT_FALSE(items[77].required);
  EXPECT_EQ(5, items[77].line);
}

TEST(AuditList, MalformedLinesNameTheirLine) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"text a R\nsmell menu/x R\n", "line 2: unknown kind smell"},
      {"text menu/x maybe\n", "line 1: the last field is R or O"},
      {"text menu/{colour} R\n", "line 1: unknown pattern {colour}"},
      {"text menu/x\n", "line 1: expected <kind> <key> <R|O>"},
      {"levels many\n", "line 1: expected a count"},
  };
  for (const auto& c : cases) {
    try {
      keyaudit::parse_list(c.text);
      // Reached only if parse_list returned normally.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string::npos, std::string(e.what()).find(c.message)) << e.what();
    }
  }
}

} // namespace

// The generated data set as files: reproducible, whole, and read back by the
// program's own readers exactly as written.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "framework/imagelib/ImageLib.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"
#include "tools/GeneratedData.h"
#include "vorsk/app/ConfigStore.h"

namespace {

using testsupport::files_below;
using testsupport::game_folder;

// A missing file yields an empty string.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Generates a fresh set into a temporary folder and compares every file under data and config with
// the set in game_folder().
TEST(GeneratedDataSet, TwoRunsAreByteIdentical) {
  testsupport::TempDir dir;
  const auto run = testsupport::run_tool(testsupport::datagen_program(), {dir.file("game")});
  ASSERT_EQ(0, run.exit_code) << run.output;

  // The two parts are compared separately because each must be non-empty on its own.
  for (const char* part : {"data", "config"}) {
    const std::string ours = game_folder() + "/" + part, fresh = dir.file("game/") + part;
    const auto files = files_below(ours);
    ASSERT_FALSE(files.empty()) << ours;
    // The file lists must match before the contents are compared, so an extra or missing file is
    // reported as such.
    EXPECT_EQ(files, files_below(fresh));
    for (const std::string& f : files)
      EXPECT_TRUE(read_file(ours + "/" + f) == read_file(fresh + "/" + f)) << "differs: " << part << "/" << f;
  }
  // Nothing of the staging is left behind.
  EXPECT_FALSE(dir.exists("game/.datagen-staging"));
}

// A pre-seeded configuration must survive byte for byte, while a stale data file must vanish,
// which shows the data folder is replaced as a whole.
TEST(GeneratedDataSet, ARunKeepsThePlayersConfigurationAndReplacesTheData) {
  testsupport::TempDir dir;
  dir.write("game/config/Zelvar.cfg.xml", "<root><app lang=\"en\"/></root>\n");
  dir.write("game/data/stale.txt", "from an older set");
  const auto run = testsupport::run_tool(testsupport::datagen_program(), {dir.file("game")});
  ASSERT_EQ(0, run.exit_code) << run.output;
  EXPECT_EQ("<root><app lang=\"en\"/></root>\n", dir.read("game/config/Zelvar.cfg.xml"));
  EXPECT_FALSE(dir.exists("game/data/stale.txt"));
  EXPECT_TRUE(dir.exists("game/data/resources.xml"));
}

// Each case switches on one way of making the generator fail, and gives the text its output must
// contain.
struct FailedRun {
  const char* name;
  bool read_only_folder;
  bool without_fonts;
  bool under_a_file;
  const char* message; // part of what the generator says
};

// Lets gtest print the case's name in place of its raw bytes.
void PrintTo(const FailedRun& r, std::ostream* out) { *out << r.name; }

class GeneratorFailure : public testing::TestWithParam<FailedRun> {};

TEST_P(GeneratorFailure, NamesTheCauseAndLeavesThePreviousSet) {
  const FailedRun& c = GetParam();
  // Root ignores permission bits, so the generator would succeed and the case would prove nothing.
  if (c.read_only_folder && ::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  testsupport::TempDir dir;
  // The "previous" marker stands for the older set that a failed run must leave untouched.
  dir.write("game/data/resources.xml", "previous");
  // fontconfig with no font folder finds no DejaVu at all.
  dir.write("fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n");
  std::map<std::string, std::string> env;
  // Only the fonts case points fontconfig at the empty configuration written above.
  if (c.without_fonts) env["FONTCONFIG_FILE"] = dir.file("fonts.conf");
  namespace fs = std::filesystem;
  // Read and execute without write: the generator cannot create anything inside game.
  if (c.read_only_folder) fs::permissions(dir.file("game"), fs::perms::owner_read | fs::perms::owner_exec);
  // Here the target goes through "plain", a regular file, so creating it fails with "Not a
  // directory".
  const std::string folder = c.under_a_file ? dir.file("plain/game") : dir.file("game");
  if (c.under_a_file) dir.write("plain", "a file, not a folder");
  const auto run = testsupport::run_with_errors(testsupport::datagen_program(), {folder}, env);
  // Write permission comes back before any expectation, so TempDir's destructor can remove the
  // tree whatever the outcome.
  fs::permissions(dir.file("game"), fs::perms::owner_all);
  EXPECT_EQ(1, run.exit_code);
  EXPECT_NE(std::string::npos, run.output.find(c.message)) << run.output;
  EXPECT_EQ("previous", dir.read("game/data/resources.xml"));
  EXPECT_FALSE(dir.exists("game/.datagen-staging"));
}

// The lambda turns each case's name into the test's name.
INSTANTIATE_TEST_SUITE_P(Cases, GeneratorFailure,
                         testing::Values(FailedRun{"UnwritableFolder", true, false, false, "Permission denied"},
                                         FailedRun{"FolderUnderAFile", false, false, true, "Not a directory"},
                                         FailedRun{"NoDejaVu", false, true, false, "fonts-dejavu-core"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GeneratedDataSet, TheShippedConfigurationTurnsTheOverlaysOff) {
  vorsk::app::ConfigStore store;
  ASSERT_TRUE(store.load_file(game_folder() + "/config/Zelvar.cfg.xml"));
  for (const char* key : {"debug/@draw_ways", "debug/@draw_stats", "debug/@draw_medals_stats",
                          "debug/@draw_bonus_name", "debug/@draw_medal_name"}) {
    ASSERT_TRUE(store.has(key)) << key;
    // The default is true, so a value that is missing or not a boolean fails the check as well.
    EXPECT_FALSE(store.get_bool(key, true)) << key;
  }
  EXPECT_EQ("data/", store.get<std::string>("data/@path", ""));
  EXPECT_EQ("data/music/playlist.txt", store.get<std::string>("data/@music_playlist", ""));
  EXPECT_TRUE(store.get_bool("screen/@acceleration_3d", false));
}

TEST(GeneratedDataSet, XmlFilesAreWindows1251WithTheDeclaration) {
  for (const char* file : {"data/skin.xml", "data/en.xml", "data/resources.xml", "config/Zelvar.cfg.xml"}) {
    const std::string text = read_file(game_folder() + "/" + file);
    // rfind with position 0 can only match at the start, so it returns 0 exactly when the text
    // begins with the declaration.
    EXPECT_EQ(0u, text.rfind("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n", 0)) << file;
  }
  // The skin's single top-level element carries no attributes.
  EXPECT_NE(std::string::npos, read_file(game_folder() + "/data/skin.xml").find("?>\n<menu>\n"));
}

// libpng's own reading of the file as 8-bit RGBA.
std::vector<uint8_t> decode_rgba(const std::string& path, int* width, int* height) {
  // The simplified libpng API needs a zeroed struct with its version set before reading.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_RGBA;
  // PNG_IMAGE_SIZE is evaluated after the format is set to RGBA, so it gives 4 bytes per pixel.
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  // A stride of 0 means rows packed back to back; there is no background colour and no colour map.
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
  *width = int(image.width);
  *height = int(image.height);
  // The width and height are written only on success; on failure the caller keeps its zeros and
  // gets an empty vector.
  return pixels;
}

// Compares libpng's decoding of each PNG under data with the program's loader, pixel by pixel.
TEST(GeneratedDataSet, EveryPngReadsBackThroughTheImageLoader) {
  int checked = 0;
  for (const std::string& f : files_below(game_folder() + "/data")) {
    if (f.size() < 4 || f.compare(f.size() - 4, 4, ".png") != 0) continue;
    const std::string path = game_folder() + "/data/" + f;
    int w = 0, h = 0;
    const std::vector<uint8_t> rgba = decode_rgba(path, &w, &h);
    ASSERT_FALSE(rgba.empty()) << f;
    const auto image = ImageLib::ReadPng(path);
    ASSERT_TRUE(image) << f;
    ASSERT_EQ(w, image->mWidth) << f;
    ASSERT_EQ(h, image->mHeight) << f;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < std::size_t(w) * std::size_t(h); ++i) {
      // Rebuilds the loader's ARGB layout from the RGBA bytes, for example R 0x12, G 0x34, B 0x56,
      // A 0x78 gives 0x78123456.
      const uint32_t argb = uint32_t(rgba[4 * i + 3]) << 24 | uint32_t(rgba[4 * i]) << 16 |
                            uint32_t(rgba[4 * i + 1]) << 8 | rgba[4 * i + 2];
      // Mismatches are counted instead of asserted, so each file reports once.
      differing += image->mBits[i] != argb;
    }
    EXPECT_EQ(0u, differing) << f;
    ++checked;
  }
  // Guards against passing vacuously when the data folder holds few or no PNGs.
  EXPECT_GT(checked, 50);
}

// The filter type of each row of an 8-bit RGBA, non-interlaced PNG file (its
// image data inflated); empty when the file is not of that kind or damaged.
std::vector<int> row_filters(const std::string& bytes) {
  // PNG stores its integers big-endian.
  const auto be32 = [&](std::size_t at) {
    return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
           uint32_t(uint8_t(bytes[at + 2])) << 8 | uint8_t(bytes[at + 3]);
  };
  // 33 bytes is the 8-byte signature plus the IHDR chunk (4 length, 4 type, 13 data, 4 CRC); the
  // type sits at 12, after the signature and the length.
  if (bytes.size() < 33 || bytes.compare(12, 4, "IHDR") != 0) return {};
  const uint32_t width = be32(16), height = be32(20);
  // Offsets into IHDR: bit depth at 24 must be 8, colour type at 25 must be 6 (RGBA), interlace
  // method at 28 must be 0.
  if (bytes[24] != 8 || bytes[25] != 6 || bytes[28] != 0) return {};
  std::string data;
  // Each chunk is 12 + length bytes (length, type, data, CRC); the IDAT payloads are joined
  // because one zlib stream may span several of them.
  for (std::size_t at = 8; at + 12 <= bytes.size();) {
    const uint32_t length = be32(at);
    // A chunk running past the end of the file counts as damaged.
    if (at + 12 + length > bytes.size()) return {};
    if (bytes.compare(at + 4, 4, "IDAT") == 0) data.append(bytes, at + 8, length);
    at += 12 + length;
  }
  // Each row is one filter byte and then 4 bytes per pixel, so a width of 10 gives a stride of 41.
  const std::size_t stride = std::size_t(width) * 4 + 1;
  std::vector<uint8_t> rows(stride * height);
  uLongf size = uLongf(rows.size());
  // The inflated data must fill the buffer exactly: too much fails inside uncompress, too little
  // fails the size check.
  if (uncompress(rows.data(), &size, reinterpret_cast<const Bytef*>(data.data()),
                 uLong(data.size())) != Z_OK ||
      size != rows.size())
    return {};
  std::vector<int> filters;
  // The first byte of each row is its filter type, and 0 means none.
  for (uint32_t y = 0; y < height; ++y) filters.push_back(rows[y * stride]);
  return filters;
}

// The game decodes its images on every start; rows stored as they are need
// no predictor undone.
TEST(GeneratedDataSet, EveryPngStoresItsRowsUnfiltered) {
  int checked = 0;
  for (const std::string& f : files_below(game_folder() + "/data")) {
    if (f.size() < 4 || f.compare(f.size() - 4, 4, ".png") != 0) continue;
    const std::vector<int> filters = row_filters(read_file(game_folder() + "/data/" + f));
    ASSERT_FALSE(filters.empty()) << f << ": not an 8-bit RGBA PNG whose image data inflates";
    EXPECT_EQ(std::vector<int>(filters.size(), 0), filters) << f;
    ++checked;
  }
  EXPECT_GT(checked, 50);
}

} // namespace

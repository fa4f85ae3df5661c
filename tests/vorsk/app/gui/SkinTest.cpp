// The skin: attribute and text tables flattened from their XML files, the
// readers of numbers and colours, images and fonts through a manifest, the
// file image cache, resource groups, re-creation, and the process-wide
// SkinLookup the logic reads.

#include <gtest/gtest.h>

#include "framework/app/LookupRecorder.h"
#include "framework/app/ResourceManager.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/Font.h"
#include "framework/imagelib/ImageLib.h"
#include "vorsk/Exception.h"
#include "vorsk/LogTestSupport.h"
#include "vorsk/TextParams.h"
#include "vorsk/app/ResourceManager.h"
#include "vorsk/app/TestApp.h"
#include "vorsk/app/gui/Skin.h"

#include <clocale>
#include <cstdlib>
#include <iterator>
#include <locale>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using vorsk::app::Skin;
using Pair = Skin::Pair;

// Malformed forms for position and colour each have their own element. "main" appears twice and
// "game" is a second top-level element, which is still read. The caption is element text, not an
// attribute.
const char* const kAttributes = R"(<?xml version="1.0"?>
<menu position="1 2">
  <main position="50 60" dimensions="640 480" offset="-3 4">
    <one position="12"/>
    <three position="12 34 56"/>
    <trailing position="12 34 px"/>
    <semicolon position="12;34"/>
    <red color="255 0 0"/>
    <half color="255 0 0 128"/>
    <two color="255 0"/>
    <five color="1 2 3 4 5"/>
    <hex color="0xff 0 0"/>
    <numbers fraction="0.5" count="17" negative="-3" word="abc"/>
    <click path="sounds/click.ogg"/>
    <hud id="FONT_SMALL"/>
    <caption>Main menu</caption>
  </main>
  <main position="12 34"/>
</menu>
<game><hud position="5 6"/></game>
)";

// Nested elements become slash-joined keys such as menu/bonuses/stop; %name% and %count% are
// placeholders for TextParams.
const char* const kTexts = R"(<?xml version="1.0"?>
<menu>
  <window_name>Gorvath</window_name>
  <greeting>Hello %name%, %count% balls</greeting>
  <bonuses><stop>Stop!</stop></bonuses>
</menu>
)";

// Opaque pixels whose green is x * 8 and blue y * 8, so every pixel differs.
uint32_t Pixel(int x, int y) { return 0xFF000000u | uint32_t(x * 8) << 8 | uint32_t(y * 8); }

class SkinTest : public ::testing::Test {
protected:
  // The config file's path is kept to remove it after the app is gone. The skin paths are relative
  // and resolve in the temporary folder, the current directory from here on.
  SkinTest() {
    app = std::make_unique<testsupport::TestApp>(testsupport::test_app_name());
    config_path = app->impl()->config_file_path();
    app->Init();
    dir.write("Skin.xml", kAttributes);
    dir.write("en.xml", kTexts);
    WritePng("images/ball.png", 6, 4);
    WritePng("pics/back.png", 8, 8);
    WritePng("pics/logo.png", 3, 3);
    // A font description script read through the manifest's Font entry.
    dir.write("fonts/small.txt", "CreateLayer Main;\nLayerSetCharWidths Main ('a') (4);\n");
    // Common loads cleanly; Broken names an image that is never written.
    dir.write("resources.xml", R"(<ResourceManifest>
  <Resources id="Common">
    <Image id="IMAGE_BALL" path="images/ball.png"/>
    <Font id="FONT_SMALL" path="fonts/small.txt"/>
  </Resources>
  <Resources id="Broken">
    <Image id="IMAGE_GONE" path="images/gone.png"/>
  </Resources>
</ResourceManifest>)");
    Skin::set_attributes_file("Skin.xml");
    Skin::set_text_file("en.xml");
    Skin::set_resources_manifest_path("resources.xml");
  }
  // The skin's settings are process-wide, so they are put back to the defaults for the next test.
  // The skin goes before the app whose resource manager it was created with.
  ~SkinTest() override {
    Skin::destroy_instance();
    Skin::set_attributes_file("");
    Skin::set_text_file("");
    Skin::set_resources_manifest_path("properties/resources.xml");
    Skin::set_data_directory("data/");
    app.reset();
    testsupport::remove_test_config(config_path);
  }
  // Subfolders are created first because names include them. ASSERT_TRUE here returns from
  // WritePng only, not from the test.
  void WritePng(const std::string& name, int w, int h) {
    ImageLib::Image raster;
    raster.mWidth = w;
    raster.mHeight = h;
    raster.mBits = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * std::size_t(w * h)));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) raster.mBits[y * w + x] = Pixel(x, y);
    std::filesystem::create_directories(std::filesystem::path(dir.file(name)).parent_path());
    ASSERT_TRUE(ImageLib::WritePng(dir.file(name), raster));
  }
  Skin& Create() { return *Skin::create(app->resource_manager()); }

  testsupport::TempDir dir;
  // Members build in order: the folder, then the switch into it, then the desktop; the app is
  // reset in the destructor before they unwind.
  testsupport::ScopedCurrentDir cwd{dir.path()};
  testsupport::HeadlessDesktop desktop{dir};
  std::unique_ptr<testsupport::TestApp> app;
  std::string config_path;
};

TEST_F(SkinTest, PairsAreExactlyTwoIntegers) {
  const Skin& skin = Create();
  const struct {
    const char* section;
    Pair position;
  } cases[] = {
      {"menu/main", {12, 34}},         // the later element of the name wins
      {"/menu", {1, 2}},               // a top-level element's own attributes
      {"game/hud", {5, 6}},
      {"menu/main/one", {0, 0}},       // one integer
      {"menu/main/three", {0, 0}},     // three integers
      {"menu/main/trailing", {12, 34}}, // words after two integers are ignored
      {"menu/main/semicolon", {0, 0}},
      {"menu/missing", {0, 0}},
      {"menu", {0, 0}}, // "menu/@position" is not "/menu/@position"
  };
  // Position needs exactly two leading integers; other counts or separators give 0 0.
  for (const auto& c : cases) EXPECT_EQ(c.position, skin.position(c.section)) << c.section;
  EXPECT_EQ(Pair(640, 480), skin.dimensions("menu/main"));
  EXPECT_EQ(Pair(-3, 4), skin.offset("menu/main"));
  // An element without dimensions gives 0 0.
  EXPECT_EQ(Pair(0, 0), skin.dimensions("game/hud"));
}

TEST_F(SkinTest, ColoursNeedThreeIntegers) {
  // Three integers give an opaque colour and a fourth is the alpha; two, hex or a missing section
  // give opaque black, and a fifth is ignored.
  const Skin& skin = Create();
  const struct {
    const char* section;
    Kit::Color color;
  } cases[] = {
      {"menu/main/red", {255, 0, 0, 255}},  {"menu/main/half", {255, 0, 0, 128}},
      {"menu/main/two", {0, 0, 0, 255}},    {"menu/main/five", {1, 2, 3, 4}},
      {"menu/main/hex", {0, 0, 0, 255}},    {"menu/main/missing", {0, 0, 0, 255}},
  };
  for (const auto& c : cases) {
    const Kit::Color got = skin.color(c.section);
    EXPECT_EQ((std::vector<int>{c.color.mRed, c.color.mGreen, c.color.mBlue, c.color.mAlpha}),
              (std::vector<int>{got.mRed, got.mGreen, got.mBlue, got.mAlpha}))
        << c.section;
  }
}

TEST_F(SkinTest, PlainAttributesAndPaths) {
  const Skin& skin = Create();
  const std::string numbers = "menu/main/numbers";
  EXPECT_EQ("0.5", skin.attribute(numbers, "fraction"));
  EXPECT_EQ("0.5", skin.string_attribute(numbers, "fraction"));
  EXPECT_EQ("", skin.attribute(numbers, "missing"));
  EXPECT_TRUE(skin.has_attribute(numbers, "word"));
  EXPECT_FALSE(skin.has_attribute(numbers, "missing"));
  EXPECT_EQ(17, skin.int_attribute(numbers, "count"));
  EXPECT_EQ(-3, skin.int_attribute(numbers, "negative"));
  // A word reads as 0, and a whole number reads as a float.
  EXPECT_EQ(0, skin.int_attribute(numbers, "word"));
  EXPECT_EQ(0, skin.int_attribute(numbers, "missing"));
  EXPECT_EQ(0.5f, skin.float_attribute(numbers, "fraction"));
  EXPECT_EQ(17.0f, skin.float_attribute(numbers, "count"));
  EXPECT_EQ(0.0f, skin.float_attribute(numbers, "word"));
  // file_path joins the data directory and the path attribute; with no attribute only the
  // directory is left.
  EXPECT_EQ("data/sounds/click.ogg", skin.file_path("menu/main/click"));
  EXPECT_EQ("data/", skin.file_path("menu/main/missing"));
  // The data directory is read at each call, so a change after creation shows.
  Skin::set_data_directory("Data/");
  EXPECT_EQ("Data/sounds/click.ogg", skin.file_path("menu/main/click"));
}

TEST_F(SkinTest, TextsAnswerTheirKeyWhenMissing) {
  const Skin& skin = Create();
  vorsk::TextParams params;
  params.set("%name%", "Ann");
  params.set_int("%count%", 3);
  EXPECT_EQ("Gorvath", skin.text("menu/window_name"));
  EXPECT_EQ("Stop!", skin.text("menu/bonuses/stop"));
  EXPECT_EQ("menu/nothing", skin.text("menu/nothing"));
  EXPECT_EQ("Hello Ann, 3 balls", skin.text_with_params("menu/greeting", params));
  // A missing key comes back as written, placeholder unreplaced.
  EXPECT_EQ("menu/%name%", skin.text_with_params("menu/%name%", params));
  // The attribute file's texts are not the language's.
  EXPECT_EQ("menu/main/caption", skin.text("menu/main/caption"));
  // Lookups never add keys.
  EXPECT_FALSE(skin.has_attribute("menu/nothing", "x"));
  // Asked again: the first lookup left no key behind.
  EXPECT_FALSE(skin.has_attribute("menu/nothing", "x"));
}

TEST_F(SkinTest, TheLogicReadsTheSameTablesWhileTheSkinLives) {
  Create();
  // SkinLookup answers from the live skin's tables.
  const vorsk::SkinLookup& lookup = vorsk::SkinLookup::instance();
  EXPECT_EQ("Stop!", lookup.text("menu/bonuses/stop"));
  EXPECT_EQ("12 34", lookup.attribute("menu/main", "position"));
  EXPECT_EQ(17, lookup.int_attribute("menu/main/numbers", "count"));
  Skin::destroy_instance();
  EXPECT_EQ(nullptr, Skin::instance());
  // With no skin, texts answer their key and no attribute exists.
  EXPECT_EQ("menu/bonuses/stop", vorsk::SkinLookup::instance().text("menu/bonuses/stop"));
  EXPECT_FALSE(vorsk::SkinLookup::instance().has_attribute("menu/main", "position"));
}

TEST_F(SkinTest, ImagesAndFontsComeThroughTheManifest) {
  // create_and_load creates the skin and loads the group Common.
  Skin& skin = *Skin::create_and_load(app->resource_manager(), "Common");
  Kit::Image* ball = skin.image("IMAGE_BALL");
  ASSERT_NE(nullptr, ball);
  EXPECT_EQ(6, ball->mWidth);
  // image_by_path answers null for an unknown name where image throws.
  EXPECT_EQ(ball, skin.image_by_path("IMAGE_BALL"));
  EXPECT_EQ(nullptr, skin.image_by_path("IMAGE_NONE"));
  EXPECT_THROW(skin.image("IMAGE_NONE"), Kit::ResourceManagerException);
  Kit::Font* font = skin.font("FONT_SMALL");
  ASSERT_NE(nullptr, font);
  // font_by_path reads the id attribute at the section, FONT_SMALL here; menu/main has none, so it
  // throws.
  EXPECT_EQ(font, skin.font_by_path("menu/main/hud"));
  EXPECT_THROW(skin.font("FONT_NONE"), Kit::ResourceManagerException);
  EXPECT_THROW(skin.font_by_path("menu/main"), Kit::ResourceManagerException);
}

TEST_F(SkinTest, AGroupThatCannotBeLoadedRaisesItsName) {
  Skin& skin = Create();
  try {
    skin.load_resources("Broken");
    FAIL() << "no failure";
  } catch (const std::runtime_error& e) {
    // The manager's error names the file.
    EXPECT_STREQ("Resource group: 'Broken' could not be loaded: Failed to load image: images/gone.png",
                 e.what());
  }
  // A failed group does not stop another from loading.
  skin.load_resources("Common");
  // A loaded group is not loaded again: its images stay where they are.
  Kit::Image* ball = skin.image("IMAGE_BALL");
  skin.load_resources("Common");
  EXPECT_EQ(ball, skin.image("IMAGE_BALL"));
}

TEST_F(SkinTest, SharedImagesAreReadOnceUnlessUncached) {
  Skin& skin = Create();
  const auto back = skin.shared_image("pics/back.png");
  ASSERT_TRUE(back);
  EXPECT_EQ(8, back->mWidth);
  // Cached: the same object each time.
  EXPECT_EQ(back, skin.shared_image("pics/back.png"));
  // The flag only keeps an image out of the cache; a cached one is answered.
  EXPECT_EQ(back, skin.shared_image("pics/back.png", true));
  const auto logo = skin.shared_image("pics/logo.png", true);
  ASSERT_TRUE(logo);
  // Uncached images are read anew on each call, so two calls give two objects.
  EXPECT_NE(logo, skin.shared_image("pics/logo.png", true));
  EXPECT_EQ(nullptr, skin.shared_image("pics/none.png"));
}

TEST_F(SkinTest, CreatingAgainReplacesTheSkinAndReleasesItsCache) {
  Skin& first = *Skin::create_and_load(app->resource_manager(), "Common");
  Kit::Image* ball = first.image("IMAGE_BALL");
  std::weak_ptr<Kit::DDImage> cached = first.shared_image("pics/back.png");
  ASSERT_FALSE(cached.expired());
  dir.write("Skin2.xml", "<menu><main position=\"7 8\"/></menu>");
  Skin::set_attributes_file("Skin2.xml");
  Skin& second = Create();
  EXPECT_EQ(&second, Skin::instance());
  // Only the old skin's cache held the image, so it is released with it.
  EXPECT_TRUE(cached.expired());
  EXPECT_EQ(Pair(7, 8), second.position("menu/main"));
  EXPECT_EQ("7 8", vorsk::SkinLookup::instance().attribute("menu/main", "position"));
  // The loaded group lives in the app's resource manager and outlasts the skin.
  EXPECT_EQ(ball, second.image("IMAGE_BALL"));
}

TEST_F(SkinTest, UnreadableFilesAreLoggedWithTheirNames) {
  dir.write("Broken.xml", "<menu><main position=\"3 4\"/><oops\n");
  Skin::set_attributes_file("Broken.xml");
  Skin::set_text_file("missing-language.xml");
  Skin::set_resources_manifest_path("no-manifest.xml");
  const Skin& skin = Create();
  const std::string log = testsupport::default_log_text();
  EXPECT_NE(std::string::npos, log.find("Broken.xml")) << log;
  EXPECT_NE(std::string::npos, log.find("missing-language.xml")) << log;
  EXPECT_NE(std::string::npos, log.find("no-manifest.xml")) << log;
  // What was read before the damage stays; the rest answers defaults.
  EXPECT_EQ(Pair(3, 4), skin.position("menu/main"));
  EXPECT_EQ("menu/window_name", skin.text("menu/window_name"));
}

// Numbers read the same under a user's locale with a decimal comma.
// A run with the recorder on lists every attribute and text it asked for,
// through whichever reader, and which of them the tables lacked.
TEST_F(SkinTest, TheRecorderListsAttributesAndTextsLookedUp) {
  using Kit::LookupRecorder;
  using Kind = LookupRecorder::Kind;
  const Skin& skin = Create();
  // Cleared and enabled only around these calls, so nothing else is counted.
  LookupRecorder::Clear();
  LookupRecorder::SetEnabled(true);
  skin.dimensions("menu/main");
  skin.color("menu/main/red");
  skin.color("menu/main/red");
  skin.float_attribute("menu/main/numbers", "fraction");
  skin.file_path("menu/gone");
  skin.attribute("menu", "position"); // not "/menu/@position"
  skin.text("menu/window_name");
  skin.text("menu/nothing");
  skin.text_with_params("menu/greeting", vorsk::TextParams());
  skin.text_with_params("menu/farewell", vorsk::TextParams());
  const auto entries = LookupRecorder::Entries();
  LookupRecorder::SetEnabled(false);
  LookupRecorder::Clear();

  // Entries come in kind order, attributes first, then by key; the repeated colour lookup is one
  // entry with count 2. Readers record the full key, such as menu/main/@dimensions for dimensions
  // or @path for file_path.
  const struct {
    Kind kind;
    const char* key;
    bool found;
    unsigned count;
  } expected[] = {
      {Kind::SkinAttr, "menu/@position", false, 1},
      {Kind::SkinAttr, "menu/gone/@path", false, 1},
      {Kind::SkinAttr, "menu/main/@dimensions", true, 1},
      {Kind::SkinAttr, "menu/main/numbers/@fraction", true, 1},
      {Kind::SkinAttr, "menu/main/red/@color", true, 2},
      {Kind::Text, "menu/farewell", false, 1},
      {Kind::Text, "menu/greeting", true, 1},
      {Kind::Text, "menu/nothing", false, 1},
      {Kind::Text, "menu/window_name", true, 1},
  };
  ASSERT_EQ(std::size(expected), entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(expected[i].key);
    EXPECT_EQ(expected[i].kind, entries[i].kind);
    EXPECT_EQ(expected[i].key, entries[i].key);
    EXPECT_EQ(expected[i].found, entries[i].found);
    EXPECT_EQ(expected[i].count, entries[i].count);
  }
}

TEST_F(SkinTest, NumbersIgnoreTheUsersLocale) {
  struct CommaPunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
  };
  // The C++ global locale gets a decimal comma and dot grouping; the C numeric locale becomes
  // German where installed. The C locale's name is copied, since the next setlocale may overwrite
  // the string returned.
  const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
  const std::string previous_c = std::setlocale(LC_NUMERIC, nullptr);
  std::setlocale(LC_NUMERIC, "de_DE.utf8"); // where the system has it
  const Skin& skin = Create();
  const float fraction = skin.float_attribute("menu/main/numbers", "fraction");
  const Pair position = skin.position("menu/main");
  const Kit::Color half = skin.color("menu/main/half");
  // Both locales are restored before the checks, so a failed expectation leaves none changed.
  std::setlocale(LC_NUMERIC, previous_c.c_str());
  std::locale::global(previous);
  // 0.5 is not read as 5 or cut at the dot, and the alpha 128 is not taken as grouped.
  EXPECT_EQ(0.5f, fraction);
  EXPECT_EQ(Pair(12, 34), position);
  EXPECT_EQ(128, half.mAlpha);
}

} // namespace

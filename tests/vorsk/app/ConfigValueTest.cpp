/*
 * Checks ConfigValue and ConfigValueReadOnly, objects that register a key and a default with the
 * single ConfigStore::instance() and take their values when refresh_values runs. The fixture
 * empties that shared store in SetUp, and start() follows the application's start order: load,
 * refresh, create the folder, save. Read-only values copy their value once at refresh, while
 * writable ones read and write the store on each call. Text that does not convert, or that a rule
 * refuses, is replaced by the default in the value and in the store, and a warning naming the
 * file, section, attribute and text is logged.
 */
#include "vorsk/app/ConfigValue.h"

#include "../LogTestSupport.h"
#include "support/TempDir.h"
#include "vorsk/FileSystem.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using vorsk::app::ConfigStore;
using vorsk::app::ConfigValue;
using vorsk::app::ConfigValueReadOnly;

namespace {

// The values register with the one process-wide store; each test starts it empty.
class ConfigValueTest : public ::testing::Test {
protected:
  // Loading a file that does not exist clears the shared store, so nothing from an earlier test
  // leaks in.
  void SetUp() override { store().load_file(dir.file("none.cfg.xml")); }
  ConfigStore& store() { return ConfigStore::instance(); }

  // What the application does at start: load, refresh, create the folder, save.
  void start(const std::string& path) {
    store().load_file(path);
    store().refresh_values();
    // make_directories gets the file's path; the first test's save then succeeds in a folder that
    // did not exist before.
    vorsk::make_directories(path);
    store().save_file(path);
  }

  testsupport::TempDir dir;
};

TEST_F(ConfigValueTest, StartWritesEveryMissingDefault) {
  ConfigValueReadOnly<int> lifes("game/@num_lifes", 3);
  ConfigValue<float> dt("app/@dt", 0.032f);
  ConfigValue<bool> accel("screen/@acceleration_3d", false);
  ConfigValueReadOnly<std::string> dir_value("levels/@dir", "data/levels-xml");
  ConfigValueReadOnly<unsigned int> balls("sequence/@count", 40u);

  std::string path = dir.file("config/Gorvath.cfg.xml"); // the folder does not exist yet
  // The file is missing, so refresh_values finds none of these keys and writes every default into
  // the store before the save.
  start(path);

  EXPECT_EQ(lifes.value(), 3);
  EXPECT_EQ(dir_value.value(), "data/levels-xml");
  // balls compares with 40u directly, without value().
  EXPECT_EQ(balls, 40u);
  // The defaults went in as new keys, so the bool is written as "false" rather than "0"; sections
  // come out in name order.
  EXPECT_EQ(dir.read("config/Gorvath.cfg.xml"),
            "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n"
            "<root>\r\n"
            "  <app\r\n    dt=\"0.032\"/>\r\n"
            "  <game\r\n    num_lifes=\"3\"/>\r\n"
            "  <levels\r\n    dir=\"data/levels-xml\"/>\r\n"
            "  <screen\r\n    acceleration_3d=\"false\"/>\r\n"
            "  <sequence\r\n    count=\"40\"/>\r\n"
            "</root>\r\n");
}

TEST_F(ConfigValueTest, FileValuesWinAndStay) {
  // The file spells the bool as 1; values present in the file win over the defaults and are saved
  // back unchanged.
  dir.write("c.cfg.xml", "<root><game num_lifes=\"5\"/><screen full=\"1\"/></root>");
  ConfigValueReadOnly<int> lifes("game/@num_lifes", 3);
  ConfigValueReadOnly<bool> full("screen/@full", false);
  start(dir.file("c.cfg.xml"));
  EXPECT_EQ(lifes.value(), 5);
  EXPECT_TRUE(full.value());
  EXPECT_NE(dir.read("c.cfg.xml").find("num_lifes=\"5\""), std::string::npos);
}

TEST_F(ConfigValueTest, TwoObjectsOneKey) {
  ConfigValueReadOnly<int> first("screen/@lx", 800);
  ConfigValueReadOnly<int> second("screen/@lx", 800);
  store().refresh_values();
  EXPECT_EQ(first.value(), 800);
  EXPECT_EQ(second.value(), 800);
  // Both objects share one attribute entry rather than adding a duplicate.
  EXPECT_EQ(store().sections().at("screen").size(), 1u);
}

TEST_F(ConfigValueTest, ReadOnlyCachesOnceWritableReadsTheStore) {
  ConfigValueReadOnly<float> speed("ball/@speed", 2.5f);
  ConfigValueReadOnly<std::string> name("profiles/@last_logged", "x");
  ConfigValue<float> dt("app/@dt", 0.032f);
  // Until refresh_values runs, a read-only value holds its type's zero value, not its default.
  EXPECT_EQ(speed.value(), 0.f); // before the refresh
  EXPECT_EQ(name.value(), "");

  store().refresh_values();
  store().set<float>("ball/@speed", 9.f);
  store().set<float>("app/@dt", 0.05f);
  // The read-only value keeps the 2.5 it copied at refresh; the later set in the store does not
  // reach it.
  EXPECT_EQ(speed.value(), 2.5f);
  // The writable value reads the store on each get, so it sees 0.05.
  EXPECT_FLOAT_EQ(dt.get(), 0.05f);
  dt.set(0.02f);
  // set writes through to the store as text.
  EXPECT_EQ(store().find("app/@dt")->second.text(), "0.02");
}

TEST_F(ConfigValueTest, FloatDefaultsPassThroughTheirText) {
  // The default goes into the store as text and is read back from it, so the value equals what
  // that text parses to, 3.141593f, not 3.1415927f.
  ConfigValueReadOnly<float> angular("ball_free/@angular_velocity", 3.1415927f);
  store().refresh_values();
  EXPECT_EQ(angular.value(), 3.141593f);
}

// A value that does not read as its type, or that its rule refuses, gives way
// to its default: in the value, in the store (so the saved file and every
// later reader get the default) and in a warning that names the file, the
// section, the attribute and the text. The refresh goes on past it.
TEST_F(ConfigValueTest, UnusableTextGivesWayToTheDefaultAndIsNamed) {
  dir.write("c.cfg.xml",
            "<root><a flag=\"yes\" count=\"abc\" big=\"150\" dt=\"nan\" n=\"-5\" "
            "lang=\"../etc/passwd\" empty=\"\" fine=\"70\" lax=\"1e3\"/></root>");
  const std::string path = dir.file("c.cfg.xml");
  // Only the log text added after this point is searched.
  const std::string before = testsupport::default_log_text();
  ConfigValueReadOnly<bool> flag("a/@flag", false);
  ConfigValueReadOnly<int> count("a/@count", 4);
  // config_range(0, 100) refuses values outside 0..100: 150 gives way to 50, while fine's 70
  // stays.
  ConfigValueReadOnly<int> big("a/@big", 50, vorsk::app::config_range(0, 100));
  // "nan" is reported as not a number for the float.
  ConfigValue<float> dt("a/@dt", 0.032f);
  // An unsigned value refuses "-5" as not a number.
  ConfigValueReadOnly<unsigned int> n("a/@n", 40u);
  // config_plain_name accepts only letters, digits, _ and -, so the relative path and the empty
  // text below both fall back to "en".
  ConfigValueReadOnly<std::string> lang("a/@lang", "en", vorsk::app::config_plain_name());
  ConfigValueReadOnly<std::string> empty("a/@empty", "en", vorsk::app::config_plain_name());
  ConfigValueReadOnly<int> fine("a/@fine", 50, vorsk::app::config_range(0, 100));
  // "1e3" parses as a float, 1000, but the range refuses it, so the warning speaks of the range
  // rather than of the number.
  ConfigValue<float> lax("a/@lax", 1.0f, vorsk::app::config_range(0.0f, 10.0f));
  start(path);
  const std::string log = testsupport::default_log_text().substr(before.size());

  EXPECT_FALSE(flag.value());
  EXPECT_EQ(count.value(), 4);
  EXPECT_EQ(big.value(), 50);
  EXPECT_FLOAT_EQ(dt.get(), 0.032f);
  EXPECT_EQ(n.value(), 40u);
  EXPECT_EQ(lang.value(), "en");
  EXPECT_EQ(empty.value(), "en");
  EXPECT_EQ(fine.value(), 70) << "a usable value stays";
  EXPECT_FLOAT_EQ(lax.get(), 1.0f);

  const struct {
    const char* attribute;
    const char* said; // after the value in quotes
    // The text the saved file must hold; the key already existed, so the bool default is written
    // as "0", not "false".
    const char* saved;
  } cases[] = {
      {"flag", "\"yes\" is neither true nor false; false is used", "flag=\"0\""},
      {"count", "\"abc\" is not a number; 4 is used", "count=\"4\""},
      {"big", "\"150\" is not within 0..100; 50 is used", "big=\"50\""},
      {"dt", "\"nan\" is not a number; 0.032 is used", "dt=\"0.032\""},
      {"n", "\"-5\" is not a number; 40 is used", "n=\"40\""},
      {"lang", "\"../etc/passwd\" is not a plain name (letters, digits, _ and -); en is used",
       "lang=\"en\""},
      {"empty", "\"\" is not a plain name (letters, digits, _ and -); en is used", "empty=\"en\""},
      {"lax", "\"1e3\" is not within 0..10; 1 is used", "lax=\"1\""},
  };
  const std::string saved = dir.read("c.cfg.xml");
  for (const auto& c : cases) {
    const std::string line =
        "Configuration file " + path + ", section a, attribute " + c.attribute + ": " + c.said;
    EXPECT_NE(log.find(line), std::string::npos) << line << "\nin\n" << log;
    EXPECT_NE(saved.find(c.saved), std::string::npos) << c.saved << " in\n" << saved;
  }
  // A value that passed its rule produces no warning.
  EXPECT_EQ(log.find("attribute fine"), std::string::npos) << log;
  EXPECT_NE(saved.find("fine=\"70\""), std::string::npos) << saved;
  // Told as a warning, not through the conversion's failure.
  EXPECT_EQ(log.find("domain_error"), std::string::npos) << log;
}

// A value only its user can judge falls back the same way.
TEST_F(ConfigValueTest, AFallBackIsToldAndStored) {
  dir.write("c.cfg.xml", "<root><app lang=\"xx\"/></root>");
  const std::string path = dir.file("c.cfg.xml");
  ConfigValueReadOnly<std::string> lang("app/@lang", "en", vorsk::app::config_plain_name());
  start(path);
  ASSERT_EQ(lang.value(), "xx");
  const std::string before = testsupport::default_log_text();
  // fall_back takes the reason from its caller and does what a refused value gets at refresh: the
  // default in the value and the store, plus the warning.
  lang.fall_back("has no texts");
  const std::string log = testsupport::default_log_text().substr(before.size());
  EXPECT_EQ(lang.value(), "en");
  EXPECT_EQ(store().find("app/@lang")->second.text(), "en");
  EXPECT_NE(log.find("Configuration file " + path +
                     ", section app, attribute lang: \"xx\" has no texts; en is used"),
            std::string::npos)
      << log;
}

TEST_F(ConfigValueTest, DestroyedValuesLeaveTheStore) {
  { ConfigValueReadOnly<int> gone("a/@gone", 1); }
  ConfigValueReadOnly<int> kept("a/@kept", 2);
  store().refresh_values(); // must not reach the destroyed value
  // The value was destroyed before the refresh, so its default never reached the store.
  EXPECT_FALSE(store().has("a/@gone"));
  EXPECT_EQ(kept.value(), 2);
}

} // namespace

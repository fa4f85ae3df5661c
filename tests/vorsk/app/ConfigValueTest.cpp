#include "vorsk/app/ConfigValue.h"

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
  void SetUp() override { store().load_file(dir.file("none.cfg.xml")); }
  ConfigStore& store() { return ConfigStore::instance(); }

  // What the application does at start: load, refresh, create the folder, save.
  void start(const std::string& path) {
    store().load_file(path);
    store().refresh_values();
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
  start(path);

  EXPECT_EQ(lifes.value(), 3);
  EXPECT_EQ(dir_value.value(), "data/levels-xml");
  EXPECT_EQ(balls, 40u);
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
  EXPECT_EQ(store().sections().at("screen").size(), 1u);
}

TEST_F(ConfigValueTest, ReadOnlyCachesOnceWritableReadsTheStore) {
  ConfigValueReadOnly<float> speed("ball/@speed", 2.5f);
  ConfigValueReadOnly<std::string> name("profiles/@last_logged", "x");
  ConfigValue<float> dt("app/@dt", 0.032f);
  EXPECT_EQ(speed.value(), 0.f); // before the refresh
  EXPECT_EQ(name.value(), "");

  store().refresh_values();
  store().set<float>("ball/@speed", 9.f);
  store().set<float>("app/@dt", 0.05f);
  EXPECT_EQ(speed.value(), 2.5f);
  EXPECT_FLOAT_EQ(dt.get(), 0.05f);
  dt.set(0.02f);
  EXPECT_EQ(store().find("app/@dt")->second.text(), "0.02");
}

TEST_F(ConfigValueTest, FloatDefaultsPassThroughTheirText) {
  ConfigValueReadOnly<float> angular("ball_free/@angular_velocity", 3.1415927f);
  store().refresh_values();
  EXPECT_EQ(angular.value(), 3.141593f);
}

TEST_F(ConfigValueTest, BadTextStopsTheRefreshThere) {
  dir.write("c.cfg.xml", "<root><a flag=\"yes\"/></root>");
  ASSERT_TRUE(store().load_file(dir.file("c.cfg.xml")));
  ConfigValueReadOnly<int> before("a/@before", 1);
  ConfigValueReadOnly<bool> flag("a/@flag", false);
  ConfigValueReadOnly<int> after("a/@after", 7);
  try {
    store().refresh_values();
    FAIL() << "did not throw";
  } catch (const std::domain_error& e) {
    EXPECT_STREQ(e.what(), "Cannot convert value to bool");
  }
  EXPECT_EQ(before.value(), 1);
  EXPECT_EQ(after.value(), 0);
  EXPECT_FALSE(store().has("a/@after"));
}

TEST_F(ConfigValueTest, DestroyedValuesLeaveTheStore) {
  { ConfigValueReadOnly<int> gone("a/@gone", 1); }
  ConfigValueReadOnly<int> kept("a/@kept", 2);
  store().refresh_values(); // must not reach the destroyed value
  EXPECT_FALSE(store().has("a/@gone"));
  EXPECT_EQ(kept.value(), 2);
}

} // namespace

// The application's settings in the registry, read and written as a table.

#include <gtest/gtest.h>

#include "framework/app/AppBase.h"
#include "framework/sound/MusicInterface.h"
#include "platform/headless/registry_control.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "support/TempDir.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Kit::AppBase;
namespace reg = platform::registry;

// Each test reads and writes a registry file of its own.
class AppBaseRegistry : public ::testing::Test {
protected:
  // Pointing the store at a file in the test's own temp directory keeps tests from seeing each
  // other's settings.
  AppBaseRegistry() { platform::headless::use_registry_file(dir.file("registry")); }
  ~AppBaseRegistry() override { platform::headless::use_registry_file(""); }

  // Straight into the store, as another run would have left it.
  void Put(const char* name, uint32_t type, const void* data, uint32_t size) {
    reg::Key key = 0;
    ASSERT_EQ(reg::error_success,
              reg::create_key(reg::hkey_local_machine, "SOFTWARE\\Orvanel\\Gorvath", nullptr, 0,
                              reg::key_all_access, &key, nullptr));
    reg::set_value(key, name, type, data, size);
    reg::close_key(key);
  }
  void PutDword(const char* name, uint32_t value) {
    // The value is stored little-endian: 57 becomes {57,0,0,0}, and uint32_t(-5) becomes
    // {0xFB,0xFF,0xFF,0xFF}.
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                              uint8_t(value >> 24)};
    Put(name, reg::reg_dword, bytes, 4);
  }
  bool GetDword(const char* path, const char* name, int32_t* value) {
    reg::Key key = 0;
    if (reg::open_key(reg::hkey_local_machine, path, reg::key_read, &key) != reg::error_success)
      return false;
    uint32_t type = 0, size = 4;
    uint8_t bytes[4];
    // The query counts as a success only when it returns a 4-byte DWORD.
    const bool ok = reg::query_value(key, name, &type, bytes, &size) == reg::error_success &&
                    type == reg::reg_dword && size == 4;
    reg::close_key(key);
    *value = int32_t(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t(bytes[3]) << 24);
    return ok;
  }

  testsupport::TempDir dir;
};

TEST_F(AppBaseRegistry, ReadsEveryValueOfTheTable) {
  PutDword("MusicVolume", 57);
  PutDword("SfxVolume", 20);
  // The store holds percentages, so 57 reads as 0.57, and Muted is read back as the mute count
  // itself.
  PutDword("Muted", 2);
  PutDword("ScreenMode", 7); // any non-zero value is full screen
  PutDword("PreferredX", 100);
  PutDword("PreferredY", uint32_t(-5));
  PutDword("CustomCursors", 1);
  PutDword("WaitForVSync", 1);
  AppBase app;
  app.mRegKey = "Orvanel\\Gorvath\\"; // a trailing separator is dropped
  app.ReadFromRegistry();
  EXPECT_TRUE(app.mReadFromRegistry);
  EXPECT_DOUBLE_EQ(0.57, app.mMusicVolume);
  EXPECT_DOUBLE_EQ(0.20, app.mSfxVolume);
  EXPECT_EQ(2, app.mMuteCount);
  EXPECT_FALSE(app.mIsWindowed);
  EXPECT_EQ(100, app.mPreferredX);
  EXPECT_EQ(-5, app.mPreferredY);
  EXPECT_TRUE(app.mCustomCursorsEnabled);
  EXPECT_TRUE(app.mWaitForVSync);
  int32_t inProgress = 0;
  // Reading the settings also leaves InProgress at 1 in the store.
  ASSERT_TRUE(GetDword("SOFTWARE\\Orvanel\\Gorvath", "InProgress", &inProgress));
  EXPECT_EQ(1, inProgress);
}

// Values of another type or size, or out of range, keep the defaults or are
// clamped; a missing key changes nothing.
TEST_F(AppBaseRegistry, BadValuesKeepTheDefaults) {
  // Each bad value tests one rule: a text volume is ignored and keeps 0.85, a 2-byte DWORD and an
  // 8-byte binary are ignored, 250 is clamped to 1.0, and a negative mute count becomes 0.
  Put("MusicVolume", reg::reg_sz, "90", 2);
  const uint8_t two[2] = {1, 0};
  Put("ScreenMode", reg::reg_dword, two, 2);
  const uint8_t eight[8] = {1, 0, 0, 0, 0, 0, 0, 0};
  Put("PreferredX", reg::reg_binary, eight, 8);
  PutDword("SfxVolume", 250);
  PutDword("Muted", uint32_t(-3));
  AppBase app;
  app.mRegKey = "Orvanel\\Gorvath";
  app.ReadFromRegistry();
  EXPECT_DOUBLE_EQ(0.85, app.mMusicVolume);
  EXPECT_TRUE(app.mIsWindowed);
  EXPECT_EQ(-1, app.mPreferredX);
  EXPECT_DOUBLE_EQ(1.0, app.mSfxVolume);
  EXPECT_EQ(0, app.mMuteCount);
}

TEST_F(AppBaseRegistry, WritesTheTableAndReadsItBack) {
  {
    AppBase app;
    app.mRegKey = "Orvanel\\Gorvath";
    app.mMusicVolume = 0.57; // 56.99...: written as 56
    app.mSfxVolume = 0.3;
    app.mMuteCount = 3; // two automatic mutes and the user's
    app.mAutoMuteCount = 2;
    app.mIsWindowed = false;
    app.mPreferredX = 12;
    app.mPreferredY = 34;
    app.mCustomCursorsEnabled = true;
    app.mWaitForVSync = true;
    app.WriteToRegistry();
  }
  const struct {
    const char* name;
    int32_t value;
  } rows[] = {{"MusicVolume", 56},  {"SfxVolume", 30},  {"Muted", 1},
              {"ScreenMode", 1},    {"PreferredX", 12}, {"PreferredY", 34},
              {"CustomCursors", 1}, {"InProgress", 0},  {"WaitForVSync", 1}};
  for (const auto& row : rows) {
    // Starting at -99 keeps a read that fails from matching a row.
    int32_t value = -99;
    EXPECT_TRUE(GetDword("SOFTWARE\\Orvanel\\Gorvath", row.name, &value)) << row.name;
    EXPECT_EQ(row.value, value) << row.name;
  }
  AppBase next;
  next.mRegKey = "Orvanel\\Gorvath";
  next.ReadFromRegistry();
  EXPECT_DOUBLE_EQ(0.56, next.mMusicVolume);
  EXPECT_EQ(1, next.mMuteCount);
  EXPECT_FALSE(next.mIsWindowed);
}

TEST_F(AppBaseRegistry, ValueNamesWithBackslashesNameSubKeys) {
  AppBase app;
  app.mRegKey = "Orvanel\\Gorvath";
  ASSERT_TRUE(app.RegistryWriteString("Test3D\\Cache\\Driver", "soft"));
  reg::Key key = 0;
  // The lowercase path opens the key that was written in mixed case, so key names match regardless
  // of case.
  ASSERT_EQ(reg::error_success,
            reg::open_key(reg::hkey_local_machine, "software\\orvanel\\gorvath\\test3d\\cache",
                          reg::key_read, &key));
  char text[16] = {};
  uint32_t type = 0, size = sizeof text;
  EXPECT_EQ(reg::error_success, reg::query_value(key, "Driver", &type, text, &size));
  reg::close_key(key);
  EXPECT_EQ(reg::reg_sz, type);
  EXPECT_EQ(4u, size); // no terminating zero
  EXPECT_EQ(std::string("soft"), std::string(text, size));

  uint32_t length = sizeof text;
  EXPECT_TRUE(app.RegistryRead("Test3D\\Cache\\Driver", &type, text, &length));
  app.RegistryErase("Test3D\\Cache\\Driver");
  length = sizeof text;
  // After RegistryErase the same backslash name no longer reads, so reading and erasing split the
  // name into sub-keys the same way as writing.
  EXPECT_FALSE(app.RegistryRead("Test3D\\Cache\\Driver", &type, text, &length));
}

TEST_F(AppBaseRegistry, EmptyKeyReadsAndWritesNothing) {
  PutDword("MusicVolume", 10);
  AppBase app;
  int32_t value = 0;
  // With mRegKey empty, every registry call is refused; the stored 10 stays, the volume keeps its
  // 0.85 default, and no InProgress is written directly under SOFTWARE.
  EXPECT_FALSE(app.RegistryWriteInteger("MusicVolume", 40));
  EXPECT_FALSE(app.RegistryReadInteger("MusicVolume", &value));
  app.ReadFromRegistry();
  EXPECT_DOUBLE_EQ(0.85, app.mMusicVolume);
  ASSERT_TRUE(GetDword("SOFTWARE\\Orvanel\\Gorvath", "MusicVolume", &value));
  EXPECT_EQ(10, value);
  EXPECT_FALSE(GetDword("SOFTWARE", "InProgress", &value));
}

// A step of the shutdown that throws (memory run out as the music stops, say)
// is told where a player's run hears it (the warning handler, which the
// application points at its log; standard error too), and the steps after it
// still run, the settings' write last; from the destructor nothing gets out.
TEST_F(AppBaseRegistry, AShutdownStepThatThrowsIsLoggedAndTheSettingsAreStillWritten) {
  class EndingApp : public AppBase {
  public:
    bool mEndFails = false;
    void PreTerminate() override {
      if (mEndFails) throw std::runtime_error("the end failed");
    }
  };
  class FailingMusic : public Kit::MusicInterface {
  public:
    void StopAllMusic() override { throw std::bad_alloc(); }
  };
  const struct {
    const char* failing;
    bool endFails, musicFails, byDestructor;
    int32_t volume;
    const char* logged;
  } cases[] = {
      {"the end, shut down", true, false, false, 25,
       "Shutdown: cannot end the application: the end failed"},
      {"the music, shut down", false, true, false, 50,
       "Shutdown: cannot stop the music: std::bad_alloc"},
      {"the music, destroyed", false, true, true, 75,
       "Shutdown: cannot stop the music: std::bad_alloc"},
  };
  std::vector<std::string> logged;
  // The handler collects every warning, so each case can check that its message was logged exactly
  // once.
  platform::process::set_warning_handler(
      [&logged](const std::string& text) { logged.push_back(text); });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failing);
    logged.clear();
    {
      EndingApp app;
      app.mRegKey = "Orvanel\\Gorvath";
      app.ReadFromRegistry();
      // The volumes 25, 50 and 75 divided by 100 are exact in binary, so the stored percentage
      // comes back as c.volume without the truncation seen with 0.57.
      app.mMusicVolume = c.volume / 100.0;
      app.mEndFails = c.endFails;
      if (c.musicFails) app.mMusicInterface = new FailingMusic;
      // In the destructor case Shutdown is not called here, so leaving the block is what runs the
      // shutdown steps.
      if (!c.byDestructor) {
        EXPECT_NO_THROW(app.Shutdown());
      }
    }
    EXPECT_EQ(std::count(logged.begin(), logged.end(), c.logged), 1);
    int32_t value = 0;
    // The write still happens after the failing step, with the volume set in this case and
    // InProgress back at 0.
    EXPECT_TRUE(GetDword("SOFTWARE\\Orvanel\\Gorvath", "MusicVolume", &value));
    EXPECT_EQ(c.volume, value);
    EXPECT_TRUE(GetDword("SOFTWARE\\Orvanel\\Gorvath", "InProgress", &value));
    EXPECT_EQ(0, value);
  }
  // The handler captures logged by reference, so it is reset before the vector goes out of scope.
  platform::process::set_warning_handler(nullptr);
}

// The string property replaces the key; screen-saver mode leaves InProgress.
TEST_F(AppBaseRegistry, KeyFromTheStringPropertyAndNoMarkerAsScreenSaver) {
  PutDword("PreferredX", 7);
  AppBase app;
  app.mRegKey = "Elsewhere";
  app.mIsScreenSaver = true;
  // The property replaces mRegKey when ReadFromRegistry runs, so the value planted under
  // Orvanel\Gorvath is read even though mRegKey was "Elsewhere".
  app.SetStringProperty("RegistryKey", "Orvanel\\Gorvath");
  app.ReadFromRegistry();
  EXPECT_EQ("Orvanel\\Gorvath", app.mRegKey);
  EXPECT_EQ(7, app.mPreferredX);
  int32_t value = 0;
  EXPECT_FALSE(GetDword("SOFTWARE\\Orvanel\\Gorvath", "InProgress", &value));
}

// Shutting down writes the settings once, when they were read.
TEST_F(AppBaseRegistry, ShutdownWritesTheSettingsItRead) {
  AppBase app;
  app.mRegKey = "Orvanel\\Gorvath";
  // Without an earlier ReadFromRegistry, Shutdown writes nothing.
  app.Shutdown();
  int32_t value = 0;
  EXPECT_FALSE(GetDword("SOFTWARE\\Orvanel\\Gorvath", "MusicVolume", &value));
  AppBase reader;
  reader.mRegKey = "Orvanel\\Gorvath";
  reader.ReadFromRegistry();
  reader.mMusicVolume = 0.4;
  reader.Shutdown();
  ASSERT_TRUE(GetDword("SOFTWARE\\Orvanel\\Gorvath", "MusicVolume", &value));
  // The reader's 0.4 is stored as 40, and InProgress is cleared.
  EXPECT_EQ(40, value);
  ASSERT_TRUE(GetDword("SOFTWARE\\Orvanel\\Gorvath", "InProgress", &value));
  EXPECT_EQ(0, value);
}

} // namespace

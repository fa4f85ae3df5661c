// Text values written by name, as the renderer writes its runtime error.

#include <gtest/gtest.h>

#include "framework/app/AppBase.h"
#include "platform/headless/faults.h"
#include "platform/headless/registry_control.h"
#include "platform/registry.h"
#include "support/TempDir.h"

#include <string>

namespace {

namespace reg = platform::registry;

// Faults are cleared in both SetUp and TearDown, so a fault injected by one test cannot reach the
// next. Each test also gets its own registry file in a fresh temp directory.
class AppBaseRegistryString : public ::testing::Test {
protected:
  void SetUp() override {
    platform::faults::clear();
    platform::headless::use_registry_file(mDir.file("registry"));
    mApp.mRegKey = "Orvanel\\Gorvath";
  }
  void TearDown() override {
    platform::faults::clear();
    platform::headless::use_registry_file("");
  }

  // The raw value; "<missing>" when there is none.
  static std::string Read(const std::string& keyPath, const std::string& name,
                          uint32_t* type = nullptr) {
    // Read opens the key under HKEY_LOCAL_MACHINE, so keyPath must include the SOFTWARE prefix
    // that RegistryWriteString adds in front of mRegKey.
    reg::Key key = 0;
    if (reg::open_key(reg::hkey_local_machine, keyPath.c_str(), reg::key_read, &key) !=
        reg::error_success)
      return "<missing>";
    char buffer[256];
    uint32_t size = sizeof buffer;
    uint32_t valueType = 0;
    // Up to 256 bytes are read, and exactly size bytes are returned, so a stored terminator would
    // show up as a trailing zero character.
    const reg::Status status = reg::query_value(key, name.c_str(), &valueType, buffer, &size);
    reg::close_key(key);
    if (status != reg::error_success) return "<missing>";
    // The type is filled in only on success.
    if (type != nullptr) *type = valueType;
    return std::string(buffer, size);
  }

  testsupport::TempDir mDir;
  Kit::AppBase mApp;
};

TEST_F(AppBaseRegistryString, WritesATextValueUnderTheProductKeyAndTheNamedSubKey) {
  struct Case {
    const char* regKey;
    const char* valueName;
    const char* keyPath;
    const char* name;
  };
  const Case cases[] = {
      {"Orvanel\\Gorvath", "Test3D\\RuntimeError", "SOFTWARE\\Orvanel\\Gorvath\\Test3D",
       "RuntimeError"},
      {"Orvanel\\Gorvath", "ScreenMode", "SOFTWARE\\Orvanel\\Gorvath", "ScreenMode"},
      {"Orvanel\\Gorvath\\", "A\\B\\Deep", "SOFTWARE\\Orvanel\\Gorvath\\A\\B", "Deep"},
  };
  // The part of the value name before its last backslash becomes sub-keys under the product key. A
  // name with no backslash goes straight under the product key, and a trailing separator on
  // mRegKey is not doubled.
  for (const Case& c : cases) {
    mApp.mRegKey = c.regKey;
    EXPECT_TRUE(mApp.RegistryWriteString(c.valueName, "Lock Texture: DDERR_SURFACELOST"))
        << c.valueName;
    uint32_t type = 0;
    EXPECT_EQ("Lock Texture: DDERR_SURFACELOST", Read(c.keyPath, c.name, &type))
        << c.valueName;
    EXPECT_EQ(reg::reg_sz, type) << c.valueName;
  }
}

TEST_F(AppBaseRegistryString, TheTextIsStoredWithoutATerminator) {
  // If a terminator were stored, the empty text would read back as one zero byte rather than "".
  ASSERT_TRUE(mApp.RegistryWriteString("Test3D\\RuntimeError", ""));
  EXPECT_EQ("", Read("SOFTWARE\\Orvanel\\Gorvath\\Test3D", "RuntimeError"));
}

TEST_F(AppBaseRegistryString, WritesNothingWithoutARegistryKey) {
  mApp.mRegKey.clear();
  EXPECT_FALSE(mApp.RegistryWriteString("Test3D\\RuntimeError", "x"));
  // The key is restored only so that Read can look under the product key and find nothing there.
  mApp.mRegKey = "Orvanel\\Gorvath";
  EXPECT_EQ("<missing>", Read("SOFTWARE\\Orvanel\\Gorvath\\Test3D", "RuntimeError"));
}

TEST_F(AppBaseRegistryString, AKeyThatCannotBeMadeAnswersFalse) {
  // The injected fault makes key creation fail with access denied, so RegistryWriteString returns
  // false instead of writing.
  platform::faults::inject("RegCreateKeyEx", 1, reg::error_access_denied);
  EXPECT_FALSE(mApp.RegistryWriteString("Test3D\\RuntimeError", "x"));
}

// A renderer failing on every call of a frame writes its error hundreds of
// times: the file is written once, with the last text, when the pass ends.
TEST_F(AppBaseRegistryString, ABurstOfWritesReachesTheFileOnceWithTheLastText) {
  // The first flush writes out any pending change, so the file's absence after the burst shows
  // that writes stay in memory until the next flush_if_changed.
  ASSERT_TRUE(reg::flush_if_changed());
  for (int i = 0; i < 500; ++i)
    ASSERT_TRUE(mApp.RegistryWriteString("Test3D\\RuntimeError",
                                         "DrawPrimitive (Tri) 1: error " + std::to_string(i)));
  EXPECT_FALSE(mDir.exists("registry"));
  ASSERT_TRUE(reg::flush_if_changed());
  const std::string file = mDir.read("registry");
  // Only the last of the 500 texts is in the file: "error 499" is there, and "error 498" is not.
  EXPECT_NE(std::string::npos, file.find("error 499"));
  EXPECT_EQ(std::string::npos, file.find("error 498"));
}

} // namespace

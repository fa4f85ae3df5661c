// The 3D capability test against the software device: the verdict of each
// device profile, the registry cache, the card lists, the video-memory sum and
// the read-back of the render target.

#include <gtest/gtest.h>

#include "framework/app/AppBase.h"
#include "framework/graphics/D3DTester.h"
#include "framework/graphics/DDInterface.h"
#include "platform/ddraw.h"
#include "platform/desktop.h"
#include "platform/dxresult.h"
#include "platform/headless/d3d_control.h"
#include "platform/headless/ddraw_control.h"
#include "platform/headless/desktop_control.h"
#include "platform/headless/faults.h"
#include "platform/headless/gdi_control.h"
#include "platform/headless/modules_control.h"
#include "platform/headless/registry_control.h"
#include "platform/registry.h"
#include "support/DirectDraw.h"
#include "support/TempDir.h"

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace headless = platform::headless;
namespace reg = platform::registry;
using Kit::D3DTester;
using platform::ddraw::GUID;

// The registry key that holds the cached verdict and the renderer's RuntimeError value.
const char* const kTest3DKey = "SOFTWARE\\Orvanel\\Gorvath\\Test3D";
// The name the error table gives the stand-in's generic failure.
const std::string kGeneric = platform::dx_result_name(platform::DDERR_GENERIC);

// The three outputs of one test run; isNew mirrors the tester's mResultsChanged.
struct Verdict {
  std::string failure;
  std::string warning;
  bool isNew = false;
};

// Both counts are taken the same way, so any descriptor the directory iteration itself holds
// appears in each count and cancels out.
int OpenDescriptors() {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++count;
  }
  return count;
}

class D3DTesterTest : public ::testing::Test {
protected:
  // Every piece of headless global state is reset so tests cannot affect each other, and the
  // registry is pointed at a file in this test's temporary folder.
  void SetUp() override {
    platform::faults::clear();
    headless::reset_desktop_mode();
    headless::restore_exports();
    headless::reset_d3d_profile();
    headless::use_registry_file(mDir.file("registry"));
    mApp.mRegKey = "Orvanel\\Gorvath";
  }

  // Faults and profile are cleared before the checks, and the registry file is detached with an
  // empty path.
  void TearDown() override {
    platform::faults::clear();
    headless::reset_d3d_profile();
    headless::restore_exports();
    headless::use_registry_file("");
    // Nothing of the test outlives it.
    EXPECT_EQ(0, headless::d3d_live_objects().total());
    EXPECT_EQ(0, headless::ddraw_live_objects().total());
    EXPECT_EQ(0, headless::gdi_live_objects().dcs);
  }

  void UseProfile(const std::string& name) {
    headless::D3DProfile profile;
    // An ASSERT inside a void helper returns only from the helper. A test using an unknown profile
    // keeps going with the previous profile.
    ASSERT_TRUE(headless::find_d3d_profile(name, &profile)) << name;
    headless::apply_d3d_profile(profile);
  }

  // The defaults 6 and 14 match ExpectCached(6, 14, ...) in the tests that compare the cached
  // memory values.
  Verdict Run(uint32_t minMemory = 6, uint32_t recMemory = 14) {
    D3DTester tester;
    tester.mMinVidMemory = minMemory;
    tester.mRecVidMemory = recMemory;
    tester.TestD3D(nullptr, nullptr);
    // Fails if the tester leaves its registry key handle set after TestD3D.
    EXPECT_EQ(0u, tester.mRegKey) << "the key stays open";
    return {tester.mFailureReason, tester.mWarning, tester.mResultsChanged};
  }

  static reg::Key OpenTest3D() {
    reg::Key key = 0;
    // Creating rather than opening lets helpers write a value before any run has made the key.
    reg::create_key(reg::hkey_local_machine, kTest3DKey, "", 0, reg::key_all_access, &key, nullptr);
    return key;
  }

  // The raw bytes and type of a cached value; false when it is missing.
  static bool ReadValue(const char* name, std::string* bytes, uint32_t* type) {
    const reg::Key key = OpenTest3D();
    // 8192 bytes holds every value these tests write; the largest is the 5000-byte warning.
    char buffer[8192];
    uint32_t size = sizeof buffer;
    const bool found = reg::query_value(key, name, type, buffer, &size) == reg::error_success;
    reg::close_key(key);
    // On a failed read, *bytes is left untouched.
    if (found) bytes->assign(buffer, size);
    return found;
  }

  static void WriteValue(const char* name, uint32_t type, const std::string& bytes) {
    const reg::Key key = OpenTest3D();
    ASSERT_EQ(reg::error_success,
              reg::set_value(key, name, type, bytes.data(), static_cast<uint32_t>(bytes.size())));
    reg::close_key(key);
  }

  // The value's four bytes in host order, the way a reg_dword is stored.
  static std::string Dword(uint32_t value) {
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
  }
  static std::string Text(const std::string& text) {
    // Includes the terminating NUL, so an empty text is one byte long.
    return std::string(text.c_str(), text.size() + 1);
  }
  static std::string GuidBytes(const GUID& guid) {
    return std::string(reinterpret_cast<const char*>(&guid), sizeof guid);
  }

  // The six values as a verdict for the default device with these texts.
  void ExpectCached(uint32_t minMemory, uint32_t recMemory, const std::string& failure,
                    const std::string& warning, const GUID* guid = nullptr) {
    // Version 2 is the layout the tester writes. DisplayGUID defaults to the current profile's
    // GUID unless a test passes its own.
    const std::map<std::string, std::pair<uint32_t, std::string>> expected = {
        {"Version", {reg::reg_dword, Dword(2)}},
        {"MinVidMemory", {reg::reg_dword, Dword(minMemory)}},
        {"RecVidMemory", {reg::reg_dword, Dword(recMemory)}},
        {"DisplayGUID", {reg::reg_binary, GuidBytes(guid ? *guid : headless::d3d_profile().guid)}},
        {"FailureReason", {reg::reg_sz, Text(failure)}},
        {"Warning", {reg::reg_sz, Text(warning)}},
    };
    for (const auto& [name, value] : expected) {
      std::string bytes;
      uint32_t type = 0;
      // A missing value stops the comparison, since its bytes cannot be checked.
      ASSERT_TRUE(ReadValue(name.c_str(), &bytes, &type)) << name;
      EXPECT_EQ(value.first, type) << name;
      EXPECT_EQ(value.second, bytes) << name;
    }
  }

  testsupport::TempDir mDir;
  // Card lists are read from the current folder.
  testsupport::ScopedCurrentDir mInDir{mDir.path()};
  Kit::AppBase mApp;
};

// Every profile of the device reaches one branch of the test; a profile the
// table does not know fails here, so that its branch gets a row.
TEST_F(D3DTesterTest, EachDeviceProfileGivesItsVerdict) {
  struct Case {
    const char* profile;
    std::string failure;
    std::string warning;
  };
  const Case cases[] = {
      {"default", "", ""},
      {"texture-alpha-ignored", "Alpha blend Not Supported", ""},
      {"additive-broken", "Additive blend not supported.", ""},
      {"alpha-add-broken", "AlphaAdd blend not supported.", ""},
      {"alpha-modulate-ignored", "AlphaModulated blend not supported.", ""},
      {"stray-alpha", "", "Alpha blend test not uniform."},
      {"stray-additive", "", "Additive blend test not uniform."},
      {"stray-alpha-add", "", "AlphaAdd blend test not uniform."},
      {"stray-alpha-modulated", "", "AlphaModulated blend test not uniform."},
      {"left-clip-off", "", "Clip problem detected."},
      {"desktop-24", "Can't test 24-bit mode.", ""},
      {"desktop-8", "Invalid Color Depth", ""},
      {"no-a8r8g8b8", "", "A8R8G8B8 texture format not supported."},
      {"no-alpha-formats", "A4R4G4B4 and A8R8G8B8 texture formats not supported.",
       "A8R8G8B8 texture format not supported."},
      {"old-unknown-driver", "", "Unsupported video card: Unknown 3D Device"},
      {"no-probe", "", ""},
      {"probe-fails", "", ""},
      {"no-identity", "DXError - GetDeviceIdentifier: " + kGeneric, ""},
      {"small-video-memory", "Not enough video memory.", ""},
      {"video-memory-fails", "", "GetAvailableVidMem failed: " + kGeneric},
  };
  std::map<std::string, const Case*> byName;
  for (const Case& c : cases) byName[c.profile] = &c;
  // The loop walks the profiles the headless device reports, not the table. A new profile without
  // a row fails the ASSERT below.
  for (const std::string& name : headless::d3d_profile_names()) {
    SCOPED_TRACE(name);
    ASSERT_EQ(1u, byName.count(name)) << "a profile without a row";
    const Case& c = *byName[name];
    // Each profile starts without a cache.
    headless::use_registry_file(mDir.file("registry-" + name));
    UseProfile(name);
    const Verdict verdict = Run();
    EXPECT_EQ(c.failure, verdict.failure);
    EXPECT_EQ(c.warning, verdict.warning);
    EXPECT_TRUE(verdict.isNew);
    std::string failure;
    uint32_t type = 0;
    ASSERT_TRUE(ReadValue("FailureReason", &failure, &type));
    // The failure is stored as text with its terminator.
    EXPECT_EQ(Text(c.failure), failure);
    headless::reset_d3d_profile();
  }
}

TEST_F(D3DTesterTest, AFirstRunWritesTheSixValuesOfTheVerdict) {
  UseProfile("left-clip-off");
  Run(6, 14);
  ExpectCached(6, 14, "", "Clip problem detected.");
}

// The identity comes from Direct3D 8 when it answers, else from DirectDraw.
TEST_F(D3DTesterTest, TheAdapterIsNamedByTheProbeOrByDirectDraw) {
  // Whether the identity comes from the probe or from DirectDraw, the description, GUID and driver
  // all come out the same.
  for (const char* profile : {"default", "no-probe", "probe-fails"}) {
    SCOPED_TRACE(profile);
    UseProfile(profile);
    D3DTester tester;
    tester.TestD3D(nullptr, nullptr);
    EXPECT_EQ("Software 3D Device", tester.mDescription);
    EXPECT_EQ(0, std::memcmp(&headless::d3d_profile().guid, &tester.mDisplayGUID, sizeof(GUID)));
    EXPECT_FALSE(tester.mDriver.empty());
  }
}

TEST_F(D3DTesterTest, ProbeD3D8AdapterAnswersTheProfilesIdentityAndLeavesNothingLoaded) {
  GUID guid{};
  std::string driver, description;
  // On success the out-parameters carry the profile's identity, and no Direct3D8 object remains
  // alive.
  ASSERT_TRUE(Kit::ProbeD3D8Adapter(&guid, &driver, &description));
  EXPECT_EQ("Software 3D Device", description);
  EXPECT_EQ(0, std::memcmp(&headless::d3d_profile().guid, &guid, sizeof guid));
  EXPECT_EQ(0, headless::d3d_live_objects().direct3d8);
  for (const char* profile : {"no-probe", "probe-fails"}) {
    UseProfile(profile);
    // A failed probe returns false and also leaves no Direct3D8 object alive.
    EXPECT_FALSE(Kit::ProbeD3D8Adapter(&guid, &driver, &description)) << profile;
    EXPECT_EQ(0, headless::d3d_live_objects().direct3d8) << profile;
  }
}

TEST_F(D3DTesterTest, ASecondRunTakesTheVerdictFromTheCacheWithoutDrawing) {
  ASSERT_TRUE(Run().isNew);
  // What the cache holds is the verdict, whatever the device would say now.
  WriteValue("Warning", reg::reg_sz, Text("Alpha blend test not uniform."));
  headless::record_d3d_calls(true);
  headless::clear_d3d_calls();
  const Verdict second = Run();
  headless::record_d3d_calls(false);
  EXPECT_FALSE(second.isNew);
  EXPECT_EQ("", second.failure);
  EXPECT_EQ("Alpha blend test not uniform.", second.warning);
  // Only the adapter's identification reaches Direct3D.
  for (const headless::D3DCall& call : headless::d3d_calls())
    EXPECT_EQ(0u, call.object.rfind("Direct3D8 ", 0)) << call.object << " " << call.method;
  // The cache is not rewritten; it still holds the injected warning.
  ExpectCached(6, 14, "", "Alpha blend test not uniform.");
}

TEST_F(D3DTesterTest, ACachedFailureStandsOnAGoodDevice) {
  UseProfile("additive-broken");
  ASSERT_EQ("Additive blend not supported.", Run().failure);
  // The device is back to default, yet the cached failure is returned and not marked new.
  headless::reset_d3d_profile();
  const Verdict again = Run();
  EXPECT_FALSE(again.isNew);
  EXPECT_EQ("Additive blend not supported.", again.failure);
}

TEST_F(D3DTesterTest, TheTestRunsAgainWhenTheMemoryNeedsOrTheAdapterChange) {
  struct Case {
    const char* what;
    uint32_t minMemory;
    uint32_t recMemory;
    bool otherAdapter;
    bool isNew;
  };
  const Case cases[] = {
      {"same needs, same adapter", 6, 14, false, false},
      {"recommended memory raised", 6, 32, false, true},
      {"minimum memory raised", 8, 14, false, true},
      {"another adapter", 6, 14, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    headless::use_registry_file(mDir.file(std::string("registry-") + c.what));
    headless::reset_d3d_profile();
    UseProfile("stray-alpha"); // a warning, so that a rerun shows by its text
    // Each row has its own registry file, so this first run writes a fresh cache for the same
    // device.
    ASSERT_TRUE(Run(6, 14).isNew);
    // A rerun would replace this text with the device's real warning, so the returned warning
    // shows whether the test ran.
    WriteValue("Warning", reg::reg_sz, Text("from the cache"));
    if (c.otherAdapter) {
      headless::D3DProfile other = headless::d3d_profile();
      // Flipping the lowest bit of Data1 makes a GUID that differs from the cached one in a single
      // bit.
      other.guid.Data1 ^= 1;
      headless::apply_d3d_profile(other);
    }
    const Verdict verdict = Run(c.minMemory, c.recMemory);
    EXPECT_EQ(c.isNew, verdict.isNew);
    EXPECT_EQ(c.isNew ? "Alpha blend test not uniform." : "from the cache", verdict.warning);
    std::string bytes;
    uint32_t type = 0;
    ASSERT_TRUE(ReadValue("RecVidMemory", &bytes, &type));
    // RecVidMemory holds the needs of the latest run: 14 when unchanged, 32 when raised.
    EXPECT_EQ(Dword(c.recMemory), bytes);
  }
}

// A damaged value is no cache: the test runs again and writes every value
// anew.
TEST_F(D3DTesterTest, DamagedCachedValuesAreTestedAgainAndRewritten) {
  struct Case {
    const char* what;
    const char* name;
    uint32_t type;
    std::string bytes;
  };
  // Each row damages one value by type, size, terminator or version. "version as text" holds the
  // bytes of a little-endian 2 under the text type. The 5000-byte warning is 4999 characters plus
  // a NUL.
  const Case cases[] = {
      {"version 1", "Version", reg::reg_dword, Dword(1)},
      {"version as text", "Version", reg::reg_sz, std::string("\2\0\0\0", 4)},
      {"version of two bytes", "Version", reg::reg_dword, std::string("\2\0", 2)},
      {"memory of eight bytes", "MinVidMemory", reg::reg_dword, Dword(6) + Dword(0)},
      {"memory as binary", "RecVidMemory", reg::reg_binary, Dword(14)},
      {"short GUID", "DisplayGUID", reg::reg_binary,
       GuidBytes(headless::d3d_profile().guid).substr(0, 8)},
      {"GUID as text", "DisplayGUID", reg::reg_sz, GuidBytes(headless::d3d_profile().guid)},
      {"failure without terminator", "FailureReason", reg::reg_sz, "Broken"},
      {"empty failure value", "FailureReason", reg::reg_sz, ""},
      {"warning as a number", "Warning", reg::reg_dword, Dword(0)},
      {"warning of 5000 bytes", "Warning", reg::reg_sz, Text(std::string(4999, 'w'))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    headless::use_registry_file(mDir.file(std::string("registry-") + c.what));
    // A fresh file per row, so the first run always writes a complete cache to damage.
    ASSERT_TRUE(Run().isNew);
    WriteValue(c.name, c.type, c.bytes);
    const Verdict verdict = Run();
    EXPECT_TRUE(verdict.isNew);
    EXPECT_EQ("", verdict.failure);
    EXPECT_EQ("", verdict.warning);
    ExpectCached(6, 14, "", "");
    // A third run proves that the rewritten values are accepted.
    EXPECT_FALSE(Run().isNew) << "the rewritten cache is read";
  }
}

TEST_F(D3DTesterTest, WithoutARegistryKeyTheTestRunsEveryTime) {
  for (int run = 0; run < 2; ++run) {
    // The fault fires once per injection, so it is armed again for each run. Without the key,
    // every run tests anew.
    platform::faults::inject("RegCreateKeyEx", 1, reg::error_access_denied);
    const Verdict verdict = Run();
    EXPECT_TRUE(verdict.isNew) << run;
    EXPECT_EQ("", verdict.failure) << run;
  }
  reg::Key key = 0;
  // The failed creation left no key behind.
  EXPECT_EQ(reg::error_file_not_found,
            reg::open_key(reg::hkey_local_machine, kTest3DKey, reg::key_read, &key));
}

// A verdict found before the cache is read (no DirectDraw, too little memory)
// is new only when the key holds no verdict yet; it is written either way.
TEST_F(D3DTesterTest, AnEarlyVerdictIsNewOnlyWithoutACachedOne) {
  headless::remove_export("ddraw.dll", "DirectDrawCreateEx");
  Verdict verdict = Run();
  EXPECT_EQ("No DirectDrawCreateEx", verdict.failure);
  EXPECT_TRUE(verdict.isNew);
  // No adapter was named.
  const GUID none{};
  // An all-zero GUID is cached because no adapter was named.
  ExpectCached(6, 14, "No DirectDrawCreateEx", "", &none);
  verdict = Run();
  EXPECT_EQ("No DirectDrawCreateEx", verdict.failure);
  EXPECT_FALSE(verdict.isNew);
  // That verdict belongs to no adapter, so a named one is tested.
  headless::restore_exports();
  verdict = Run();
  EXPECT_EQ("", verdict.failure);
  EXPECT_TRUE(verdict.isNew);
}

// The desktop's own surface counts as video memory: 6 MB free and a
// 1024 x 768 x 32 desktop make 9 MB.
TEST_F(D3DTesterTest, VideoMemoryIsTheBudgetPlusTheDesktop) {
  struct Case {
    int bits;
    uint32_t minMemory;
    uint32_t recMemory;
    const char* failure;
    const char* warning;
  };
  // At 32 bits the desktop is 1024 * 768 * 4 bytes = 3 MB, giving 9 MB: a minimum of 9 passes, 10
  // fails, and a recommended 9 silences the warning. At 16 bits it is 1.5 MB, giving 7.5 MB: 7
  // passes and 8 fails.
  const Case cases[] = {
      {32, 6, 14, "", "Low video memory."},         {32, 9, 14, "", "Low video memory."},
      {32, 10, 14, "Not enough video memory.", ""}, {32, 6, 9, "", ""},
      {16, 7, 14, "", "Low video memory."}, // 6 + 1.5 MB
      {16, 8, 14, "Not enough video memory.", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bits) + " bits, needs " + std::to_string(c.minMemory) + "/" +
                 std::to_string(c.recMemory));
    // One registry file per row, so no row's verdict is answered from an earlier row's cache.
    headless::use_registry_file(mDir.file("registry-" + std::to_string(c.bits) + "-" +
                                          std::to_string(c.minMemory) + "-" +
                                          std::to_string(c.recMemory)));
    headless::set_desktop_mode(c.bits == 32 ? platform::desktop::mode_xrgb8888(1024, 768, 60)
                                            : platform::desktop::mode_rgb565(1024, 768, 60));
    // 6u << 20 is 6 MB of free video memory.
    headless::set_video_memory_budget(6u << 20);
    const Verdict verdict = Run(c.minMemory, c.recMemory);
    EXPECT_EQ(c.failure, verdict.failure);
    EXPECT_EQ(c.warning, verdict.warning);
    headless::reset_desktop_mode();
  }
}

TEST_F(D3DTesterTest, KnownGoodCardsByListsOrByTheRule) {
  struct Case {
    const char* what;
    const char* bad;  // null: no "vhwb.dat"
    const char* good; // null: no "vhw.dat"
    int driverYear;
    const char* description;
    bool known;
  };
  // Without lists, a description passes when it names "radeon", "nvidia" or "ati " with the
  // trailing blank ("Mediatic" does not), or when the driver year is 2002 or later. A matching bad
  // list rejects, and an existing good list decides alone. Entries are trimmed and matched
  // case-insensitively as substrings; blank entries match nothing.
  const Case cases[] = {
      {"radeon by name", nullptr, nullptr, 2001, "RADEON 9800", true},
      {"ati with its blank", nullptr, nullptr, 2001, "ATI Rage Pro", true},
      {"nvidia by name", nullptr, nullptr, 0, "NVIDIA GeForce2 MX", true},
      {"ati without its blank", nullptr, nullptr, 2001, "Mediatic", false},
      {"an old driver", nullptr, nullptr, 2001, "Matrox G400", false},
      {"an unread driver", nullptr, nullptr, 0, "Matrox G400", false},
      {"a driver of 2002", nullptr, nullptr, 2002, "Matrox G400", true},
      {"bad list wins over good", "  geforce2  \n", "GeForce2\n", 2005, "NVIDIA GeForce2 MX",
       false},
      {"bad list without a match", "geforce2\n", nullptr, 2001, "RADEON 9800", true},
      {"good list decides", nullptr, "Voodoo\n", 2005, "NVIDIA GeForce2 MX", false},
      {"good list names it", nullptr, "\n  \r\n\tmatrox g4\r\n", 2001, "Matrox G400", true},
      {"blank lines match nothing", "\n \n\t\n", "\n\n", 2005, "NVIDIA", false},
      {"an empty bad list", "", nullptr, 2001, "RADEON 9800", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removing a missing file is not an error, so every row starts with no lists.
    std::filesystem::remove(mDir.file("vhwb.dat"));
    std::filesystem::remove(mDir.file("vhw.dat"));
    if (c.bad != nullptr) mDir.write("vhwb.dat", c.bad);
    if (c.good != nullptr) mDir.write("vhw.dat", c.good);
    D3DTester tester;
    tester.mDriverYear = c.driverYear;
    EXPECT_EQ(c.known, tester.IsKnownGoodCard(c.description));
  }
}

// Lines are read in pieces of 3999 characters, each piece a pattern of its
// own.
TEST_F(D3DTesterTest, CardListLinesAreReadInPiecesOf3999Characters) {
  struct Case {
    const char* what;
    std::string list;
    bool known;
  };
  // The first piece is 3999 characters and the rest of the line forms the next piece. 3999 'z'
  // then "radeon" gives the piece "radeon", which matches. With 4000 'z' the second piece is
  // "zradeon", which does not.
  const Case cases[] = {
      {"the piece after 3999 characters", std::string(3999, 'z') + "radeon\n", true},
      {"a line of exactly 3999 characters", std::string(3999, 'z') + "\nradeon\n", true},
      {"one character past the piece", std::string(4000, 'z') + "radeon\n", false},
      {"a very long line", std::string(100000, 'z') + "\n", false},
      {"after a very long line", std::string(100000, 'z') + "\nRADEON 9\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mDir.write("vhw.dat", c.list);
    D3DTester tester;
    EXPECT_EQ(c.known, tester.IsKnownGoodCard("ATI RADEON 9800"));
  }
}

TEST_F(D3DTesterTest, AnUnknownCardIsWarnedAboutByItsDescription) {
  UseProfile("old-unknown-driver");
  // A fresh registry file per step keeps the second run from being answered by the first run's
  // cached warning.
  mDir.write("vhw.dat", "Unknown 3D\n");
  EXPECT_EQ("", Run().warning);
  // The list no longer names the device and the driver is old, so the warning quotes the
  // description.
  headless::use_registry_file(mDir.file("registry-2"));
  mDir.write("vhw.dat", "Radeon\n");
  EXPECT_EQ("Unsupported video card: Unknown 3D Device", Run().warning);
}

// The driver file's write time gives the year; a driver named without a
// folder is looked for in the system folder.
TEST_F(D3DTesterTest, TheDriverYearComesFromTheDriverFile) {
  UseProfile("old-unknown-driver");
  D3DTester tester;
  tester.TestD3D(nullptr, nullptr);
  EXPECT_EQ(2001, tester.mDriverYear);
  // With the system folder pointing nowhere, the driver file is not found and the year stays 0.
  headless::set_system_directory(mDir.path() + "/nowhere");
  // A new registry file forces the second tester to test rather than read the cache.
  headless::use_registry_file(mDir.file("registry-2"));
  D3DTester missing;
  missing.TestD3D(nullptr, nullptr);
  EXPECT_EQ(0, missing.mDriverYear);
}

// The screen's DC goes back and the driver file is closed.
TEST_F(D3DTesterTest, TheTestLeavesNoDeviceContextOrFileOpen) {
  UseProfile("old-unknown-driver");
  // The profile's driver file is opened to read its year, so a leaked descriptor would show in the
  // count.
  const int before = OpenDescriptors();
  Run();
  EXPECT_EQ(before, OpenDescriptors());
  EXPECT_EQ(0, headless::gdi_live_objects().dcs);
}

TEST_F(D3DTesterTest, NoTestRunsWhileADemoPlays) {
  mApp.mPlayingDemo = true;
  const Verdict verdict = Run();
  EXPECT_EQ("", verdict.failure);
  EXPECT_FALSE(verdict.isNew);
  reg::Key key = 0;
  // No key is created, so the demo run leaves nothing in the registry.
  EXPECT_EQ(reg::error_file_not_found,
            reg::open_key(reg::hkey_local_machine, kTest3DKey, reg::key_read, &key));
}

// A DirectDraw object handed in is borrowed: the test adds its own
// reference and drops it again.
TEST_F(D3DTesterTest, AGivenDirectDrawObjectIsBorrowed) {
  platform::ddraw::DirectDraw7* dd = nullptr;
  const auto create = platform::proc_cast<platform::ddraw::DirectDrawCreateExProc>(
      platform::find_export(platform::ddraw::ddraw_exports(), "DirectDrawCreateEx"));
  ASSERT_EQ(platform::DD_OK, create(nullptr, reinterpret_cast<void**>(&dd),
                                    platform::ddraw::IID_IDirectDraw7, nullptr));
  {
    D3DTester tester;
    tester.mMinVidMemory = 6;
    tester.mRecVidMemory = 14;
    // The object is passed in as the tester's DirectDraw object, and the tester's pointer to it is
    // cleared when TestD3D returns.
    tester.TestD3D(nullptr, dd);
    EXPECT_EQ("", tester.mFailureReason);
    EXPECT_EQ(nullptr, tester.mDD);
  }
  dd->AddRef();
  // Release returning 1 after AddRef means only the test's own reference is left; the final
  // Release drops it.
  EXPECT_EQ(1u, dd->Release());
  dd->Release();
}

TEST_F(D3DTesterTest, DirectXFailuresBecomeTheFailureReason) {
  struct Case {
    const char* fault;
    const char* failure;
  };
  // Each text is "DXError - <step>: <error name>". The BeginScene step has an empty label, so its
  // text has nothing between the dash and the colon.
  const Case cases[] = {
      {"ddraw.DirectDrawCreateEx", "DXError - DirectDrawCreateEx: DDERR_INVALIDOBJECT"},
      {"ddraw.QueryInterface:IID_IDirect3D7",
       "DXError - QueryInterface IID_IDirect3D7: DDERR_INVALIDOBJECT"},
      {"d3d.CreateDevice", "DXError - CreateDevice: DDERR_INVALIDOBJECT"},
      {"d3d.EnumTextureFormats", "DXError - EnumTextureFormats: DDERR_INVALIDOBJECT"},
      {"d3d.BeginScene", "DXError - : DDERR_INVALIDOBJECT"},
      {"d3d.Clear", "DXError - Clear: DDERR_INVALIDOBJECT"},
      {"d3d.SetRenderState",
       "DXError - D3DRENDERSTATE_ALPHABLENDENABLE, TRUE: DDERR_INVALIDOBJECT"},
      {"d3d.SetTexture", "DXError - SetTexture theTexture: DDERR_INVALIDOBJECT"},
      {"d3d.DrawPrimitive", "DXError - DrawPrimitive: DDERR_INVALIDOBJECT"},
      {"ddraw.Lock:TEXTURE", "DXError - Lock Texture: DDERR_INVALIDOBJECT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    headless::use_registry_file(mDir.file(std::string("registry-") + c.fault));
    // Clearing first means no fault from an earlier row, left unconsumed, can fire in this row.
    platform::faults::clear();
    platform::faults::inject(c.fault, 1, static_cast<uint32_t>(platform::DDERR_INVALIDOBJECT));
    const Verdict verdict = Run();
    EXPECT_EQ(c.failure, verdict.failure);
    EXPECT_TRUE(verdict.isNew);
  }
}

TEST_F(D3DTesterTest, CheckDXErrorThrowsOnlyForFailures) {
  EXPECT_NO_THROW(Kit::CheckDXError(platform::DD_OK, "Clear"));
  // A positive result counts as success, just as DD_OK does.
  EXPECT_NO_THROW(Kit::CheckDXError(1, "Clear"));
  try {
    Kit::CheckDXError(platform::DDERR_SURFACELOST, "CopyPrimary Lock");
    ADD_FAILURE() << "no exception";
  } catch (const D3DTester::TestException& e) {
    // A failing result throws TestException, whose text joins the label and the error name.
    EXPECT_STREQ("DXError - CopyPrimary Lock: DDERR_SURFACELOST", e.what());
  }
}

// Each channel's top bit lands on bit 23, 15 or 7; the bits below a narrow
// channel stay zero.
TEST_F(D3DTesterTest, CopyPrimaryReadsEachLayoutIntoARGB) {
  struct Case {
    const char* layout;
    platform::ddraw::DDPIXELFORMAT format;
    uint32_t pixel;
    uint32_t argb;
  };
  // Blue 0x1F in five bits becomes 0xF8, and green 0x07E0 in six bits becomes 0xFC in bits 15 to
  // 8. The top byte of an XRGB8888 pixel is ignored and alpha is always 0xFF.
  const Case cases[] = {
      {"RGB565 blue", testsupport::rgb565(), 0x001F, 0xFF0000F8},
      {"RGB565 red", testsupport::rgb565(), 0xF800, 0xFFF80000},
      {"RGB565 green", testsupport::rgb565(), 0x07E0, 0xFF00FC00},
      {"RGB555 white", testsupport::rgb555(), 0x7FFF, 0xFFF8F8F8},
      {"XRGB8888", testsupport::xrgb8888(), 0x00123456, 0xFF123456},
      {"XRGB8888 top byte", testsupport::xrgb8888(), 0x7F7F007F, 0xFF7F007F},
  };
  const auto create = platform::proc_cast<platform::ddraw::DirectDrawCreateExProc>(
      platform::find_export(platform::ddraw::ddraw_exports(), "DirectDrawCreateEx"));
  platform::ddraw::DirectDraw7* dd = nullptr;
  ASSERT_EQ(platform::DD_OK, create(nullptr, reinterpret_cast<void**>(&dd),
                                    platform::ddraw::IID_IDirectDraw7, nullptr));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    platform::ddraw::DDSURFACEDESC2 desc = testsupport::offscreen(100, 100, &c.format);
    D3DTester tester;
    ASSERT_EQ(platform::DD_OK, dd->CreateSurface(&desc, &tester.mPrimarySurface, nullptr));
    ASSERT_TRUE(testsupport::fill(tester.mPrimarySurface,
                                  [&](int x, int y) { return x == 99 && y == 99 ? c.pixel : 0u; }));
    tester.mTestImage.Create(100, 100);
    tester.CopyPrimary();
    EXPECT_EQ(c.argb, tester.mTestImage.mBits[99 * 100 + 99]);
    EXPECT_EQ(0xFF000000u, tester.mTestImage.mBits[0]);
    // Unlocked again.
    EXPECT_FALSE(testsupport::read_pixels(tester.mPrimarySurface).empty());
  }
  dd->Release();
}

TEST_F(D3DTesterTest, ATestOnA16BitDesktopPasses) {
  headless::set_desktop_mode(platform::desktop::mode_rgb565(800, 600, 60));
  // The default device on a 16-bit desktop gives neither a failure nor a warning.
  const Verdict verdict = Run();
  EXPECT_EQ("", verdict.failure);
  EXPECT_EQ("", verdict.warning);
}

TEST(D3DTestImage, ComparesWithinTheToleranceAndTellsUniformity) {
  Kit::D3DTestImage image;
  image.Create(10, 10);
  image.Fill(0xFF7F007F);
  bool uniform = false;
  // Uniform stays true only while every pixel matches the colour exactly.
  EXPECT_TRUE(image.CompareToColor(0, 0, 10, 10, 0x7F007F, &uniform));
  EXPECT_TRUE(uniform);
  // 16 * 16 * 3 = 768 is still near; alpha is not compared.
  image.mBits[55] = 0x008F108F;
  EXPECT_TRUE(image.CompareToColor(0, 0, 10, 10, 0x7F007F, &uniform));
  EXPECT_FALSE(uniform);
  // 0x9B - 0x7F = 28, and 28 * 28 = 784 exceeds the 768 that still passed.
  image.mBits[55] = 0xFF9B007F; // 28 levels off on one channel
  EXPECT_FALSE(image.CompareToColor(0, 0, 10, 10, 0x7F007F, &uniform));
  // Outside the block nothing counts.
  image.Fill(0xFF7F007F);
  image.mBits[99] = 0xFFFFFFFF;
  // The 9 x 9 block covers columns and rows 0 to 8, so pixel 99 at (9, 9) lies outside it.
  EXPECT_TRUE(image.CompareToColor(0, 0, 9, 9, 0x7F007F, &uniform));
  EXPECT_TRUE(uniform);
}

TEST(D3DTestImage, CountsPixelsOffTheirStripe) {
  Kit::D3DTestImage image;
  image.Create(8, 4);
  // Columns alternate black and white starting with black at column 0.
  image.FillStripes();
  EXPECT_EQ(0xFF000000u, image.mBits[0]);
  EXPECT_EQ(0xFFFFFFFFu, image.mBits[1]);
  EXPECT_EQ(0, image.CountStripeMismatches(0, 0, 8, 4));
  image.mBits[2] = 0xFF202020; // far from black
  image.mBits[3] = 0xFFF0F0F0; // near white
  // Column 2 should be black and 0x202020 is too far from it, while column 3's 0xF0F0F0 is close
  // enough to white. That makes one mismatch.
  EXPECT_EQ(1, image.CountStripeMismatches(0, 0, 8, 4));
  // The block from column 4 excludes both changed pixels.
  EXPECT_EQ(0, image.CountStripeMismatches(4, 0, 4, 4));
}

// A tile cut by the image's right edge fills only the texture's left columns;
// 16-bit texels keep the top four bits of each channel.
TEST(D3DTestImage, CopiesTheTilesPartInsideTheImageToTheTexture) {
  Kit::D3DTestImage image;
  image.Create(70, 2);
  // Each pixel's low byte is its index, so pixel (x, y) reads 70 * y + x; pixel 64 is then
  // replaced.
  for (int32_t i = 0; i < 140; ++i) image.mBits[i] = 0xFF000000u | static_cast<uint32_t>(i);
  image.mBits[64] = 0x80FF4020;
  const uint32_t untouched = 0xDEADBEEF;
  std::vector<uint32_t> texels32(8 * 3, untouched);
  // The tile starts at (64, 0) and is 6 x 2 into a 32-byte pitch. Only image columns 64 to 69
  // exist, so texel columns 6 and 7 and the third row keep the marker.
  image.CopyToTexture32(reinterpret_cast<uint8_t*>(texels32.data()), 8 * 4, 64, 0, 6, 2);
  EXPECT_EQ(0x80FF4020u, texels32[0]);
  EXPECT_EQ(0xFF000045u, texels32[5]);             // pixel (69, 0)
  EXPECT_EQ(0xFF000000u | (70 + 64), texels32[8]); // pixel (64, 1), one pitch down
  EXPECT_EQ(untouched, texels32[6]);
  EXPECT_EQ(untouched, texels32[16]);
  std::vector<uint16_t> texels16(8 * 3, 0xBEEF);
  image.CopyToTexture16(reinterpret_cast<uint8_t*>(texels16.data()), 8 * 2, 64, 0, 6, 2);
  // 0x80FF4020 keeps the top four bits of each channel: 8, F, 4, 2. Pixel 69, 0xFF000045, gives F,
  // 0, 0, 4.
  EXPECT_EQ(0x8F42, texels16[0]);
  EXPECT_EQ(0xF004, texels16[5]);
  EXPECT_EQ(0xBEEF, texels16[6]);
}

TEST(D3DTestImage, ANonPositiveSizeLeavesItEmpty) {
  Kit::D3DTestImage image;
  // A 4 x 4 buffer is made first so there is something for the non-positive sizes to drop.
  image.Create(4, 4);
  for (auto [w, h] : {std::pair{0, 4}, std::pair{4, -1}}) {
    image.Create(w, h);
    EXPECT_EQ(nullptr, image.mBits);
    EXPECT_EQ(0, image.mWidth);
    EXPECT_EQ(0, image.mHeight);
  }
}

// The display's step: 3D by the verdict, once in its life.
class Run3DTestTest : public D3DTesterTest {};

TEST_F(Run3DTestTest, TheVerdictSwitches3D) {
  struct Case {
    const char* what;
    bool autoEnable;
    bool testAsked;
    bool startsOn;
    const char* profile;
    bool cachedFirst; // a verdict for this device is cached already
    bool ran;
    bool on;
  };
  // Without auto-enable or a request, nothing runs and the flag stays as it was. A pass under auto
  // turns 3D on, while a chosen pass keeps the user's choice. A new warning or any failure turns
  // 3D off. A cached warning leaves a chosen 3D on.
  const Case cases[] = {
      {"not asked for", false, false, true, "default", false, false, true},
      {"auto, passed", true, false, false, "default", false, true, true},
      {"auto, new warning", true, false, true, "left-clip-off", false, true, false},
      {"auto, failure", true, false, true, "additive-broken", false, true, false},
      {"chosen, passed", false, true, true, "default", false, true, true},
      {"chosen off, passed", false, true, false, "default", false, true, false},
      {"chosen, new warning", false, true, true, "left-clip-off", false, true, false},
      {"chosen, cached warning", false, true, true, "left-clip-off", true, true, true},
      {"auto, cached warning", true, false, false, "left-clip-off", true, true, false},
      {"chosen, cached failure", false, true, true, "additive-broken", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    headless::use_registry_file(mDir.file(std::string("registry-") + c.what));
    UseProfile(c.profile);
    // A first run with the same profile puts this device's verdict in the cache.
    if (c.cachedFirst) Run();
    mApp.mAutoEnable3D = c.autoEnable;
    mApp.mTest3D = c.testAsked;
    Kit::DDInterface display(&mApp);
    display.mIs3D = c.startsOn;
    EXPECT_EQ(c.ran, display.Run3DTest(nullptr));
    EXPECT_EQ(c.on, display.mIs3D);
    EXPECT_EQ(c.ran, display.mD3DTester != nullptr);
    if (c.ran) {
      // A verdict read from the cache is not marked as changed.
      EXPECT_EQ(!c.cachedFirst, display.mD3DTester->mResultsChanged);
    }
    headless::reset_d3d_profile();
  }
}

TEST_F(Run3DTestTest, TheTestRunsOnceAndTakesTheApplicationsMemoryNeeds) {
  mApp.mTest3D = true;
  mApp.mMinVidMemory3D = 7;
  // 300 MB is more than the device reports, so the verdict warns of low video memory and 3D is
  // switched off.
  mApp.mRecommendedVidMemory3D = 300; // more than the device's 256 MB
  Kit::DDInterface display(&mApp);
  display.mIs3D = true;
  ASSERT_TRUE(display.Run3DTest(nullptr));
  EXPECT_EQ("Low video memory.", display.mD3DTester->mWarning);
  EXPECT_FALSE(display.mIs3D);
  Kit::D3DTester* first = display.mD3DTester.get();
  display.mIs3D = true;
  // A second call does not test again: it returns false, leaves the flag as set, and keeps the
  // same tester.
  EXPECT_FALSE(display.Run3DTest(nullptr));
  EXPECT_TRUE(display.mIs3D);
  EXPECT_EQ(first, display.mD3DTester.get());
  std::string bytes;
  uint32_t type = 0;
  ASSERT_TRUE(ReadValue("MinVidMemory", &bytes, &type));
  // The application's minimum of 7 reached the tester and was cached.
  EXPECT_EQ(Dword(7), bytes);
}

} // namespace

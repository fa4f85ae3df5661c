/*
 * Checks the module loader: built-in modules load by name in any letter case, entry points resolve
 * only by their exact name, and repeated loads share one counted handle. It also checks that the
 * version-info entries find no version block. A removal list hides whole modules or single entry
 * points, set either in this process through the headless controls or for a child probe process
 * through an environment variable. Removals persist until restored, so the fixture restores every
 * export before and after each test.
 */
#include <gtest/gtest.h>

#include "platform/dsound.h"
#include "platform/file_version.h"
#include "platform/files.h"
#include "platform/headless/modules_control.h"
#include "platform/modules.h"
#include "platform/process.h"
#include "support/BuiltProgram.h"
#include "support/ChildProcess.h"

#include <map>
#include <string>
#include <vector>

using namespace platform;
namespace fv = platform::file_version;

namespace {

// The second process of these tests, beside this test executable.
std::string services_probe() { return testsupport::built_program(SERVICES_PROBE); }

class ModulesTest : public ::testing::Test {
protected:
  // Restoring on both sides keeps a removal left by an earlier or failing test from changing this
  // test's results.
  void SetUp() override { headless::restore_exports(); }
  void TearDown() override { headless::restore_exports(); }
};

TEST_F(ModulesTest, BuiltInModulesLoadByNameWithoutCase) {
  struct Case {
    const char* name;
    const char* entry; // one it offers, or null
    bool present;
  };
  // Module names match in any case but need the full name with extension, so "version" and the
  // empty name fail like an unknown module. A null entry means only load and free are checked for
  // that name.
  const Case cases[] = {
      {"version.dll", "GetFileVersionInfoSizeA", true},
      {"VERSION.DLL", "VerQueryValueA", true},
      {"user32.dll", nullptr, true},
      {"User32.DLL", nullptr, true},
      {"dsound.dll", "DirectSoundCreate", true},
      {"DSOUND.DLL", "DirectSoundCreate", true},
      {"ddraw.dll", "DirectDrawCreateEx", true},
      {"DDraw.dll", "DirectDrawCreate", true},
      {"d3d8.dll", "Direct3DCreate8", true},
      {"D3D8.DLL", "Direct3DCreate8", true},
      {"bass.dll", "BASS_Init", true},
      {"fmod.dll", "_FSOUND_Init@12", true},
      {"imagehlp.dll", "StackWalk", true},
      {"PASSWORD.CPL", nullptr, false},
      {"version", nullptr, false},
      {"", nullptr, false},
  };
  for (const Case& c : cases) {
    const modules::Handle h = modules::load_library(c.name);
    EXPECT_EQ(h != nullptr, c.present) << c.name;
    if (!h) {
      // A failed load reports error_mod_not_found through the files error slot, so loader and file
      // calls are read through one last-error value.
      EXPECT_EQ(files::last_error(), modules::error_mod_not_found) << c.name;
      continue;
    }
    if (c.entry) {
      EXPECT_NE(modules::get_proc_address(h, c.entry), nullptr) << c.name;
    }
    // Each successful load is freed here, so the next case starts from the same load count.
    EXPECT_TRUE(modules::free_library(h)) << c.name;
  }
  // A null name yields a null handle; the error it leaves is not checked.
  EXPECT_EQ(modules::load_library(nullptr), nullptr);
}

TEST_F(ModulesTest, EntryPointsAreFoundByTheirExactNameOnly) {
  const modules::Handle user32 = modules::load_library("user32.dll");
  const modules::Handle version = modules::load_library("version.dll");
  ASSERT_NE(user32, nullptr);
  ASSERT_NE(version, nullptr);
  struct Case {
    modules::Handle module;
    const char* entry;
    bool present;
  };
  // Entry names, unlike module names, must match exactly: the lower-case and ...W spellings miss.
  // user32 loads although it offers no GetLastInputInfo.
  const Case cases[] = {
      {user32, "GetLastInputInfo", false},
      {version, "GetFileVersionInfoSizeA", true},
      {version, "GetFileVersionInfoA", true},
      {version, "VerQueryValueA", true},
      {version, "verqueryvaluea", false},
      {version, "GetFileVersionInfoSizeW", false},
  };
  for (const Case& c : cases) {
    // Clearing the error first makes the check below prove that this lookup set
    // error_proc_not_found, not an earlier call.
    files::set_last_error(0);
    EXPECT_EQ(modules::get_proc_address(c.module, c.entry) != nullptr, c.present) << c.entry;
    if (!c.present) {
      EXPECT_EQ(files::last_error(), modules::error_proc_not_found) << c.entry;
    }
  }
  modules::free_library(user32);
  modules::free_library(version);
}

TEST_F(ModulesTest, EachLoadCountsAndAFreedModuleAnswersNothing) {
  // Two loads differing only in case return the same handle and count twice. After one free the
  // entry still resolves. After the second, lookups fail with error_invalid_handle, and a further
  // free returns false, like freeing null.
  const modules::Handle first = modules::load_library("version.dll");
  const modules::Handle second = modules::load_library("Version.dll");
  ASSERT_EQ(first, second);
  EXPECT_TRUE(modules::free_library(first));
  EXPECT_NE(modules::get_proc_address(second, "VerQueryValueA"), nullptr);
  EXPECT_TRUE(modules::free_library(second));
  EXPECT_EQ(modules::get_proc_address(second, "VerQueryValueA"), nullptr);
  EXPECT_EQ(files::last_error(), modules::error_invalid_handle);
  EXPECT_FALSE(modules::free_library(second));
  EXPECT_FALSE(modules::free_library(nullptr));
}

TEST_F(ModulesTest, NoFileHasAVersionBlock) {
  const modules::Handle h = modules::load_library("version.dll");
  ASSERT_NE(h, nullptr);
  const auto size_of = proc_cast<fv::GetFileVersionInfoSizeProc>(
      modules::get_proc_address(h, "GetFileVersionInfoSizeA"));
  const auto info_of =
      proc_cast<fv::GetFileVersionInfoProc>(modules::get_proc_address(h, "GetFileVersionInfoA"));
  const auto query =
      proc_cast<fv::VerQueryValueProc>(modules::get_proc_address(h, "VerQueryValueA"));
  struct Case {
    std::string path;
    std::uint32_t error;
  };
  // The test executable exists but carries no version block, and the missing path does not exist;
  // each must fail with its own error, set alike by the size call and the info call.
  const Case cases[] = {
      {process::executable_path(), fv::error_resource_type_not_found},
      {"/no/such/file.exe", files::error_file_not_found},
  };
  for (const Case& c : cases) {
    // Seeded with 99 so the check below proves a failed call writes 0 into it.
    std::uint32_t handle = 99;
    EXPECT_EQ(size_of(c.path.c_str(), &handle), 0u) << c.path;
    EXPECT_EQ(handle, 0u);
    EXPECT_EQ(files::last_error(), c.error) << c.path;
    char block[64] = {};
    EXPECT_EQ(info_of(c.path.c_str(), 0, sizeof block, block), 0) << c.path;
    EXPECT_EQ(files::last_error(), c.error) << c.path;
  }
  // Querying a zeroed block fails and clears both outputs, which start non-null and 7 so the
  // clearing is visible.
  char block[64] = {};
  void* value = block;
  std::uint32_t length = 7;
  EXPECT_EQ(query(block, "\\StringFileInfo\\040904B0\\ProductVersion", &value, &length), 0);
  EXPECT_EQ(value, nullptr);
  EXPECT_EQ(length, 0u);
  modules::free_library(h);
}

TEST_F(ModulesTest, AListMakesModulesOrSingleEntryPointsAbsent) {
  // Items are split on commas, spaces are trimmed and empty items skipped. Module names match in
  // any case, and "module!entry" hides one entry. "fmod.dll!" with an empty entry hides nothing,
  // so fmod still loads.
  headless::remove_listed(" DSOUND.DLL , bass.dll!BASS_SetConfig,,fmod.dll! ");
  EXPECT_EQ(modules::load_library("dsound.dll"), nullptr);
  EXPECT_FALSE(module_present(dsound::dsound_exports()));
  const modules::Handle bass = modules::load_library("bass.dll");
  ASSERT_NE(bass, nullptr);
  EXPECT_EQ(modules::get_proc_address(bass, "BASS_SetConfig"), nullptr);
  EXPECT_NE(modules::get_proc_address(bass, "BASS_Init"), nullptr);
  const modules::Handle fmod = modules::load_library("fmod.dll"); // an empty entry name: nothing
  EXPECT_NE(fmod, nullptr);
  // A module made absent while loaded answers nothing more.
  headless::remove_module("Bass.dll");
  EXPECT_EQ(modules::get_proc_address(bass, "BASS_Init"), nullptr);
  // Restoring revives the same bass handle without a reload, both for the entry hidden by the list
  // and for the module removed while loaded; dsound loads again too.
  headless::restore_exports();
  EXPECT_NE(modules::get_proc_address(bass, "BASS_SetConfig"), nullptr);
  const modules::Handle dsound = modules::load_library("dsound.dll");
  EXPECT_NE(dsound, nullptr);
  // Each handle was loaded once and is freed once, so the load counts end at zero.
  for (modules::Handle h : {bass, fmod, dsound}) modules::free_library(h);
}

TEST_F(ModulesTest, TheEnvironmentMakesModulesAbsentForTheWholeRun) {
  // The variable uses the same list format as remove_listed. Each case starts a separate probe
  // process with it, so the removals never touch this process's export state.
  const std::map<std::string, std::string> env = {
      {"GORVATH_ABSENT_MODULES", "dsound.dll,bass.dll!BASS_SetConfig,ddraw.dll,d3d8.dll"}};
  struct Case {
    std::vector<std::string> args;
    const char* output;
  };
  // A removed module reports absent even when an entry is also named. An entry the list hides
  // prints the same line as one the module never offers (GetLastInputInfo), while other entries of
  // the same module stay present.
  const Case cases[] = {
      {{"module", "DSound.dll"}, "absent 126\n"},
      {{"module", "DDRAW.DLL"}, "absent 126\n"},
      {{"module", "D3D8.dll", "Direct3DCreate8"}, "absent 126\n"},
      {{"module", "bass.dll", "BASS_SetConfig"}, "entry absent 127\n"},
      {{"module", "bass.dll", "BASS_Init"}, "present\n"},
      {{"module", "user32.dll", "GetLastInputInfo"}, "entry absent 127\n"},
      {{"module", "version.dll"}, "present\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(testsupport::run_child(services_probe(), c.args, env).output, c.output) << c.args[1];
  // An empty variable hides nothing, so dsound is present again in a fresh process.
  EXPECT_EQ(testsupport::run_child(services_probe(), {"module", "dsound.dll"},
                                   {{"GORVATH_ABSENT_MODULES", ""}})
                .output,
            "present\n");
}

} // namespace

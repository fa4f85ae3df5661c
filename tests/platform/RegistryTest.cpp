#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/headless/faults.h"
#include "platform/headless/registry_control.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/window.h"
#include "support/BuiltProgram.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <string>
#include <vector>

using namespace platform::registry;
namespace headless = platform::headless;

namespace {

// The second process of these tests, beside this test executable.
std::string services_probe() { return testsupport::built_program(SERVICES_PROBE); }

std::string dword(std::uint32_t v) {
  return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF),
                     char(v >> 24)};
}

// Another process's turn at writing the registry, held until the object goes.
class HeldTurn {
public:
  explicit HeldTurn(const std::string& file)
      : fd_(::open((file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    EXPECT_EQ(fd_ >= 0 ? ::flock(fd_, LOCK_EX) : -1, 0);
  }
  ~HeldTurn() { let_go(); }
  HeldTurn(const HeldTurn&) = delete;
  HeldTurn& operator=(const HeldTurn&) = delete;

  void let_go() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  // The call's result; one still waiting for the turn after a generous while
  // fails the test, and the turn is let go so that it ends.
  template <class Call>
  auto meanwhile(Call call, std::chrono::seconds generous = std::chrono::seconds(60)) {
    auto done = std::async(std::launch::async, call);
    if (done.wait_for(generous) != std::future_status::ready) {
      ADD_FAILURE() << "still waiting for the turn another process holds after " << generous.count()
                    << " s";
      let_go();
    }
    return done.get();
  }

private:
  int fd_;
};

// Each test keeps its registry in a folder of its own and hears the warnings.
class RegistryTest : public ::testing::Test {
protected:
  void SetUp() override {
    platform::faults::clear();
    headless::use_registry_file(file());
    platform::process::set_warning_handler(
        [this](const std::string& text) { warnings_.push_back(text); });
  }
  void TearDown() override {
    platform::faults::clear();
    headless::use_registry_file("");
    platform::process::set_warning_handler(nullptr);
  }

  std::string file() const { return dir_.file("registry"); }

  Key create(const char* path, std::uint32_t access = key_all_access) {
    Key key = 0;
    EXPECT_EQ(create_key(hkey_local_machine, path, "Key", 0, access, &key, nullptr),
              error_success)
        << path;
    return key;
  }

  Status set(Key key, const char* name, std::uint32_t type, const std::string& data) {
    return set_value(key, name, type, data.data(), std::uint32_t(data.size()));
  }

  // The value's type and bytes, read with a buffer of exactly its size.
  std::string get(Key key, const char* name, std::uint32_t* type = nullptr) {
    std::uint32_t size = 0, t = 0;
    if (query_value(key, name, &t, nullptr, &size) != error_success) return "<missing>";
    std::string data(size, '\0');
    EXPECT_EQ(query_value(key, name, &t, size ? &data[0] : nullptr, &size), error_success);
    if (type) *type = t;
    return data;
  }

  // Reads the file again, as the next process would.
  void reload() { headless::use_registry_file(file()); }

  testsupport::TempDir dir_;
  std::vector<std::string> warnings_;
};

TEST_F(RegistryTest, ValuesComeBackWithTheirTypesAndSizes) {
  const Key key = create("SOFTWARE\\Orvanel\\Gorvath");
  struct Case {
    const char* name;
    std::uint32_t type;
    std::string data;
  };
  const Case cases[] = {
      {"MusicVolume", reg_dword, dword(85)},
      {"PreferredX", reg_dword, dword(std::uint32_t(-1))},
      {"RuntimeError", reg_sz, "3D init error: no device"},         // no terminator
      {"FailureReason", reg_sz, std::string("Low video memory.\0", 18)}, // with one
      {"DisplayGUID", reg_binary, std::string("\x01\x00\xFF\x7F\x80\x0D\x0A\x22\x25", 9)},
      {"Empty", reg_binary, ""},
      {"", reg_sz, "the default value"},
  };
  for (const Case& c : cases) ASSERT_EQ(set(key, c.name, c.type, c.data), error_success) << c.name;
  ASSERT_TRUE(flush_if_changed());
  reload();
  const Key again = create("SOFTWARE\\Orvanel\\Gorvath");
  for (const Case& c : cases) {
    std::uint32_t type = 0;
    EXPECT_EQ(get(again, c.name, &type), c.data) << c.name;
    EXPECT_EQ(type, c.type) << c.name;
  }
  std::uint32_t size = 4, type = 0;
  char buffer[4];
  EXPECT_EQ(query_value(again, "Missing", &type, buffer, &size), error_file_not_found);
  EXPECT_EQ(query_value(again, nullptr, &type, nullptr, &size), error_success); // the default
  EXPECT_EQ(size, 17u);
}

TEST_F(RegistryTest, ATooSmallBufferGetsTheNeededSizeAndNothingElse) {
  const Key key = create("SOFTWARE\\Orvanel\\Gorvath\\Test3D");
  ASSERT_EQ(set(key, "Warning", reg_sz, "Unsupported video card: X"), error_success);
  ASSERT_EQ(set(key, "Version", reg_dword, dword(2)), error_success);
  struct Case {
    const char* name;
    std::uint32_t buffer_size;
    Status status;
    std::uint32_t size_after;
  };
  const Case cases[] = {
      {"Warning", 0, error_more_data, 25},  {"Warning", 24, error_more_data, 25},
      {"Warning", 25, error_success, 25},   {"Warning", 4096, error_success, 25},
      {"Version", 3, error_more_data, 4},   {"Version", 4, error_success, 4},
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> buffer(c.buffer_size + 16, 0xAB);
    std::uint32_t size = c.buffer_size, type = 0;
    EXPECT_EQ(query_value(key, c.name, &type, buffer.data(), &size), c.status)
        << c.name << " " << c.buffer_size;
    EXPECT_EQ(size, c.size_after) << c.name << " " << c.buffer_size;
    const std::size_t copied = c.status == error_success ? c.size_after : 0;
    for (std::size_t i = copied; i < buffer.size(); ++i)
      ASSERT_EQ(buffer[i], 0xAB) << c.name << " " << c.buffer_size << " byte " << i;
  }
  std::uint32_t type = 0;
  char byte;
  EXPECT_EQ(query_value(key, "Version", &type, &byte, nullptr), error_invalid_parameter);
}

TEST_F(RegistryTest, PathsAndNamesCompareWithoutCaseInBothAlphabets) {
  // "Ключ" and "Имя" in windows-1251, once in capitals.
  const Key key = create("SOFTWARE\\Orvanel\\\xCA\xEB\xFE\xF7");
  ASSERT_EQ(set(key, "\xC8\xEC\xFF", reg_dword, dword(7)), error_success);
  ASSERT_EQ(set(key, "ScreenMode", reg_dword, dword(1)), error_success);
  Key other = 0;
  ASSERT_EQ(open_key(hkey_local_machine, "software\\ORVANEL\\\xCA\xCB\xDE\xD7", key_all_access,
                     &other),
            error_success);
  EXPECT_EQ(get(other, "\xC8\xCC\xDF"), dword(7));
  EXPECT_EQ(get(other, "SCREENMODE"), dword(1));
  // Setting it through another spelling changes the one value.
  ASSERT_EQ(set(other, "screenmode", reg_dword, dword(0)), error_success);
  EXPECT_EQ(get(key, "ScreenMode"), dword(0));
  // Letters of other alphabets are not folded into these.
  EXPECT_EQ(open_key(hkey_local_machine, "SOFTWARE\\Orvanel\\KLUCH", key_read, &other),
            error_file_not_found);
}

TEST_F(RegistryTest, KeysOpenOnlyOnceMadeAndMakingMakesTheWayThere) {
  Key key = 0;
  EXPECT_EQ(open_key(hkey_local_machine, "SOFTWARE\\Orvanel\\Gorvath", key_read, &key),
            error_file_not_found);
  EXPECT_EQ(key, 0u);
  std::uint32_t disposition = 0;
  ASSERT_EQ(create_key(hkey_local_machine, "SOFTWARE\\Orvanel\\Gorvath\\Test3D", "Key", 0,
                       key_all_access, &key, &disposition),
            error_success);
  EXPECT_EQ(disposition, reg_created_new_key);
  const char* const paths[] = {"SOFTWARE", "SOFTWARE\\Orvanel", "SOFTWARE\\Orvanel\\Gorvath\\",
                               "", nullptr};
  for (const char* path : paths) {
    Key opened = 0;
    EXPECT_EQ(open_key(hkey_local_machine, path ? path : nullptr, key_read, &opened),
              error_success)
        << (path ? path : "null");
    EXPECT_EQ(close_key(opened), error_success);
  }
  // Below an open key, and the same key again.
  Key parent = 0, child = 0;
  ASSERT_EQ(open_key(hkey_local_machine, "SOFTWARE\\Orvanel", key_read, &parent), error_success);
  EXPECT_EQ(open_key(parent, "Gorvath\\Test3D", key_read, &child), error_success);
  EXPECT_EQ(create_key(hkey_local_machine, "software\\orvanel\\gorvath\\test3d", "Key", 0,
                       key_all_access, &key, &disposition),
            error_success);
  EXPECT_EQ(disposition, reg_opened_existing_key);
  // Another root is another tree.
  EXPECT_EQ(open_key(hkey_current_user, "SOFTWARE", key_read, &key), error_file_not_found);
  EXPECT_EQ(close_key(child), error_success);
  EXPECT_EQ(close_key(child), error_invalid_handle);
  EXPECT_EQ(close_key(hkey_local_machine), error_success);
  EXPECT_EQ(open_key(child, "x", key_read, &key), error_invalid_handle);
}

TEST_F(RegistryTest, RightsLimitsAndBadPathsAreRefused) {
  const Key reader = create("SOFTWARE\\Orvanel\\Gorvath", key_read);
  const Key writer = create("SOFTWARE\\Orvanel\\Gorvath", key_write);
  ASSERT_EQ(set(writer, "Muted", reg_dword, dword(1)), error_success);
  std::uint32_t size = 4;
  char buffer[4];
  EXPECT_EQ(query_value(writer, "Muted", nullptr, buffer, &size), error_access_denied);
  EXPECT_EQ(set(reader, "Muted", reg_dword, dword(0)), error_access_denied);
  EXPECT_EQ(delete_value(reader, "Muted"), error_access_denied);
  Key key = 0;
  EXPECT_EQ(create_key(reader, "New", "Key", 0, key_all_access, &key, nullptr),
            error_access_denied);

  const std::string longest_name(max_key_name, 'k');
  struct PathCase {
    std::string path;
    Status status;
  };
  const PathCase paths[] = {
      {"SOFTWARE\\" + longest_name, error_success},
      {"SOFTWARE\\" + longest_name + "k", error_invalid_parameter},
      {"SOFTWARE\\\\Twice", error_bad_pathname},
      {"\\SOFTWARE", error_bad_pathname},
  };
  for (const PathCase& c : paths)
    EXPECT_EQ(create_key(hkey_local_machine, c.path.c_str(), "Key", 0, key_all_access, &key,
                         nullptr),
              c.status)
        << c.path;

  const std::string largest(max_value_size, 'v');
  EXPECT_EQ(set(writer, "Large", reg_binary, largest), error_success);
  EXPECT_EQ(set(writer, "Larger", reg_binary, largest + "v"), error_invalid_parameter);
  EXPECT_EQ(set(writer, std::string(max_value_name + 1, 'n').c_str(), reg_dword, dword(1)),
            error_invalid_parameter);
  EXPECT_EQ(set_value(writer, "Null", reg_binary, nullptr, 4), error_invalid_parameter);
  EXPECT_EQ(delete_value(writer, "Larger"), error_file_not_found);
  EXPECT_EQ(delete_value(writer, "Large"), error_success);
  EXPECT_EQ(get(reader, "Large"), "<missing>");
}

TEST_F(RegistryTest, OpeningAndCreatingCanBeFailedByInjection) {
  create("SOFTWARE\\Orvanel\\Gorvath");
  platform::faults::inject("RegOpenKeyEx", 1, error_access_denied);
  platform::faults::inject("RegCreateKeyEx", 2, error_access_denied);
  Key key = 0;
  EXPECT_EQ(open_key(hkey_local_machine, "SOFTWARE\\Orvanel\\Gorvath", key_write, &key),
            error_access_denied);
  EXPECT_EQ(key, 0u);
  EXPECT_EQ(open_key(hkey_local_machine, "SOFTWARE\\Orvanel\\Gorvath", key_write, &key),
            error_success);
  EXPECT_EQ(create_key(hkey_local_machine, "SOFTWARE\\A", "Key", 0, key_all_access, &key, nullptr),
            error_success);
  EXPECT_EQ(create_key(hkey_local_machine, "SOFTWARE\\B", "Key", 0, key_all_access, &key, nullptr),
            error_access_denied);
  EXPECT_EQ(open_key(hkey_local_machine, "SOFTWARE\\B", key_read, &key), error_file_not_found);
}

TEST_F(RegistryTest, OnlyAChangeWritesTheFile) {
  const Key key = create("SOFTWARE\\Orvanel\\Gorvath");
  ASSERT_EQ(set(key, "SfxVolume", reg_dword, dword(85)), error_success);
  ASSERT_TRUE(flush_if_changed());
  ASSERT_TRUE(dir_.exists("registry"));
  std::filesystem::remove(file());

  // The same values again, the same key made again, a missing value erased:
  // nothing to write.
  EXPECT_EQ(set(key, "SfxVolume", reg_dword, dword(85)), error_success);
  create("SOFTWARE\\Orvanel\\Gorvath");
  EXPECT_EQ(delete_value(key, "Nothing"), error_file_not_found);
  EXPECT_TRUE(flush_if_changed());
  EXPECT_FALSE(dir_.exists("registry"));

  struct Change {
    const char* what;
    std::function<void()> make;
  };
  const Change changes[] = {
      {"new value", [&] { set(key, "MusicVolume", reg_dword, dword(56)); }},
      {"other bytes", [&] { set(key, "MusicVolume", reg_dword, dword(57)); }},
      {"other type", [&] { set(key, "MusicVolume", reg_binary, dword(57)); }},
      {"erased", [&] { delete_value(key, "MusicVolume"); }},
      {"new key", [&] { create("SOFTWARE\\Orvanel\\Gorvath\\Test3D"); }},
  };
  for (const Change& c : changes) {
    c.make();
    EXPECT_TRUE(flush_if_changed()) << c.what;
    EXPECT_TRUE(dir_.exists("registry")) << c.what;
    std::filesystem::remove(file());
  }
  EXPECT_TRUE(warnings_.empty());
}

TEST_F(RegistryTest, TheEndOfAPumpPassWritesWhatChangedDuringIt) {
  namespace pw = platform::window;
  const Key key = create("SOFTWARE\\Orvanel\\Gorvath");
  ASSERT_TRUE(flush_if_changed());
  std::filesystem::remove(file());
  pw::Message msg;
  ASSERT_FALSE(pw::peek_message(&msg, nullptr, 0, 0, pw::pm_remove));
  EXPECT_FALSE(dir_.exists("registry"));

  ASSERT_EQ(set(key, "SfxVolume", reg_dword, dword(85)), error_success);
  ASSERT_EQ(set(key, "MusicVolume", reg_dword, dword(56)), error_success);
  EXPECT_FALSE(dir_.exists("registry"));
  ASSERT_FALSE(pw::peek_message(&msg, nullptr, 0, 0, pw::pm_remove));
  ASSERT_TRUE(dir_.exists("registry"));
  reload();
  EXPECT_EQ(get(create("SOFTWARE\\Orvanel\\Gorvath"), "MusicVolume"), dword(56));
}

TEST_F(RegistryTest, AFailedRenameKeepsTheOldFileWholeAndTheNextChangeWritesAgain) {
  const Key key = create("SOFTWARE\\Orvanel\\Gorvath");
  ASSERT_EQ(set(key, "InProgress", reg_dword, dword(1)), error_success);
  ASSERT_TRUE(flush_if_changed());
  const std::string before = dir_.read("registry");

  platform::faults::inject("move_file", 1, platform::files::error_access_denied);
  ASSERT_EQ(set(key, "InProgress", reg_dword, dword(0)), error_success);
  EXPECT_FALSE(flush_if_changed());
  EXPECT_EQ(dir_.read("registry"), before);
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_NE(warnings_[0].find("not saved"), std::string::npos) << warnings_[0];
  // No temporary file is left beside it (the writers' lock file stays), and
  // nothing is tried on every pass.
  std::vector<std::string> beside;
  for (const auto& e : std::filesystem::directory_iterator(dir_.path()))
    if (e.path().filename() != "registry.lock") beside.push_back(e.path().filename().string());
  EXPECT_EQ(beside, std::vector<std::string>{"registry"});
  EXPECT_FALSE(flush_if_changed());
  EXPECT_EQ(warnings_.size(), 1u);

  ASSERT_EQ(set(key, "WaitForVSync", reg_dword, dword(1)), error_success);
  EXPECT_TRUE(flush_if_changed());
  reload();
  const Key again = create("SOFTWARE\\Orvanel\\Gorvath");
  EXPECT_EQ(get(again, "InProgress"), dword(0));
  EXPECT_EQ(get(again, "WaitForVSync"), dword(1));
}

// Another process keeps the writers' turn (stopped in its save, say): a write
// gives up after a while, is told once however often it fails so, and its
// changes wait for the first write that gets the turn. A failure after that
// is told again.
TEST_F(RegistryTest, AWriteKeptFromItsTurnGivesUpIsToldOnceAndKeepsItsChanges) {
  const Key key = create("SOFTWARE\\Orvanel\\Gorvath");
  ASSERT_EQ(set(key, "MusicVolume", reg_dword, dword(12)), error_success);
  {
    HeldTurn other(file());
    // The turn is given up after two seconds: ten times as long would hold
    // every start past anything a player waits for, however slow the machine.
    EXPECT_FALSE(other.meanwhile(flush_if_changed, std::chrono::seconds(20)));
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_NE(warnings_[0].find("not saved: cannot lock " + file() +
                                ".lock (The file is in use by another process.)"),
              std::string::npos)
        << warnings_[0];
    ASSERT_EQ(set(key, "SfxVolume", reg_dword, dword(30)), error_success);
    EXPECT_FALSE(other.meanwhile(flush_if_changed));
    EXPECT_EQ(warnings_.size(), 1u) << warnings_.back();
    EXPECT_FALSE(dir_.exists("registry"));
  }
  ASSERT_EQ(set(key, "WaitForVSync", reg_dword, dword(1)), error_success);
  EXPECT_TRUE(flush_if_changed());
  EXPECT_EQ(warnings_.size(), 1u);

  HeldTurn again(file());
  ASSERT_EQ(set(key, "InProgress", reg_dword, dword(1)), error_success);
  EXPECT_FALSE(again.meanwhile(flush_if_changed));
  EXPECT_EQ(warnings_.size(), 2u);
  again.let_go();

  reload();
  const Key read = create("SOFTWARE\\Orvanel\\Gorvath");
  EXPECT_EQ(get(read, "MusicVolume"), dword(12));
  EXPECT_EQ(get(read, "SfxVolume"), dword(30));
  EXPECT_EQ(get(read, "WaitForVSync"), dword(1));
  EXPECT_EQ(get(read, "InProgress"), "<missing>");
}

// The file named in a form the path rules resolve (a folder in other
// letters, a '\\' for a '/'): it is read, locked and written where the name
// resolves, beside one another.
TEST_F(RegistryTest, AFileNamedInAnotherSpellingIsSavedAndLockedWhereItResolves) {
  dir_.write("settings/keep", "");
  const std::string spellings[] = {"SETTINGS/registry", "Settings\\registry"};
  for (std::uint32_t volume = 0; volume < 2; ++volume) {
    const std::string& spelt = spellings[volume];
    SCOPED_TRACE(spelt);
    headless::use_registry_file(dir_.file(spelt));
    const Key key = create("SOFTWARE\\Orvanel\\Gorvath");
    ASSERT_EQ(set(key, "MusicVolume", reg_dword, dword(volume + 10)), error_success);
    EXPECT_TRUE(flush_if_changed());
    EXPECT_TRUE(warnings_.empty()) << ::testing::PrintToString(warnings_);
    EXPECT_TRUE(dir_.exists("settings/registry.lock"));
    EXPECT_NE(dir_.read("settings/registry").find("value \"MusicVolume\" 4 " +
                                                  std::string(volume == 0 ? "0A" : "0B") + "000000"),
              std::string::npos)
        << dir_.read("settings/registry");
  }
}

TEST_F(RegistryTest, EveryByteOfNamesAndDataIsKept) {
  std::string all, key_name;
  for (int c = 0; c < 256; ++c) all += char(c);
  for (int c = 1; c < 256; ++c) {
    if (c != '\\') key_name += char(c);
  }
  const std::string path = "SOFTWARE\\" + key_name.substr(0, 200) + "\\" + key_name.substr(200);
  const Key key = create(path.c_str());
  ASSERT_EQ(set(key, key_name.c_str(), reg_binary, all), error_success);
  ASSERT_EQ(set(key, "text", reg_sz, all), error_success);
  ASSERT_EQ(set(key, "percent and quote", reg_sz, "%41\"%"), error_success);
  ASSERT_TRUE(flush_if_changed());
  reload();
  Key again = 0;
  ASSERT_EQ(open_key(hkey_local_machine, path.c_str(), key_read, &again), error_success);
  EXPECT_EQ(get(again, key_name.c_str()), all);
  EXPECT_EQ(get(again, "text"), all);
  EXPECT_EQ(get(again, "percent and quote"), "%41\"%");
}

TEST_F(RegistryTest, ADamagedFileIsSetAsideAndTheRegistryStartsEmpty) {
  const std::string header = "gorvath registry 1\n";
  const std::string key_line = "key \"HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvanel\\Gorvath\"\n";
  const std::string good = header + key_line + "value \"Muted\" 4 01000000\n";
  const std::string cases[] = {
      "",
      "garbage",
      "gorvath registry 2\n" + key_line,
      header + "value \"Muted\" 4 01000000\n" + key_line,            // before any key
      header + key_line + "value \"Muted\" 4 0100000\n",             // odd hex
      header + key_line + "value \"Muted\" 4 \"%4\"\n",              // short escape
      header + key_line + "value \"Muted\" 4294967296 01000000\n",   // type too large
      header + key_line + "value \"Muted\" 4 01000000 \n",           // trailing blank
      header + key_line + "value \"Muted\" 4 01000000\nvalue \"muted\" 4 00000000\n",
      header + "key \"HKEY_LOCAL_MACHINE\\" + std::string(256, 'k') + "\"\n",
      header + "key \"HKEY_NOWHERE\\SOFTWARE\"\n",
      header + "key \"HKEY_LOCAL_MACHINE\\\\SOFTWARE\"\n",
      header + key_line + "value \"Big\" 3 " + std::string(2 * (max_value_size + 1), 'A') + "\n",
      header + key_line + "value \"" + std::string(max_value_name + 1, 'n') + "\" 4 01000000\n",
      header + key_line + "value \"Tab\there\" 1 \"x\"\n",           // raw control byte
      good.substr(0, good.size() - 5),                                // cut short
  };
  for (const std::string& damaged : cases) {
    std::filesystem::remove_all(dir_.path());
    std::filesystem::create_directory(dir_.path());
    dir_.write("registry", damaged);
    warnings_.clear();
    reload();
    Key key = 0;
    const std::string shown = damaged.substr(0, 80);
    EXPECT_EQ(open_key(hkey_local_machine, "SOFTWARE\\Orvanel\\Gorvath", key_read, &key),
              error_file_not_found)
        << shown;
    EXPECT_EQ(dir_.read("registry.damaged"), damaged) << shown;
    EXPECT_FALSE(dir_.exists("registry")) << shown;
    ASSERT_EQ(warnings_.size(), 1u) << shown;
    EXPECT_NE(warnings_[0].find(file()), std::string::npos) << warnings_[0];
    EXPECT_NE(warnings_[0].find("registry.damaged"), std::string::npos) << warnings_[0];
  }

  // The good file reads, and a second damaged file does not replace the first
  // one set aside.
  std::filesystem::remove_all(dir_.path());
  std::filesystem::create_directory(dir_.path());
  dir_.write("registry", good);
  reload();
  Key key = 0;
  ASSERT_EQ(open_key(hkey_local_machine, "SOFTWARE\\Orvanel\\Gorvath", key_read, &key),
            error_success);
  EXPECT_EQ(get(key, "Muted"), dword(1));
  dir_.write("registry.damaged", "first");
  dir_.write("registry", "second");
  reload();
  EXPECT_EQ(open_key(hkey_local_machine, "SOFTWARE", key_read, &key), error_file_not_found);
  EXPECT_EQ(dir_.read("registry.damaged"), "first");
  EXPECT_EQ(dir_.read("registry.damaged.2"), "second");
  // A new file is written after a change.
  create("SOFTWARE\\Orvanel\\Gorvath");
  EXPECT_TRUE(flush_if_changed());
  EXPECT_TRUE(dir_.exists("registry"));
}

// Every name beside the file taken by earlier copies: the damaged file is
// held, and neither it nor a copy is written over.
// A damaged file is looked at again in the writers' turn; one kept elsewhere
// holds the start only a while, and the file is set aside all the same.
TEST_F(RegistryTest, ADamagedFileMetWhileAnotherKeepsTheTurnIsStillSetAside) {
  dir_.write("registry", "garbage");
  HeldTurn other(file());
  reload();
  EXPECT_EQ(other.meanwhile([this] { return get(create("SOFTWARE\\Orvanel\\Gorvath"), "MusicVolume"); }),
            "<missing>");
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_NE(warnings_[0].find("kept as " + file() + ".damaged"), std::string::npos) << warnings_[0];
  EXPECT_EQ(dir_.read("registry.damaged"), "garbage");
}

TEST_F(RegistryTest, ADamagedFileWithEveryNameAsideTakenIsHeld) {
  dir_.write("registry.damaged", "copy 1");
  for (int n = 2; n <= 99; ++n)
    dir_.write("registry.damaged." + std::to_string(n), "copy " + std::to_string(n));
  dir_.write("registry", "garbage");
  reload();
  create("SOFTWARE\\Orvanel\\Gorvath");
  EXPECT_FALSE(flush_if_changed());
  EXPECT_EQ(dir_.read("registry"), "garbage");
  EXPECT_EQ(dir_.read("registry.damaged.99"), "copy 99");
  EXPECT_FALSE(dir_.exists("registry.damaged.100"));
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_NE(warnings_[0].find("cannot be set aside (every name for a copy is taken)"), std::string::npos)
      << warnings_[0];
}

TEST_F(RegistryTest, AFileThatCannotBeReadIsNeverOverwritten) {
  dir_.write("registry", "gorvath registry 1\n");
  platform::faults::inject_under("create_file", file(), platform::files::error_access_denied);
  reload();
  create("SOFTWARE\\Orvanel\\Gorvath");
  platform::faults::clear();
  EXPECT_FALSE(flush_if_changed());
  EXPECT_EQ(dir_.read("registry"), "gorvath registry 1\n");
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_NE(warnings_[0].find("cannot read"), std::string::npos) << warnings_[0];
}

// A FIFO or a device in the file's place: read, it would hold the start until
// a writer comes, or read without end. It is held like a file that cannot be
// read, and stays what it is.
TEST_F(RegistryTest, AFileThatIsNoRegularFileIsHeldWithoutWaiting) {
  const struct {
    const char* what;
    bool fifo;
  } cases[] = {{"a FIFO", true}, {"a link to /dev/zero", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(file());
    warnings_.clear();
    if (c.fifo)
      ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0);
    else
      ASSERT_EQ(::symlink("/dev/zero", file().c_str()), 0);
    reload();
    create("SOFTWARE\\Orvanel\\Gorvath");
    EXPECT_FALSE(flush_if_changed());
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_NE(warnings_[0].find("cannot read " + file() + " (Access is denied.)"), std::string::npos)
        << warnings_[0];
    const auto status = std::filesystem::symlink_status(file());
    EXPECT_EQ(status.type(), c.fifo ? std::filesystem::file_type::fifo : std::filesystem::file_type::symlink);
    EXPECT_FALSE(dir_.exists("registry.damaged"));
  }
}

TEST_F(RegistryTest, WhatOneProcessWritesTheNextReads) {
  const std::map<std::string, std::string> env = {{"GORVATH_REGISTRY", file()}};
  struct Case {
    const char* path;
    const char* name;
    unsigned type;
    const char* hex;
  };
  const Case cases[] = {
      {"SOFTWARE\\Orvanel\\Gorvath", "MusicVolume", reg_dword, "38000000"},
      {"SOFTWARE\\Orvanel\\Gorvath", "PreferredY", reg_dword, "ffffffff"},
      {"SOFTWARE\\Orvanel\\Gorvath\\Test3D", "DisplayGUID", reg_binary,
       "00112233445566778899aabbccddeeff"},
      {"SOFTWARE\\Orvanel\\Gorvath\\Test3D", "Warning", reg_sz, "cff0e8e2e5f200"},
      {"SOFTWARE\\Orvanel\\Gorvath", "DemoJumpTime", reg_sz, "313a3330"},
  };
  // One process per value: each reads what the ones before it left.
  for (const Case& c : cases) {
    const auto set = testsupport::run_child(
        services_probe(), {"set", c.path, c.name, std::to_string(c.type), c.hex}, env);
    ASSERT_EQ(set.exit_code, 0) << set.output;
    EXPECT_EQ(set.output, "set 0\n");
  }
  for (const Case& c : cases) {
    const auto get = testsupport::run_child(services_probe(), {"get", c.path, c.name}, env);
    EXPECT_EQ(get.output, "value " + std::to_string(c.type) + " " +
                              std::to_string(std::strlen(c.hex) / 2) + " " + c.hex + "\n")
        << c.name;
  }
  const auto missing =
      testsupport::run_child(services_probe(), {"get", "SOFTWARE\\Orvanel\\Gorvath", "Is3D"}, env);
  EXPECT_EQ(missing.output, "query 2\n");
}

} // namespace

namespace {

// Writers killed mid-write leave "registry.<pid>.new" behind; the next start
// removes those of processes that no longer run and leaves the rest alone (a
// running process may be writing its own).
TEST_F(RegistryTest, TemporariesOfEndedWritersAreRemovedAtTheNextStart) {
  const std::string ended = "registry." + std::to_string(testsupport::ended_process_id()) + ".new";
  const std::string running = "registry." + std::to_string(::getppid()) + ".new";
  const std::string own = "registry." + std::to_string(::getpid()) + ".new";
  const std::vector<std::string> kept = {running, own, "registry.12x.new", "other.1.new", "registry.new"};
  dir_.write(ended, "half a registry");
  for (const std::string& name : kept) dir_.write(name, "someone's");
  reload();
  // The file is read when the registry is first asked.
  EXPECT_EQ(get(create("SOFTWARE\\Orvanel\\Gorvath"), "MusicVolume"), "<missing>");
  EXPECT_FALSE(dir_.exists(ended));
  for (const std::string& name : kept) EXPECT_TRUE(dir_.exists(name)) << name;
}

} // namespace

namespace {

// The file is one per user, shared by every copy of the game: a copy writes
// only what it changed itself, over what the file holds when it writes.
class SharedRegistryTest : public RegistryTest {
protected:
  static constexpr const char* k_gorvath = "SOFTWARE\\Orvanel\\Gorvath";

  // The file as a copy finds it at its start, read by this process.
  Key start_with(const std::map<std::string, std::string>& values) {
    std::filesystem::remove(file());
    reload();
    const Key key = create(k_gorvath);
    for (const auto& v : values) EXPECT_EQ(set(key, v.first.c_str(), reg_dword, v.second), error_success);
    EXPECT_TRUE(flush_if_changed());
    reload();
    return create(k_gorvath);
  }

  // Another copy: it reads the file, makes its one change and writes it at
  // its exit.
  void other_copy(const std::vector<std::string>& args) {
    const auto run = testsupport::run_child(services_probe(), args, {{"GORVATH_REGISTRY", file()}});
    EXPECT_EQ(run.exit_code, 0) << run.output;
  }

  // A value in the file, named below the copy's key ("Test3D\\Version" for
  // one of a sub-key), as the next copy reads it.
  std::string in_file(const std::string& name) {
    reload();
    const std::size_t slash = name.rfind('\\');
    const std::string path =
        std::string(k_gorvath) + (slash == std::string::npos ? "" : "\\" + name.substr(0, slash));
    Key key = 0;
    if (open_key(hkey_local_machine, path.c_str(), key_read, &key) != error_success)
      return "<no key>";
    return get(key, name.substr(slash == std::string::npos ? 0 : slash + 1).c_str());
  }
};

TEST_F(SharedRegistryTest, ACopyWritesOnlyWhatItChangedOverWhatAnotherWroteMeanwhile) {
  const std::map<std::string, std::string> first = {
      {"MusicVolume", dword(50)}, {"SfxVolume", dword(85)}, {"Muted", dword(1)}, {"InProgress", dword(0)}};
  const std::string gorvath = k_gorvath;
  const std::vector<std::string> music_12 = {"set", gorvath, "MusicVolume", "4", "0c000000"};
  struct Case {
    const char* what;
    std::vector<std::string> other; // done once this copy has read the file
    std::function<void(Key)> own;   // then this copy's changes
    std::map<std::string, std::string> expected;
  };
  const Case cases[] = {
      {"this copy sets again every value it read, as its exit does", music_12,
       [&](Key key) {
         for (const auto& v : first) set(key, v.first.c_str(), reg_dword, v.second);
         set(key, "InProgress", reg_dword, dword(1));
       },
       {{"MusicVolume", dword(12)}, {"SfxVolume", dword(85)}, {"InProgress", dword(1)}}},
      {"each changes a value of its own", music_12,
       [&](Key key) { set(key, "SfxVolume", reg_dword, dword(30)); },
       {{"MusicVolume", dword(12)}, {"SfxVolume", dword(30)}}},
      {"this copy deletes a value", music_12, [&](Key key) { delete_value(key, "Muted"); },
       {{"MusicVolume", dword(12)}, {"Muted", "<missing>"}}},
      {"the other copy deletes a value", {"delete", gorvath, "Muted"},
       [&](Key key) { set(key, "InProgress", reg_dword, dword(1)); },
       {{"Muted", "<missing>"}, {"InProgress", dword(1)}, {"MusicVolume", dword(50)}}},
      {"both change one value: the later write holds", music_12,
       [&](Key key) { set(key, "MusicVolume", reg_dword, dword(70)); },
       {{"MusicVolume", dword(70)}}},
      {"each makes a key", {"set", gorvath + "\\Test3D", "Version", "4", "02000000"},
       [&](Key) {
         const Key saves = create((gorvath + "\\Saves").c_str());
         set(saves, "Slot", reg_dword, dword(1));
         create((gorvath + "\\Empty").c_str());
       },
       {{"Test3D\\Version", dword(2)}, {"Saves\\Slot", dword(1)}, {"Empty\\None", "<missing>"},
        {"MusicVolume", dword(50)}}},
      {"this copy has written once already, then sets again what it read", music_12,
       [&](Key key) {
         set(key, "InProgress", reg_dword, dword(1));
         EXPECT_TRUE(flush_if_changed());
         set(key, "MusicVolume", reg_dword, dword(50));
         set(key, "InProgress", reg_dword, dword(0));
       },
       {{"MusicVolume", dword(12)}, {"InProgress", dword(0)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Key key = start_with(first);
    other_copy(c.other);
    c.own(key);
    ASSERT_TRUE(flush_if_changed());
    for (const auto& e : c.expected) EXPECT_EQ(in_file(e.first), e.second) << e.first;
  }
  EXPECT_TRUE(warnings_.empty());
}

// Two copies writing at once: the later waits for the earlier and lays its
// change over what the earlier wrote.
TEST_F(SharedRegistryTest, AWriteWaitsForTheOneUnderWayAndKeepsWhatItWrote) {
  start_with({{"MusicVolume", dword(50)}});
  const int held = ::open((file() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  testsupport::ChildProcess other(services_probe(), {"set", k_gorvath, "MusicVolume", "4", "0c000000"},
                                  {{"GORVATH_REGISTRY", file()}});
  std::string line;
  // The other copy has read the file and changed its value; its write comes
  // at its exit.
  ASSERT_TRUE(other.read_line(&line, 120000));
  EXPECT_EQ(line, "set 0");
  // Meanwhile a third copy writes the file.
  dir_.write("registry", "gorvath registry 1\n"
                         "key \"HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvanel\\Gorvath\"\n"
                         "value \"MusicVolume\" 4 32000000\n"
                         "value \"SfxVolume\" 4 1E000000\n");
  ::close(held);
  EXPECT_EQ(other.wait(120000), 0);
  EXPECT_EQ(in_file("MusicVolume"), dword(12));
  EXPECT_EQ(in_file("SfxVolume"), dword(30));
}

// What a copy finds in the file's place when it writes is handled as at the
// start: a damaged file is set aside (never over an earlier one) and this
// copy's settings take its place; a FIFO is no file to read and stays.
TEST_F(SharedRegistryTest, AFileDamagedOrNoFileWhenWrittenIsKept) {
  const struct {
    const char* what;
    bool fifo;
  } cases[] = {{"damaged", false}, {"a FIFO", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir_.path());
    std::filesystem::create_directory(dir_.path());
    const Key key = start_with({{"MusicVolume", dword(50)}});
    dir_.write("registry.damaged", "an earlier one");
    std::filesystem::remove(file());
    if (c.fifo)
      ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0);
    else
      dir_.write("registry", "garbage");
    warnings_.clear();
    ASSERT_EQ(set(key, "InProgress", reg_dword, dword(1)), error_success);
    EXPECT_EQ(flush_if_changed(), !c.fifo);
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_EQ(dir_.read("registry.damaged"), "an earlier one");
    if (c.fifo) {
      EXPECT_NE(warnings_[0].find("not saved: cannot read " + file()), std::string::npos) << warnings_[0];
      EXPECT_EQ(std::filesystem::symlink_status(file()).type(), std::filesystem::file_type::fifo);
      EXPECT_FALSE(dir_.exists("registry.damaged.2"));
    } else {
      EXPECT_NE(warnings_[0].find("kept as " + file() + ".damaged.2"), std::string::npos) << warnings_[0];
      EXPECT_EQ(dir_.read("registry.damaged.2"), "garbage");
      EXPECT_EQ(in_file("MusicVolume"), dword(50));
      EXPECT_EQ(in_file("InProgress"), dword(1));
    }
  }
}

} // namespace

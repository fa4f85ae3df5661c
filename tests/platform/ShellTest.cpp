/*
 * Checks process::shell_execute on the headless backend in two modes. With real opening off, a
 * scripted answer and a log show which verbs and addresses are accepted and passed on. With real
 * opening on, a fake xdg-open found through PATH writes out its arguments and its session. This
 * proves the address arrives as one untouched argument in a session of its own, and that a PATH
 * with no opener gives 31. The fixture resets the log, the scripted answer of 42 and real opening
 * both before and after each test.
 */
#include <gtest/gtest.h>

#include "platform/headless/shell_control.h"
#include "platform/process.h"
#include "support/TempDir.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {

class ShellTest : public ::testing::Test {
protected:
  void SetUp() override {
    headless::clear_shell_log();
    headless::script_shell_answer(42);
    headless::open_addresses_for_real(false);
  }
  void TearDown() override { SetUp(); }
};

TEST_F(ShellTest, AddressesAreCheckedThenAnsweredAsScripted) {
  struct Case {
    const char* verb;
    const char* address;
    std::intptr_t answer;
    bool reaches_the_opener;
  };
  // A null verb or any case of open is accepted. print gets 31, an empty or null address gets 2,
  // and an address starting with a dash gets 5, and none of these reach the opener.
  const Case cases[] = {
      {"open", "https://example.org/scores?name=a b&x=1", 42, true},
      {nullptr, "https://example.org/", 42, true},
      {"OPEN", "file:///tmp/a", 42, true},
      {"print", "https://example.org/", 31, false},
      {"open", "", 2, false},
      {"open", nullptr, 2, false},
      {"open", "--help", 5, false},
      {"open", "-https://example.org/", 5, false},
  };
  for (const Case& c : cases) {
    headless::clear_shell_log();
    EXPECT_EQ(process::shell_execute(c.verb, c.address), c.answer) << (c.address ? c.address : "");
    const auto log = headless::shell_log();
    ASSERT_EQ(log.size(), c.reaches_the_opener ? 1u : 0u) << (c.address ? c.address : "");
    if (c.reaches_the_opener) {
      // The logged address must equal the one passed, with its spaces and query kept as they are.
      EXPECT_EQ(log[0].address, c.address);
    }
  }
  // A scripted answer other than 42 is passed straight through for an accepted address.
  headless::script_shell_answer(2);
  EXPECT_EQ(process::shell_execute("open", "https://example.org/"), 2);
}

// Swaps PATH for the test's folder (and back).
class ScopedPath {
public:
  explicit ScopedPath(const std::string& path) {
    if (const char* old = std::getenv("PATH")) old_ = old;
    ::setenv("PATH", path.c_str(), 1);
  }
  ~ScopedPath() { ::setenv("PATH", old_.c_str(), 1); }

private:
  std::string old_;
};

// Polls every 10 ms for up to ten seconds, then reads whatever is there, so a file that never
// appeared shows up in the caller's assertion.
std::string wait_for_file(const testsupport::TempDir& dir, const std::string& name) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!dir.exists(name) && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return dir.read(name);
}

TEST_F(ShellTest, TheOpenerGetsTheAddressAsItsOneArgumentInASessionOfItsOwn) {
  testsupport::TempDir dir;
  // Writes its argument count, each argument and its session, then renames
  // the file into place so the test never reads half of it.
  dir.write("bin/xdg-open",
            "#!/bin/sh\n"
            "out=\"$(dirname \"$0\")/../seen\"\n"
            "{ echo \"$#\"; for a in \"$@\"; do echo \"[$a]\"; done;\n"
            "  cut -d' ' -f6 /proc/$$/stat; } > \"$out.part\"\n"
            "mv \"$out.part\" \"$out\"\n");
  ::chmod(dir.file("bin/xdg-open").c_str(), 0755);
  headless::open_addresses_for_real(true);
  // The address holds quotes, a semicolon, $(), backticks, a pipe and a glob character, so any
  // shell parsing would run touch or split the address.
  const std::string address =
      "https://example.org/a b?q=\"x\";touch pwned&y=$(touch pwned)`touch pwned`'|*";
  {
    // PATH is restored when this block ends, right after the start and before the wait.
    const ScopedPath path(dir.file("bin") + ":/usr/bin:/bin");
    // Only a result above 32 counts as a start.
    ASSERT_GT(process::shell_execute("open", address.c_str()), 32);
  }
  const std::string seen = wait_for_file(dir, "seen");
  const std::string expected_start = "1\n[" + address + "]\n";
  ASSERT_EQ(seen.substr(0, expected_start.size()), expected_start) << seen;
  const std::string session = seen.substr(expected_start.size());
  // The script wrote field 6 of its own /proc stat, which is its session id; that id must differ
  // from the test's session.
  EXPECT_NE(session, std::to_string(::getsid(0)) + "\n");
  EXPECT_FALSE(dir.exists("pwned"));
  EXPECT_FALSE(dir.exists("bin/pwned"));
  EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST_F(ShellTest, WithoutAnOpenerNothingStarts) {
  testsupport::TempDir dir;
  headless::open_addresses_for_real(true);
  // An empty folder as the whole PATH leaves no opener to find.
  const ScopedPath path(dir.path());
  EXPECT_EQ(process::shell_execute("open", "https://example.org/"), 31);
}

} // namespace

#include <gtest/gtest.h>

#include "LogTestSupport.h"
#include "platform/process.h"
#include "support/TempDir.h"
#include "vorsk/Log.h"
#include "vorsk/PathText.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

using namespace vorsk;

namespace {
struct Report {
  std::string log_path, temp_folder, marker, log_text;
};

Report read_report(const std::string& path) {
  std::ifstream in(path);
  Report r;
  std::getline(in, r.log_path);
  std::getline(in, r.temp_folder);
  std::getline(in, r.marker);
  std::ostringstream rest;
  rest << in.rdbuf();
  r.log_text = rest.str();
  return r;
}

bool starts_with(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}
} // namespace

// Two processes of this executable started side by side each log into, and read
// back, a file of their own, in a temporary folder of their own.
TEST(TestProcesses, EachHasItsOwnLogAndTemporaryFolder) {
  if (const char* report = std::getenv("GORVATH_REPORT_FILES_TO")) {
    // The child's half: log, then say where it went and what reading it back gives.
    const std::string marker = "marker " + std::to_string(::getpid());
    channels::info().entry() << marker << std::endl;
    EXPECT_FALSE(set_log_file_path("elsewhere.log")); // too late once the log is in use
    FixedPath temp;
    temp.assign_temp_path();
    std::ofstream(report) << default_log_sink()->file_buf()->opened_path() << "\n"
                          << temp.str() << "\n"
                          << marker << "\n"
                          << testsupport::default_log_text();
    return;
  }

  testsupport::TempDir dir;
  const std::string exe = platform::process::executable_path();
  const std::string filter = " --gtest_filter=TestProcesses.EachHasItsOwnLogAndTemporaryFolder";
  auto child = [&](const char* name) {
    return "GORVATH_REPORT_FILES_TO='" + dir.file(name) + "' '" + exe + "'" + filter +
           " >/dev/null";
  };
  const std::string cmd = child("a") + " & a=$!; " + child("b") + " & b=$!; wait $a && wait $b";
  ASSERT_EQ(std::system(cmd.c_str()), 0);

  const Report a = read_report(dir.file("a")), b = read_report(dir.file("b"));
  const std::string tmp_root = exe.substr(0, exe.find_last_of('/')) + "/tmp/";
  for (const Report* r : {&a, &b}) {
    EXPECT_TRUE(starts_with(r->temp_folder, tmp_root)) << r->temp_folder;
    EXPECT_TRUE(starts_with(r->log_path, r->temp_folder)) << r->log_path;
    EXPECT_NE(r->log_text.find(r->marker), std::string::npos) << r->log_text;
    // A process that passed leaves nothing behind.
    EXPECT_FALSE(std::filesystem::exists(r->temp_folder)) << r->temp_folder;
  }
  EXPECT_NE(a.temp_folder, b.temp_folder);
  EXPECT_NE(a.log_path, b.log_path);
  EXPECT_NE(a.marker, b.marker);
  EXPECT_EQ(a.log_text.find(b.marker), std::string::npos) << a.log_text;
  EXPECT_EQ(b.log_text.find(a.marker), std::string::npos) << b.log_text;

  // Nor is either the log of the process that started them.
  channels::info().entry() << "parent" << std::endl;
  const std::string own = default_log_sink()->file_buf()->opened_path();
  EXPECT_NE(own, a.log_path);
  EXPECT_NE(own, b.log_path);
}

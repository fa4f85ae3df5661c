/*
 * Checks vorsk's error texts. Exception copies and caps its message, io::Failure defaults an empty
 * one, and ErrorInfo chains format into one string. FailureLocation and SourceName give file, line
 * and function text. The throw_ helpers write one [exception] entry to the default log and then
 * throw the named std type, while throw_not_implemented throws without logging.
 */
#include <gtest/gtest.h>

#include "LogTestSupport.h"
#include "platform/files.h"
#include "vorsk/Failure.h"

#include <cstring>

using namespace vorsk;

TEST(Exception, MessagesAreCutAndDefaulted) {
  Exception empty("");
  EXPECT_STREQ(empty.what(), "vorsk::Exception");
  EXPECT_STREQ(empty.what(), "vorsk::Exception");

  // Text longer than the limit is cut, not refused: 3000 characters become 2047, and a copy keeps
  // them all.
  std::string long_text(3000, 'x');
  Exception cut(long_text.c_str());
  EXPECT_EQ(std::strlen(cut.what()), 2047u);

  EXPECT_STREQ(io::Failure(nullptr).what(), "i/o error");
  EXPECT_STREQ(io::Failure("").what(), "i/o error");
  EXPECT_STREQ(io::Failure("disk gone").what(), "disk gone");

  Exception copy(cut);
  EXPECT_EQ(std::string(copy.what()), std::string(2047, 'x'));
}

TEST(Exception, ChainsConcatenateWithoutSeparators) {
  TextualErrorInfo x("X");
  TextualErrorInfo open("cannot open", "a.bin", &x);
  ErrorInfo bare("ctx", &x);
  ErrorInfo nothing;
  struct Case {
    const ErrorInfo* info;
    const char* text;
  };
  // format writes the outer message, then the chained info's text, then its context in " ('...')",
  // so open gives "cannot open" + "X" + " ('a.bin')". It returns the length written.
  const Case cases[] = {
      {&open, "cannot openX ('a.bin')"},
      {&bare, "X ('ctx')"},
      {&nothing, ""},
  };
  for (const Case& c : cases) {
    char buf[64];
    std::size_t n = c.info->format(buf, sizeof buf);
    EXPECT_STREQ(buf, c.text);
    EXPECT_EQ(n, std::strlen(c.text));
  }
  // A one-byte buffer holds only the terminator and a null buffer takes nothing, so both return 0.
  // An 8-byte buffer takes the first 7 characters.
  char one[1] = {'z'};
  EXPECT_EQ(open.format(one, 1), 0u);
  EXPECT_EQ(one[0], 0);
  EXPECT_EQ(open.format(nullptr, 10), 0u);
  char small[8];
  open.format(small, sizeof small);
  EXPECT_STREQ(small, "cannot ");
  EXPECT_STREQ(Exception(open).what(), "cannot openX ('a.bin')");
}

TEST(Exception, SystemErrorTakesTheLastErrorWhenBuilt) {
  // The failed open sets the last error. SystemErrorInfo with code 0 takes that error when it is
  // built, so clearing the error afterwards leaves the stored code alone.
  platform::files::create_file("/nonexistent-dir/x", platform::files::access_read, 0,
                               platform::files::open_existing, 0);
  SystemErrorInfo info(0, "x.bin");
  platform::files::set_last_error(0);
  EXPECT_EQ(info.code(), platform::files::error_file_not_found);
  char buf[256];
  info.format(buf, sizeof buf);
  std::string text = buf;
  EXPECT_NE(text.find(" ('x.bin')"), std::string::npos);
  EXPECT_EQ(text.find('\n'), std::string::npos);
}

TEST(Failure, LocationTexts) {
  struct Case {
    FailureLocation loc;
    const char* text;
  };
  // Each part drops out when it is empty or null. No file leaves just "f : ", no function leaves
  // just "a(0) : ", and a null file gives no text at all.
  const Case cases[] = {
      {{"vorsk/Allocator", 25, "vorsk::Allocator::allocate"},
       "vorsk/Allocator(25) : vorsk::Allocator::allocate : "},
      {{"", 7, "f"}, "f : "},
      {{"a", 0, nullptr}, "a(0) : "},
      {{nullptr, 3, ""}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(location_text(c.loc), c.text);
}

TEST(Failure, LocationsNameTheSourceWithoutItsEnding) {
  // Only the last extension after the last '/' or '\' is removed, so a dot in a folder name stays.
  EXPECT_STREQ(SourceName("Core/Levels.cpp").text, "Core/Levels");
  EXPECT_STREQ(SourceName("../../t/a.b.cpp").text, "../../t/a.b");
  EXPECT_STREQ(SourceName("dir.d/name").text, "dir.d/name");
  EXPECT_STREQ(SourceName("dir.d\\name").text, "dir.d\\name");

  const int line = __LINE__;
  const FailureLocation here = VORSK_HERE("f");
  const std::string file = here.file;
  const std::string ending = "vorsk/FailureTest";
  ASSERT_GE(file.size(), ending.size());
  EXPECT_EQ(file.substr(file.size() - ending.size()), ending);
  EXPECT_EQ(here.line, line + 1);
}

TEST(Failure, ThrowReportsOnceThenThrowsTheType) {
  std::string before = testsupport::default_log_text();
  try {
    throw_runtime_error({"vorsk/Here", 12, "vorsk::here"}, "Attempt to take non-existent level");
    FAIL() << "did not throw";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Attempt to take non-existent level");
  }
  EXPECT_THROW(throw_logic_error({}, "l"), std::logic_error);
  EXPECT_THROW(throw_domain_error({}, "d"), std::domain_error);

  std::string log = testsupport::default_log_text().substr(before.size());
  const std::string indent(19 + 4, ' ');
  // Only the first entry is compared. Searching from 1 skips its own tag, and the logic and domain
  // errors add their entries after it.
  EXPECT_EQ(log.substr(0, log.find("[exception]", 1)),
            "[exception] error: std::runtime_error\n" + indent +
                "vorsk/Here(12) : vorsk::here : \n" + indent +
                "Attempt to take non-existent level\n");
}

TEST(Failure, NotImplementedThrowsWithoutReport) {
  std::string before = testsupport::default_log_text();
  try {
    throw_not_implemented();
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "NOT IMPLEMENTED");
  }
  EXPECT_EQ(testsupport::default_log_text(), before);
}

/*
 * Drives the error and assertion boxes through the headless message box, which records each box
 * and answers with scripted buttons. report_error maps a kind to a button set and maps the pressed
 * button to an answer. Its text is followed by the last nine lines of the default log and then any
 * extra text. show_assertion_message and report_failure turn Abort, Retry and Ignore into stop,
 * debug and continue. A nested assertion while a box is open is only logged, and a pending quit is
 * held until the box closes.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "LogTestSupport.h"
#include "platform/headless/message_box_script.h"
#include "platform/window.h"
#include "support/TempDir.h"
#include "vorsk/AssertionBox.h"
#include "vorsk/Exception.h"
#include "vorsk/Log.h"

namespace pw = platform::window;
namespace ph = platform::headless;
using namespace vorsk;

namespace {

class Boxes : public ::testing::Test {
protected:
  // Every test starts with no scripted answers, no hook and an empty box log, so last_box sees
  // only its own boxes.
  void SetUp() override {
    ph::script_message_box_answers({});
    ph::set_message_box_hook(nullptr);
    ph::clear_message_box_log();
  }
  void TearDown() override {
    ph::script_message_box_answers({});
    ph::set_message_box_hook(nullptr);
    int code;
    // A quit message left pending by a test is taken here, so that it does not carry over into the
    // next test.
    pw::take_quit_message(&code);
  }

  static ph::MessageBoxRecord last_box() {
    const auto log = ph::message_box_log();
    // A default record is returned when no box was shown, so a check fails instead of reading past
    // an empty log.
    return log.empty() ? ph::MessageBoxRecord{} : log.back();
  }
};

std::string lines_of(const std::vector<std::string>& lines) {
  std::string out;
  // Each line is followed by "|", so no lines give "" and one empty line gives "|".
  for (const std::string& l : lines) out += l + "|";
  return out;
}

} // namespace

TEST_F(Boxes, KindsChooseTheButtons) {
  const std::vector<int> ok{pw::idok}, retry_cancel{pw::idretry, pw::idcancel},
      abort_retry_ignore{pw::idabort, pw::idretry, pw::idignore};
  // Only kinds 3 and 7 change the buttons; every other kind listed shows OK alone. Whatever the
  // kind, the box is an error box set to the foreground and kept topmost.
  const std::pair<int, std::vector<int>> cases[] = {
      {0, ok}, {1, ok}, {2, ok}, {3, retry_cancel},
      {4, ok}, {5, ok}, {6, ok}, {7, abort_retry_ignore},
  };
  for (const auto& [kind, buttons] : cases) {
    report_error("t", "c", kind);
    const auto box = last_box();
    EXPECT_EQ(box.buttons, buttons) << kind;
    const unsigned flags = pw::mb_iconerror | pw::mb_setforeground | pw::mb_topmost;
    EXPECT_EQ(box.type & flags, flags) << kind;
    if (kind == 7) {
      // Retry is the default button for kind 7, so pressing Enter debugs rather than aborting.
      EXPECT_EQ(pw::message_box_default_button(box.type), pw::idretry);
    }
  }
}

TEST_F(Boxes, PressedButtonsBecomeAnswers) {
  struct Case {
    int kind, button, answer;
  };
  // The answers are 1 for Abort or Cancel, 2 for Retry, 4 for Ignore and 0 for OK.
  const Case cases[] = {
      {7, pw::idabort, 1}, {7, pw::idretry, 2},  {7, pw::idignore, 4},
      {3, pw::idretry, 2}, {3, pw::idcancel, 1}, {0, pw::idok, 0},
  };
  for (const Case& c : cases) {
    ph::script_message_box_answers({c.button});
    EXPECT_EQ(report_error("t", "c", c.kind), c.answer) << c.kind << " " << c.button;
  }
}

TEST_F(Boxes, TextIsFollowedByTheLastLinesOfTheLogAndTheExtraText) {
  // Twelve lines are written, but the box shows only l4 to l12: the nine most recent, each
  // prefixed by the empty channel tag "[] ".
  for (int i = 1; i <= 12; ++i) channels::info().entry() << "box line " << i << std::endl;
  const std::string path = default_log_sink()->file_buf()->opened_path();
  ASSERT_FALSE(path.empty());

  report_error("Something broke", "Caption", 0, nullptr, "More.");
  const auto box = last_box();
  EXPECT_EQ(box.caption, "Caption");
  std::string expected_tail = "\n";
  for (int i = 4; i <= 12; ++i) expected_tail += "[] box line " + std::to_string(i) + "\n";
  expected_tail += "\nMore.";
  const std::string head = "Something broke\n\nRecent log entries (\"" + path + "\"):\n";
  EXPECT_EQ(box.text.substr(0, head.size()), head) << box.text;
  ASSERT_GE(box.text.size(), expected_tail.size());
  EXPECT_EQ(box.text.substr(box.text.size() - expected_tail.size()), expected_tail) << box.text;

  // No text and no extra: only the log's lines.
  report_error(nullptr, "c", 0, nullptr, nullptr);
  // With null text the box begins directly with the log heading; no blank lead-in is left.
  EXPECT_EQ(last_box().text.rfind("Recent log entries (", 0), 0u);
}

TEST(RecentLogLines, TheLastNineLinesWithoutEmptyOnes) {
  testsupport::TempDir dir;
  const std::string long_line(300, 'x');
  const std::string fits(258, 'y');
  struct Case {
    const char* name;
    std::string file;
    std::string lines;
  };
  std::string twelve, twelve_crlf, with_blanks;
  for (int i = 1; i <= 12; ++i) {
    twelve += "l" + std::to_string(i) + "\n";
    twelve_crlf += "l" + std::to_string(i) + "\r\n";
  }
  for (int i = 1; i <= 10; ++i)
    with_blanks += "l" + std::to_string(i) + (i % 4 == 0 ? "\n\n" : "\n");
  const Case cases[] = {
      {"twelve lines", twelve, "l4|l5|l6|l7|l8|l9|l10|l11|l12|"},
      {"written with CR LF", twelve_crlf, "l4|l5|l6|l7|l8|l9|l10|l11|l12|"},
      // Blank lines take a place in the ring but are not shown.
      {"blank lines", with_blanks, "l4|l5|l6|l7|l8|l9|l10|"},
      {"last line without its end", "a\nb", "a|b|"},
      {"a line too long ends the reading, cut", "a\nb\n" + long_line + "\nc\n",
       "a|b|" + long_line.substr(0, 258) + "|"},
      {"a line that just fits", fits + "\nz\n", fits + "|z|"},
      {"empty file", "", ""},
  };
  for (const Case& c : cases) {
    dir.write("log.txt", c.file);
    EXPECT_EQ(lines_of(recent_log_lines(dir.file("log.txt"))), c.lines) << c.name;
  }
  // A missing file gives no lines rather than failing.
  EXPECT_TRUE(recent_log_lines(dir.file("missing.txt")).empty());
}

TEST_F(Boxes, AnEscapedExceptionIsShownUnderItsClassName) {
  channels::info().entry() << "before the failure" << std::endl;
  ph::script_message_box_answers({pw::idok});
  // Pressing OK answers 0, and the caption is the exception's class name.
  EXPECT_EQ(report_exception(io::Failure("Profile file is damaged")), 0);
  auto box = last_box();
  EXPECT_EQ(box.caption, "vorsk::io::Failure");
  EXPECT_EQ(box.text.rfind("Profile file is damaged\n\nRecent log entries (", 0), 0u) << box.text;
  EXPECT_NE(box.text.find("[] before the failure\n\n"), std::string::npos) << box.text;
  EXPECT_EQ(box.buttons, std::vector<int>{pw::idok});

  report_exception(std::runtime_error("r"));
  EXPECT_EQ(last_box().caption, "std::runtime_error");
}

TEST_F(Boxes, AssertionBoxAnswersWhatThePressedButtonMeans) {
  // Ignore continues, Retry debugs, Abort stops.
  const std::pair<int, int> cases[] = {{pw::idignore, 1}, {pw::idretry, 0}, {pw::idabort, 2}};
  for (const auto& [button, answer] : cases) {
    ph::script_message_box_answers({button});
    EXPECT_EQ(show_assertion_message({"vorsk/Thing", 42, "vorsk::Thing::do_it"}, "x < 3"), answer);
  }
  const auto box = last_box();
  EXPECT_EQ(box.caption, "Assertion failed!");
  EXPECT_EQ(box.buttons, (std::vector<int>{pw::idabort, pw::idretry, pw::idignore}));
  EXPECT_EQ(box.text.rfind("x < 3\n\n", 0), 0u);
  const std::string details =
      "File:     vorsk/Thing\nLine:     42\nFunction: vorsk::Thing::do_it\n"
      "\nPress 'Abort'  to stop program execution\nPress 'Retry'  to debug program\n"
      "Press 'Ignore' to continue program execution\n";
  ASSERT_GE(box.text.size(), details.size());
  EXPECT_EQ(box.text.substr(box.text.size() - details.size()), details);

  // Only the parts of the place that are known.
  show_assertion_message({"", 0, nullptr}, "y");
  EXPECT_EQ(last_box().text.find("File:"), std::string::npos);
  EXPECT_EQ(last_box().text.find("Line:"), std::string::npos);
  EXPECT_EQ(last_box().text.find("Function:"), std::string::npos);
}

TEST_F(Boxes, AFailureWhileTheBoxIsOpenIsOnlyLoggedAndContinues) {
  const std::string before = testsupport::default_log_text();
  int nested_answer = -1;
  // The hook runs while the outer box is open, so the inner assertion comes in as a nested
  // failure.
  ph::set_message_box_hook([&](const ph::MessageBoxRecord& r) {
    if (r.caption == "Assertion failed!" && nested_answer < 0)
      nested_answer = show_assertion_message({"inner", 7, "inner"}, "again");
  });
  ph::script_message_box_answers({pw::idignore});
  EXPECT_EQ(show_assertion_message({"outer", 1, "outer"}, "first"), 1);
  EXPECT_EQ(nested_answer, 1);
  // Only one box was recorded: the nested assertion was logged and answered 1, continue, without a
  // box of its own.
  EXPECT_EQ(ph::message_box_log().size(), 1u);
  const std::string log = testsupport::default_log_text().substr(before.size());
  EXPECT_NE(log.find("[assertion] error: Nested failed assertion: \n"), std::string::npos) << log;
  EXPECT_NE(log.find("inner(7) : inner : again\n"), std::string::npos) << log;

  // The box is free again afterwards.
  ph::set_message_box_hook(nullptr);
  ph::script_message_box_answers({pw::idretry});
  // After the nested case the box opens normally again, so the nesting state was cleared when the
  // outer box closed.
  EXPECT_EQ(show_assertion_message({"a", 1, "f"}, "later"), 0);
  EXPECT_EQ(ph::message_box_log().size(), 2u);
}

TEST_F(Boxes, APendingQuitWaitsUntilTheBoxIsClosed) {
  bool quit_during_box = true;
  ph::set_message_box_hook(
      [&](const ph::MessageBoxRecord&) { quit_during_box = pw::quit_message_pending(); });
  // The quit is posted before the box opens. Inside the box it must not be pending, but it is
  // delivered with its code once the box closes.
  pw::post_quit_message(9);
  show_assertion_message({"a", 1, "f"}, "t");
  EXPECT_FALSE(quit_during_box);
  int code = 0;
  EXPECT_TRUE(pw::take_quit_message(&code));
  EXPECT_EQ(code, 9);
}

// With the reporter's switch on, the box decides what a failure does next.
TEST_F(Boxes, AssertionAnswersDriveTheFailureReporter) {
  struct SwitchOn {
    SwitchOn() { assertion_box_enabled = true; }
    ~SwitchOn() { assertion_box_enabled = false; }
  } on;
  const FailureLocation where{"vorsk/Thing", 3, "vorsk::Thing::f"};
  const std::runtime_error failure("broken");

  ph::script_message_box_answers({pw::idretry});
  // true means break into the debugger before throwing, false means only throw, and Abort ends the
  // process.
  EXPECT_TRUE(report_failure(where, failure)); // break into the debugger, then throw
  ph::script_message_box_answers({pw::idignore});
  EXPECT_FALSE(report_failure(where, failure)); // just throw
  EXPECT_EQ(last_box().text.rfind("broken\n\n", 0), 0u);

  EXPECT_DEATH(
      {
        ph::script_message_box_answers({pw::idabort});
        report_failure(where, failure);
      },
      "");
}

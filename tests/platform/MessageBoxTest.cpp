/*
 * Tests the headless message box and the text and prompt rules around it: which buttons and
 * default button a type word gives, how a typed button name is read, how scripted answers are
 * used, own button labels, how long text is wrapped, the quit message, a hook run while a box is
 * open, and boxes asked for after a termination signal. The headless layer keeps a script of
 * answers and a log of closed boxes that outlive a single test, so the fixtures reset both. A box
 * with no usable scripted answer answers its default button, which is the first one unless the
 * type picks another.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "platform/WindowTestSupport.h"
#include "platform/headless/message_box_script.h"
#include "platform/headless/prompt_script.h"
#include "platform/message_box_text.h"
#include "platform/process.h"
#include "platform/prompt.h"
#include "platform/window.h"

namespace pw = platform::window;
namespace ph = platform::headless;

namespace {

class MessageBoxTest : public ::testing::Test {
protected:
  // Each test starts with an empty script, so unscripted boxes answer their default button, and
  // with an empty log, so log indexes count from this test's boxes.
  void SetUp() override {
    ph::script_message_box_answers({});
    ph::clear_message_box_log();
  }
  // Leftover answers would otherwise be taken by boxes in later tests.
  void TearDown() override { ph::script_message_box_answers({}); }
};

// The type word to decode, the button ids it should give in order, and the id expected as the
// default.
struct ButtonCase {
  unsigned type;
  std::vector<int> buttons;
  int default_button;
};

// A default bit naming a button the set lacks, as the third button on a Yes/No box, falls back to
// Yes rather than giving no default.
TEST_F(MessageBoxTest, ButtonSetsFollowTheTypeBits) {
  const ButtonCase cases[] = {
      {pw::mb_ok, {pw::idok}, pw::idok},
      {pw::mb_okcancel, {pw::idok, pw::idcancel}, pw::idok},
      {pw::mb_abortretryignore | pw::mb_defbutton2 | pw::mb_iconerror,
       {pw::idabort, pw::idretry, pw::idignore},
       pw::idretry},
      {pw::mb_yesnocancel | pw::mb_defbutton3, {pw::idyes, pw::idno, pw::idcancel}, pw::idcancel},
      {pw::mb_yesno, {pw::idyes, pw::idno}, pw::idyes},
      {pw::mb_retrycancel | pw::mb_topmost, {pw::idretry, pw::idcancel}, pw::idretry},
      {pw::mb_canceltrycontinue, {pw::idcancel, pw::idtryagain, pw::idcontinue}, pw::idcancel},
      // An unknown set shows OK; a default beyond the buttons falls back to the first.
      {0x9, {pw::idok}, pw::idok},
      {pw::mb_yesno | pw::mb_defbutton3, {pw::idyes, pw::idno}, pw::idyes},
  };
  for (const ButtonCase& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(pw::message_box_buttons(c.type), c.buttons);
    EXPECT_EQ(pw::message_box_default_button(c.type), c.default_button);
  }
}

// Case and blanks, both around and inside the name, are ignored, so "try again" and "TRYAGAIN"
// match alike; digits are read as an id, with "5" expected to give Ignore and "8" nothing; empty
// or unknown text gives 0.
TEST_F(MessageBoxTest, ButtonTextsAreReadLikeAScript) {
  const std::pair<const char*, int> cases[] = {
      {"retry", pw::idretry},
      {" Ignore ", pw::idignore},
      {"try again", pw::idtryagain},
      {"TRYAGAIN", pw::idtryagain},
      {"5", pw::idignore},
      {"8", 0},
      {"", 0},
      {"later", 0},
  };
  for (const auto& [text, id] : cases) EXPECT_EQ(pw::button_from_text(text), id) << text;
}

// With no script, each box answers its first button; null text and caption are logged as empty
// strings.
TEST_F(MessageBoxTest, HeadlessBoxIsLoggedAndAnswersItsFirstButtonByDefault) {
  EXPECT_EQ(pw::message_box(nullptr, "Disk full", "Saving", pw::mb_retrycancel | pw::mb_iconerror),
            pw::idretry);
  EXPECT_EQ(pw::message_box(nullptr, nullptr, nullptr, pw::mb_yesno), pw::idyes);

  const auto log = ph::message_box_log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].caption, "Saving");
  EXPECT_EQ(log[0].text, "Disk full");
  EXPECT_EQ(log[0].buttons, (std::vector<int>{pw::idretry, pw::idcancel}));
  EXPECT_EQ(log[0].answer, pw::idretry);
  EXPECT_EQ(log[1].caption, "");
  EXPECT_EQ(log[1].text, "");
}

// The Yes answer is used up by the OK/Cancel box even though it cannot apply there, so the next
// box gets Cancel.
TEST_F(MessageBoxTest, ScriptedAnswersAreTakenInOrderAndOnlyWhenTheBoxHasThatButton) {
  ph::script_message_box_answers({pw::idignore, pw::idyes, pw::idcancel});
  EXPECT_EQ(pw::message_box(nullptr, "a", "c", pw::mb_abortretryignore), pw::idignore);
  // Yes is not on an OK/Cancel box: its first button answers.
  EXPECT_EQ(pw::message_box(nullptr, "b", "c", pw::mb_okcancel), pw::idok);
  EXPECT_EQ(pw::message_box(nullptr, "c", "c", pw::mb_okcancel), pw::idcancel);
  // Script used up.
  EXPECT_EQ(pw::message_box(nullptr, "d", "c", pw::mb_abortretryignore), pw::idabort);
}

// An empty label keeps the usual text, too few labels leave the rest usual, and extra labels are
// dropped.
TEST_F(MessageBoxTest, OwnButtonTextsReplaceTheUsualOnesInOrderAndAnswersStayTheIds) {
  struct Case {
    unsigned type;
    std::vector<std::string> labels;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {pw::mb_ok, {"Close Now"}, {"Close Now"}},
      {pw::mb_yesnocancel, {"Save", "", "Back"}, {"Save", "No", "Back"}},
      {pw::mb_retrycancel, {"Again"}, {"Again", "Cancel"}},
      {pw::mb_ok, {"One", "Two"}, {"One"}},
      {pw::mb_okcancel, {}, {"OK", "Cancel"}},
  };
  for (const Case& c : cases) {
    ph::clear_message_box_log();
    // Scripting the last button checks that a relabelled button still answers with its id, not its
    // text.
    ph::script_message_box_answers({pw::message_box_buttons(c.type).back()});
    EXPECT_EQ(pw::message_box(nullptr, "text", "caption", c.type, c.labels),
              pw::message_box_buttons(c.type).back());
    const auto log = ph::message_box_log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].labels, c.shown);
    EXPECT_EQ(log[0].buttons, pw::message_box_buttons(c.type));
  }
}

// Wrapped to 12 columns: "one two" is 7 characters and adding " three" would make 13, so the line
// breaks there and the blank at the break is dropped. Blanks inside a line stay, existing breaks
// including "\r\n" are kept, and a word with no room is cut after a slash or, failing that, at 12
// characters, as "{ab-cd}.dama".
TEST(MessageBoxText, LongLinesBreakBetweenWordsAndLongWordsAfterASlash) {
  struct Case {
    const char* text;
    const char* shown;
  };
  // Lines of at most 12 characters.
  const Case cases[] = {
      {"", ""},
      {"Disk full", "Disk full"},
      {"exactly 12ch", "exactly 12ch"},
      {"one two three four five", "one two\nthree four\nfive"},
      {"first line\nsecond is longer than that", "first line\nsecond is\nlonger than\nthat"},
      {"kept\r\nas it was words here", "kept\r\nas it was\nwords here"},
      {"File saves/autosave/{ab-cd}.damaged.", "File\nsaves/\nautosave/\n{ab-cd}.dama\nged."},
      {"abcdefghijklmnopqrstuvwxyz", "abcdefghijkl\nmnopqrstuvwx\nyz"},
      {"two  blanks stay", "two  blanks\nstay"},
      {"break here  takes both", "break here\ntakes both"},
      {"\n\nblank lines\n", "\n\nblank lines\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pw::wrap_message_text(c.text, 12), c.shown) << c.text;
}

// The message of a saved game that cannot be restored, as the player meets
// it: one long line with a file's path in it.
TEST_F(MessageBoxTest, ALongMessageIsShownWholeInLinesThatFitTheWindow) {
  // The text is one line far longer than message_box_columns, with a path that has no blanks in
  // it.
  const std::string text =
      "The saved game could not be loaded (the stage names no level of the catalogue). Its "
      "file is kept as \"saves/autosave/{3F2504E0-4F89-11D3-9A0C-0305E82C3301}S.damaged\".";
  pw::message_box(nullptr, text.c_str(), "Saved game", pw::mb_iconwarning);
  const auto log = ph::message_box_log();
  ASSERT_EQ(log.size(), 1u);
  // The log keeps the text as given; only the shown copy is wrapped.
  EXPECT_EQ(log[0].text, text);
  const std::string& shown = log[0].shown;
  std::size_t lines = 0, start = 0;
  for (;;) {
    const std::size_t end = shown.find('\n', start);
    const std::size_t length = (end == std::string::npos ? shown.size() : end) - start;
    EXPECT_LE(length, pw::message_box_columns) << shown.substr(start, length);
    ++lines;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  EXPECT_GE(lines, 3u) << shown;
  // Every character is there: blanks turned into breaks, and breaks went
  // into the path.
  const auto without_breaks = [](const std::string& t) {
    std::string out;
    for (char ch : t)
      if (ch != ' ' && ch != '\n') out += ch;
    return out;
  };
  // Dropping blanks and breaks from both sides shows wrapping lost no other character and added
  // none.
  EXPECT_EQ(without_breaks(shown), without_breaks(text));
}

// A posted quit is taken exactly once: false before posting, true with code 3, then false again.
TEST(QuitMessage, IsTakenOnceWithItsExitCode) {
  int code = -1;
  EXPECT_FALSE(pw::take_quit_message(&code));
  pw::post_quit_message(3);
  EXPECT_TRUE(pw::quit_message_pending());
  EXPECT_TRUE(pw::take_quit_message(&code));
  EXPECT_EQ(code, 3);
  EXPECT_FALSE(pw::take_quit_message(&code));
}

} // namespace

namespace {

// The hook gets each box's record while that box is still open, so a box opened from it nests
// inside the outer one.
TEST_F(MessageBoxTest, HookRunsWhileTheBoxIsOpenAndMayShowAnother) {
  std::vector<std::string> seen;
  ph::set_message_box_hook([&](const ph::MessageBoxRecord& r) {
    seen.push_back(r.caption);
    if (r.caption == "outer") pw::message_box(nullptr, "", "inner", pw::mb_ok);
  });
  // The inner box takes Ok first and the outer one then takes No, which shows the outer answer is
  // taken after its hook returns.
  ph::script_message_box_answers({pw::idok, pw::idno});
  EXPECT_EQ(pw::message_box(nullptr, "", "outer", pw::mb_yesno), pw::idno);
  ph::set_message_box_hook(nullptr);
  EXPECT_EQ(seen, (std::vector<std::string>{"outer", "inner"}));
  // The inner box closes first.
  const auto log = ph::message_box_log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].caption, "inner");
  EXPECT_EQ(log[1].caption, "outer");
}

} // namespace

namespace {

// Headless windows plus cleared box and prompt logs, and a warning handler that gathers warnings
// into warned so they can be checked beside standard error.
class BoxAtTheEnd : public windowtest::HeadlessWindows {
protected:
  void SetUp() override {
    HeadlessWindows::SetUp();
    ph::script_message_box_answers({});
    ph::clear_message_box_log();
    ph::clear_prompt_log();
    platform::process::set_warning_handler([this](const std::string& text) { warned += text; });
  }
  void TearDown() override {
    ph::script_prompt_answers({});
    platform::process::set_warning_handler(nullptr);
    HeadlessWindows::TearDown();
  }
  std::string warned;
};

// A log-off waits for no box: once a signal asks the session to end, a box is
// not shown but told on standard error and to the log, and answers its
// default button at once; still so after the windows have heard of the end,
// while the exit saves are made. A new session asks again.
TEST_F(BoxAtTheEnd, ABoxAskedForOnceASignalEndsTheSessionIsToldAndAnswersAtOnce) {
  // A window must exist to hear of the session's end, which pumping later shows as one message.
  make_window();
  struct sigaction caught {};
  // Reading the handler without replacing it; under the default action, raising SIGTERM would end
  // the test process.
  ASSERT_EQ(::sigaction(SIGTERM, nullptr, &caught), 0);
  ASSERT_NE(caught.sa_handler, SIG_DFL) << "a signal not caught would end the test process";
  // std::raise runs the handler before it returns, so the session is already ending for the first
  // box.
  ASSERT_EQ(std::raise(SIGTERM), 0);
  // Caught once only: caught again for whatever runs next in this process.
  ::sigaction(SIGTERM, &caught, nullptr);

  const struct {
    const char* when;
    bool pumped;
  } moments[] = {{"before the windows hear of it", false}, {"after", true}};
  for (const auto& m : moments) {
    SCOPED_TRACE(m.when);
    if (m.pumped) {
      // The end reaches the one window as a single message; a box asked for after that must still
      // not wait.
      ASSERT_EQ(windowtest::pump().size(), 1u);
    }
    warned.clear();
    ::testing::internal::CaptureStderr();
    const int answer =
        pw::message_box(nullptr, "The players could not be saved to \"saves/profiles.dat\".",
                        "Players", pw::mb_yesno | pw::mb_defbutton2 | pw::mb_iconwarning);
    const std::string told = ::testing::internal::GetCapturedStderr();
    // The default-button bits make No the default, so the answer shows the default is used rather
    // than the first button.
    EXPECT_EQ(answer, pw::idno);
    EXPECT_TRUE(ph::message_box_log().empty()) << "the box was shown";
    // Both standard error and the warning handler must carry the caption and the whole text.
    for (const std::string& where : {told, warned}) {
      EXPECT_NE(where.find("Players"), std::string::npos) << where;
      EXPECT_NE(where.find("The players could not be saved to \"saves/profiles.dat\"."),
                std::string::npos)
          << where;
    }
    // Nor does a prompt wait: it is cancelled, whatever someone would enter.
    ph::script_prompt_answers({ph::PromptAnswer::enter("Details"), ph::PromptAnswer::choose(0)});
    // These scripted answers would fill and pick if a prompt were shown, so unchanged details and
    // -1 show the prompts were cancelled.
    std::string details = "kept";
    EXPECT_FALSE(platform::prompt::edit_text(nullptr, "Error Details", details, 100));
    EXPECT_EQ(details, "kept");
    EXPECT_EQ(platform::prompt::choose_item(nullptr, "Pick", {"one"}), -1);
    EXPECT_TRUE(ph::prompt_log().empty()) << "a prompt was shown";
  }

  // A new session shows boxes again, so this one is logged and answers by the usual rule.
  ph::reset_windows();
  ph::clear_message_box_log();
  EXPECT_EQ(pw::message_box(nullptr, "Shown.", "Players", pw::mb_ok), pw::idok);
  EXPECT_EQ(ph::message_box_log().size(), 1u);
}

} // namespace

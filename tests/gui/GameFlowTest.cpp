// The real game driven by an input script: skipping the logos, the loading
// bar and its continue button, the close confirmation, repeatable runs.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "GameHarness.h"
#include "framework/imagelib/ImageLib.h"

namespace {

using testsupport::GameHarness;
using testsupport::GameRun;
using testsupport::step_of;

// Where the generated skin puts things, in the window's client area.
constexpr int confirm_ok_x = 328, confirm_ok_y = 394;
// Screen coordinates of the confirmation's Cancel button, the loading screen's continue button and
// the loading bar's span.
constexpr int confirm_cancel_x = 472, confirm_cancel_y = 394;
constexpr int continue_x = 400, continue_y = 483;
constexpr int bar_left = 204, bar_right = 596, bar_y = 414;

// A decoded screenshot held as row-major ARGB words.
struct Shot {
  int width = 0, height = 0;
  std::vector<std::uint32_t> argb;
  // There is no bounds check; callers keep x and y inside the shot.
  std::uint32_t at(int x, int y) const { return argb[std::size_t(y) * width + x]; }
};

Shot read_shot(const std::string& path) {
  Shot shot;
  const std::unique_ptr<ImageLib::Image> image = ImageLib::ReadPng(path);
  // A missing or unreadable file yields an empty shot of width 0. The tests therefore assert the
  // width before reading pixels.
  if (!image || image->mBits == nullptr) return shot;
  shot.width = image->mWidth;
  shot.height = image->mHeight;
  shot.argb.assign(image->mBits, image->mBits + std::size_t(shot.width) * shot.height);
  return shot;
}

// Pixels of the box that differ between two shots.
int differing(const Shot& a, const Shot& b, int left, int top, int right, int bottom) {
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) n += (a.at(x, y) & 0xFFFFFF) != (b.at(x, y) & 0xFFFFFF);
  return n;
}

int lit(const Shot& s, int left, int top, int right, int bottom) {
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) n += (s.at(x, y) & 0xFFFFFF) != 0;
  return n;
}

std::string at(int step, const std::string& event) {
  // A script line is the virtual time of the given step, then the event.
  return std::to_string(GameHarness::time_of_step(step)) + " " + event;
}

std::string point(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

TEST(GameFlow, AClickOrKeyDuringTheLogosBringsTheLoadingScreenAtTheNextStep) {
  const struct {
    const char* event;
    const char* taken;
  } cases[] = {
      {"click left 400 300", "lbuttondown"},
      {"key space", "keydown 32"},
      {"key escape", "keydown 27"},
      {"double left 20 20", "lbuttondown"},
  };
  for (const auto& c : cases) {
    GameHarness game;
    // Sent between steps 9 and 10.
    game.script({std::to_string(GameHarness::time_of_step(10) - 10) + " " + c.event});
    // The main menu stays once the loading is done.
    game.stop_after_step(40);
    const GameRun run = game.run();
    ASSERT_EQ(run.exit_code, 0) << c.event << "\n" << run.log;
    EXPECT_EQ(step_of(run.input, c.taken), 10) << c.event;
    EXPECT_EQ(step_of(run.trace, "pop LogoScreen"), 11) << c.event;
    EXPECT_EQ(step_of(run.trace, "push LoadingScreen"), 11) << c.event;
    // Leaving the loading screen and entering the main menu happen in the same step.
    EXPECT_EQ(step_of(run.trace, "push MainMenuScreen"), step_of(run.trace, "pop LoadingScreen"));
    EXPECT_EQ(run.trace.size(), 6u) << c.event << "\n" << run.log;
  }
}

// The debug keys' screenshot is the whole frame, drawn through 3D headless.
TEST(GameFlow, F11WithTheDebugKeysOnWritesTheWholeFrame) {
  GameHarness game;
  // Ctrl+Alt+D at step 5 enables the debug keys before F11 at step 6, and the run ends at step 8.
  game.script({at(5, "key ctrl+alt+d"), at(6, "key f11"), at(8, "end")});
  const GameRun run = game.run();
  ASSERT_EQ(run.exit_code, 0) << run.log;
  const Shot shot = read_shot(game.file("_screenshots/image1.png"));
  EXPECT_EQ(shot.width, 800);
  EXPECT_EQ(shot.height, 600);
}

TEST(GameFlow, TheBarGrowsWhileTheCursorIsHidden) {
  GameHarness game;
  // Drawn into the frame, so that a screenshot shows whether it is there.
  game.set_config("screen/@custom_cursors", "true");
  // The cursor thread polls the pointer in real time while the steps run on
  // the virtual clock: the logos' screenshot comes as late as it can, so the
  // thread has had the time of several steps to see the move.
  game.script({at(2, "move 100 100"), at(9, "screenshot logos.png"), at(10, "key space"),
               at(13, "move " + point(300, 150)), at(13, "screenshot bar1.png"),
               at(15, "screenshot bar2.png"), at(16, "move 100 100"),
               at(18, "screenshot bar3.png")});
  game.stop_after_step(40);
  const GameRun run = game.run();
  ASSERT_EQ(run.exit_code, 0) << run.log;
  const Shot logos = read_shot(game.file("logos.png")), bar1 = read_shot(game.file("bar1.png")),
             bar2 = read_shot(game.file("bar2.png")), bar3 = read_shot(game.file("bar3.png"));
  ASSERT_EQ(logos.width, 800);
  ASSERT_EQ(logos.height, 600) << "the whole client area, its window frame on the desktop too";
  ASSERT_EQ(bar3.width, 800);
  // The box starts at the pointer and extends down-right, where the cursor image is drawn over the
  // black logos.
  EXPECT_GT(lit(logos, 100, 100, 130, 130), 20) << "the cursor shows over the black of the logos";
  EXPECT_EQ(lit(logos, 70, 70, 98, 98), 0) << "the arrow's tip is at the pointer, nothing up-left";
  // Only rows within 2 of the bar's centre line are compared, so changes elsewhere in the frame do
  // not count.
  const int grown2 = differing(bar1, bar2, bar_left, bar_y - 2, bar_right, bar_y + 2);
  const int grown3 = differing(bar1, bar3, bar_left, bar_y - 2, bar_right, bar_y + 2);
  EXPECT_GT(grown2, 0);
  // Growth from step 13 to 18 must exceed growth from 13 to 15, so the bar keeps filling.
  EXPECT_GT(grown3, grown2);
  // The pointer moved in between, yet these boxes are unchanged, so no cursor was drawn at either
  // place while it was hidden.
  EXPECT_EQ(differing(bar1, bar3, 60, 60, 140, 140), 0) << "no cursor at the pointer's second place";
  EXPECT_EQ(differing(bar1, bar3, 260, 110, 340, 190), 0) << "nor at its first";
}

TEST(GameFlow, WithoutCloseAutoTheContinueButtonShowsAndAClickOnItGoesOn) {
  GameHarness game;
  game.set_config("loading_screen/@close_auto", "false");
  // The bar fills in 500 ms, 16 steps after the loading screen's push.
  game.script({at(3, "key space"), at(10, "screenshot filling.png"),
               at(30, "screenshot filled.png"), at(40, "click left " + point(continue_x, continue_y)),
               at(45, "end")});
  const GameRun run = game.run();
  ASSERT_EQ(run.exit_code, 0) << run.log;
  const Shot filling = read_shot(game.file("filling.png")), filled = read_shot(game.file("filled.png"));
  ASSERT_EQ(filled.width, 800);
  // The continue button's area differs by more than 2000 pixels once the bar has filled.
  EXPECT_GT(differing(filling, filled, 300, 460, 500, 506), 2000) << "the button shows";
  EXPECT_EQ(step_of(run.input, "lbuttonup"), 40);
  // The click's button-up is taken at step 40, and the loading screen leaves at the next step.
  EXPECT_EQ(step_of(run.trace, "pop LoadingScreen"), 41) << run.log;
}

TEST(GameFlow, WithoutCloseAutoTheLoadingScreenWaitsForTheButton) {
  GameHarness game;
  game.set_config("loading_screen/@close_auto", "false");
  game.script({at(3, "key space")});
  game.stop_after_step(60);
  const GameRun run = game.run();
  ASSERT_EQ(run.exit_code, 0) << run.log;
  EXPECT_EQ(step_of(run.trace, "push LoadingScreen"), 4);
  // step_of returns -1 when no trace line matches, so the loading screen stayed through all 60
  // steps.
  EXPECT_EQ(step_of(run.trace, "pop LoadingScreen"), -1) << run.log;
}

TEST(GameFlow, TheSameScriptTwiceGivesTheSameTraceAndScreenshots) {
  const std::vector<std::string> script = {
      at(4, "move 200 200"),         at(8, "screenshot a.png"),  at(9, "close"),
      at(12, "screenshot b.png"),    at(14, "key escape"),       at(20, "click left 10 10"),
      at(25, "screenshot c.png"),    at(30, "screenshot d.png")};
  // Two separate harnesses run the same script, so the trace, the input log and every screenshot's
  // bytes must match.
  GameHarness first, second;
  first.script(script);
  second.script(script);
  first.stop_after_step(60);
  second.stop_after_step(60);
  const GameRun one = first.run(), two = second.run();
  ASSERT_EQ(one.exit_code, 0) << one.log;
  EXPECT_EQ(one.exit_code, two.exit_code);
  EXPECT_EQ(one.trace, two.trace);
  EXPECT_EQ(one.input, two.input);
  for (const char* name : {"a.png", "b.png", "c.png", "d.png"}) {
    ASSERT_TRUE(first.exists(name)) << name;
    EXPECT_EQ(first.read(name), second.read(name)) << name;
  }
}

// The window's close asks; what the dialog's answers do.
TEST(GameFlow, TheWindowsCloseAsksOnceAndOkEndsTheRunInThatStep) {
  GameHarness game;
  // The second close arrives while the dialog is open and asks nothing new; the trace below shows
  // only one modal push.
  game.script({at(5, "close"), at(8, "close"), at(10, "screenshot asked.png"),
               at(12, "click left " + point(confirm_ok_x, confirm_ok_y)),
               // Never taken: the run has ended.
               at(14, "key space")});
  const GameRun run = game.run();
  ASSERT_EQ(run.exit_code, 0) << run.log;
  const std::vector<std::string> expected = {"push LogoScreen 1", "modal ConfirmCloseGameScreen 5",
                                             "pop ConfirmCloseGameScreen 12"};
  EXPECT_EQ(run.trace, expected) << run.log;
  // The click's button-up at step 12 is the last input taken; the Space at 14 comes after the run
  // has ended.
  EXPECT_EQ(run.input.back(), "lbuttonup 12");
  // Ending through OK still writes the configuration and the stats file.
  EXPECT_TRUE(game.exists("config/Zelvar.cfg.xml"));
  EXPECT_TRUE(game.exists("saves/stats.dat"));
  const Shot asked = read_shot(game.file("asked.png"));
  ASSERT_EQ(asked.width, 800);
  EXPECT_GT(lit(asked, confirm_ok_x - 40, confirm_ok_y - 10, confirm_ok_x + 40, confirm_ok_y + 10),
            1000)
      << "the dialog shows";
}

TEST(GameFlow, CancelAndEscapeOnlyCloseTheDialog) {
  const std::string answers[] = {"click left " + point(confirm_cancel_x, confirm_cancel_y),
                                 "key escape"};
  for (const std::string& answer : answers) {
    GameHarness game;
    // After the first answer closes the dialog, a second window close asks again.
    game.script({at(5, "close"), at(10, answer), at(20, "close"), at(25, answer)});
    game.stop_after_step(30);
    const GameRun run = game.run();
    ASSERT_EQ(run.exit_code, 0) << answer << "\n" << run.log;
    const std::vector<std::string> expected = {
        "push LogoScreen 1", "modal ConfirmCloseGameScreen 5", "pop ConfirmCloseGameScreen 10",
        "modal ConfirmCloseGameScreen 20", "pop ConfirmCloseGameScreen 25"};
    EXPECT_EQ(run.trace, expected) << answer << "\n" << run.log;
  }
}

TEST(GameFlow, TwoEscapesInOneStepCloseTheDialogAlone) {
  GameHarness game;
  // Both Escapes arrive in step 10, yet only the dialog is popped, once.
  game.script({at(5, "close"), at(10, "key escape"), at(10, "key escape")});
  game.stop_after_step(20);
  const GameRun run = game.run();
  ASSERT_EQ(run.exit_code, 0) << run.log;
  const std::vector<std::string> expected = {"push LogoScreen 1", "modal ConfirmCloseGameScreen 5",
                                             "pop ConfirmCloseGameScreen 10"};
  EXPECT_EQ(run.trace, expected) << run.log;
}

TEST(GameFlow, TheProgramsOwnCloseIsNotVetoed) {
  // The script's end is a close with a non-zero wParam.
  GameHarness game;
  game.script({at(5, "end")});
  const GameRun run = game.run();
  EXPECT_EQ(run.exit_code, 0) << run.log;
  // The trace holds only the logo screen's push: no confirmation was shown.
  EXPECT_EQ(run.trace, std::vector<std::string>{"push LogoScreen 1"}) << run.log;
  EXPECT_TRUE(game.exists("saves/stats.dat"));
}

} // namespace

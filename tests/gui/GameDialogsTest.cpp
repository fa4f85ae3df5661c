// The dialogs over a running game, driven through the screen stack with
// window messages: their answers per button, Escape and Enter, and the
// pause dialog's any-key resume.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DialogSkinFixture.h"
#include "gui/DummyAnyKeyScreenControl.h"
#include "gui/GameDialogs.h"
#include "gui/SessionControllerBase.h"
#include "platform/messages.h"
#include "vorsk/app/gui/BasicScreen.h"

namespace {

using namespace gui_test;
namespace win = platform::window;

// Windows virtual-key codes, passed as wParam by key().
constexpr std::uint32_t enter = 13;
constexpr std::uint32_t escape = 27;
constexpr std::uint32_t space = 32;

// Packs a point into an lParam the way window mouse messages carry it: x in the low 16 bits and y
// in the high 16. For example, at(400, 300) is 300 << 16 | 400, which is 19661200. A negative
// coordinate becomes its 16-bit two's complement.
std::int32_t at(int x, int y) {
  return static_cast<std::int32_t>(std::uint32_t(std::uint16_t(y)) << 16 | std::uint16_t(x));
}

// Each test runs with a plain screen under every dialog, so after a pop the top screen is a known
// one.
class GameDialogsTest : public DialogSkinFixture {
protected:
  GameDialogsTest() {
    below = std::make_unique<vorsk::app::BasicScreen>(system.get(), "");
    system->push_screen(below.get());
    // Pushes are queued, so this step is what makes the screen below the top.
    step();
  }
  ~GameDialogsTest() override {
    // The system goes first because its stack still points at the screen below.
    system.reset();
    below.reset();
  }

  // Pushes the dialog modal over the screen below and runs the push.
  void open(vorsk::app::BasicScreen* dialog) {
    system->push_modal_screen(dialog);
    // push_modal_screen only queues the push; this step applies it before the top is checked.
    step();
    ASSERT_EQ(system->top_screen(), dialog);
  }
  // A left click in the middle of the dialog's button placed at (x, 240).
  void click_button(vorsk::app::BasicScreen* dialog, int x) {
    const vorsk::app::Point origin = dialog->control()->position();
    // The +60 and +15 aim at the middle of a button 120 by 30 whose top-left is at (x, 240) inside
    // the dialog.
    message(win::wm_mousemove, 0, at(origin.x + x + 60, origin.y + 240 + 15));
    left_click();
  }

  std::unique_ptr<vorsk::app::BasicScreen> below;
  // Every answer callback appends its text here. It is a fixture member, so it outlives the
  // dialogs whose callbacks capture it by reference.
  std::vector<std::string> answers;
};

// Each dialog's answers, recorded as text.
struct DialogKind {
  const char* name;
  std::function<vorsk::app::BasicScreen*(gui::SessionControllerBase&, std::vector<std::string>&)>
      show;
  // The controller's screen index that this show function fills, read back through
  // controller->screen(slot).
  int slot;
};

// Each entry shows its dialog through the controller and installs a callback that logs every
// answer as text. Button ids are written as numbers, so "break 1" is the game break's continue.
const DialogKind kinds[] = {
    {"game break",
     [](gui::SessionControllerBase& c, std::vector<std::string>& log) {
       gui::GameBreakScreen* d = c.show_game_break_screen();
       d->set_result_callback([&log](gui::GameBreakScreen::ButtonId id) {
         log.push_back("break " + std::to_string(id));
       });
       return d;
     },
     7},
    {"pause",
     [](gui::SessionControllerBase& c, std::vector<std::string>& log) {
       gui::GamePauseScreen* d = c.show_game_pause_screen();
       d->set_resume_callback([&log] { log.push_back("resume"); });
       return d;
     },
     8},
    {"mission failed",
     [](gui::SessionControllerBase& c, std::vector<std::string>& log) {
       gui::MissionFailedScreen* d = c.show_mission_failed_screen();
       d->set_result_callback([&log](gui::MissionFailedScreen::ButtonId id) {
         log.push_back("failed " + std::to_string(id));
       });
       return d;
     },
     10},
    {"lost life",
     [](gui::SessionControllerBase& c, std::vector<std::string>& log) {
       gui::LoseLifeScreen* d = c.show_lose_life_screen();
       d->set_close_callback([&log] { log.push_back("close"); });
       return d;
     },
     12},
};

const DialogKind& kind(const std::string& name) {
  for (const DialogKind& k : kinds)
    if (name == k.name) return k;
  // An unknown name throws, so a misspelt case name fails the test instead of testing nothing.
  throw std::logic_error(name);
}

TEST_F(GameDialogsTest, EachShowFunctionFillsItsSlotWithItsOwnSection) {
  const char* const sections[] = {"menu/game-break", "menu/game-pause", "menu/mission-failed",
                                  "menu/lose-life"};
  for (std::size_t i = 0; i < std::size(kinds); ++i) {
    vorsk::app::BasicScreen* dialog = kinds[i].show(*controller, answers);
    EXPECT_EQ(controller->screen(kinds[i].slot), dialog) << kinds[i].name;
    auto* text = dynamic_cast<gui::ModalScreenWithText*>(dialog);
    ASSERT_NE(text, nullptr) << kinds[i].name;
    EXPECT_EQ(text->dialog_section(), sections[i]);
    // The fixture supplies a real title, so getting the bare key path back would mean the
    // section's title was not found.
    EXPECT_NE(text->title_text(), text->dialog_section() + "/@title") << "the fixture's title";
  }
  // A second show replaces the first.
  gui::GameBreakScreen* first = controller->show_game_break_screen();
  // Showing again builds a new dialog, and the slot holds the latest one.
  gui::GameBreakScreen* second = controller->show_game_break_screen();
  EXPECT_NE(first, second);
  EXPECT_EQ(controller->screen(7), second);
}

TEST_F(GameDialogsTest, EscapeAndEnterAnswerAsEachDialogSays) {
  struct Case {
    const char* dialog;
    std::uint32_t key;
    std::vector<std::string> answers;
  };
  // Only the game break answers Escape, with its continue id, and only the lost-life dialog
  // answers both keys. Enter in the pause dialog does not resume.
  const Case cases[] = {
      {"game break", escape, {"break 1"}},   // like "/continue"
      {"game break", enter, {}},
      {"pause", escape, {}},
      {"pause", enter, {}},
      {"mission failed", escape, {}},        // one of the buttons must be chosen
      {"mission failed", enter, {}},
      {"lost life", escape, {"close"}},
      {"lost life", enter, {"close"}},
  };
  for (const Case& c : cases) {
    answers.clear();
    vorsk::app::BasicScreen* dialog = kind(c.dialog).show(*controller, answers);
    open(dialog);
    key(c.key);
    step();
    // Two steps give a delayed answer the chance to show up before the log is checked.
    step();
    EXPECT_EQ(answers, c.answers) << c.dialog << " key " << c.key;
    // No key makes a dialog pop itself; closing is left to whoever opened it, so the test pops it
    // before the next case.
    EXPECT_EQ(system->top_screen(), dialog) << c.dialog << " key " << c.key << ": never pops itself";
    system->pop_screen();
    step();
  }
}

TEST_F(GameDialogsTest, ButtonsAnswerTheirIds) {
  struct Case {
    const char* dialog;
    int button_x;
    const char* answer;
  };
  // The x values are the buttons' positions inside each dialog: game break at 10, 140 and 270, and
  // mission failed at 60 and 220.
  const Case cases[] = {
      {"game break", 10, "break 1"},  // continue
      {"game break", 140, "break 2"}, // options
      {"game break", 270, "break 0"}, // exit
      {"mission failed", 60, "failed 0"},  // restart
      {"mission failed", 220, "failed 1"}, // quit
      {"lost life", 140, "close"},         // continue
  };
  for (const Case& c : cases) {
    answers.clear();
    vorsk::app::BasicScreen* dialog = kind(c.dialog).show(*controller, answers);
    open(dialog);
    click_button(dialog, c.button_x);
    step();
    EXPECT_EQ(answers, std::vector<std::string>{c.answer}) << c.dialog << " at " << c.button_x;
    EXPECT_EQ(system->top_screen(), dialog) << c.dialog << ": the opener pops it";
    system->pop_screen();
    step();
  }
}

// With no callback installed, every answer is dropped without effect. The pause dialog is the
// exception: it pops itself on resume.
TEST_F(GameDialogsTest, WithoutACallbackAnAnswerDoesNothing) {
  gui::GameBreakScreen* game_break = controller->show_game_break_screen();
  game_break->on_button(gui::GameBreakScreen::exit_button);
  game_break->on_escape();
  gui::MissionFailedScreen* failed = controller->show_mission_failed_screen();
  failed->on_button(gui::MissionFailedScreen::quit_button);
  gui::LoseLifeScreen* lost = controller->show_lose_life_screen();
  lost->on_close();
  gui::GamePauseScreen* paused = controller->show_game_pause_screen();
  open(paused);
  paused->on_any_key();
  step();
  step();
  EXPECT_EQ(system->top_screen(), below.get()) << "popped without a resume callback";
}

TEST_F(GameDialogsTest, AnswersThatReplaceTheDialogAreSafe) {
  // The opener's reaction may show the next dialog of the same kind at once.
  gui::GameBreakScreen* dialog = controller->show_game_break_screen();
  int answered = 0;
  // The reaction replaces the game break in slot 7 while its own answer is still being delivered.
  dialog->set_result_callback([&](gui::GameBreakScreen::ButtonId) {
    ++answered;
    controller->show_game_break_screen();
  });
  open(dialog);
  key(escape);
  step();
  // One Escape gives exactly one answer, and the slot now holds the new dialog rather than the
  // answered one.
  EXPECT_EQ(answered, 1);
  EXPECT_NE(controller->screen(7), dialog);
}

TEST_F(GameDialogsTest, TwoAnswersInOneStepReachAPoppingOpenerOnce) {
  // The opener pops the dialog in its reaction, as the game screen does; a
  // second answer would pop the game too.
  struct Case {
    const char* dialog;
    std::function<void(vorsk::app::BasicScreen*)> answer_twice;
    const char* answer;
  };
  // Runs an input twice within the same step, before any update.
  const auto twice = [](std::function<void()> once) {
    once();
    once();
  };
  const Case cases[] = {
      {"game break", [&](vorsk::app::BasicScreen*) { twice([this] { key(escape); }); }, "break 1"},
      {"game break", [&](vorsk::app::BasicScreen* d) { twice([&] { click_button(d, 270); }); },
       "break 0"},
      {"mission failed", [&](vorsk::app::BasicScreen* d) { twice([&] { click_button(d, 60); }); },
       "failed 0"},
      {"lost life", [&](vorsk::app::BasicScreen*) { twice([this] { key(enter); }); }, "close"},
      {"lost life", [&](vorsk::app::BasicScreen* d) { twice([&] { click_button(d, 140); }); },
       "close"},
  };
  for (const Case& c : cases) {
    answers.clear();
    vorsk::app::BasicScreen* dialog = kind(c.dialog).show(*controller, answers);
    // Each answer logged, then the dialog popped.
    if (auto* b = dynamic_cast<gui::GameBreakScreen*>(dialog))
      b->set_result_callback([this](gui::GameBreakScreen::ButtonId id) {
        answers.push_back("break " + std::to_string(id));
        system->pop_screen();
      });
    if (auto* f = dynamic_cast<gui::MissionFailedScreen*>(dialog))
      f->set_result_callback([this](gui::MissionFailedScreen::ButtonId id) {
        answers.push_back("failed " + std::to_string(id));
        system->pop_screen();
      });
    if (auto* l = dynamic_cast<gui::LoseLifeScreen*>(dialog))
      l->set_close_callback([this] {
        answers.push_back("close");
        system->pop_screen();
      });
    open(dialog);
    // Both inputs arrive before the step, so the second one must not reach the popped dialog's
    // callback.
    c.answer_twice(dialog);
    step();
    EXPECT_EQ(answers, std::vector<std::string>{c.answer}) << c.dialog;
    // If the second answer had popped again, the screen below would be gone too.
    EXPECT_EQ(system->top_screen(), below.get()) << c.dialog << ": the screen below stays";
  }
}

TEST_F(GameDialogsTest, ALeftClickOrSpaceResumesOnceAndTheDialogLeavesAtTheNextStep) {
  for (const char* way : {"click", "space"}) {
    answers.clear();
    auto* pause = static_cast<gui::GamePauseScreen*>(kind("pause").show(*controller, answers));
    open(pause);
    if (std::string(way) == "click")
      left_click();
    else
      key(space);
    // The request is recorded as soon as the input arrives. The callback runs only in the next
    // step.
    EXPECT_TRUE(pause->resume_requested()) << way;
    EXPECT_TRUE(answers.empty()) << way << ": not before the step";
    step();
    EXPECT_EQ(answers, std::vector<std::string>{"resume"}) << way << ": in the same step";
    EXPECT_EQ(system->top_screen(), pause) << way;
    // The dialog is still the top after the step that resumed, and it leaves only at the following
    // one. A further Space in between must not resume a second time.
    key(space);
    step();
    EXPECT_EQ(system->top_screen(), below.get()) << way;
    EXPECT_EQ(answers, std::vector<std::string>{"resume"}) << way << ": once";
  }
}

TEST_F(GameDialogsTest, OtherKeysAndButtonsDoNotResume) {
  auto* pause = static_cast<gui::GamePauseScreen*>(kind("pause").show(*controller, answers));
  open(pause);
  // Escape, Enter and other key codes, then a character message, a right click, a middle button
  // and a plain move; none of them count as the resume input.
  for (std::uint32_t code : {escape, enter, std::uint32_t('A'), std::uint32_t(113)}) key(code);
  message(win::wm_char, ' ');
  right_click();
  message(win::wm_mbuttondown, 0);
  message(win::wm_mousemove, 0, at(400, 300));
  for (int i = 0; i < 3; ++i) step();
  EXPECT_FALSE(pause->resume_requested());
  EXPECT_TRUE(answers.empty());
  EXPECT_EQ(system->top_screen(), pause);
}

TEST_F(GameDialogsTest, ThePauseIgnoresInputWhileItIsNotTheTop) {
  auto* pause = static_cast<gui::GamePauseScreen*>(kind("pause").show(*controller, answers));
  // In the step that opened it, its push is still queued.
  system->push_modal_screen(pause);
  key(space);
  step();
  ASSERT_EQ(system->top_screen(), pause);
  EXPECT_FALSE(pause->resume_requested()) << "the Space that opened it";
  // Covered by another dialog.
  gui::GameBreakScreen* over = controller->show_game_break_screen();
  open(over);
  // With the game break over it, the pause dialog receives neither the click nor the Space.
  left_click();
  key(space);
  step();
  EXPECT_FALSE(pause->resume_requested());
  EXPECT_TRUE(answers.empty());
}

TEST_F(GameDialogsTest, TheAnyKeyControlCoversTheWholeDialog) {
  gui::GamePauseScreen* pause = controller->show_game_pause_screen();
  const gui::DummyAnyKeyScreenControl& any = pause->any_key_control();
  // As a child at the origin with the dialog's full size, the any-key control receives a click
  // anywhere on the dialog.
  EXPECT_EQ(any.parent(), pause->control());
  EXPECT_EQ(any.position(), (vorsk::app::Point{0, 0}));
  EXPECT_EQ(any.size(), pause->size());
}

} // namespace

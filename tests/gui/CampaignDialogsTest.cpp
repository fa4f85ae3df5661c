// The two dialogs in front of the campaign map: the game mode and the
// continue dialog answer through their callback with their button's id and
// never close themselves; the continue dialog centres its score and stage.
#include <gtest/gtest.h>

#include <vector>

#include "Core/GameStage.h"
#include "DialogSkinFixture.h"
#include "gui/ContinueSavedGameScreen.h"
#include "gui/SelectGameModeScreen.h"
#include "platform/messages.h"
#include "vorsk/app/gui/BasicSpot.h"

namespace {

using namespace gui_test;

// Reads the file from the temporary directory, inserts text just before the last occurrence of
// mark and writes it back, so new sections land inside the outermost closing element; mark must be
// present, or the insert at npos throws std::out_of_range.
void insert_before_last(const testsupport::TempDir& dir, const std::string& file,
                        const std::string& mark, const std::string& text) {
  std::string content = dir.read(file);
  content.insert(content.rfind(mark), text);
  dir.write(file, content);
}

// Every dialog button shares this y, and the tests click at button_y + 5 to land inside one;
// score_y and stage_y are the rows the centring test expects the two continue lines to keep.
constexpr int button_y = 240;
constexpr int score_y = 120;
constexpr int stage_y = 150;

// For example, button("single", 140) gives a large "single" element at position "140 240".
std::string button(const char* name, int x) {
  return std::string("<") + name + " type=\"large\" text_path=\"ok\" position=\"" +
         std::to_string(x) + " " + std::to_string(button_y) + "\"/>";
}

class CampaignDialogs : public DialogSkinFixture {
protected:
  CampaignDialogs() {
    // Both dialogs get three buttons at x 10, 140 and 270; the score and stage lines are written
    // at x 999, yet the centring test expects (dialog_width - width) / 2, so the dialog replaces
    // that x.
    insert_before_last(
        dir, "Skin.xml", "</menu>",
        "<select-gamemode type=\"standard\"><text position=\"8 60\"/>" + button("campaign", 10) +
            button("single", 140) + button("back", 270) + "</select-gamemode>\n" +
            "<continue-saved-game type=\"standard\"><text position=\"8 60\"/>" +
            button("load-saved-game", 10) + button("start-new-game", 140) + button("cancel", 270) +
            "<score color=\"255 255 255\" position=\"999 " + std::to_string(score_y) +
            "\"/><game-stage color=\"255 255 0\" position=\"999 " + std::to_string(stage_y) +
            "\"/></continue-saved-game>\n");
    // The Score and Stage labels start the continue dialog's lines, as in "Score 1200".
    insert_before_last(dir, "en.xml", "</menu>",
                       "<select-gamemode title=\"Mode\" text=\"Campaign or single\"/>\n"
                       "<continue-saved-game title=\"Continue\" text=\"A game was saved\">"
                       "<score>Score</score><stage>Stage</stage></continue-saved-game>\n");
    insert_before_last(dir, "resources.xml", "</Resources>",
                       "<Font id=\"menu/continue-saved-game/score/font\" path=\"letters.txt\"/>\n"
                       "<Font id=\"menu/continue-saved-game/game-stage/font\""
                       " path=\"letters.txt\"/>\n");
    // Reloaded only after all three files are edited, so the dialogs shown afterwards are built
    // from the new sections.
    reload_skin();
  }
  // A click at (x, y) of the dialog.
  void click_at(const vorsk::app::BasicScreen& dialog, int x, int y) {
    // The mouse message takes absolute positions with y in the high 16 bits and x in the low 16,
    // so an origin of (100, 50) and a click at (15, 245) send (295 << 16) | 115.
    const vorsk::app::Point origin = dialog.control()->absolute_position();
    message(platform::window::wm_mousemove, 0, ((origin.y + y) << 16) | (origin.x + x));
    left_click();
  }
  template <class Screen>
  void push(Screen* screen) {
    // One step lets the queued modal push take effect before the top screen is checked.
    system->push_modal_screen(screen);
    step();
    ASSERT_EQ(screen, system->top_screen());
  }
};

TEST_F(CampaignDialogs, TheGameModeButtonsAnswerTheirIdsAndLeaveTheDialogOpen) {
  gui::SelectGameModeScreen* dialog = controller->show_select_game_mode_screen();
  std::vector<int> answers;
  dialog->set_result_callback(
      [&](gui::SelectGameModeScreen::ButtonId id) { answers.push_back(id); });
  push(dialog);
  click_at(*dialog, 10 + 5, button_y + 5);
  click_at(*dialog, 140 + 5, button_y + 5);
  click_at(*dialog, 270 + 5, button_y + 5);
  // The ids follow the button order in the skin: campaign 0, single 1, back 2.
  EXPECT_EQ((std::vector<int>{0, 1, 2}), answers);
  key(27); // Escape and Enter answer nothing
  key(13);
  EXPECT_EQ(3u, answers.size());
  step();
  EXPECT_EQ(dialog, system->top_screen());
}

TEST_F(CampaignDialogs, TheContinueButtonsAnswerTheirIdsAndEscapeCancels) {
  gui::ContinueSavedGameScreen* dialog = controller->show_continue_saved_game_screen();
  std::vector<int> answers;
  dialog->set_result_callback(
      [&](gui::ContinueSavedGameScreen::ButtonId id) { answers.push_back(id); });
  push(dialog);
  click_at(*dialog, 10 + 5, button_y + 5);
  click_at(*dialog, 140 + 5, button_y + 5);
  click_at(*dialog, 270 + 5, button_y + 5);
  key(27);
  key(13);
  // Load answers 1, start-new-game 2 and cancel 0; Escape answers 0 like cancel while Enter
  // answers nothing, so five inputs give four answers.
  EXPECT_EQ((std::vector<int>{1, 2, 0, 0}), answers);
  step();
  EXPECT_EQ(dialog, system->top_screen());
}

TEST_F(CampaignDialogs, WithoutACallbackTheButtonsDoNothing) {
  gui::ContinueSavedGameScreen* dialog = controller->show_continue_saved_game_screen();
  push(dialog);
  // With no callback set, a cancel click and Escape neither fail nor close the continue dialog,
  // and the mode dialog pushed over it is on top after a step.
  click_at(*dialog, 270 + 5, button_y + 5);
  key(27);
  gui::SelectGameModeScreen* mode = controller->show_select_game_mode_screen();
  push(mode);
  click_at(*mode, 10 + 5, button_y + 5);
  step();
  EXPECT_EQ(mode, system->top_screen());
}

TEST_F(CampaignDialogs, TheContinueDialogCentresItsScoreAndItsStage) {
  gui::ContinueSavedGameScreen* dialog = controller->show_continue_saved_game_screen();
  struct Line {
    const vorsk::app::StringSpot& spot;
    int characters;
    int y;
  };
  dialog->set_score(1200);
  dialog->set_stage(core::GameStage(2, 3));
  EXPECT_EQ("Score 1200", dialog->score_line().text());
  EXPECT_EQ("Stage 2-3", dialog->stage_line().text());
  // "Score 1200" and "Stage 2-3"; a line's extent is its text plus 20.
  for (const Line& line :
       {Line{dialog->score_line(), 10, score_y}, Line{dialog->stage_line(), 9, stage_y}}) {
    // The x check uses integer division, so with a dialog_width of 301 and a width of 100 the line
    // sits at 100.
    const int width = line.characters * letter_width + 20;
    EXPECT_EQ(line.characters, static_cast<int>(line.spot.text().size()));
    EXPECT_EQ(width, line.spot.size().width);
    EXPECT_EQ((dialog_width - width) / 2, line.spot.position().x);
    EXPECT_EQ(line.y, line.spot.position().y);
  }
}

TEST_F(CampaignDialogs, TwoAnswersInOneStepPopOnlyTheDialog) {
  // A plain screen underneath shows that each pop removes the dialog and nothing below it.
  vorsk::app::BasicScreen below(system.get(), "");
  system->push_screen(&below);
  std::vector<int> answers;
  gui::SelectGameModeScreen* mode = controller->show_select_game_mode_screen();
  // The receiver pops the dialog, as the main menu does.
  mode->set_result_callback([&](gui::SelectGameModeScreen::ButtonId id) {
    answers.push_back(id);
    system->pop_screen();
  });
  push(mode);
  click_at(*mode, 140 + 5, button_y + 5);
  // The first click answers 1 and pops; the second, in the same step, adds no answer.
  click_at(*mode, 10 + 5, button_y + 5);
  step();
  EXPECT_EQ(std::vector<int>{1}, answers);
  EXPECT_EQ(&below, system->top_screen());

  answers.clear();
  gui::ContinueSavedGameScreen* next = controller->show_continue_saved_game_screen();
  next->set_result_callback([&](gui::ContinueSavedGameScreen::ButtonId id) {
    answers.push_back(id);
    system->pop_screen();
  });
  push(next);
  key(27);
  // Escape answers 0 and pops, so the later click on load-saved-game adds nothing.
  click_at(*next, 10 + 5, button_y + 5);
  step();
  EXPECT_EQ(std::vector<int>{0}, answers);
  EXPECT_EQ(&below, system->top_screen());
  // Pops the local screen and steps so the stack no longer refers to it when it goes out of scope.
  system->pop_screen();
  step();
}

} // namespace

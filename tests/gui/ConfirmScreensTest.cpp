// The confirmations on the generated skin: one look per dialog type, the
// remove-player dialog's name line.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "InProcessGame.h"
#include "gui/ConfirmScreens.h"
#include "gui/GameApp.h"
#include "platform/process.h"
#include "vorsk/app/TestApp.h"

namespace {

using namespace vorsk::zv;

class ConfirmScreens : public testsupport::InProcessGame {};

// A quit dialog and a clear-results dialog must load the same skin section and so match in size,
// title height and text position, while each keeps its own title text.
TEST_F(ConfirmScreens, TwoOfOneTypeShareTheirLook) {
  std::unique_ptr<gui::ConfirmScreen> close(gui::ConfirmCloseGameScreen::create(system));
  std::unique_ptr<gui::ConfirmScreen> results(gui::ConfirmRemoveResultsScreen::create(system));
  EXPECT_EQ(close->section_path(), "menu/dialogs/standard");
  EXPECT_EQ(results->section_path(), close->section_path());
  EXPECT_EQ(results->size().width, close->size().width);
  EXPECT_EQ(results->size().height, close->size().height);
  EXPECT_EQ(results->title().position().y, close->title().position().y);
  EXPECT_EQ(results->text().position().x, close->text().position().x);
  EXPECT_EQ(results->text().position().y, close->text().position().y);
  // Their own texts.
  EXPECT_EQ(close->title_text(), "Quit");
  EXPECT_EQ(results->title_text(), "Clear results");
}

TEST_F(ConfirmScreens, TheRemovePlayerDialogCentresItsNameLine) {
  // Names of one, three and many letters check the centring across very different line widths.
  for (const char* name : {"A", "Ann", "Somebody with a rather long name"}) {
    std::unique_ptr<gui::ConfirmRemovePlayerScreen> dialog(
        gui::ConfirmRemovePlayerScreen::create(system, name));
    const vorsk::app::StringSpot& line = dialog->name_line();
    // A width over 20 even for "A" shows the line was measured in a real font and not left empty.
    EXPECT_GT(line.size().width, 20) << name << ": drawn in its font";
    const int left = line.position().x;
    const int right = dialog->size().width - (left + line.size().width);
    // One pixel of slack lets an odd leftover width split unevenly between the two sides.
    EXPECT_LE(std::abs(left - right), 1) << name;
    EXPECT_EQ(line.position().y, 140) << name;
  }
}

} // namespace

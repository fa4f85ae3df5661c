#pragma once
// The dialogs' part of a test skin: the dialog style "menu/dialogs/standard",
// the large button style, the sections of the in-game dialogs and of the
// statistics screen, their texts, and a font with letters for every font id
// they read. write_dialog_skin adds all of it to a skin a play-field fixture
// has written, so that a fixture of the game screen gets its dialogs too;
// DialogSkinFixture is the play-field world with it loaded and the game's
// screen stack over it.
#include <cstdint>
#include <memory>
#include <string>

#include <boost/shared_ptr.hpp>

#include "DesktopFixture.h"
#include "PlayFieldFixture.h"
#include "gui/ScreenSystem.h"

namespace gui_test {

// The look the fixture writes.
constexpr int letter_width = 6; // every glyph of the letter font
constexpr int dialog_width = 400;
constexpr int dialog_height = 300;
constexpr int dialog_title_y = 20;
constexpr int dialog_text_x = 8;
constexpr int dialog_text_y = 60;
constexpr int stats_width = 560;
constexpr int stats_height = 420;
constexpr int stats_caption_y = 16;
constexpr int stats_titles_y = 50;
constexpr int stats_table_x = 30;
constexpr int stats_table_y = 80;
constexpr int stats_row_height = 20;
constexpr int stats_column1 = 300;
constexpr int stats_column2 = 440;
constexpr int stats_tooltip_width = 90;

// Adds the dialog sections, texts and fonts to the Skin.xml, en.xml and
// resources.xml in the folder (written by PlayFieldFixture, images in
// "images/"). The skin must be made again afterwards to see them.
void write_dialog_skin(const testsupport::TempDir& dir);

class DialogSkinFixture : public PlayFieldFixture {
protected:
  DialogSkinFixture();
  ~DialogSkinFixture() override;

  // The skin made again from the files as they are now, with a new screen
  // stack and controller over it.
  void reload_skin();
  // A window message as the application hands it to the screen stack.
  void message(std::uint32_t msg, std::uint32_t wparam, std::int32_t lparam = 0);
  void key(std::uint32_t code);
  void left_click();
  void right_click();
  // One fixed step: the queued pushes and pops, then the screens' updates.
  void step() { system->update(); }

  std::unique_ptr<gui::ScreenSystem> system;
  TestController* controller = nullptr;
};

} // namespace gui_test

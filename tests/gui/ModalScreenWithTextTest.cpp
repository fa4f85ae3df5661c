// The common dialog: its look from the style its section names, texts from
// the section, the title centred by its extent, the text block as wide as
// the dialog and centred.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "DialogSkinFixture.h"
#include "framework/graphics/Font.h"
#include "framework/app/ResourceManager.h"
#include "gui/GameDialogs.h"
#include "gui/ModalScreenWithText.h"
#include "gui/SessionControllerBase.h"
#include "vorsk/app/gui/Skin.h"

namespace {

using namespace gui_test;

// Each helper edits a file in the fixture's folder; reload_skin() must run afterwards for the
// dialogs to see the change.
class ModalScreenWithTextTest : public DialogSkinFixture {
protected:
  // The section "menu/<name>" of the standard style, with what the test adds inside it.
  void add_section(const std::string& name, const std::string& inner = "") {
    std::string skin = dir.read("Skin.xml");
    // Inserted before the last "</menu>", so the section becomes menu's last child.
    // add_section("other", "<x/>") writes <other type="standard"><x/></other>.
    skin.insert(skin.rfind("</menu>"), "<" + name + " type=\"standard\">" + inner + "</" + name + ">\n");
    dir.write("Skin.xml", skin);
  }
  void add_texts(const std::string& xml) {
    std::string texts = dir.read("en.xml");
    // Texts go before the last "</menu>" of en.xml in the same way.
    texts.insert(texts.rfind("</menu>"), xml);
    dir.write("en.xml", texts);
  }
  void remove_font(const std::string& id) {
    std::string manifest = dir.read("resources.xml");
    // The entry must match character for character, newline included, or the assertion below stops
    // the helper.
    const std::string entry = "<Font id=\"" + id + "\" path=\"letters.txt\"/>\n";
    const std::size_t at = manifest.find(entry);
    ASSERT_NE(at, std::string::npos) << id;
    manifest.erase(at, entry.size());
    dir.write("resources.xml", manifest);
  }
  int width_of(const std::string& text) {
    // Measured with the title font; the cases assume each letter is letter_width pixels wide.
    return vorsk::app::Skin::instance()->font("menu/dialogs/standard/title/font")->StringWidth(text);
  }
};

TEST_F(ModalScreenWithTextTest, TheLookIsTheStylesAndTheTextsAreTheSections) {
  gui::ModalScreenWithText dialog(system.get(), "menu/game-break");
  EXPECT_EQ(dialog.section_path(), "menu/dialogs/standard");
  EXPECT_EQ(dialog.dialog_section(), "menu/game-break");
  EXPECT_EQ(dialog.size().width, dialog_width);
  EXPECT_EQ(dialog.size().height, dialog_height);
  EXPECT_EQ(dialog.title_text(), "Game break");
  EXPECT_EQ(dialog.body_text(), "Take a rest");
  // The title's y comes from the style, but its x is computed from the text's width.
  EXPECT_EQ(dialog.title().position().y, dialog_title_y) << "the style's x is not used";
  EXPECT_EQ(dialog.text().position().x, dialog_text_x);
  EXPECT_EQ(dialog.text().position().y, dialog_text_y);
  EXPECT_EQ(dialog.text().size().width, dialog_width) << "the block is as wide as the dialog";
  EXPECT_EQ(dialog.text().size().height, dialog_height);
  // The title spot is sized to its text's extent.
  EXPECT_EQ(dialog.title().size(), dialog.title().text_extent());
}

TEST_F(ModalScreenWithTextTest, DialogsOfOneTypeShareTheLookAndDifferInTheirTexts) {
  // The new section adds only its own text position; the size and title placement come from the
  // shared style.
  add_section("other", "<text position=\"40 100\"/>");
  add_texts("<other title=\"Other\" text=\"Another text\"/>");
  reload_skin();
  gui::ModalScreenWithText a(system.get(), "menu/lose-life");
  gui::ModalScreenWithText b(system.get(), "menu/other");
  EXPECT_EQ(a.section_path(), b.section_path());
  EXPECT_EQ(a.size(), b.size());
  EXPECT_EQ(a.title().position().y, b.title().position().y);
  EXPECT_EQ(b.title_text(), "Other");
  EXPECT_EQ(b.body_text(), "Another text");
  EXPECT_EQ(b.text().position().x, 40);
  EXPECT_EQ(b.text().position().y, 100);
  // lose-life's text sits elsewhere than at y 100, so the position comes from each section, not
  // the style.
  EXPECT_NE(a.text().position().y, b.text().position().y);
}

TEST_F(ModalScreenWithTextTest, TheVisibleTitleSitsInTheMiddleOfTheDialog) {
  add_section("wide");
  add_texts("<wide title=\"A title far wider than the dialog that shows it, so it spills out on both "
            "sides of the dialog\"/>");
  reload_skin();
  struct Case {
    const char* section;
    const char* title;
  };
  const Case cases[] = {
      {"menu/game-pause", "Pause"},
      {"menu/game-break", "Game break"},
      {"menu/mission-failed", "Mission failed"},
      {"menu/wide", "A title far wider than the dialog that shows it, so it spills out on both "
                    "sides of the dialog"},
  };
  for (const Case& c : cases) {
    gui::ModalScreenWithText dialog(system.get(), c.section);
    const int text_width = width_of(c.title);
    // Fails early if the font is not monospaced as assumed, because the centring arithmetic below
    // relies on it.
    ASSERT_EQ(text_width, letter_width * int(std::string(c.title).size())) << c.section;
    // The spot's text starts 10 pixels right of its left edge.
    const int visible_left = dialog.title().position().x + 10;
    EXPECT_EQ(visible_left + text_width / 2, dialog_width / 2) << c.section;
    // Ten pixels of padding on each side: with a dialog 300 wide and text 100 wide, x = (300 −
    // 120) / 2 = 90. The visible text then starts at 100, and its centre 150 is half of 300.
    EXPECT_EQ(dialog.title().position().x, (dialog_width - (text_width + 20)) / 2) << c.section;
  }
  gui::ModalScreenWithText wide(system.get(), "menu/wide");
  // A title wider than the dialog less its 20 pixels of padding gives a negative x.
  EXPECT_LT(wide.title().position().x, 0) << "drawn partly outside the dialog";
}

TEST_F(ModalScreenWithTextTest, AMissingTextShowsItsKey) {
  add_section("untitled");
  reload_skin();
  gui::ModalScreenWithText dialog(system.get(), "menu/untitled");
  // A missing text shows its own key, "<section>/@title" or "<section>/@text".
  EXPECT_EQ(dialog.title_text(), "menu/untitled/@title");
  EXPECT_EQ(dialog.body_text(), "menu/untitled/@text");
  // The extent includes the 20 pixels of padding around the key's width.
  EXPECT_EQ(dialog.title().text_extent().width, width_of("menu/untitled/@title") + 20);
}

TEST_F(ModalScreenWithTextTest, AMissingFontStopsTheConstructionWithTheSkinsError) {
  const std::string manifest = dir.read("resources.xml");
  // The manifest is restored before each removal, so only one font is missing at a time.
  for (const char* id : {"menu/dialogs/standard/title/font", "menu/dialogs/standard/text/font"}) {
    dir.write("resources.xml", manifest);
    remove_font(id);
    reload_skin();
    try {
      // Built through the controller, so the test can also check the controller's slot afterwards.
      controller->show_game_break_screen();
      ADD_FAILURE() << id << ": built without its font";
    } catch (const Kit::ResourceManagerException& e) {
      EXPECT_EQ(std::string(e.what()), std::string("Font resource not found: ") + id);
    }
    // Controller slot 7 stays empty after a failed construction.
    EXPECT_EQ(controller->screen(7), nullptr) << "nothing stored in the slot";
  }
}

} // namespace

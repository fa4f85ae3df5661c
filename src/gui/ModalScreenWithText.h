#pragma once
// The common dialog: a title line and a block of text centred across it.
// Its look (layout, background, fonts, colours, title height) is the style
// "menu/dialogs/<type>" shared by every dialog of that type; its texts and
// the text's place come from its own section.
#include <string>

#include "gui/BasicScreen.h"
#include "vorsk/app/gui/BasicSpot.h"

namespace vorsk::zv::gui {

class ModalScreenWithText : public BasicModalScreen {
public:
  // Raises the skin's error when a font of the style is unknown.
  ModalScreenWithText(ScreenSystem* screen_system, const std::string& section);
  ~ModalScreenWithText() override;

  // The title, then the text.
  void draw(Kit::Graphics* g) override;

  // The dialog's own section; section_path() is its style's.
  const std::string& dialog_section() const { return section_; }
  const app::StringSpot& title() const { return title_; }
  const std::string& title_text() const { return title_text_; }
  app::TextSpot& text() { return text_; }
  const std::string& body_text() const { return body_text_; }

private:
  std::string section_;
  std::string title_text_;
  std::string body_text_;
  app::StringSpot title_;
  app::TextSpot text_;
};

// The screen is the top and a queued pop takes it off at the next step: a
// dialog that answered already does not answer again (two Escapes or two
// clicks within one step would pop the screen below it too).
bool is_leaving(const app::BasicScreen& screen);

} // namespace vorsk::zv::gui

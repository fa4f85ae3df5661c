/*
 * Builds a skinned text dialog from a section name, and tells whether a screen is already on its
 * way off the stack.
 */
#include "gui/ModalScreenWithText.h"

#include "vorsk/app/gui/Skin.h"
#include "vorsk/screens/ScreenSystem.h"

namespace vorsk::zv::gui {

namespace {

// A free function because the style must be known when the base is built, before section_ exists.
std::string style_of(const std::string& section) {
  return "menu/dialogs/" + app::Skin::instance()->string_attribute(section, "type");
}

} // namespace

ModalScreenWithText::ModalScreenWithText(ScreenSystem* screen_system, const std::string& section)
    : BasicModalScreen(screen_system, style_of(section)), section_(section) {
  const app::Skin& skin = *app::Skin::instance();
  const std::string& style = section_path();
  title_.set_font(skin.font(style + "/title/font"));
  text_.set_font(skin.font(style + "/text/font"));
  title_text_ = skin.text(section + "/@title");
  body_text_ = skin.text(section + "/@text");
  title_.set_text(title_text_);
  text_.set_text(body_text_);
  title_.set_color(skin.color(style + "/title"));
  text_.set_color(skin.color(style + "/text"));
  // Centred by the spot's extent, whose text starts 10 pixels in: the
  // visible text sits exactly in the middle.
  const app::Size extent = title_.text_extent();
  // With a dialog 400 wide and a title extent 120 wide, the title lands at x 140. Its y comes from
  // the style, while the text's place comes from the dialog's own section.
  title_.set_position({(size().width - extent.width) / 2, skin.position(style + "/title").second});
  const app::Skin::Pair at = skin.position(section + "/text");
  text_.set_position({at.first, at.second});
  text_.set_centered(true);
  title_.set_size(extent);
  text_.set_size(size());
}

ModalScreenWithText::~ModalScreenWithText() = default;

void ModalScreenWithText::draw(Kit::Graphics* g) {
  title_.draw(g);
  text_.draw(g);
}

bool is_leaving(const app::BasicScreen& screen) {
  const screens::ScreenSystem* system = screen.screen_system();
  if (system == nullptr || system->top_screen() != &screen) return false;
  // Pushes queued before a pop are what that pop takes off.
  int pushed = 0;
  // Any command that is not a pop counts as a push. With push, pop, pop, the first pop takes the
  // push off and the second takes this screen, giving true. Push, pop alone gives false.
  for (const screens::ScreenCommand& c : system->commands()) {
    if (c.kind != screens::ScreenCommand::pop)
      ++pushed;
    else if (pushed > 0)
      --pushed;
    else
      return true;
  }
  return false;
}

} // namespace vorsk::zv::gui

/*
 * Lays out and draws the heads-up display from one skin section. Each figure is an outlined text
 * spot, each icon is an image spot, and the bonus word is drawn letter by letter. All state lives
 * in Impl_, which the constructor builds before layout() reads the skin into it. The setters then
 * change a spot's text and size, and draw() paints the spots in a fixed order. Fonts, images and
 * the menu button that the skin lacks are logged and left null rather than thrown.
 */
#include "gui/Interface.h"

#include <algorithm>
#include <vector>

#include "Core/GameStage.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "vorsk/Log.h"
#include "vorsk/TextParams.h"
#include "vorsk/app/gui/BasicButton.h"
#include "vorsk/app/gui/BasicSpot.h"
#include "vorsk/app/gui/OutlinedText.h"
#include "vorsk/app/gui/Skin.h"

namespace vorsk::zv::gui {

namespace {

const std::string section = "menu/game/interface";

LogChannel& hud_log() {
  static LogChannel channel("Gui.Interface", log_flag_warning);
  return channel;
}

// Every HUD font is named by the "id" attribute of its entry. A skin without
// it leaves that text undrawn rather than ending the game.
Kit::Font* hud_font(const std::string& path) {
  // font_by_path throws when the entry is missing; the null returned here becomes the spot's font.
  try {
    return app::Skin::instance()->font_by_path(path);
  } catch (const std::exception& e) {
    hud_log().entry() << "No font for \"" << path << "\": " << e.what();
    return nullptr;
  }
}

Kit::Image* hud_image(const std::string& id) {
  // The image lookup reports a miss by returning null, so only that case is logged, and the null
  // still reaches the spot.
  Kit::Image* image = app::Skin::instance()->image_by_path(id);
  if (image == nullptr) hud_log().entry() << "No image \"" << id << "\" in the skin";
  return image;
}

app::Point point_of(const app::Skin::Pair& p) { return app::Point{p.first, p.second}; }

app::Size image_size(Kit::Image* image) {
  // A missing image gives an empty size, so its spot takes no room.
  return image != nullptr ? app::Size{image->GetWidth(), image->GetHeight()} : app::Size{};
}

} // namespace

class Interface::Impl_ {
public:
  // If the button cannot be built, menu stays null and no click handler is set, so menu_button()
  // returns null.
  explicit Impl_(Interface* owner) : owner(owner) {
    // A skin without the button's style plays on without the button.
    try {
      menu = new app::ImageTextPushButton(owner, section + "/menu");
    } catch (const std::exception& e) {
      hud_log().entry() << "No menu button in the heads-up display: " << e.what();
      return;
    }
    // The callback is read at click time, so set_menu_callback may come after construction; with
    // none set, a click does nothing.
    menu->set_on_click([this] {
      if (menu_callback) menu_callback();
    });
  }
  ~Impl_() { delete menu; }

  // Each number is resized to its rendered text, so a score going from 9 to 10 widens its spot.
  void set_number(app::StringSpot& spot, int n) {
    spot.set_text(std::to_string(n));
    spot.set_size(spot.text_extent());
  }

  Interface* owner;
  app::StringSpot stage;
  app::StringSpot score;
  app::ImageSpot life_icon;
  app::StringSpot lives;
  app::ImageSpot coin_icon;
  app::StringSpot coins;
  app::ImageSpot progress;
  std::string word;
  // One flag per letter of word; set_bonus_word keeps both the same length, and draw indexes lit
  // by letter.
  std::vector<bool> lit;
  // Read once in layout(); when the skin lacks the word font it is null and no letters are drawn.
  Kit::Font* word_font = nullptr;
  app::ImageTextPushButton* menu = nullptr;
  boost::function<void()> menu_callback;
};

Interface::Interface(app::Control* parent, ScreenSystem*)
    : app::Control(parent, section), impl_(new Impl_(this)) {
  layout();
}

Interface::~Interface() { delete impl_; }

// Both methods give every event a default-constructed result.
app::EventResult Interface::accepts(const app::events::Event&) { return app::EventResult(); }

app::EventResult Interface::process(const app::events::Event&) { return app::EventResult(); }

void Interface::layout() {
  app::Skin* skin = app::Skin::instance();
  Impl_& m = *impl_;
  const auto text_spot = [&](app::StringSpot& spot, const std::string& name, bool centred) {
    spot.set_font(hud_font(section + "/" + name + "/font"));
    spot.set_color(skin->color(section + "/" + name));
    spot.set_position(point_of(skin->position(section + "/" + name)));
    if (centred) spot.set_centered();
    // Chains, shots and effects pass under the display: a rim keeps the
    // figures readable over any of them.
    spot.set_outlined();
  };
  const auto image_spot = [&](app::ImageSpot& spot, const std::string& name, bool sized) {
    Kit::Image* image = hud_image(section + "/" + name);
    spot.set_image(image);
    spot.set_position(point_of(skin->position(section + "/" + name)));
    // Icons take their image's size; the bar starts at zero width until set_progress reveals part
    // of it.
    spot.set_size(sized ? image_size(image) : app::Size{});
  };
  text_spot(m.stage, "stage", true);
  image_spot(m.life_icon, "life-image", true);
  text_spot(m.lives, "lives", true);
  text_spot(m.score, "score", true);
  // The score gets its text and extent right after its spot is styled, so 0 shows before any game
  // update.
  set_score(0);
  image_spot(m.coin_icon, "coin-image", true);
  text_spot(m.coins, "coins", false);
  image_spot(m.progress, "level-progress", false);
  m.word_font = hud_font(section + "/word/font");
}

void Interface::set_stage(const core::GameStage& stage) {
  TextParams params;
  // The stage's own text replaces %stage% in the skin's template, and the spot is then resized to
  // the result.
  params.set("%stage%", stage.to_text().c_str());
  impl_->stage.set_text(app::Skin::instance()->text_with_params(section + "/stage", params));
  impl_->stage.set_size(impl_->stage.text_extent());
}

void Interface::set_score(int score) { impl_->set_number(impl_->score, score); }

void Interface::set_lives(int lives) { impl_->set_number(impl_->lives, lives); }

void Interface::set_coins(int coins) { impl_->set_number(impl_->coins, coins); }

void Interface::set_progress(int percent) {
  // A negative or oversized value would reveal a bar wider than its image.
  const unsigned p = static_cast<unsigned>(std::clamp(percent, 0, 100));
  const app::Size full = impl_->progress.image_size();
  impl_->progress.set_size(
      app::Size{static_cast<std::int32_t>(static_cast<float>(full.width) * p * 0.01f), full.height});
}

void Interface::set_bonus_word(const std::string& word) {
  impl_->word = word;
  // The flags are reset to the new word's length, so letters lit earlier never carry over.
  impl_->lit.assign(word.size(), false);
}

void Interface::clear_letters() { std::fill(impl_->lit.begin(), impl_->lit.end(), false); }

void Interface::activate_letter(int i) {
  if (i < 0 || static_cast<std::size_t>(i) >= impl_->lit.size()) return;
  impl_->lit[static_cast<std::size_t>(i)] = true;
}

void Interface::set_lit_letters(const std::vector<bool>& lit) {
  // For a five-letter word and flags {true, false, true}, letters 0 and 2 light and letters 3 and
  // 4 go dark; flags beyond the word are ignored.
  for (std::size_t i = 0; i < impl_->lit.size(); ++i) impl_->lit[i] = i < lit.size() && lit[i];
}

void Interface::set_menu_callback(const boost::function<void()>& callback) {
  impl_->menu_callback = callback;
}

const std::string& Interface::bonus_word() const { return impl_->word; }

bool Interface::is_letter_lit(int i) const {
  return i >= 0 && static_cast<std::size_t>(i) < impl_->lit.size() &&
         impl_->lit[static_cast<std::size_t>(i)];
}

app::Control* Interface::menu_button() const { return impl_->menu; }

namespace {

const app::BasicSpot& spot_of(const Interface::Impl_& m, Interface::Part part);

} // namespace

app::Point Interface::part_position(Part part) const { return spot_of(*impl_, part).position(); }

app::Size Interface::part_size(Part part) const { return spot_of(*impl_, part).size(); }

const std::string& Interface::part_text(Part part) const {
  // A static empty string keeps the returned reference valid when the part has no text.
  static const std::string none;
  // Only the progress bar is an ImageSpot, so the cast fails for it alone.
  const auto* text = dynamic_cast<const app::StringSpot*>(&spot_of(*impl_, part));
  return text != nullptr ? text->text() : none;
}

namespace {

const app::BasicSpot& spot_of(const Interface::Impl_& m, Interface::Part part) {
  switch (part) {
  case Interface::Part::stage: return m.stage;
  case Interface::Part::score: return m.score;
  case Interface::Part::lives: return m.lives;
  case Interface::Part::coins: return m.coins;
  // Progress, and any value outside the listed parts, falls through to the bar.
  case Interface::Part::progress: break;
  }
  return m.progress;
}

} // namespace

void Interface::draw(Kit::Graphics* g) {
  Impl_& m = *impl_;
  // Spots are painted in this order, so a later one covers an earlier one where they overlap.
  m.score.draw(g);
  m.coins.draw(g);
  m.coin_icon.draw(g);
  m.progress.draw(g);
  m.life_icon.draw(g);
  m.lives.draw(g);
  m.stage.draw(g);
  if (m.word.empty()) return;
  app::Skin* skin = app::Skin::instance();
  Kit::Font* font = m.word_font;
  if (font == nullptr) return;
  const app::Skin::Pair start = skin->position(section + "/word");
  const Kit::Color active = skin->color(section + "/word/active-color");
  const Kit::Color inactive = skin->color(section + "/word/inactive-color");
  // Letters start at the skin's word position and advance by each character's own width, each
  // coloured by its flag.
  int x = start.first;
  for (std::size_t i = 0; i < m.word.size(); ++i) {
    app::draw_outlined_string(g, font, std::string(1, m.word[i]), x, start.second,
                         m.lit[i] ? active : inactive);
    x += font->CharWidth(m.word[i]);
  }
}

} // namespace vorsk::zv::gui

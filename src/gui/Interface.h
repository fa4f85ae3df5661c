#pragma once
// The play screen's heads-up display: stage, score, lives, coins, the
// level-progress bar, the bonus word's letters and the menu button. It shows
// what the desktop tells it and takes no input but its button's.
#include <string>
#include <vector>

#include <boost/function.hpp>

#include "vorsk/app/gui/Control.h"

namespace vorsk::zv::core {
class GameStage;
}

namespace vorsk::zv::gui {

class ScreenSystem;

class Interface : public app::Control {
public:
  // The layout comes from the skin section "menu/game/interface".
  Interface(app::Control* parent, ScreenSystem* screen_system);
  ~Interface() override;

  app::EventResult accepts(const app::events::Event& event) override;
  app::EventResult process(const app::events::Event& event) override;
  void draw(Kit::Graphics* g) override;

  void layout();
  void set_stage(const core::GameStage& stage);
  void set_score(int score);
  void set_lives(int lives);
  void set_coins(int coins);
  // Percent of the bar shown from its left edge, clamped to 0..100.
  void set_progress(int percent);
  // A new word, every letter unlit.
  void set_bonus_word(const std::string& word);
  void clear_letters();
  // Lights letter i; an index outside the word is ignored.
  void activate_letter(int i);
  // Lights exactly the flagged letters, in word order; letters past the
  // flags go unlit.
  void set_lit_letters(const std::vector<bool>& lit);
  void set_menu_callback(const boost::function<void()>& callback);

  // What the display shows, for the desktop and its tests.
  enum class Part { stage, score, lives, coins, progress };
  app::Point part_position(Part part) const;
  app::Size part_size(Part part) const;
  // The text shown by the stage, score, lives or coins; empty for the bar.
  const std::string& part_text(Part part) const;
  const std::string& bonus_word() const;
  bool is_letter_lit(int i) const;
  // Null when the skin has no style for it.
  app::Control* menu_button() const;
  class Impl_;
  Impl_* impl() const { return impl_; }

private:
  Impl_* impl_;
};

} // namespace vorsk::zv::gui

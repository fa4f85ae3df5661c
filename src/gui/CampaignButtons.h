#pragma once
// The buttons of the campaign map: one per level and one per sub-level. The
// map sets their flags; the flags decide what they draw and whether hovering
// and pressing them sounds and switches the cursor. Clicks always reach the
// click handler: the map decides what a click means.
#include <cstdint>
#include <memory>
#include <string>

#include "vorsk/app/gui/BasicButton.h"

namespace Kit {
class Graphics;
class Image;
} // namespace Kit

namespace vorsk::app {
class AnimationSpot;
} // namespace vorsk::app

namespace vorsk::zv::gui {

class LevelButton : public app::BasicButton {
public:
  // game_mode: 0 campaign, anything else single.
  LevelButton(app::Control* parent, const std::string& path, std::int32_t game_mode);
  ~LevelButton() override;

  void select();
  void deselect();
  // Each redraws only when the value changes.
  void set_lit(bool lit);
  void set_reached(bool reached);
  // Advances the shine animation.
  void update(float seconds);
  void draw(Kit::Graphics* g) override;

  void on_selected() override;
  void on_deselected() override;
  void on_activated() override;
  void on_deactivated() override;

  bool is_lit() const;
  bool is_reached() const;
  bool is_selected() const;
  std::int32_t game_mode() const;
  const app::AnimationSpot& shine_animation() const;

  struct Impl;

private:
  std::unique_ptr<Impl> impl_;
};

class SubLevelButton : public app::BasicButton {
public:
  SubLevelButton(app::Control* parent, const std::string& path, std::int32_t game_mode);
  ~SubLevelButton() override;

  void select();
  void deselect();
  // Closing stops both animations.
  void set_open(bool open);
  // Swaps the picture for the record holder's; no redraw of its own.
  void set_record_holder(bool holder);
  // Advances the selection and hover animations.
  void update(float seconds);
  void draw(Kit::Graphics* g) override;

  void on_selected() override;
  void on_deselected() override;
  void on_activated() override;
  void on_deactivated() override;

  bool is_open() const;
  bool is_selected() const;
  std::int32_t game_mode() const;
  Kit::Image* current_image() const;
  const app::AnimationSpot& selection_animation() const;
  const app::AnimationSpot& hover_animation() const;

  struct Impl;

private:
  std::unique_ptr<Impl> impl_;
};

} // namespace vorsk::zv::gui

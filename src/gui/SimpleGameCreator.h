#pragma once
// The play screen's game creator: restores the player's saved game or builds
// the current sub-level from the level catalogue — gameplay values through
// the builder, scenery as the desktop's renderers — and wires the logic's
// callbacks to the desktop.
#include <memory>

#include "logic/GameBuilder.h"
#include "vorsk/math/Point2.h"

namespace Kit {
class Image;
class MemoryImage;
} // namespace Kit

namespace vorsk::zv::core {
class SubLevelSettings;
}

namespace vorsk::zv::gui {

class GameDesktop;

class SimpleGameCreator : public logic::GameCreator {
public:
  explicit SimpleGameCreator(GameDesktop* desktop);
  ~SimpleGameCreator() override;
  SimpleGameCreator(const SimpleGameCreator&) = delete;
  SimpleGameCreator& operator=(const SimpleGameCreator&) = delete;

  // A readable save of the player is restored (and removed); otherwise, or
  // when the save cannot be read (it is then kept), the sub-level of the
  // player's stage is built.
  void create(logic::GameBuilder& builder) override;
  // Binds the five callbacks and sets up the scenery and the values a saved
  // game does not carry.
  void connect(logic::GameBuilder& builder);

  class Impl_;

private:
  Impl_* impl_;
};

// The sub-level's way settings and contour speed, scaled to the play field,
// into the builder's game: a saved game does not carry them, so every game
// that reads one is given them first.
void set_way_settings(logic::GameBuilder& builder, const core::SubLevelSettings& settings);

// Opaque white pixels of the sprite show the background under them: each
// takes the background's pixel at the same place on screen. Pixels beyond
// the background are left as they are.
void fill_white_from_background(Kit::MemoryImage& sprite, math::Point2<int> sprite_position,
                                Kit::MemoryImage& background, math::Point2<int> background_position);

} // namespace vorsk::zv::gui

#pragma once
// One medal grade in the trophy room: the medal when earned, how often, and a
// tooltip from the player's record. The play field's resting medals share
// its tooltip text.
#include <cstdint>
#include <memory>
#include <string>

#include "logic/Medals.h"
#include "vorsk/app/gui/AnimationSpot.h"
#include "vorsk/app/gui/Control.h"

namespace vorsk::zv::core {
class Session;
} // namespace vorsk::zv::core

namespace vorsk::zv::gui {

class TrophyRoomMedalControl : public app::Control {
public:
  // Laid out from the medal's trophy-room section. An earned medal needs its
  // image: a missing one raises the resource manager's error.
  TrophyRoomMedalControl(app::Control* parent, core::Session* session, logic::MedalGrade medal,
                         std::uint32_t count);
  ~TrophyRoomMedalControl() override;

  // A fresh text tooltip on every hover.
  std::shared_ptr<app::Control> tooltip() const override;
  // The medal, then the count when above 1, right-aligned near the bottom
  // right corner.
  void draw(Kit::Graphics* g) override;

  logic::MedalGrade medal() const { return medal_; }
  std::uint32_t count() const { return count_; }
  const app::AnimationSpot& spot() const { return spot_; }

  // The text-table entry of the medal, earned or not, with the player's
  // figures in its placeholders; the key itself when the entry is missing.
  static std::string tooltip_text(core::Session* session, logic::MedalGrade medal, bool earned);

private:
  app::AnimationSpot spot_;
  logic::MedalGrade medal_;
  std::uint32_t count_;
  core::Session* session_;
};

} // namespace vorsk::zv::gui

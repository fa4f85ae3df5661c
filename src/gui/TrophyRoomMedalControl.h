#pragma once
// One medal grade in the trophy room. The play field's resting medals share
// its tooltip text.
#include <string>

#include "logic/Medals.h"

namespace vorsk::zv::core {
class Session;
} // namespace vorsk::zv::core

namespace vorsk::zv::gui {

class TrophyRoomMedalControl {
public:
  // The text-table entry of the medal, earned or not, with the player's
  // figures in its placeholders; the key itself when the entry is missing.
  static std::string tooltip_text(core::Session* session, logic::MedalGrade medal, bool earned);
};

} // namespace vorsk::zv::gui

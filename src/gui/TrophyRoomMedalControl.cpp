#include "gui/TrophyRoomMedalControl.h"

#include "Core/CampaignPlayer.h"
#include "Core/Profile.h"
#include "Core/ResultsManager.h"
#include "Core/Session.h"
#include "vorsk/TextParams.h"
#include "vorsk/app/gui/Skin.h"

namespace vorsk::zv::gui {

namespace {

unsigned whole_minutes(float seconds) { return static_cast<unsigned>(seconds * 0.016666668f); }

} // namespace

std::string TrophyRoomMedalControl::tooltip_text(core::Session* session, logic::MedalGrade medal,
                                                 bool earned) {
  const int k = medal.kind;
  const int g = medal.grade;
  // Without a player logged in every figure reads 0.
  boost::shared_ptr<core::CampaignPlayer> player;
  if (session != nullptr)
    if (const boost::shared_ptr<core::Profile> profile = session->profile())
      player = profile->campaign_player();
  TextParams params;
  using logic::MedalKind;
  if ((k >= 0 && k <= 15) || k == 17 || k == 18) {
    params.set_unsigned("%count%", player ? player->medal_best(k) : 0u);
  } else if (k == static_cast<int>(MedalKind::play_time)) {
    params.set_unsigned("%time%", player ? whole_minutes(player->longest_time()) : 0u);
    params.set_unsigned("%curtime%", session != nullptr ? whole_minutes(session->play_time()) : 0u);
  } else if (k == static_cast<int>(MedalKind::quick_complete_sublevels)) {
    params.set_unsigned("%count%", player && g >= 0 && g < 3 ? player->grade_best(g) : 0u);
  } else if (k == static_cast<int>(MedalKind::prize_place)) {
    std::string name;
    if (session != nullptr && g >= 0) {
      const std::vector<core::ResultEntry> results = session->game_results(3);
      if (static_cast<std::size_t>(g) < results.size()) name = results[g].name();
    }
    params.set("%name%", name.c_str());
  }
  const char* medal_name = logic::medal_name(k);
  const std::string key = "menu/trophy-room/medals/" + std::string(medal_name ? medal_name : "") +
                          std::to_string(g) + (earned ? "/@exist" : "/@not_exist");
  return app::Skin::instance()->text_with_params(key, params);
}

} // namespace vorsk::zv::gui

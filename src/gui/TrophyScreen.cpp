/*
 * Builds the trophy room once, at construction. It holds an OK button that closes the screen, then
 * one medal control per ordinary kind and grade, with counts from the logged-in player's record.
 * Then come three place medals, each held when the results entry at that rank carries the
 * profile's name. A missing controller, session, profile or player is tolerated at every step and
 * leaves the counts at zero.
 */
#include "gui/TrophyScreen.h"

#include <cstdint>
#include <string>

#include "Core/CampaignPlayer.h"
#include "Core/Profile.h"
#include "Core/ResultsManager.h"
#include "Core/Session.h"
#include "gui/SessionControllerBase.h"
#include "gui/TrophyRoomMedalControl.h"
#include "vorsk/app/ConfigValue.h"
#include "vorsk/app/gui/BasicButton.h"

namespace vorsk::zv::gui {

namespace {

// With this debug switch every medal shows as earned, except grades 1 and 2 of kinds 20 to 22.
app::ConfigValueReadOnly<bool> show_all_medals("debug/@show_all_medals", false);

constexpr int ordinary_medals = 23;
constexpr int grades = 3;
constexpr int place_medal = 23;

// The last three medals have a single grade.
std::uint32_t shown_count(const core::CampaignPlayer* player, int k, int g) {
  // In the debug view the value 2 is returned so that the count label, which needs a count above
  // 1, is drawn as well.
  if (show_all_medals.value()) return k >= 20 && k <= 22 && g != 0 ? 0 : 2;
  const int count = player != nullptr ? player->medal_count(k, g) : 0;
  // A negative count from the record is clamped to 0.
  return count > 0 ? static_cast<std::uint32_t>(count) : 0;
}

} // namespace

TrophyScreen* TrophyScreen::create(ScreenSystem* system) { return new TrophyScreen(system); }

TrophyScreen::TrophyScreen(ScreenSystem* system) : BasicScreen(system, "menu/trophy-room") {
  ok_.reset(new app::ImageTextPushButton(control(), section_path() + "/ok"));
  ok_->set_on_click([this] { on_escape(); });
  SessionControllerBase* c = controller();
  core::Session* session = c != nullptr ? c->session() : nullptr;
  boost::shared_ptr<core::Profile> profile = session != nullptr ? session->profile() : nullptr;
  boost::shared_ptr<core::CampaignPlayer> player =
      profile ? profile->campaign_player() : nullptr;
  // Reserves 23 × 3 + 3 = 72 slots, so the pushes below never reallocate.
  medals_.reserve(ordinary_medals * grades + grades);
  for (int k = 0; k < ordinary_medals; ++k)
    for (int g = 0; g < grades; ++g)
      medals_.push_back(std::make_shared<TrophyRoomMedalControl>(
          control(), session, logic::MedalGrade{k, g}, shown_count(player.get(), k, g)));
  std::vector<core::ResultEntry> top;
  // Without a session the table stays empty, so no place medal is held unless the debug switch is
  // on.
  if (session != nullptr) top = session->game_results(3);
  for (int i = 0; i < grades; ++i) {
    // Names compare byte for byte: "Ann" and "ann" are two players.
    const bool held = show_all_medals.value() ||
                      (profile && static_cast<std::size_t>(i) < top.size() &&
                       top[static_cast<std::size_t>(i)].name() == profile->name());
    medals_.push_back(std::make_shared<TrophyRoomMedalControl>(
        control(), session, logic::MedalGrade{place_medal, i}, held ? 1u : 0u));
  }
}

// Never touches the skin: it may be gone by now.
TrophyScreen::~TrophyScreen() = default;

} // namespace vorsk::zv::gui

/*
 * Builds a trophy-room control for one medal kind and grade. The constructor names its layout
 * section from the medal's name and grade. Only for a non-zero count does it load the matching
 * medal image into an animation spot. draw paints that spot, a count label when the medal was
 * earned more than once, and an optional debug outline. tooltip_text fills the placeholders of a
 * text-table entry chosen by kind, grade and earned state. The figures come from the session's
 * logged-in player, the session's play time or the results table.
 */
#include "gui/TrophyRoomMedalControl.h"

#include "Core/CampaignPlayer.h"
#include "Core/Profile.h"
#include "Core/ResultsManager.h"
#include "Core/Session.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "vorsk/TextParams.h"
#include "vorsk/app/ConfigValue.h"
#include "vorsk/app/gui/Skin.h"
#include "vorsk/app/gui/Tooltip.h"

namespace vorsk::zv::gui {

namespace {

// A debug switch read from configuration. When it is on, each medal control outlines its bounds in
// white.
app::ConfigValueReadOnly<bool> draw_control_rect("debug/@draw_control_rect", false);

const char* const count_path = "menu/trophy-room/medals/num";

std::string name_of(int kind) {
  const char* name = logic::medal_name(kind);
  // A kind without a name gives an empty string rather than building a std::string from a null
  // pointer, so keys are still formed for it.
  return name != nullptr ? name : "";
}

// Multiplies by 1/60 and truncates, so 119.5 seconds gives 1 minute and 59 seconds gives 0.
unsigned whole_minutes(float seconds) { return static_cast<unsigned>(seconds * 0.016666668f); }

} // namespace

TrophyRoomMedalControl::TrophyRoomMedalControl(app::Control* parent, core::Session* session,
                                               logic::MedalGrade medal, std::uint32_t count)
    : app::Control(parent, "menu/trophy-room/medals/" + name_of(medal.kind) + "/level" +
                               std::to_string(medal.grade)),
      medal_(medal), count_(count), session_(session) {
  // An unearned medal stops here, so no skin image is looked up for it.
  if (count_ == 0) return;
  spot_.set_animation(app::Skin::instance()->image("menu/game/medals/" + name_of(medal.kind) +
                                                   std::to_string(medal.grade)));
  spot_.restart();
  spot_.set_position(app::Point{0, 0});
}

// Never touches the skin: it may be gone by now.
TrophyRoomMedalControl::~TrophyRoomMedalControl() = default;

std::shared_ptr<app::Control> TrophyRoomMedalControl::tooltip() const {
  auto tip = std::make_shared<app::TextTooltip>("menu/trophy-room/tooltip");
  tip->set_text(tooltip_text(session_, medal_, count_ > 0));
  return tip;
}

void TrophyRoomMedalControl::draw(Kit::Graphics* g) {
  spot_.draw(g);
  const app::Size extent = size();
  // A count of 1 shows as the medal alone; only 2 or more gets a number.
  if (count_ > 1) {
    app::Skin* skin = app::Skin::instance();
    Kit::Font* font = skin->font("menu/game/medals/font");
    const app::Skin::Pair offset = skin->offset(count_path);
    const std::string text = std::to_string(count_);
    g->SetFont(font);
    g->SetColor(skin->color(count_path));
    // The x position right-aligns the text. For example, width 64, text width 10 and offset.first
    // 4 give x = 50; the baseline sits offset.second above the bottom edge.
    g->DrawString(text, extent.width - font->StringWidth(text) - offset.first,
                  extent.height - offset.second);
  }
  if (draw_control_rect.value()) {
    g->SetColor(Kit::Color(255, 255, 255));
    g->DrawRect(0, 0, extent.width, extent.height);
  }
}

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
  // Kinds 0 to 15, 17 and 18 show the player's best for that kind. Any other kind not named below
  // gets no placeholder filled at all.
  if ((k >= 0 && k <= 15) || k == 17 || k == 18) {
    params.set_unsigned("%count%", player ? player->medal_best(k) : 0u);
  } else if (k == static_cast<int>(MedalKind::play_time)) {
    params.set_unsigned("%time%", player ? whole_minutes(player->longest_time()) : 0u);
    // %curtime% comes from the session alone, so it is filled even when no player is logged in.
    params.set_unsigned("%curtime%", session != nullptr ? whole_minutes(session->play_time()) : 0u);
  } else if (k == static_cast<int>(MedalKind::quick_complete_sublevels)) {
    // The player's record is asked only for grades 0 to 2; any other grade reads 0.
    params.set_unsigned("%count%", player && g >= 0 && g < 3 ? player->grade_best(g) : 0u);
  } else if (k == static_cast<int>(MedalKind::prize_place)) {
    std::string name;
    if (session != nullptr && g >= 0) {
      // For place medals the grade is the rank: grade g shows the name at position g of the top
      // three results. The name stays empty when the table has fewer entries.
      const std::vector<core::ResultEntry> results = session->game_results(3);
      if (static_cast<std::size_t>(g) < results.size()) name = results[g].name();
    }
    params.set("%name%", name.c_str());
  }
  const std::string key = "menu/trophy-room/medals/" + name_of(k) +
                          std::to_string(g) + (earned ? "/@exist" : "/@not_exist");
  return app::Skin::instance()->text_with_params(key, params);
}

} // namespace vorsk::zv::gui

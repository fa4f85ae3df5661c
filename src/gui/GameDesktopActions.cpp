// The game desktop's answers to the logic's game actions: what the player
// sees and hears, and what the player's statistics and medal runs count.
#include <string>
#include <vector>

#include "Core/CampaignPlayer.h"
#include "Core/LevelDescriptor.h"
#include "Core/LevelResult.h"
#include "Core/Levels.h"
#include "Core/Profile.h"
#include "Core/ResultsManager.h"
#include "Core/Session.h"
#include "gui/ColourName.h"
#include "gui/EffectBuilders.h"
#include "gui/EffectRenderer.h"
#include "gui/GameDesktop.h"
#include "gui/GameDesktop_Impl_.h"
#include "gui/GameDialogs.h"
#include "gui/GameSounds.h"
#include "gui/Interface.h"
#include "gui/PortalRenderer.h"
#include "gui/ScreenSystem.h"
#include "gui/SessionControllerBase.h"
#include "gui/TextRenderer.h"
#include "logic/Ball.h"
#include "logic/GameAction.h"
#include "logic/Medals.h"
#include "logic/Tunables.h"
#include "logic/Way.h"
#include "vorsk/Log.h"
#include "vorsk/app/Sound.h"
#include "vorsk/app/gui/Skin.h"

namespace vorsk::zv::gui {

namespace {

// Medal indices of the logic's medal table.
constexpr int chain_medal = 3;
constexpr int combo_medal = 11;
constexpr int gorvaths_medal = 14;
constexpr int completing_medal = 17;
constexpr int bonuses_medal = 18;
constexpr int quick_complete_medal = 19;
constexpr int game_complete_medal = 20;
constexpr int no_continues_medal = 21;
constexpr int no_lost_life_medal = 22;
// The prize medal's grade is the table place minus one: the game_over case maps places 1, 2 and 3
// to grades 0, 1 and 2.
constexpr int prize_place_medal = 23;

// Returns null when there is no session, the session has no profile, or the profile has no
// campaign player. Every statistics and medal update below is skipped in that case, while the
// text, effects and sounds still appear.
boost::shared_ptr<core::CampaignPlayer> player_of(core::Session* session) {
  boost::shared_ptr<core::Profile> profile = session ? session->profile() : nullptr;
  return profile ? profile->campaign_player() : nullptr;
}

// A builder may make nothing (the consuming effect of colour 0).
void add_to(GameDesktop* desktop, BasicRenderer* renderer) {
  // The shared_ptr made here takes ownership of the raw pointer. A builder's result must therefore
  // be a fresh heap object that nothing else deletes.
  if (renderer != nullptr) desktop->add_renderer(boost::shared_ptr<BasicRenderer>(renderer));
}

// Looks the key up under the skin's "menu/points/" section; for example "chain" reads the text at
// "menu/points/chain".
std::string points_text(const char* key) {
  return app::Skin::instance()->text(std::string("menu/points/") + key);
}

} // namespace

// The first line is always the bare points; each further line appears only for a part the action
// carries. For example, 150 points with chain 2 and no combo give {"150", chain text + " x2"}. The
// high-speed line shows the tunable increment, not a value from the action.
std::vector<std::string> GameDesktop::Impl_::points_lines(const logic::GameActionPoints& p) {
  std::vector<std::string> lines{std::to_string(p.points)};
  if (p.chain.value > 0)
    lines.push_back(points_text("chain") + " x" + std::to_string(p.chain.value));
  if (p.combo.value > 0)
    lines.push_back(points_text("combo") + " x" + std::to_string(p.combo.value));
  if (p.indirect.value > 0)
    lines.push_back(points_text("indirect") + " x" + std::to_string(p.indirect.value));
  if (p.sniper_shot.present) lines.push_back(points_text("sniper_shot"));
  if (p.high_speed.present)
    lines.push_back(
        points_text("high-speed") + " +" +
        std::to_string(static_cast<unsigned>(logic::tunables::bonuses_high_speed_bonus_increment)));
  return lines;
}

// The floating text is shown even without a player. Chain and combo each count toward the run's
// statistics, fly their medal when the value reaches a grade, and always offer the value as the
// player's best. Indirect hits and sniper shots are counted but fly no medal here.
void GameDesktop::Impl_::on_points(const logic::GameActionPoints& p) {
  const std::vector<std::string> lines = points_lines(p);
  if (const boost::shared_ptr<core::CampaignPlayer> player = player_of(session)) {
    // Statistics are kept per play mode, so each mode's run is counted apart.
    core::SubLevelStatistics& statistics = player->run_statistics[player->mode_index()];
    if (p.chain.value > 0) {
      const auto chain = static_cast<unsigned>(p.chain.value);
      statistics.add_chain();
      statistics.update_chain_max(chain);
      // A negative grade means the value reaches no grade of that medal, so nothing flies. The
      // best is still updated on the next line.
      const int grade = logic::medal_grade(chain_medal, chain, 0);
      if (grade >= 0) fly_medal(chain_medal, grade);
      player->update_medal_best(chain_medal, chain);
    }
    if (p.combo.value > 0) {
      const auto combo = static_cast<unsigned>(p.combo.value);
      statistics.add_combo();
      statistics.update_combo_max(combo);
      const int grade = logic::medal_grade(combo_medal, combo, 0);
      if (grade >= 0) fly_medal(combo_medal, grade);
      player->update_medal_best(combo_medal, combo);
    }
    if (p.indirect.value > 0) {
      statistics.add_indirect();
      statistics.update_indirect_max(static_cast<unsigned>(p.indirect.value));
    }
    if (p.sniper_shot.present) statistics.add_sniper();
  }
  app::Skin* skin = app::Skin::instance();
  // The colour table covers the ball colours only; another one shows in the
  // skin's fallback colour rather than reading past the table.
  const char* name = p.color >= 1 && p.color <= 9 ? colour_name(p.color) : "";
  // The text is placed at the action's own point and drawn in the skin's "Points" font. Its colour
  // key is the text_colors section plus the colour's name.
  add_to(desktop, new TextRenderer(desktop, lines, Point(p.x, p.y), skin->font("Points"),
                                   skin->color(std::string("menu/game/text_colors/") + name)));
}

// The run's time is closed at the last drawn time, and the restart's game time is kept as the new
// start. last_draw_time is then moved to the restart, so the next draw measures its step from
// there.
void GameDesktop::Impl_::on_restart() {
  if (const boost::shared_ptr<core::CampaignPlayer> player = player_of(session)) {
    core::SubLevelStatistics& statistics = player->run_statistics[player->mode_index()];
    statistics.update_time(last_draw_time);
    statistics.set_last_time(game.time());
  }
  last_draw_time = game.time();
}

void GameDesktop::Impl_::show_lose_life_screen() {
  // The dialog needs both a controller and a screen system.
  SessionControllerBase* controller = controller_cell != nullptr ? controller_cell->get() : nullptr;
  if (controller != nullptr && screen_system != nullptr) {
    LoseLifeScreen* screen = controller->show_lose_life_screen();
    // Closing the dialog passes true, so on_lose_life_closed pops this same modal screen before
    // restarting.
    screen->set_close_callback([this] { on_lose_life_closed(true); });
    screen_system->push_modal_screen(screen);
    return;
  }
  // Without a screen to ask, the game would wait for ever: go on at once.
  desktop_log().entry() << "No lose-life screen; the sub-level restarts";
  on_lose_life_closed(false);
}

// Counts a spent life and clears the mode's medal-run counters, so a life lost breaks every
// running streak. It pops a screen only when one was pushed; the path without a dialog passes
// false, so an unrelated screen is not removed. Only then does the game restart.
void GameDesktop::Impl_::on_lose_life_closed(bool pop_screen) {
  if (const boost::shared_ptr<core::CampaignPlayer> player = player_of(session)) {
    player->run_statistics[player->mode_index()].add_life_spent();
    player->medal_runs[player->mode_index()].clear_counters();
  }
  if (pop_screen && screen_system != nullptr) screen_system->pop_screen();
  game.restart();
}

// Runs once when the completion fade begins. It closes the run's time, grades it for the
// quick-complete medal and counts the completed sub-level. On the campaign's final sub-level it
// also flies the end-of-game medals.
void GameDesktop::Impl_::on_level_complete_start(float fade_duration) {
  if (const boost::shared_ptr<core::CampaignPlayer> player = player_of(session)) {
    const int mode = player->mode_index();
    core::SubLevelStatistics& statistics = player->run_statistics[mode];
    core::MedalRun& run = player->medal_runs[mode];
    statistics.update_time(game.time());
    const float t = statistics.time_expend().value;
    // A faster time gives a lower grade index. Every grade from it up to 2 is counted, so one fast
    // finish also counts toward each slower grade. For example, g0 = 1 increments the counts at
    // grades 1 and 2.
    const int g0 = logic::medal_grade_by_time(quick_complete_medal, t);
    if (g0 >= 0) {
      for (int g = g0; g <= 2; ++g) {
        const std::int32_t n = run.add_count_at(static_cast<std::size_t>(g));
        // A grade's medal flies only when the count just reached is itself graded at g. Reaching a
        // higher grade index by count alone does not fly this grade.
        if (logic::medal_grade(quick_complete_medal, static_cast<unsigned>(n), 0) == g)
          fly_medal(quick_complete_medal, g);
        player->update_grade_best(g, static_cast<unsigned>(n));
      }
    }
    // The second counter counts every sub-level completed in this mode's run, whatever the time.
    const std::int32_t n = run.add_counter2();
    const int g = logic::medal_grade(completing_medal, static_cast<unsigned>(n), 0);
    if (g >= 0) fly_medal(completing_medal, g);
    player->update_medal_best(completing_medal, static_cast<unsigned>(n));

    // The game-complete medals are flown in mode 0 only, and only on the last sub-level of the
    // last level.
    if (player->mode == 0 && is_last_sub_level(player->stage())) {
      fly_medal(game_complete_medal, 0);
      if (run.no_continue()) fly_medal(no_continues_medal, 0);
      if (run.no_life_lost()) fly_medal(no_lost_life_medal, 0);
    }
  }
  // The fade runs from now to now plus the duration in game seconds.
  fade_start = game.time();
  fade_end = game.time() + fade_duration;
  // -1 marks no fading sound. A sound still playing from an earlier fade is stopped first, so at
  // most one plays.
  if (fading_sound != -1) app::stop_sound_instance(fading_sound);
  fading_sound = play_game_sound("complete_effect_start");
}

// Levels and sub-levels are compared from 0 here. With 5 levels whose last has 4 sub-levels, only
// level 4, sub-level 3 is last. No session, no levels or a last level with no sub-levels gives
// false.
bool GameDesktop::Impl_::is_last_sub_level(const core::GameStage& at) const {
  if (session == nullptr) return false;
  core::Levels& levels = session->levels();
  if (levels.size() == 0 || at.level() != static_cast<int>(levels.size()) - 1) return false;
  const core::LevelDescriptor& level = levels.get(levels.size() - 1);
  return level.sub_level_count() > 0 &&
         at.sub_level() == static_cast<int>(level.sub_level_count()) - 1;
}

// Gorvath kills and caught bonuses each grow a running count that is graded and offered as the
// best. A broken run or a missed bonus resets that count to zero. Event kinds not listed change
// nothing.
void GameDesktop::Impl_::on_medals_stats(int kind) {
  const boost::shared_ptr<core::CampaignPlayer> player = player_of(session);
  if (!player) return;
  core::MedalRun& run = player->medal_runs[player->mode_index()];
  const auto count = [&](int medal, std::int32_t n) {
    const int g = logic::medal_grade(medal, static_cast<unsigned>(n), 0);
    if (g >= 0) fly_medal(medal, g);
    player->update_medal_best(medal, static_cast<unsigned>(n));
  };
  switch (static_cast<logic::MedalsStatsEvent>(kind)) {
    case logic::MedalsStatsEvent::gorvath_destroyed:
      count(gorvaths_medal, run.add_counter0());
      break;
    case logic::MedalsStatsEvent::gorvath_run_broken:
      run.clear_counter0();
      break;
    case logic::MedalsStatsEvent::bonus_caught:
      count(bonuses_medal, run.add_counter1());
      break;
    case logic::MedalsStatsEvent::bonus_missed:
      run.clear_counter1();
      break;
    default:
      break;
  }
}

// Returns the place that add_game_result reports for this score. It returns 0 when nothing was
// recorded: no session, no profile, or a thrown exception.
int GameDesktop::Impl_::record_game_result() {
  if (session == nullptr) return 0;
  const boost::shared_ptr<core::Profile> profile = session->profile();
  if (!profile) return 0;
  try {
    return session->add_game_result(core::ResultEntry(
        profile->name(),
        boost::shared_ptr<core::LevelResultI>(new core::ScoreLevelResult(game.points(), stage))));
  } catch (const std::exception& e) {
    // The table could not be saved: the game goes on without a prize.
    desktop_log().entry() << "The game result was not recorded: " << e.what();
    return 0;
  }
}

// Each case reads its typed record with record<T>(), which may give null. A null record skips that
// case's effects, but a sound played before the check still plays.
void GameDesktop::Impl_::on_game_action(const boost::shared_ptr<logic::GameAction>& action) {
  if (!action) return;
  using T = logic::GameActionType;
  const logic::GameAction& a = *action;
  switch (static_cast<T>(a.type)) {
    case T::points:
      if (const auto* r = a.record<logic::GameActionPoints>()) on_points(*r);
      break;
    case T::consuming_balls:
      play_game_sound("ball_consuming");
      // Every non-null ball gets its own consuming effect at its position in its colour.
      if (const auto* r = a.record<logic::GameActionConsumingBalls>())
        for (const boost::shared_ptr<logic::Ball>& ball : r->balls)
          if (ball)
            if (EffectRendererSimple* e = make_consuming_effect(desktop, ball->position(),
                                                                static_cast<int>(ball->color())))
              add_to(desktop, e);
      break;
    case T::catch_bonus:
      play_game_sound("catch_bonus");
      if (const auto* r = a.record<logic::GameActionCatchBonus>()) {
        add_to(desktop, make_catch_bonus_effect(desktop, Point(r->x, r->y)));
        // Queued names are shown one at a time above the platform by update_bonus_names.
        bonus_names.push_back(r->name);
      }
      break;
    case T::restart:
      on_restart();
      break;
    case T::roll_in_finished:
      // A finished roll-in leads into the lose-life dialog, which restarts the sub-level when it
      // closes.
      show_lose_life_screen();
      break;
    case T::sequence_roll_in_complete:
      play_game_sound("sequence_roll_in_complete");
      if (const auto* r = a.record<logic::GameActionSequenceRollInComplete>())
        if (r->way != nullptr)
          add_to(desktop, make_roll_in_effect(desktop, r->way->complete_effect_position().point()));
      break;
    case T::lightning:
      if (const auto* r = a.record<logic::GameActionLightning>()) {
        play_game_sound(r->intensive ? "lightning_intensive" : "lightning");
        add_to(desktop, make_lightning_effect(desktop, Point(r->x, r->y), r->intensive));
      }
      break;
    case T::intensify:
      play_game_sound("intensify");
      if (const auto* r = a.record<logic::GameActionIntensify>())
        add_to(desktop, make_intensify_effect(desktop, Point(r->x, r->y)));
      break;
    case T::ball_free_hit:
      play_game_sound("ballfree_hit");
      break;
    case T::explosion:
      if (const auto* r = a.record<logic::GameActionExplosion>()) {
        play_game_sound(r->intensive ? "bomb_intensive" : "bomb");
        add_to(desktop, make_explosion_effect(desktop, Point(r->x, r->y), r->intensive));
      }
      break;
    case T::sequences_connection:
      play_game_sound("sequences_connection");
      break;
    case T::sequence_roll:
      if (const auto* r = a.record<logic::GameActionSequenceRoll>()) on_sequence_roll(r->speed);
      break;
    case T::shoot:
      play_game_sound("shoot");
      break;
    case T::word_complete:
      if (const boost::shared_ptr<core::CampaignPlayer> player = player_of(session))
        player->run_statistics[player->mode_index()].add_word();
      // A completed word empties the interface's letter row and counts toward the run's words.
      interface->clear_letters();
      break;
    case T::letter_activate:
      if (const auto* r = a.record<logic::GameActionLetterActivate>())
        interface->activate_letter(r->index);
      break;
    case T::level_complete_effect:
      if (const auto* r = a.record<logic::GameActionLevelCompleteEffect>()) {
        play_game_sound("complete_effect");
        const Point p(r->x, r->y);
        // Only the final effect also shows the awarded points, at the same point.
        add_to(desktop, make_level_complete_effect(desktop, r->layer, p, r->final != 0));
        if (r->final != 0) add_to(desktop, make_level_complete_points_text(desktop, p, r->points));
      }
      break;
    case T::level_complete_effect_start:
      if (const auto* r = a.record<logic::GameActionLevelCompleteEffectStart>())
        on_level_complete_start(r->duration);
      break;
    case T::head_and_tail_destroing:
      if (const auto* r = a.record<logic::GameActionHeadAndTailDestroing>()) {
        add_to(desktop, make_head_and_tail_destroying_effect(desktop, Point(r->x1, r->y1)));
        add_to(desktop, make_head_and_tail_destroying_effect(desktop, Point(r->x2, r->y2)));
      }
      break;
    case T::aiming_hit:
      if (const auto* r = a.record<logic::GameActionAimingHit>()) {
        play_game_sound(r->intensive != 0 ? "aiming_hit_intensive" : "aiming_hit");
        // This explosion goes off at the pointer's position, not at coordinates from the action.
        add_to(desktop,
               make_explosion_effect(desktop, desktop->mouse_position(), r->intensive != 0));
      }
      break;
    case T::teleportation:
      if (const auto* r = a.record<logic::GameActionTeleportation>()) {
        // The index must fall inside the portal list and name a non-null portal; anything else is
        // only logged.
        if (r->portal >= 0 && static_cast<std::size_t>(r->portal) < portals.size() &&
            portals[static_cast<std::size_t>(r->portal)])
          portals[static_cast<std::size_t>(r->portal)]->play();
        else
          desktop_log().entry() << "Teleportation through portal " << r->portal << " of "
                                << portals.size() << " ignored";
      }
      break;
    case T::medal:
      if (const auto* r = a.record<logic::GameActionMedal>()) {
        // A medal decided by the logic flies as given, and its count is offered as the best.
        fly_medal(r->kind, r->grade);
        if (const boost::shared_ptr<core::CampaignPlayer> player = player_of(session))
          player->update_medal_best(r->kind, static_cast<unsigned>(r->count));
      }
      break;
    case T::medals_stats:
      if (const auto* r = a.record<logic::GameActionMedalsStats>()) on_medals_stats(r->event);
      break;
    case T::game_over:
      // A game with no points records nothing. Places 1 to 3 fly the prize medal; place 0 (nothing
      // recorded) and lower places fly none.
      if (game.points() > 0) {
        const int r = record_game_result() - 1;
        if (r >= 0 && r <= 2) fly_medal(prize_place_medal, r);
      }
      break;
    default:
      break; // codes the desktop does not know
  }
}

} // namespace vorsk::zv::gui

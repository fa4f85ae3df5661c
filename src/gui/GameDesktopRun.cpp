// The game desktop's frame update, mission end, sounds, cursor and input.
#include <algorithm>
#include <cmath>
#include <limits>

#include "Core/CampaignPlayer.h"
#include "Core/LevelDescriptor.h"
#include "Core/LevelResult.h"
#include "Core/Levels.h"
#include "Core/Profile.h"
#include "Core/Profiles.h"
#include "Core/Session.h"
#include "Core/SubLevelDescriptor.h"
#include "Core/SubLevelSettings.h"
#include "gui/GameDesktop.h"
#include "gui/GameDesktop_Impl_.h"
#include "gui/GameSounds.h"
#include "gui/Interface.h"
#include "gui/ScreenSystem.h"
#include "logic/Ball.h"
#include "logic/GameAction.h"
#include "logic/Medals.h"
#include "logic/Mission.h"
#include "logic/Platform.h"
#include "vorsk/Log.h"
#include "vorsk/app/ConfigValue.h"
#include "vorsk/app/Events.h"
#include "vorsk/app/Sound.h"
#include "vorsk/app/gui/Skin.h"

namespace vorsk::zv::gui {

namespace {

// Minimum chain speed for the rolling sound to be heard, read from the configuration with 100 as
// its default; passed to rolling_volume as the threshold.
app::ConfigValueReadOnly<float> speed_for_sound_rolling("sequence/@speed_for_sound_rolling", 100);

constexpr int aiming_cursor = 5;
constexpr int pointer_cursor = 0;
constexpr int aiming_hit_kind = 3;
constexpr int play_time_medal = 16;

// Returns null when there is no session or no profile, so callers need only test the result.
boost::shared_ptr<core::CampaignPlayer> player_of(core::Session* session) {
  boost::shared_ptr<core::Profile> profile = session ? session->profile() : nullptr;
  return profile ? profile->campaign_player() : nullptr;
}

} // namespace

// --- Starting and stopping ----------------------------------------------------

void GameDesktop::Impl_::start_game() {
  renderers.clear();
  bonus_names.clear();
  current_bonus_name.reset();
  interface->set_bonus_word(app::Skin::instance()->text("menu/bonus_word"));
  medal_row.reset();
  // Cleared so that the new mission's end gets booked; on_mission_finished books at most once per
  // game.
  mission_booked = false;
  // Before the start: a restored game counts its points into the running
  // score as it loads.
  points_seen = 0;
  // Kept so that a failed mission can roll running_score back to its value at this start.
  score_at_start = running_score;
  game.start(creator);

  const boost::shared_ptr<core::CampaignPlayer> player = player_of(session);
  const core::GameStage at = player ? player->stage() : core::GameStage();
  // The desktop's stage is one-based: a player at level 0, sub-level 2 shows as 1, 3.
  stage.set(at.level() + 1, at.sub_level() + 1);

  last_draw_time = game.time();
  game_running = true;
  // The display shows the game's figures at once: a restored game starts
  // paused, and no frame update would copy them until it resumes.
  refresh_interface();
  interface->set_score(running_score);

  // The sub-level file's own speeds, not the scaled copies the logic runs on.
  full_volume_rolling_speed = std::numeric_limits<float>::infinity();
  if (session != nullptr && at.level() >= 0 &&
      static_cast<unsigned>(at.level()) < session->levels().size()) {
    const core::LevelDescriptor& level = session->levels().get(static_cast<unsigned>(at.level()));
    if (at.sub_level() >= 0 && static_cast<unsigned>(at.sub_level()) < level.sub_level_count()) {
      const core::SubLevelSettings& s = level.get(static_cast<unsigned>(at.sub_level())).settings();
      for (unsigned i = 0; i < s.ways_count(); ++i) {
        const logic::WaySettings& w = s.way(i);
        full_volume_rolling_speed = std::min(
            {full_volume_rolling_speed, w.speed_roll_out.max, w.speed_roll_in.max});
      }
    }
  }
}

// The sound instance keeps running at volume 0 rather than stopping; on_sequence_roll only sets
// the flag again.
void GameDesktop::Impl_::silence_rolling() {
  rolling = false;
  rolling_stop_time = 0;
  rolling_speeds.clear();
  app::set_sound_instance_volume(rolling_sound, 0);
}

void GameDesktop::Impl_::stop_game() {
  game.clear();
  // What showed the game goes with it: a stopped desktop waits in its screen
  // until the next game, and would hold the sub-level's pictures till then.
  renderers.clear();
  background.reset();
  portals.clear();
  bonus_names.clear();
  current_bonus_name.reset();
  medal_row.reset();
  game_running = false;
  if (rolling) silence_rolling();
  if (fading_sound != -1) {
    app::stop_sound_instance(fading_sound);
    fading_sound = -1;
  }
}

void GameDesktop::Impl_::pause_game() {
  game.pause();
  if (rolling) silence_rolling();
}

// --- The frame ------------------------------------------------------------------

void GameDesktop::Impl_::update() {
  // A paused game keeps its logic and play time still, but sounds, cursor and bonus names below
  // still update each frame.
  if (!is_paused()) {
    // frame_time is in milliseconds: 16 ms gives dt 0.016; without a screen system dt is 0.
    const std::uint64_t ms = screen_system != nullptr ? screen_system->frame_time() : 0;
    const float dt = static_cast<float>(ms) * 0.001f;
    game.update(dt);
    refresh_interface();
    if (session != nullptr) {
      // Adding 0 reads the total before this frame, so the medal check below sees the interval
      // this frame covered.
      const float before = session->add_play_time(0);
      const float now = session->add_play_time(dt);
      // A negative grade means no grade boundary was crossed between before and now.
      const int grade = logic::medal_grade_crossed(play_time_medal, before, now);
      if (grade >= 0) fly_medal(play_time_medal, grade);
      if (const boost::shared_ptr<core::CampaignPlayer> player = player_of(session))
        player->update_longest_time(now);
    }
    // Still true on every later frame while the mission stays finished; mission_booked keeps the
    // booking to one.
    if (game.mission() && game.mission()->is_finished())
      on_mission_finished(game.mission()->state());
  }
  update_roll_sound();
  update_fading_sound();
  update_cursor();
  update_bonus_names();
}

void GameDesktop::Impl_::on_mission_finished(int state) {
  // A finished mission stays finished; it is booked once.
  if (mission_booked) return;
  mission_booked = true;
  const boost::shared_ptr<core::CampaignPlayer> player = player_of(session);
  // Without a player the mission still counts as booked, so nothing is retried on later frames.
  if (!player) return;
  const core::GameStage at = player->stage();
  core::Levels& levels = session->levels();
  // The best result is stored under the sub-level's id, with the game's points and the one-based
  // display stage.
  if (state == logic::Mission::completed) {
    core::LevelDescriptor& level = levels.get(static_cast<unsigned>(at.level()));
    const core::SubLevelDescriptor& sub_level = level.get(static_cast<unsigned>(at.sub_level()));
    player->store_best_result(sub_level.id(), boost::shared_ptr<core::LevelResultI>(
                                                  new core::ScoreLevelResult(game.points(), stage)));
    // Statistics are kept per game mode, indexed like the medal runs and autosave slots.
    core::SubLevelStatistics& statistics = player->run_statistics[player->mode_index()];
    statistics.set_coins(game.coins());
    statistics.set_score(game.points());
    // Only mode 0 advances the campaign stage; other modes just record the result.
    if (player->mode == 0) {
      const unsigned i = level.index_of(sub_level);
      core::GameStage next = at;
      bool moves_on = true;
      // Example: in a level of 3 sub-levels, finishing sub-level 2 stores a level result and moves
      // to sub-level 0 of the next level; in the last level the stage stays put and single mode
      // unlocks.
      if (i + 1 < level.sub_level_count()) {
        next.set(at.level(), at.sub_level() + 1);
      } else {
        player->store_best_result(level.id(),
                                  boost::shared_ptr<core::LevelResultI>(new core::ScoreLevelResult()));
        if (levels.index_of(level) + 1 < levels.size()) {
          next.set(at.level() + 1, 0);
        } else {
          moves_on = false;
          player->set_single_mode_unlocked(true);
        }
      }
      if (moves_on) {
        player->set_campaign_flag(true);
        // Lives, coins, points and letters carry over into the next stage's game.
        const boost::shared_ptr<logic::GameStats> stats = game.get_stats();
        core::CampaignCarry carry;
        carry.lives = stats->lives;
        carry.coins = stats->coins;
        carry.points = stats->points;
        carry.letters.assign(stats->letters.begin(), stats->letters.end());
        player->set_campaign_carry(carry);
      }
      player->set_stage(next);
    }
    if (mission_complete_callback) mission_complete_callback();
  } else if (state == logic::Mission::failed) {
    // The failed attempt's points leave the running score.
    running_score = score_at_start;
    points_seen = 0;
    player->set_campaign_flag(false);
    player->medal_runs[player->mode_index()].clear_counters();
    if (mission_failed_callback) mission_failed_callback();
  }
  // Profiles are saved after any booked end, whatever the state, as long as a player exists.
  session->profiles()->try_save();
}

// --- Sounds -----------------------------------------------------------------------

void GameDesktop::Impl_::on_sequence_roll(float speed) {
  // Speeds collect until the next update_roll_sound, which uses the largest; each report keeps the
  // sound alive for 0.5 more of game time.
  rolling_speeds.push_back(speed);
  rolling_stop_time = game.time() + 0.5f;
  rolling = true;
}

// Linear between threshold and full volume speed: threshold 100, full 300, top 200 gives (200 -
// 100) / 200 = 0.5, so 50.
int GameDesktop::Impl_::rolling_volume(float top, float threshold, float full_volume_speed) {
  const float span = full_volume_speed - threshold;
  // No range to scale over: the sound is full or silent.
  if (!(span > 0)) return top > threshold ? 100 : 0;
  const float v = std::clamp((top - threshold) / span, 0.0f, 1.0f);
  // A NaN top passes through std::clamp unchanged and is turned into silence here.
  return std::isnan(v) ? 0 : static_cast<int>(v * 100);
}

void GameDesktop::Impl_::update_roll_sound() {
  if (!rolling) return;
  if (!rolling_speeds.empty()) {
    const float top = *std::max_element(rolling_speeds.begin(), rolling_speeds.end());
    app::set_sound_instance_volume(
        rolling_sound, rolling_volume(top, speed_for_sound_rolling, full_volume_rolling_speed));
    rolling_speeds.clear();
  }
  // Once reports stop, the sound goes silent when game time passes the last report plus 0.5.
  if (game.time() > rolling_stop_time) silence_rolling();
}

// The fading sound's value falls linearly from 1 at fade_start to 0 at fade_end: start 10, end 12,
// time 11 gives 0.5. At fade_end it is stopped and released.
void GameDesktop::Impl_::update_fading_sound() {
  if (fading_sound == -1) return;
  const float t = game.time();
  if (t >= fade_end) {
    app::stop_sound_instance(fading_sound);
    fading_sound = -1;
    return;
  }
  const float span = fade_end - fade_start;
  // A paused game sets the value to 0 without stopping the instance; a time before fade_start
  // would exceed 1 and is clamped.
  const double value = is_paused() || !(span > 0) ? 0.0 : (fade_end - t) / span;
  app::set_sound_instance_value(fading_sound, std::clamp(value, 0.0, 1.0));
}

// --- The cursor -------------------------------------------------------------------

void GameDesktop::Impl_::update_cursor() {
  if (screen_system == nullptr) return;
  bool aiming = false;
  // Aiming needs a running game, a loaded ball of aiming_hit_kind and a cursor outside the
  // interface.
  if (!is_paused() && game.platform()) {
    const logic::Ball* ball = game.platform()->loaded().get();
    const math::Point2<int> p = screen_system->cursor_position();
    aiming = ball != nullptr && ball->kind() == aiming_hit_kind &&
             !interface->contains(app::Point{p.x, p.y});
  }
  // The pointer is restored only when the aiming cursor is showing, so a cursor set elsewhere is
  // left alone.
  if (aiming)
    screen_system->set_cursor(aiming_cursor);
  else if (screen_system->cursor() == aiming_cursor)
    screen_system->set_cursor(pointer_cursor);
}

// --- Input ------------------------------------------------------------------------

app::EventResult GameDesktop::Impl_::process(const app::events::Event& event) {
  if (const auto* key = dynamic_cast<const app::KeyPressEvent*>(&event)) {
    // A key already taken by another handler is ignored.
    if (event.processed_by() != nullptr) return false;
    switch (key->key()) {
    case 27:
      // This key is consumed only when an escape callback exists; the other keys act and still
      // return false, so the event passes on.
      if (!escape_callback) return false;
      escape_callback();
      return true;
    case 32:
      if (pause_callback) pause_callback();
      return false;
    case 113:
      try_save_game();
      return false;
    case 114:
      load_game();
      return false;
    default:
      return false;
    }
  }
  if (const auto* move = dynamic_cast<const app::PositionEvent*>(&event)) {
    // Only the horizontal position moves the platform; a paused game ignores moves, fire and ball
    // change.
    if (event.processed_by() != nullptr || is_paused()) return false;
    game.move_platform(static_cast<float>(move->position().x));
    return true;
  }
  if (dynamic_cast<const app::SelectPressEvent*>(&event) != nullptr) {
    if (event.processed_by() != nullptr || is_paused()) return false;
    game.fire();
    return true;
  }
  if (dynamic_cast<const app::ContextPressEvent*>(&event) != nullptr) {
    if (event.processed_by() != nullptr || is_paused()) return false;
    game.change_ball();
    return true;
  }
  return false;
}

// --- GameDesktop --------------------------------------------------------------------

app::EventResult GameDesktop::accepts(const app::events::Event& event) {
  // Accepts more kinds than process handles; releases, wheel and char events are accepted and then
  // answered false.
  const app::events::Event* e = &event;
  return dynamic_cast<const app::PositionEvent*>(e) || dynamic_cast<const app::SelectPressEvent*>(e) ||
         dynamic_cast<const app::SelectReleaseEvent*>(e) ||
         dynamic_cast<const app::ContextPressEvent*>(e) ||
         dynamic_cast<const app::ContextReleaseEvent*>(e) || dynamic_cast<const app::WheelEvent*>(e) ||
         dynamic_cast<const app::MiddlePressEvent*>(e) ||
         dynamic_cast<const app::MiddleReleaseEvent*>(e) || dynamic_cast<const app::CharEvent*>(e) ||
         dynamic_cast<const app::KeyPressEvent*>(e) || dynamic_cast<const app::KeyReleaseEvent*>(e);
}

app::EventResult GameDesktop::process(const app::events::Event& event) { return impl_->process(event); }

void GameDesktop::draw(Kit::Graphics* g) { impl_->draw(g); }

void GameDesktop::update() { impl_->update(); }
void GameDesktop::start_game() { impl_->start_game(); }
void GameDesktop::stop_game() { impl_->stop_game(); }
void GameDesktop::pause_game() { impl_->pause_game(); }
// Resumes the logic only; the rolling sound returns with the next chain speed report.
void GameDesktop::resume_game() { impl_->game.resume(); }
bool GameDesktop::is_paused() const { return impl_->is_paused(); }
// A reference to the one-based display stage, which start_game and load_game overwrite.
core::GameStage& GameDesktop::stage() { return impl_->stage; }

void GameDesktop::autosave() {
  // A failed restore leaves a game without a mission.
  if (!impl_->game_running || !impl_->game.mission() ||
      impl_->game.mission()->state() != logic::Mission::running)
    return;
  // A save failure is logged and told to the player, not raised, so autosaving never stops play.
  impl_->try_save_game();
}

bool GameDesktop::load_game() { return impl_->load_game(); }

void GameDesktop::set_escape_callback(const boost::function<void()>& callback) {
  impl_->escape_callback = callback;
  // The interface's menu button runs the same callback as the escape key.
  impl_->interface->set_menu_callback(callback);
}
void GameDesktop::set_pause_callback(const boost::function<void()>& callback) {
  impl_->pause_callback = callback;
}
void GameDesktop::set_mission_complete_callback(const boost::function<void()>& callback) {
  impl_->mission_complete_callback = callback;
}
void GameDesktop::set_mission_failed_callback(const boost::function<void()>& callback) {
  impl_->mission_failed_callback = callback;
}

void GameDesktop::on_game_action(boost::shared_ptr<logic::GameAction> action) {
  impl_->on_game_action(action);
}

Interface& GameDesktop::interface() const { return *impl_->interface; }

} // namespace vorsk::zv::gui

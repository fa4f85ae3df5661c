#pragma once
// The game desktop's state and the operations of its renderer factory and
// medal row.
#include <list>
#include <memory>
#include <string>
#include <vector>

#include <boost/function.hpp>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "Core/GameStage.h"
#include "gui/GameDesktop.h"
#include "gui/MedalRow.h"
#include "gui/SimpleGameCreator.h"
#include "logic/Game.h"
#include "vorsk/math/Point2.h"

namespace Kit {
class Image;
} // namespace Kit

namespace vorsk::zv::logic {
class Ball;
class GameActionPoints;
class Platform;
} // namespace vorsk::zv::logic

namespace vorsk {
class LogChannel;
} // namespace vorsk

namespace vorsk::zv::gui {

// The desktop's one log channel, shared by its source files.
LogChannel& desktop_log();

class AnimatedObjRenderer;
class EffectRendererShining;
class EffectRendererTail;
class GlowingObjRenderer;
class GorvathRegionRenderer;
class ObjRenderer;
class ObjectPropertyImage;
class PlatformRenderer;
class TextRenderer;

using RendererList = std::list<boost::shared_ptr<BasicRenderer>>;

class GameDesktop::Impl_ {
public:
  using Point = math::Point2<float>;

  Impl_(GameDesktop* desktop, ScreenSystem* screen_system, ControllerCell* controller_cell);
  ~Impl_();
  Impl_(const Impl_&) = delete;
  Impl_& operator=(const Impl_&) = delete;

  // --- Running the game ----------------------------------------------------
  void start_game();
  void stop_game();
  void pause_game();
  bool is_paused() const { return game.is_paused(); }
  void update();
  // Books a finished mission (1 complete, 2 failed) into the player, once
  // per mission.
  void on_mission_finished(int state);
  void update_roll_sound();
  // The rolling sound's volume in percent for the fastest chain's speed.
  static int rolling_volume(float top, float threshold, float full_volume_speed);
  void update_fading_sound();
  void update_cursor();
  // A chain reported its speed this frame.
  void on_sequence_roll(float speed);
  void silence_rolling();
  app::EventResult process(const app::events::Event& event);
  // --- Game actions -----------------------------------------------------------
  // Every code 0 to 22 turns into renderers, sounds, statistics and medals;
  // other codes are ignored.
  void on_game_action(const boost::shared_ptr<logic::GameAction>& action);
  // The points pop-up's lines, from the points down to the high-speed bonus.
  static std::vector<std::string> points_lines(const logic::GameActionPoints& p);
  void on_points(const logic::GameActionPoints& p);
  // Books the attempt's play time after the logic restarted the sub-level.
  void on_restart();
  // Asks the lose-life screen hook; without one the sub-level restarts now.
  void show_lose_life_screen();
  // The lose-life screen closed: a life is spent, the run's counters clear,
  // the screen goes (when one was shown) and the sub-level restarts.
  void on_lose_life_closed(bool pop_screen);
  void on_level_complete_start(float fade_duration);
  bool is_last_sub_level(const core::GameStage& at) const;
  void on_medals_stats(int kind);
  // Adds the game's points to the session's results table; the place from 1,
  // 0 when nothing was recorded.
  int record_game_result();

  // --- Drawing --------------------------------------------------------------
  void draw(Kit::Graphics* g);
  void draw_ways(Kit::Graphics* g);
  void draw_stats(Kit::Graphics* g);
  void draw_medal_stats(Kit::Graphics* g);
  void update_bonus_names();
  void refresh_interface();

  // --- The running-game save ------------------------------------------------
  // The file of the logged-in player and game mode; empty without one.
  std::string save_path() const;
  // Whole or not at all: the previous save survives a failed write. Raises
  // the stream's failure. Writes nothing over a held file.
  void save_game();
  // save_game, with a failure logged and told to the player instead of
  // raised: play goes on.
  void try_save_game();
  // False when there is no save or it cannot be read; the game is then left
  // as it was. A save that cannot be read is copied aside ("<file>.damaged",
  // or a numbered name when that is taken) and the player is told;
  // `kept_aside` says whether the copy was made. One that cannot be opened,
  // or not copied aside, is held for the run.
  bool load_game(bool* kept_aside = nullptr);

  // --- Renderer factory ---------------------------------------------------
  // Properties and renderers for a new object, by its class; an expired
  // object gets nothing.
  void create_renderer(boost::weak_ptr<logic::Obj> obj);
  // Drops every renderer of the object and makes them again.
  void recreate_renderer(logic::Obj* obj);

  boost::shared_ptr<ObjectPropertyImage> attach_image_property(logic::Obj& obj,
                                                               const std::string& resource_id,
                                                               int rotation_strip);
  void attach_shadow(logic::Obj& obj, const std::string& resource_id, Point offset);
  void attach_shadow(logic::Obj& obj, const std::string& resource_id, Point offset, Point target,
                     float speed);
  // Only plain balls have a shadow.
  void attach_ball_shadow(logic::Ball& ball);
  void attach_platform_shadow(logic::Platform& platform);
  // The sliding shadow of a falling bonus named name.
  void attach_shadow_property(logic::Obj& obj, const std::string& name);

  boost::shared_ptr<ObjRenderer> add_obj_renderer(const boost::weak_ptr<logic::Obj>& obj,
                                                  bool additive, float rotation_speed);
  boost::shared_ptr<AnimatedObjRenderer> add_animated_obj_renderer(
      const boost::weak_ptr<logic::Obj>& obj, Kit::Image* strip, bool play_once, float play_time);
  boost::shared_ptr<GlowingObjRenderer> add_glowing_obj_renderer(
      const boost::weak_ptr<logic::Obj>& obj, float rotation_speed, Kit::Image* glow_a,
      Kit::Image* glow_b, float glow_play_time, bool additive);
  boost::shared_ptr<PlatformRenderer> add_platform_renderer(
      const boost::weak_ptr<logic::Obj>& platform);
  boost::shared_ptr<GorvathRegionRenderer> add_gorvath_region_renderer(
      const boost::weak_ptr<logic::Obj>& region);
  boost::shared_ptr<EffectRendererTail> add_tail_effect(const boost::weak_ptr<logic::Obj>& obj,
                                                        float x_range, float y_range);
  boost::shared_ptr<EffectRendererShining> add_shining_effect(
      const boost::weak_ptr<logic::Obj>& obj, float radius, int max_stars);

  // --- Medal row ----------------------------------------------------------
  // Books the medal in the player and sends it flying to its cell (a new
  // kind takes the next place of the row).
  void fly_medal(int medal, int grade);
  // A flying medal reached its cell: the resting one counts it, or it comes
  // to rest there.
  void on_medal_arrived(int medal, int grade);

  GameDesktop* desktop;
  ScreenSystem* screen_system;
  ControllerCell* controller_cell;
  core::Session* session;
  std::unique_ptr<Interface> interface;
  boost::function<void()> escape_callback;
  boost::function<void()> pause_callback;
  bool game_running = false;
  logic::Game game;
  float last_draw_time = 0;
  float full_volume_rolling_speed = 0;
  SimpleGameCreator creator;
  RendererList renderers;
  std::vector<boost::shared_ptr<PortalRenderManager>> portals;
  float rolling_stop_time = 0;
  bool rolling = false;
  int rolling_sound = -1;
  std::vector<float> rolling_speeds;
  float fade_start = 0;
  float fade_end = 0;
  int fading_sound = -1;
  boost::shared_ptr<BasicRenderer> background;
  boost::function<void()> mission_complete_callback;
  boost::function<void()> mission_failed_callback;
  core::GameStage stage;
  int points_seen = 0;
  int running_score = 0;
  int score_at_start = 0;
  MedalRow medal_row;
  std::list<std::string> bonus_names;
  boost::weak_ptr<TextRenderer> current_bonus_name;
  // Set when the running mission's end was booked; a new game clears it.
  bool mission_booked = false;

private:
  void create_ball_renderer(const boost::shared_ptr<logic::Obj>& obj, logic::Ball& ball);
  void create_bonus_renderer(const boost::shared_ptr<logic::Obj>& obj);
  template <class R>
  boost::shared_ptr<R> append(R* renderer);
};

} // namespace vorsk::zv::gui

/*
 * Implements the player's shooter, which keeps at most one ball in loaded_ and moves it along
 * whenever the platform is placed. update loads a ball through the Game when may_load allows, and
 * fire either hands the ball to a new flying BallFree or, for lightning and aiming-hit balls, runs
 * a ball query at once. A cooldown in next_fire_time_ spaces the shots. The bonus paths
 * (load_special, set_ball, drop_ball, take_ball) replace or release the loaded ball, removing it
 * from the game when it is lost.
 */
#include "logic/Platform.h"

#include <algorithm>
#include <cmath>

#include "logic/Ball.h"
#include "logic/BallFree.h"
#include "logic/BallKind.h"
#include "logic/FindBalls.h"
#include "logic/Game.h"
#include "logic/GameAction.h"
#include "logic/GameBonuses.h"
#include "logic/PowerBalls.h"
#include "logic/Tunables.h"
#include "vorsk/Ptr.h"

namespace vorsk::zv::logic {
namespace {

// The platform's own layer, and the layer change_ball and load_special give to the ball it holds.
constexpr int platform_layer = 2000;
constexpr int loaded_layer = 3000;

} // namespace

Platform::Platform() : Obj(Point(0, 0), platform_layer) {}

// Example: rail 100..300 at y 500 puts the centre at (200, 500).
void Platform::set_position(float y, float left, float right) {
  rail_left_ = left;
  rail_right_ = right;
  place(Point((left + right) / 2, y));
}

// Example: on a rail of 100..300, x 350 stops at 300 and x 40 at 100.
void Platform::move_to(float x) {
  x = std::max(x, rail_left_);
  x = std::min(x, rail_right_);
  place(Point(x, position().y));
}

// Every move goes through here, so the loaded ball is shifted by platform_ball_shift in y and
// keeps the platform's x.
void Platform::place(Point p) {
  Obj::set_position(p);
  if (loaded_) loaded_->set_position(Point(p.x, p.y + tunables::platform_ball_shift.value()));
}

// Loading waits for the rules' shoot-blocking time and for the playing phase.
bool Platform::may_load() const {
  const Game* g = game();
  return g && g->time() >= g->rules().time_block_shoot && g->phase() == playing;
}

// The ball is loaded, updated, and only then given up when the phase is no longer playing, so it
// is removed from the game after its last update.
void Platform::update(float dt) {
  Game* g = game();
  if (!g) return;
  if (!loaded_ && may_load()) change_ball();
  if (loaded_) loaded_->update_all(dt);
  if (g->phase() != playing && loaded_) {
    g->remove_obj(loaded_);
    loaded_.reset();
  }
}

void Platform::change_ball() {
  if (!may_load()) return;
  game()->load_platform_ball(loaded_);
  if (loaded_) {
    place(position());
    loaded_->set_layer(loaded_layer);
  }
}

// No game, no ball, a phase other than playing or a cooldown still running makes the call do
// nothing.
void Platform::fire() {
  Game* g = game();
  if (!g || g->phase() != playing || !loaded_ || g->time() < next_fire_time_) return;
  switch (static_cast<BallKind>(loaded_->kind())) {
    case BallKind::lightning:
      // A failed special fire returns before the reset below, so the ball stays loaded and no
      // cooldown starts.
      if (!fire_lightning()) return;
      break;
    case BallKind::aiming_hit:
      if (!fire_aiming_hit()) return;
      break;
    default: {
      g->emit(make_game_action(GameActionType::shoot));
      const float speed = tunables::platform_ball_speed.value();
      // The kind is read before add_shot, since the shot takes over the loaded ball.
      const bool plain = loaded_->kind() == static_cast<int>(BallKind::plain);
      g->add_shot(boost::shared_ptr<BallFree>(
          new BallFree(g, loaded_, SpeedRecord(speed, speed, 0), Point(0, -1), true, 0,
                       boost::weak_ptr<GorvathRegion>(), boost::weak_ptr<GorvathRegion>())));
      if (plain) g->bonuses().end_shot();
      break;
    }
  }
  loaded_.reset();
  // Example: fired at time 10 with platform_time_ball 0.5, the next shot is allowed from 10.5.
  next_fire_time_ = g->time() + tunables::platform_time_ball.value();
}

bool Platform::fire_lightning() {
  Game* g = game();
  const BallLightning* ball = dynamic_cast<const BallLightning*>(loaded_.get());
  if (!ball) return false;
  g->emit(make_game_action<GameActionLightning>(GameActionType::lightning, ball->position().x,
                                                ball->position().y, ball->intensive()));
  const float w = ball->width();
  const float x = position().x;
  AreaRect strip;
  // The strip is centred on the platform and clipped to the field; x 20 and width 60 give left 0
  // and right 50, from the top down to the platform's height.
  strip.left = std::max(0.0f, x - w / 2);
  strip.right = std::min(g->rules().field_width, x + w / 2);
  strip.top = 0;
  strip.bottom = position().y;
  FindBallsInRect_WithOutEntryWay query(g, strip);
  query.run();
  query.consume();
  g->remove_obj(loaded_);
  return true;
}

bool Platform::fire_aiming_hit() {
  Game* g = game();
  const BallAimingHit* ball = dynamic_cast<const BallAimingHit*>(loaded_.get());
  if (!ball) return false;
  FindBallsInCircle_WithOutEntryWay query(g, g->aim_point(), ball->radius());
  query.run();
  // When no ball on the main way is inside the circle the ball is kept and nothing is emitted.
  if (!query.found_on_main_way()) return false;
  g->emit(
      make_game_action<GameActionAimingHit>(GameActionType::aiming_hit, ball->intensive() ? 1 : 0));
  query.consume();
  g->remove_obj(loaded_);
  return true;
}

bool Platform::contains(Point p) const {
  return std::fabs(p.x - position().x) <= tunables::platform_width.value() / 2 &&
         std::fabs(p.y - position().y) <= tunables::platform_height.value() / 2;
}

void Platform::load_special(int kind) {
  // The same kind loaded is only intensified; the ball stays even when intensify reports it
  // already was.
  if (loaded_ && loaded_->kind() == kind) {
    if (BallBonus* special = dynamic_cast<BallBonus*>(loaded_.get()))
      special->intensify_and_announce();
    return;
  }
  using Make = Ball* (*)();
  static const Make makers[] = {
      nullptr,
      [] { return static_cast<Ball*>(new BallBomb(loaded_layer)); },
      [] { return static_cast<Ball*>(new BallLightning(loaded_layer)); },
      [] { return static_cast<Ball*>(new BallAimingHit(loaded_layer)); },
  };
  // The makers are indexed by kind, so only 1..3 pass; index 0 is never used.
  if (kind < 1 || kind > 3) return;
  const boost::shared_ptr<Ball> ball(makers[kind]());
  if (Game* g = game()) g->add_obj(ball);
  set_ball(ball);
}

void Platform::set_ball(const boost::shared_ptr<Ball>& ball) {
  // The old ball leaves the game only when the platform is in one.
  if (loaded_ && game()) game()->remove_obj(loaded_);
  loaded_ = ball;
  place(position());
}

void Platform::drop_ball() {
  if (loaded_) {
    if (game()) game()->remove_obj(loaded_);
    loaded_.reset();
  }
  // The cooldown is cleared, so the next loaded ball can fire at once.
  next_fire_time_ = 0;
}

// The ball is handed over without being removed from the game.
boost::shared_ptr<Ball> Platform::take_ball() {
  boost::shared_ptr<Ball> b;
  b.swap(loaded_);
  return b;
}

Ball* Platform::current_ball() const {
  if (!may_load()) return nullptr;
  return game()->next_ball_for_platform();
}

bool Platform::is_intensified() const {
  return game() && game()->bonuses().is_intensifier_active();
}

// After loading, the saved ball is relinked and added to the game that the platform itself was
// relinked to.
void Platform::on_loaded() {
  Game* g = game();
  if (loaded_ && g) {
    loaded_->relink(g);
    g->add_obj(loaded_);
  }
}

// The field order here must match load field for field.
void Platform::save(io::OStream& out) const {
  out.write_byte(std::uint8_t(0));
  Obj::save(out);
  io::write_shared(out, loaded_);
  out.write_int32(next_fire_time_);
  out.write_int32(rail_left_);
  out.write_int32(rail_right_);
}

void Platform::load(io::IStream& in) {
  std::uint8_t version = 0;
  io::read_byte(in, version);
  Obj::load(in);
  io::read_shared(in, loaded_);
  io::read_int32(in, next_fire_time_);
  io::read_int32(in, rail_left_);
  io::read_int32(in, rail_right_);
}

} // namespace vorsk::zv::logic

/*
 * Implements the placeholder ball and the three special balls. A BallEmpty holds a weak link to
 * the shot flying into its slot and tells that shot when it passes a portal or is destroyed. The
 * special balls share BallBonus, whose intensify_and_announce calls the subclass's intensify and,
 * on success, sets the shared intensive_ flag and announces the change; each subclass keeps only
 * the size it uses.
 */
#include "logic/PowerBalls.h"

#include "logic/BallFree.h"
#include "logic/Game.h"
#include "logic/GameAction.h"
#include "logic/Sequence.h"
#include "logic/Tunables.h"
#include "vorsk/Ptr.h"

namespace vorsk::zv::logic {
namespace {

// Special balls carry the empty colour.
BallType special(BallKind kind) {
  return BallType(static_cast<int>(kind), static_cast<int>(Color::empty));
}

} // namespace

// --- Placeholder ---------------------------------------------------------------

BallEmpty::BallEmpty() {
  // Colour -1 marks a default-built placeholder before load fills it.
  set_type(BallType(static_cast<int>(BallKind::plain), -1));
  set_roll_direction(1);
}

BallEmpty::BallEmpty(Point position, const boost::weak_ptr<BallFree>& shot)
    : Ball(position, -1, special(BallKind::plain)), shot_(shot) {}

BallEmpty::~BallEmpty() {
  // The placeholder has usually left the game by now; the shot knows it.
  if (boost::shared_ptr<BallFree> s = shot_.lock()) s->finish();
}

void BallEmpty::on_portal() {
  if (boost::shared_ptr<BallFree> s = shot_.lock()) s->arrive_soon();
}

void BallEmpty::save(io::OStream& out) const {
  out.write_byte(std::uint8_t(0));
  Ball::save(out);
  io::write_weak(out, shot_);
}

void BallEmpty::load(io::IStream& in) {
  std::uint8_t version = 0;
  io::read_byte(in, version);
  Ball::load(in);
  io::read_weak(in, shot_);
}

// --- Special balls -------------------------------------------------------------

BallBonus::BallBonus(int layer, BallKind kind) : Ball(Point(0, 0), layer, special(kind)) {}

// Expects the ball to be in a game: on success game() is used without a check.
bool BallBonus::intensify_and_announce() {
  const bool done = intensify();
  if (done) {
    intensive_ = true;
    Game* g = game();
    g->obj_changed(this);
    g->emit(make_game_action<GameActionIntensify>(GameActionType::intensify, position().x,
                                                  position().y));
  }
  return done;
}

void BallBonus::save(io::OStream& out) const {
  out.write_byte(std::uint8_t(0));
  Ball::save(out);
  out.write_byte(std::uint8_t(intensive_ ? 1 : 0));
}

void BallBonus::load(io::IStream& in) {
  std::uint8_t version = 0;
  io::read_byte(in, version);
  Ball::load(in);
  io::read_byte(in, intensive_);
}

BallBomb::BallBomb() {}

BallBomb::BallBomb(int layer)
    : BallBonus(layer, BallKind::bomb), radius_(tunables::special_balls_radius_explosion.value()) {}

// A second call returns false and leaves the radius as it is.
bool BallBomb::intensify() {
  if (intensive_) return false;
  radius_ = tunables::special_balls_radius_explosion_intensive.value();
  return true;
}

// Only emits the action; no ball is removed here.
void BallBomb::explode() {
  Game* g = game();
  g->emit(make_game_action<GameActionExplosion>(GameActionType::explosion, position().x,
                                                position().y, intensive_));
}

void BallBomb::save(io::OStream& out) const {
  out.write_byte(std::uint8_t(0));
  BallBonus::save(out);
  out.write_int32(radius_);
}

void BallBomb::load(io::IStream& in) {
  std::uint8_t version = 0;
  io::read_byte(in, version);
  BallBonus::load(in);
  io::read_int32(in, radius_);
}

BallLightning::BallLightning() {}

BallLightning::BallLightning(int layer)
    : BallBonus(layer, BallKind::lightning),
      width_(tunables::special_balls_width_lightning.value()) {}

bool BallLightning::intensify() {
  if (intensive_) return false;
  width_ = tunables::special_balls_width_lightning_intensive.value();
  return true;
}

void BallLightning::save(io::OStream& out) const {
  out.write_byte(std::uint8_t(0));
  BallBonus::save(out);
  out.write_int32(width_);
}

void BallLightning::load(io::IStream& in) {
  std::uint8_t version = 0;
  io::read_byte(in, version);
  BallBonus::load(in);
  io::read_int32(in, width_);
}

BallAimingHit::BallAimingHit() {}

BallAimingHit::BallAimingHit(int layer) : BallBonus(layer, BallKind::aiming_hit) {}

// Changes no state: radius() reads intensive_, which intensify_and_announce sets, so nothing
// beyond BallBonus needs saving.
bool BallAimingHit::intensify() { return !intensive_; }

float BallAimingHit::radius() const {
  return intensive_ ? tunables::special_balls_radius_aiming_hit_intensive.value()
                    : tunables::special_balls_radius_aiming_hit.value();
}

} // namespace vorsk::zv::logic

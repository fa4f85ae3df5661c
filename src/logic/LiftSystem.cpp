/*
 * Owns one lift and one door and drives them as a pair. place sets both positions, add links the
 * two and hands them to the game, and launch starts the lift and opens the door. update steps the
 * door before the lift in each frame.
 */
#include "logic/LiftSystem.h"

#include "logic/Ball.h"
#include "logic/Game.h"
#include "logic/Sequence.h"
#include "logic/Tunables.h"
#include "vorsk/Ptr.h"

namespace vorsk::zv::logic {

LiftSystem::LiftSystem(Game* game) : game_(game), lift_(new Lift), door_(new Door) {}

void LiftSystem::place(math::Point2<float> point) {
  // The door's centre sits half a door height below the ball resting at the top.
  door_->set_position(math::Point2<float>(
      point.x, point.y + Ball::radius() + tunables::lift_system_door_height_for_door.value() / 2));
  lift_->place(point);
}

void LiftSystem::add() {
  door_->link(lift_);
  lift_->set_door(door_);
  game_->add_obj(door_);
  game_->add_obj(lift_);
}

void LiftSystem::remove() {
  game_->remove_obj(door_);
  game_->remove_obj(lift_);
}

void LiftSystem::reset() {
  door_->reset();
  lift_->reset();
}

void LiftSystem::update(float dt) {
  door_->update(dt);
  lift_->update(dt);
}

void LiftSystem::launch(const std::vector<Color>& colors) {
  lift_->launch(colors);
  door_->open();
}

// Busy until both the door is closed and the lift is idle.
bool LiftSystem::busy() const { return !(door_->is_closed() && lift_->state() == Lift::idle); }

int LiftSystem::ball_count() const {
  const Sequence* s = lift_->sequence();
  return s ? static_cast<int>(s->size()) : 0;
}

Ball* LiftSystem::first_ball() const {
  const Sequence* s = lift_->sequence();
  return s ? s->front_ball() : nullptr;
}

void LiftSystem::save(io::OStream& out) const {
  out.write_byte(std::uint8_t(0));
  io::write_shared(out, lift_);
  io::write_shared(out, door_);
}

void LiftSystem::load(io::IStream& in) {
  std::uint8_t version = 0;
  io::read_byte(in, version);
  boost::shared_ptr<Lift> lift;
  boost::shared_ptr<Door> door;
  io::read_shared(in, lift);
  io::read_shared(in, door);
  // After a failed read, the current lift and door stay as they are and nothing is added.
  if (!in.good() || !lift || !door) return;
  lift_ = lift;
  door_ = door;
  // Both are relinked to the game before they are added to it.
  lift_->relink(game_);
  door_->relink(game_);
  game_->add_obj(lift_);
  game_->add_obj(door_);
}

} // namespace vorsk::zv::logic

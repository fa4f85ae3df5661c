#pragma once
// The lift under the middle of the contour and the door above it: the lift
// builds a column of ordered balls under the field, pushes it up through the
// opened door and hands each ball reaching the top to the game; then it goes
// down and the door closes behind it.
#include <cstdint>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "logic/Color.h"
#include "logic/Obj.h"

namespace vorsk::zv::logic {

class Door;
class Sequence;

class Lift : public Obj {
public:
  enum State : std::int32_t { idle = 0, raising = 1, lowering = 2 };

  Lift();

  // Version byte 0; the Obj body; state; top; x, rest_y; chain; door.
  void save(io::OStream& out) const override;
  void load(io::IStream& in) override;

  // The top of the lift way: balls leave the lift there.
  void place(math::Point2<float> point);
  // A column of these colours, the first at the top, under the field's
  // bottom edge; the game takes it into its chains.
  void launch(const std::vector<Color>& colors);
  // Only the lift system calls it: raises the column, hands balls over at
  // the top, goes down when it is empty.
  void update(float dt) override;
  // Idle, or lowering and back below the door.
  bool is_home() const;
  void set_door(const boost::shared_ptr<Door>& door);
  void reset();

  State state() const { return static_cast<State>(state_); }
  math::Point2<float> top() const { return top_; }
  float x() const { return x_; }
  float rest_y() const { return rest_y_; }
  Sequence* sequence() const;
  const boost::shared_ptr<Door> door() const { return door_.lock(); }

private:
  // The chain is done with (emptied or gone): down it goes.
  void finish_raising();

  std::int32_t state_ = idle;
  math::Point2<float> top_;
  float x_ = 0;
  float rest_y_ = 0;
  boost::weak_ptr<Sequence> sequence_;
  boost::weak_ptr<Door> door_;
};

class Door : public Obj {
public:
  enum State : std::int32_t { fully_open = 0, fully_closed = 1, opening = 2, closing = 3 };

  Door();

  // Version byte 0; the Obj body; closed fraction; state; lift.
  void save(io::OStream& out) const override;
  void load(io::IStream& in) override;
  void open() { state_ = opening; }
  bool is_open() const { return state_ == fully_open; }
  bool is_closed() const { return state_ == fully_closed; }
  // Only the lift system calls it; an open door closes once its lift is home.
  void update(float dt) override;
  void link(const boost::shared_ptr<Lift>& lift);
  void reset();

  State state() const { return static_cast<State>(state_); }
  float closed_fraction() const { return closed_fraction_; }

private:
  float closed_fraction_ = 0;
  std::int32_t state_ = fully_closed;
  boost::weak_ptr<Lift> lift_;
};

} // namespace vorsk::zv::logic

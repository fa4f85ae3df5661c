#pragma once
// One end of a gorvath: the head rides in front of its chain's front-most
// ball, the tail behind its rear-most ball. When that ball leaves the end the
// region drifts along the way until it meets the chain's new end ball.
#include <cstdint>

#include <boost/weak_ptr.hpp>

#include "logic/Obj.h"
#include "logic/SpeedRecord.h"
#include "logic/WayPosition.h"

namespace vorsk::zv::logic {

class Ball;
class Sequence;

class GorvathRegion : public Obj {
public:
  enum Kind : std::int32_t { head = 0, tail = 1 };

  // What the object factory makes before loading.
  GorvathRegion();
  GorvathRegion(std::int32_t kind, Sequence* sequence);

  void save(io::OStream& out) const override;
  void load(io::IStream& in) override;
  void update(float dt) override;
  // Takes the drift limits of its way.
  void on_attach() override;
  // The game forgets its knock record.
  void on_detach() override;

  // Latches onto the chain's end ball and faces along the way.
  void attach(Sequence* sequence);
  // The latched ball is alive and still the chain's end ball.
  bool is_latched() const;

  std::int32_t kind() const { return kind_; }
  Sequence* sequence() const { return sequence_; }
  void set_sequence(Sequence* s) { sequence_ = s; }
  std::int32_t segment() const { return segment_; }
  SpeedRecord& speed() { return speed_; }

private:
  Ball* end_ball() const;
  void align();
  void drift(float dt);
  void turn_and_place(const WayPosition& place, float step);

  std::int32_t kind_ = head;
  Sequence* sequence_ = nullptr;
  std::int32_t segment_ = -1;
  boost::weak_ptr<Ball> ball_;
  SpeedRecord speed_;
};

} // namespace vorsk::zv::logic

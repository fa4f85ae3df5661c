#pragma once
// The goal of a sub-level and its outcome: counted balls advance the progress
// toward 100; the Game completes or fails the mission.
#include <cstdint>

#include "vorsk/Stream.h"

namespace vorsk::zv::logic {

class Game;

class Mission : public io::Object {
public:
  enum State : std::int32_t { running = 0, completed = 1, failed = 2 };

  // A mission of n counted balls. The rate is 100.001 / n so that the n-th
  // ball reaches 100 despite rounding; n = 0 gives an infinite rate and the
  // first ball completes it.
  explicit Mission(int n);
  // What the factory makes before loading: failed, no progress, no rate.
  Mission();

  // Version byte 0; state; progress; rate.
  void save(io::OStream& out) const override;
  // The loaded mission has no owner until the Game sets it.
  void load(io::IStream& in) override;

  virtual void fail();
  virtual void complete();
  // Called once per running frame; nothing to do for the plain mission.
  virtual void update();
  virtual bool is_finished() const;

  // progress += n × rate, limited to 100 (also when it is not a number).
  void add_progress(int n);
  // progress += x, limited to 100; no lower limit.
  void add_raw_progress(float x);
  void reset_progress();

  float progress() const { return progress_; }
  float rate() const { return rate_; }
  std::int32_t state() const { return state_; }
  Game* owner() const { return owner_; }
  void set_owner(Game* owner) { owner_ = owner; }

private:
  void limit_progress();

  Game* owner_ = nullptr;
  std::int32_t state_;
  float progress_;
  float rate_;
};

} // namespace vorsk::zv::logic

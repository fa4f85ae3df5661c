#pragma once
// A frame animation over the cels of an image strip (cels numbered row by
// row). Idle until restarted; without loop it stops after its duration and
// then draws nothing.
#include <memory>

#include "vorsk/app/gui/BasicSpot.h"

namespace vorsk::app {

class AnimationSpot : public BasicSpot {
public:
  AnimationSpot();
  ~AnimationSpot() override;

  void draw(Kit::Graphics* g) override;
  bool update(float seconds) override;
  void moved() override;
  // A new spot with this one's strip, duration, loop, additive flag, angle
  // and scale; stopped, with an empty rectangle.
  virtual AnimationSpot* clone() const;

  void set_animation(Kit::Image* image);
  Kit::Image* image() const;
  // Call after set_animation and before the first update.
  void set_duration(float seconds);
  void seek(float seconds);
  void set_loop(bool loop);
  void set_additive();
  void set_angle(float radians);
  void set_scale(float scale);
  void restart();
  void stop();
  bool is_playing() const;
  int32_t current_frame() const;
  void set_float_position(float x, float y);
  void float_position(float& x, float& y) const;

  // Timing as set (milliseconds), and the current cel's corner in the strip.
  int32_t duration_ms() const;
  int32_t frame_time_ms() const;
  Point source() const;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

} // namespace vorsk::app

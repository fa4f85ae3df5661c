/*
 * Steps a frame animation through the cels of an image strip in whole milliseconds and draws the
 * current cel at the control's position. set_animation resets the cel corner, set_duration spreads
 * the duration over all cels to get a frame time, and update turns the elapsed time into a cel
 * index and then a corner, which draw alone uses. The integer position comes from the base class;
 * the sub-pixel remainder is kept in Impl until moved clears it. Drawing takes a transformed,
 * stretched or plain path, depending on the settings and on whether the application reports 3D
 * acceleration.
 */
#include "vorsk/app/gui/AnimationSpot.h"

#include "framework/app/AppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/Transform.h"

namespace vorsk::app {

namespace {

// Cel length used when no frame time could be worked out.
constexpr int32_t kFallbackFrameMs = 100;

// Rounds to the nearest millisecond: 0.0125 s gives 12.5 + 0.5, so 13 ms.
int32_t to_ms(float seconds) { return static_cast<int32_t>(seconds * 1000.0 + 0.5); }

bool accelerated() { return Kit::gApplication != nullptr && Kit::gApplication->Is3DAccelerated(); }

} // namespace

struct AnimationSpot::Impl {
  // Only pointed at; this class never frees the strip.
  Kit::Image* image = nullptr;
  // Milliseconds since restart; duration is the length of one pass, also in milliseconds.
  int32_t elapsed = 0;
  int32_t duration = 0;
  int32_t frameTime = 0;
  // Corner of the current cel within the strip, in pixels.
  int32_t sourceX = 0;
  int32_t sourceY = 0;
  int32_t celWidth = 0;
  int32_t celHeight = 0;
  bool playing = false;
  bool loop = false;
  bool additive = false;
  float angle = 0.0f;
  float scale = 1.0f;
  // Sub-pixel remainder of the float position, passed to the transformed draw on top of the
  // integer position.
  float fractionX = 0.0f;
  float fractionY = 0.0f;

  // Each is at least 1, so the cel count and the division and modulo in update never use zero.
  int32_t columns() const { return image != nullptr && image->mNumCols > 0 ? image->mNumCols : 1; }
  int32_t rows() const { return image != nullptr && image->mNumRows > 0 ? image->mNumRows : 1; }
  // Before any duration the frame time is 0; one cel then lasts the fallback.
  int32_t frame_ms() const { return frameTime > 0 ? frameTime : kFallbackFrameMs; }
};

AnimationSpot::AnimationSpot() : impl_(std::make_unique<Impl>()) {}
AnimationSpot::~AnimationSpot() = default;

void AnimationSpot::set_animation(Kit::Image* image) {
  impl_->image = image;
  impl_->sourceX = 0;
  impl_->sourceY = 0;
  impl_->celWidth = image != nullptr ? image->GetCelWidth() : 0;
  impl_->celHeight = image != nullptr ? image->GetCelHeight() : 0;
}

Kit::Image* AnimationSpot::image() const { return impl_->image; }

// Uses the cel count of the current image, so set_animation must come first. Example: 1 s over a
// strip of 4 by 2 cels gives 1000 / 8 + 0.5, so 125 ms per cel; a duration too short to round to 1
// ms per cel falls back to 100 ms.
void AnimationSpot::set_duration(float seconds) {
  impl_->duration = to_ms(seconds);
  const double cels = static_cast<double>(impl_->columns()) * impl_->rows();
  impl_->frameTime = static_cast<int32_t>(impl_->duration / cels + 0.5);
  if (impl_->frameTime == 0) impl_->frameTime = kFallbackFrameMs;
}

// update(0) recomputes the cel corner for the new time; while stopped or without an image it
// returns at once and leaves the corner as it was.
void AnimationSpot::seek(float seconds) {
  impl_->elapsed = to_ms(seconds);
  update(0.0f);
}

void AnimationSpot::set_loop(bool loop) { impl_->loop = loop; }
void AnimationSpot::set_additive() { impl_->additive = true; }
void AnimationSpot::set_angle(float radians) { impl_->angle = radians; }
void AnimationSpot::set_scale(float scale) { impl_->scale = scale; }

// Without a strip the spot stays idle; otherwise the clock restarts at 0 and the corner follows on
// the next update.
void AnimationSpot::restart() {
  if (impl_->image == nullptr) return;
  impl_->playing = true;
  impl_->elapsed = 0;
}

void AnimationSpot::stop() {
  impl_->playing = false;
  impl_->elapsed = 0;
}

bool AnimationSpot::is_playing() const { return impl_->playing; }
int32_t AnimationSpot::current_frame() const { return impl_->elapsed / impl_->frame_ms(); }
int32_t AnimationSpot::duration_ms() const { return impl_->duration; }
int32_t AnimationSpot::frame_time_ms() const { return impl_->frameTime; }
Point AnimationSpot::source() const { return {impl_->sourceX, impl_->sourceY}; }

// Returns true when the drawn cel changed or the animation has just ended, so the caller knows to
// repaint.
bool AnimationSpot::update(float seconds) {
  Impl& a = *impl_;
  if (a.image == nullptr || !a.playing) return false;
  a.elapsed += to_ms(seconds);
  // Past the end the clock restarts at 0, so a looping animation shows cel 0 at once.
  if (a.elapsed > a.duration) {
    a.elapsed = 0;
    if (!a.loop) {
      a.playing = false;
      return true; // the frame stays where it was
    }
  }
  // Example: 125 ms cels in 4 columns at 700 ms give cel 5, which is row 1, column 1, so the
  // corner lies one cel width across and one cel height down.
  const int32_t frame = a.elapsed / a.frame_ms();
  int32_t row = frame / a.columns();
  const int32_t column = frame % a.columns();
  // Rounding can push the index past the last cel: 1000 ms over 3 cels in one row gives 333 ms
  // cels, so at 1000 ms the index is 3, row 1, which wraps to row 0.
  if (row >= a.rows()) row = 0;
  const int32_t x = column * a.celWidth;
  const int32_t y = row * a.celHeight;
  if (x == a.sourceX && y == a.sourceY) return false;
  a.sourceX = x;
  a.sourceY = y;
  return true;
}

// Setting the integer position directly drops any sub-pixel remainder.
void AnimationSpot::moved() {
  impl_->fractionX = 0.0f;
  impl_->fractionY = 0.0f;
}

// Truncates toward zero, so -1.5 gives position -1 and a remainder of -0.5.
void AnimationSpot::set_float_position(float x, float y) {
  const auto ix = static_cast<int32_t>(x);
  const auto iy = static_cast<int32_t>(y);
  set_position({ix, iy});
  impl_->fractionX = x - static_cast<float>(ix);
  impl_->fractionY = y - static_cast<float>(iy);
}

void AnimationSpot::float_position(float& x, float& y) const {
  const Point p = position();
  x = static_cast<float>(p.x) + impl_->fractionX;
  y = static_cast<float>(p.y) + impl_->fractionY;
}

// Draws nothing unless playing, so a finished one-shot animation vanishes.
void AnimationSpot::draw(Kit::Graphics* g) {
  const Impl& a = *impl_;
  if (a.image == nullptr || !a.playing) return;
  const Kit::DrawMode previous = g->GetDrawMode();
  // Additive blending applies only to this draw; the previous mode is put back at the end.
  if (a.additive) g->SetDrawMode(Kit::DrawMode::Additive);
  const Kit::Rect source(a.sourceX, a.sourceY, a.celWidth, a.celHeight);
  const Point p = position();
  const bool transformed =
      a.angle != 0.0f || a.scale != 1.0f || a.fractionX != 0.0f || a.fractionY != 0.0f;
  // Angle, scale and the sub-pixel remainder need the accelerated path: the transform scales and
  // rotates, then translates to the point half a cel right of and below the position.
  if (transformed && accelerated()) {
    Kit::Transform transform;
    transform.Scale(a.scale, a.scale);
    transform.Rotate(a.angle);
    transform.Translate(static_cast<float>(p.x + a.celWidth * 0.5),
                        static_cast<float>(p.y + a.celHeight * 0.5));
    g->DrawImageTransform(a.image, transform, source, a.fractionX, a.fractionY);
  } else if (a.scale != 1.0f) {
    const double shrink = 1.0 - a.scale;
    const Kit::Rect destination(p.x - static_cast<int32_t>(-0.5 * (shrink * a.celWidth + 1)),
                                p.y - static_cast<int32_t>(-0.5 * (shrink * a.celHeight + 1)),
                                static_cast<int32_t>(a.celWidth * a.scale + 0.5),
                                static_cast<int32_t>(a.celHeight * a.scale + 0.5));
    g->DrawImagePartStretched(a.image, destination, source);
  } else {
    g->DrawImagePart(a.image, p.x, p.y, source);
  }
  if (a.additive) g->SetDrawMode(previous);
}

// The duration goes back to seconds, so 1000 ms gives 1.0, and set_duration recomputes the frame
// time for the copy's strip. Position, remainder, elapsed time and playing state are not copied;
// the caller owns the returned spot.
AnimationSpot* AnimationSpot::clone() const {
  auto* copy = new AnimationSpot();
  if (impl_->image != nullptr) {
    copy->set_animation(impl_->image);
    copy->set_duration(static_cast<float>(impl_->duration * 0.001));
  }
  copy->set_loop(impl_->loop);
  if (impl_->additive) copy->set_additive();
  copy->set_angle(impl_->angle);
  copy->set_scale(impl_->scale);
  return copy;
}

} // namespace vorsk::app

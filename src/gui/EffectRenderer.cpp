/*
 * Runs the star effects that play for game actions, each owning its children in lists. A simple
 * effect starts each child of a timeline once its own clock reaches the child's start time. The
 * tail drops stars under a live object at a fixed pace. The shining effect keeps a capped number
 * of stars around an object and drags them along as it moves. The explosive spot runs a single
 * star first, then moves a second timeline to where that star ended and plays it. Every update
 * ages the children and erases the finished ones, and draw shows what remains.
 */
#include "gui/EffectRenderer.h"

#include "gui/RandomDraw.h"
#include "gui/SpotRenderer.h"
#include "logic/Obj.h"
#include "vorsk/app/gui/Skin.h"

namespace vorsk::zv::gui {

namespace {

using Point = math::Point2<float>;

// A star as effects make them: software-drawn, no spin, starting at once.
boost::shared_ptr<SpotRenderer> effect_star(GameDesktop* desktop, const char* image, Point centre,
                                            Point velocity, float play) {
  // The star is wrapped in a shared pointer as soon as it is made, so the lists own it from the
  // start.
  return boost::shared_ptr<SpotRenderer>(
      new SpotRenderer(desktop, app::Skin::instance()->image(image), centre, 0, velocity, Point(),
                       0, play, true, effect_layer, false, true));
}

} // namespace

EffectRenderer::~EffectRenderer() = default;

// --- Simple ------------------------------------------------------------------

EffectRendererSimple::EffectRendererSimple(GameDesktop* desktop, const EffectEntries& entries,
                                           int layer)
    : EffectRenderer(desktop, layer), entries_(entries) {}

EffectRendererSimple::~EffectRendererSimple() = default;

// The clock only advances in update, so before the first update only children with a start of 0 or
// less are drawn.
void EffectRendererSimple::draw(Kit::Graphics* g) {
  for (EffectEntry& e : entries_)
    if (e.start <= elapsed_) e.child->draw(g);
}

void EffectRendererSimple::update(float dt) {
  // The clock advances before the check, so a starting child gets the whole step: at 0.08 with a
  // step of 0.04 the clock reaches 0.12, and a child starting at 0.1 gets update(0.04).
  elapsed_ += dt;
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->start <= elapsed_) {
      it->child->update(dt);
      if (it->child->is_finished()) {
        // erase hands back the next entry, and continue skips the increment; an empty list makes
        // is_finished true.
        it = entries_.erase(it);
        continue;
      }
    }
    ++it;
  }
}

// --- Tail --------------------------------------------------------------------

EffectRendererTail::EffectRendererTail(GameDesktop* desktop, const boost::weak_ptr<logic::Obj>& obj,
                                       float x_range, float y_range)
    : EffectRenderer(desktop, effect_layer), obj_(obj), x_range_(x_range), y_range_(y_range) {}

EffectRendererTail::~EffectRendererTail() = default;

bool EffectRendererTail::is_finished() const { return obj_.expired() && stars_.empty(); }

void EffectRendererTail::draw(Kit::Graphics* g) {
  for (auto& star : stars_) star->draw(g);
}

void EffectRendererTail::update(float dt) {
  // Finished stars are erased without another update, and the new star is added after this loop,
  // so its first update comes in the next frame.
  for (auto it = stars_.begin(); it != stars_.end();) {
    if ((*it)->is_finished()) {
      it = stars_.erase(it);
    } else {
      (*it)->update(dt);
      ++it;
    }
  }
  const boost::shared_ptr<logic::Obj> obj = obj_.lock();
  // Once the object is gone no new stars appear, but the existing ones keep aging until they end.
  if (!obj) return;
  countdown_ -= dt;
  // The countdown starts at 0, so the first update with a live object drops a star at once.
  if (countdown_ > 0) return;
  const float dy = uniform(-y_range_, y_range_);
  const float dx = uniform(-x_range_, x_range_);
  stars_.push_back(
      effect_star(desktop(), "star_tail", obj->position() + Point(dx, dy), Point(0, -10), 0.5f));
  // The countdown is reset rather than added to, so each update drops at most one star, even with
  // a step longer than 0.03.
  countdown_ = 0.03f;
}

// --- Shining -----------------------------------------------------------------

EffectRendererShining::EffectRendererShining(GameDesktop* desktop,
                                             const boost::weak_ptr<logic::Obj>& obj, float radius,
                                             int max_stars)
    : EffectRenderer(desktop, effect_layer), obj_(obj), radius_(radius), max_stars_(max_stars) {
  // Starting from the object's place means the first update moves the stars by nothing.
  if (const boost::shared_ptr<logic::Obj> o = obj_.lock()) last_position_ = o->position();
}

EffectRendererShining::~EffectRendererShining() = default;

void EffectRendererShining::draw(Kit::Graphics* g) {
  for (auto& star : stars_) star->draw(g);
}

void EffectRendererShining::update(float dt) {
  const boost::shared_ptr<logic::Obj> obj = obj_.lock();
  // Returning here leaves the stars neither moved nor aged.
  if (!obj) return;
  const Point position = obj->position();
  const Point delta = position - last_position_;
  last_position_ = position;
  for (auto it = stars_.begin(); it != stars_.end();) {
    if ((*it)->is_finished()) {
      it = stars_.erase(it);
    } else {
      (*it)->move_by(delta);
      (*it)->update(dt);
      ++it;
    }
  }
  countdown_ -= dt;
  // The countdown keeps running while the cap is reached, so a new star comes as soon as one ends.
  if (static_cast<int>(stars_.size()) >= max_stars_) return;
  if (countdown_ > 0) return;
  // A late star shortens the wait for the next one.
  countdown_ += 0.1f;
  const float dx = uniform(-radius_, radius_);
  const float dy = uniform(-radius_, radius_);
  stars_.push_back(effect_star(desktop(), "star_shining", position + Point(dx, dy), Point(), 0.2f));
}

// --- Explosive ---------------------------------------------------------------

ExplosiveSpotRenderer::ExplosiveSpotRenderer(GameDesktop* desktop,
                                             const boost::shared_ptr<SpotRenderer>& first,
                                             const EffectEntries& second)
    : EffectRenderer(desktop, effect_layer),
      first_(first),
      second_(desktop, second, effect_layer) {}

ExplosiveSpotRenderer::~ExplosiveSpotRenderer() = default;

bool ExplosiveSpotRenderer::is_finished() const {
  // An empty second stage makes the effect end as soon as the first one does.
  return first_->is_finished() && second_.is_finished();
}

void ExplosiveSpotRenderer::draw(Kit::Graphics* g) {
  if (!first_->is_finished())
    first_->draw(g);
  else
    second_.draw(g);
}

void ExplosiveSpotRenderer::update(float dt) {
  // While the first stage runs the second is never updated, so its clock stays at 0 and its
  // timeline starts from the burst.
  if (!first_->is_finished()) {
    first_->update(dt);
    return;
  }
  if (!burst_) {
    // The flag makes the move happen once, in the first update after the first stage ends;
    // children that are not spot renderers keep their own positions.
    burst_ = true;
    for (const EffectEntry& e : second_.entries())
      if (auto* spot = dynamic_cast<SpotRenderer*>(e.child.get()))
        spot->set_position(first_->centre());
  }
  second_.update(dt);
}

} // namespace vorsk::zv::gui

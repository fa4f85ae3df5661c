#pragma once
// Short-lived bursts of animated stars: a timeline of children, stars trailing
// or twinkling around a moving object, and a spot that bursts where it ends.
#include <list>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "gui/BasicRenderer.h"
#include "vorsk/math/Point2.h"

namespace vorsk::zv::gui {

class SpotRenderer;

class EffectRenderer : public BasicRenderer {
public:
  using BasicRenderer::BasicRenderer;
  ~EffectRenderer() override;
};

// One child of a timeline and the effect time at which it starts.
struct EffectEntry {
  float start = 0;
  boost::shared_ptr<BasicRenderer> child;
};
using EffectEntries = std::list<EffectEntry>;

class EffectRendererSimple : public EffectRenderer {
public:
  EffectRendererSimple(GameDesktop* desktop, const EffectEntries& entries, int layer);
  ~EffectRendererSimple() override;

  bool is_finished() const override { return entries_.empty(); }
  // Children that have not started are neither drawn nor updated.
  void draw(Kit::Graphics* g) override;
  void draw_shadow(Kit::Graphics*) override {}
  void update(float dt) override;
  bool draw_while_paused() const override { return false; }

  const EffectEntries& entries() const { return entries_; }
  float elapsed() const { return elapsed_; }

private:
  EffectEntries entries_;
  float elapsed_ = 0;
};

class EffectRendererTail : public EffectRenderer {
public:
  EffectRendererTail(GameDesktop* desktop, const boost::weak_ptr<logic::Obj>& obj, float x_range,
                     float y_range);
  ~EffectRendererTail() override;

  // Its object gone, the tail lives until its last star ends.
  bool is_finished() const override;
  void draw(Kit::Graphics* g) override;
  void draw_shadow(Kit::Graphics*) override {}
  void update(float dt) override;
  boost::weak_ptr<logic::Obj> get_obj() const override { return obj_; }
  bool draw_while_paused() const override { return false; }

  const std::list<boost::shared_ptr<SpotRenderer>>& stars() const { return stars_; }

private:
  boost::weak_ptr<logic::Obj> obj_;
  std::list<boost::shared_ptr<SpotRenderer>> stars_;
  float countdown_ = 0;
  float x_range_;
  float y_range_;
};

class EffectRendererShining : public EffectRenderer {
public:
  EffectRendererShining(GameDesktop* desktop, const boost::weak_ptr<logic::Obj>& obj, float radius,
                        int max_stars);
  ~EffectRendererShining() override;

  // Ends with its object; the stars freeze then.
  bool is_finished() const override { return obj_.expired(); }
  void draw(Kit::Graphics* g) override;
  void draw_shadow(Kit::Graphics*) override {}
  void update(float dt) override;
  boost::weak_ptr<logic::Obj> get_obj() const override { return obj_; }
  bool draw_while_paused() const override { return false; }

  const std::list<boost::shared_ptr<SpotRenderer>>& stars() const { return stars_; }

private:
  boost::weak_ptr<logic::Obj> obj_;
  std::list<boost::shared_ptr<SpotRenderer>> stars_;
  float radius_;
  int max_stars_;
  float countdown_ = 0;
  math::Point2<float> last_position_;
};

class ExplosiveSpotRenderer : public EffectRenderer {
public:
  // The second stage's children are moved to where the first stage ends,
  // once, and only then start.
  ExplosiveSpotRenderer(GameDesktop* desktop, const boost::shared_ptr<SpotRenderer>& first,
                        const EffectEntries& second);
  ~ExplosiveSpotRenderer() override;

  bool is_finished() const override;
  void draw(Kit::Graphics* g) override;
  void draw_shadow(Kit::Graphics*) override {}
  void update(float dt) override;
  bool draw_while_paused() const override { return false; }

  const SpotRenderer& first() const { return *first_; }
  const EffectRendererSimple& second() const { return second_; }
  bool burst() const { return burst_; }

private:
  boost::shared_ptr<SpotRenderer> first_;
  bool burst_ = false;
  EffectRendererSimple second_;
};

} // namespace vorsk::zv::gui

#pragma once
// Medals on the play field: one flying from the appearance point into its
// cell of the medal row, and one resting there with its count.
#include <memory>
#include <string>

#include "framework/graphics/Color.h"
#include "gui/BasicRenderer.h"
#include "gui/GameDesktop.h"
#include "vorsk/app/gui/AnimationSpot.h"
#include "vorsk/math/Point2.h"

namespace Kit {
class Font;
class Image;
} // namespace Kit

namespace vorsk::app {
class Control;
} // namespace vorsk::app

namespace vorsk::zv::gui {

// Resting medals lie on the field under everything that moves: the medal
// row shares the foot of the field with the shooter's rail, and the loaded
// ball and the next one must show wherever the shooter stands. (Chains roll
// on layer 1000, the shooter on 2000, its loaded ball on 3000.)
constexpr int resting_medal_layer = 900;

// "menu/game/medals/" + the medal's name + the grade: its picture.
std::string medal_image_id(int medal, int grade);

class MedalDynamicRenderer : public BasicRenderer {
public:
  using Point = math::Point2<float>;

  MedalDynamicRenderer(GameDesktop* desktop, GameDesktop::Impl_* impl, int medal, int grade,
                       Point target);
  ~MedalDynamicRenderer() override;

  bool is_finished() const override { return arrived_; }
  void draw(Kit::Graphics* g) override;
  void draw_shadow(Kit::Graphics*) override {}
  // Reports the arrival on the update that reaches or passes the target,
  // and sends a few stars behind the medal now and then.
  void update(float dt) override;
  bool draw_while_paused() const override { return true; }

  Point position() const { return position_; }
  Point velocity() const { return velocity_; }
  const app::AnimationSpot& spot() const { return spot_; }

private:
  GameDesktop::Impl_* impl_;
  app::AnimationSpot spot_;
  bool arrived_ = false;
  int medal_;
  int grade_;
  Point start_;
  Point target_;
  Point position_;
  Point velocity_;
  Point acceleration_;
  float scale_start_ = 1;
  float effect_countdown_ = 0;
};

class MedalStaticRenderer : public BasicRenderer {
public:
  // Centred on centre, with a control over it carrying the medal's tooltip.
  MedalStaticRenderer(GameDesktop* desktop, int medal, int grade, math::Point2<int> centre);
  ~MedalStaticRenderer() override;

  bool is_finished() const override { return false; }
  // The image, and from 2 on its count on the image's bottom right.
  void draw(Kit::Graphics* g) override;
  void draw_shadow(Kit::Graphics*) override {}
  void update(float) override {}
  bool draw_while_paused() const override { return true; }

  void add_one() { ++count_; }
  void set_count(int n) { count_ = n; }
  int count() const { return count_; }
  math::Point2<int> top_left() const { return top_left_; }
  const app::Control& control() const { return *control_; }

private:
  int medal_;
  int grade_;
  int count_ = 1;
  Kit::Image* image_;
  math::Point2<int> top_left_;
  std::unique_ptr<app::Control> control_;
  Kit::Font* count_font_ = nullptr;
  Kit::Color count_colour_;
};

} // namespace vorsk::zv::gui

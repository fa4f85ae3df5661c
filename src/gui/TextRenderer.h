#pragma once
// A floating text (points, bonus names): rises and fades out over 3 seconds.
#include <string>
#include <vector>

#include "framework/graphics/Color.h"
#include "gui/BasicRenderer.h"
#include "vorsk/math/Point2.h"

namespace Kit {
class Font;
} // namespace Kit

namespace vorsk::zv::gui {

class TextRenderer : public BasicRenderer {
public:
  using Point = math::Point2<float>;

  // The last line's baseline is at the position, each line centred on its x;
  // the colour's own alpha is not used.
  TextRenderer(GameDesktop* desktop, const std::vector<std::string>& lines, Point position,
               Kit::Font* font, const Kit::Color& colour);
  ~TextRenderer() override;

  bool is_finished() const override { return time_left_ <= 0; }
  void draw(Kit::Graphics* g) override;
  void draw_shadow(Kit::Graphics*) override {}
  void update(float dt) override;
  bool draw_while_paused() const override { return false; }

  // Seconds shown so far.
  float elapsed() const { return 3 - time_left_; }
  Point position() const { return position_; }
  const std::vector<std::string>& lines() const { return lines_; }
  const Kit::Color& colour() const { return colour_; }
  float alpha() const { return alpha_; }

private:
  std::vector<std::string> lines_;
  Point position_;
  float time_left_ = 3.0f;
  Kit::Font* font_;
  Kit::Color colour_;
  float alpha_ = 255;
  float alpha_speed_ = -85;
};

} // namespace vorsk::zv::gui

#pragma once
// A still image: the background and the level's scenery.
#include <memory>

#include "gui/BasicRenderer.h"
#include "vorsk/math/Point2.h"

namespace Kit {
class Image;
} // namespace Kit

namespace vorsk::zv::gui {

class ImageRenderer : public BasicRenderer {
public:
  // The renderer shares the image, which lives as long as it does.
  ImageRenderer(GameDesktop* desktop, const std::shared_ptr<Kit::Image>& image, int layer,
                math::Point2<int> top_left);
  ~ImageRenderer() override;

  bool is_finished() const override { return false; }
  void draw(Kit::Graphics* g) override;
  void draw_shadow(Kit::Graphics*) override {}
  void update(float) override {}
  bool draw_while_paused() const override { return true; }

  const std::shared_ptr<Kit::Image>& image() const { return image_; }
  math::Point2<int> top_left() const { return top_left_; }

private:
  std::shared_ptr<Kit::Image> image_;
  math::Point2<int> top_left_;
};

} // namespace vorsk::zv::gui

/*
 * Draws one shared image at a fixed top-left point, unscaled; it never finishes, casts no shadow
 * and keeps drawing while the game is paused.
 */
#include "gui/ImageRenderer.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"

namespace vorsk::zv::gui {

ImageRenderer::ImageRenderer(GameDesktop* desktop, const std::shared_ptr<Kit::Image>& image,
                             int layer, math::Point2<int> top_left)
    : BasicRenderer(desktop, layer), image_(image), top_left_(top_left) {}

ImageRenderer::~ImageRenderer() = default;

void ImageRenderer::draw(Kit::Graphics* g) { g->DrawImage(image_.get(), top_left_.x, top_left_.y); }

} // namespace vorsk::zv::gui

#include "gui/TextRenderer.h"

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "vorsk/app/gui/OutlinedText.h"

namespace vorsk::zv::gui {

TextRenderer::TextRenderer(GameDesktop* desktop, const std::vector<std::string>& lines,
                           Point position, Kit::Font* font, const Kit::Color& colour)
    : BasicRenderer(desktop, 6000),
      lines_(lines),
      position_(position),
      font_(font),
      colour_(colour) {}

TextRenderer::~TextRenderer() = default;

void TextRenderer::update(float dt) {
  time_left_ -= dt;
  alpha_ += dt * alpha_speed_;
  position_ += Point(0, -15) * dt;
}

void TextRenderer::draw(Kit::Graphics* g) {
  if (font_ == nullptr) return;
  g->SetDrawMode(Kit::DrawMode::Normal);
  // The last step may overshoot below 0.
  const int alpha = alpha_ > 0 ? static_cast<int>(alpha_) : 0;
  const Kit::Color colour(colour_.mRed, colour_.mGreen, colour_.mBlue, alpha);
  float y = position_.y;
  for (auto it = lines_.rbegin(); it != lines_.rend(); ++it) {
    const int x = static_cast<int>(position_.x - font_->StringWidth(*it) * 0.5f);
    // Points and bonus names rise over ways, balls and bonuses of any
    // colour: the rim keeps them readable on all of them.
    app::draw_outlined_string(g, font_, *it, x, static_cast<int>(y), colour);
    y -= font_->GetHeight();
  }
}

} // namespace vorsk::zv::gui

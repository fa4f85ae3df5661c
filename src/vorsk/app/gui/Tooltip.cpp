/*
 * Draws a tooltip frame by cutting one skin image into nine pieces once, at construction, then
 * drawing the corners as they are and stretching the edges and centre to the tooltip's size.
 * Per-side border widths decide both the cut and where content sits; padding defaults to the
 * border. TextTooltip fills the frame with a wrapped StaticText, using the skin's font or a
 * fallback system font. Its layout sizes the tooltip from the text size plus padding.
 */
#include "vorsk/app/gui/Tooltip.h"

#include <array>

#include "framework/app/AppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/SysFont.h"
#include "framework/widgets/WidgetManager.h"
#include "vorsk/app/gui/BasicStatic.h"
#include "vorsk/app/gui/Skin.h"

namespace vorsk::app {

namespace {

enum Piece { LeftEdge, TopEdge, RightEdge, BottomEdge, TopLeft, TopRight, BottomLeft, BottomRight, Centre };

// A copy of one rectangle of the source; none when it is empty (borders
// larger than the source leave nothing to cut).
std::unique_ptr<Kit::MemoryImage> cut(Kit::Image* source, const Kit::Rect& r) {
  // Nothing is cut for an empty rectangle. For example, a 30×20 image with 10-pixel borders on all
  // sides has a centre of 10×0, so the centre piece stays null.
  if (r.mWidth <= 0 || r.mHeight <= 0) return nullptr;
  auto piece = std::make_unique<Kit::MemoryImage>();
  piece->Create(r.mWidth, r.mHeight);
  Kit::Graphics g(piece.get());
  g.DrawImagePart(source, 0, 0, r);
  return piece;
}

// A null piece counts as zero size, so placement still works for images whose borders leave
// nothing to cut.
int32_t width_of(const std::unique_ptr<Kit::MemoryImage>& image) { return image ? image->mWidth : 0; }
int32_t height_of(const std::unique_ptr<Kit::MemoryImage>& image) {
  return image ? image->mHeight : 0;
}

} // namespace

struct Tooltip::Impl {
  int32_t border[4] = {}; // left, top, right, bottom
  int32_t padding[4] = {};
  std::array<std::unique_ptr<Kit::MemoryImage>, 9> pieces;
  Kit::Image* source = nullptr;
  std::shared_ptr<Control> content;
};

Tooltip::Tooltip(const std::string& path, std::shared_ptr<Control> content)
    : impl_(std::make_unique<Impl>()) {
  // Set because the nine-piece image may not cover the tooltip's whole rectangle.
  widget()->mHasTransparencies = true;
  Skin& skin = *Skin::instance();
  static constexpr const char* kSides[4] = {"left", "top", "right", "bottom"};
  for (int side = 0; side < 4; ++side) {
    impl_->border[side] = skin.int_attribute(path + "/border", kSides[side]);
    // A side without its own padding attribute uses its border width.
    impl_->padding[side] = skin.has_attribute(path + "/padding", kSides[side])
                               ? skin.int_attribute(path + "/padding", kSides[side])
                               : impl_->border[side];
  }
  // A missing frame image is tolerated: the pieces stay empty and draw paints nothing.
  try {
    impl_->source = skin.image(path);
  } catch (const std::exception&) {
    impl_->source = nullptr;
  }
  if (Kit::Image* s = impl_->source) {
    const int32_t iw = s->GetWidth(), ih = s->GetHeight();
    const int32_t l = impl_->border[0], t = impl_->border[1], r = impl_->border[2],
                  b = impl_->border[3];
    auto& p = impl_->pieces;
    // Edges and centre take the span between the borders; corners take the border widths
    // themselves.
    p[LeftEdge] = cut(s, {0, t, l, ih - t - b});
    p[TopEdge] = cut(s, {l, 0, iw - l - r, t});
    p[RightEdge] = cut(s, {iw - r, t, r, ih - t - b});
    p[BottomEdge] = cut(s, {l, ih - b, iw - r - l, b});
    p[Centre] = cut(s, {l, t, iw - l - r, ih - t - b});
    p[TopLeft] = cut(s, {0, 0, l, t});
    p[TopRight] = cut(s, {iw - r, 0, r, t});
    p[BottomLeft] = cut(s, {0, ih - b, l, b});
    p[BottomRight] = cut(s, {iw - r, ih - b, r, b});
  }
  if (content) set_content(std::move(content));
}

Tooltip::~Tooltip() {
  Kit::WidgetManager* manager = widget()->mWidgetManager;
  // A tooltip still shown as the popup is removed first, so the manager does not keep pointing at
  // a destroyed widget.
  if (manager != nullptr && manager->mPopupCommandWidget == widget()) manager->RemovePopup();
}

int32_t Tooltip::padding_left() const { return impl_->padding[0]; }
int32_t Tooltip::padding_top() const { return impl_->padding[1]; }
int32_t Tooltip::padding_right() const { return impl_->padding[2]; }
int32_t Tooltip::padding_bottom() const { return impl_->padding[3]; }

void Tooltip::set_content(std::shared_ptr<Control> content) {
  const int32_t l = impl_->border[0], t = impl_->border[1], r = impl_->border[2],
                b = impl_->border[3];
  add_child(content.get());
  // The content is placed inside the border, and the tooltip grows to the content size plus both
  // borders on each axis.
  content->set_position({l, t});
  const Size s = content->size();
  set_size({l + r + s.width, t + b + s.height});
  impl_->content = std::move(content);
}

void Tooltip::draw(Kit::Graphics* g) {
  if (impl_->source == nullptr) return;
  const auto& p = impl_->pieces;
  const Size size = this->size();
  const int32_t w = size.width, h = size.height;
  const int32_t l = impl_->border[0], t = impl_->border[1], r = impl_->border[2],
                b = impl_->border[3];
  // Corners keep their cut size and are anchored to the tooltip's corners.
  auto corner = [g](const std::unique_ptr<Kit::MemoryImage>& piece, int32_t x, int32_t y) {
    if (piece) g->DrawImage(piece.get(), x, y);
  };
  corner(p[TopLeft], 0, 0);
  corner(p[TopRight], w - width_of(p[TopRight]), 0);
  corner(p[BottomLeft], 0, h - height_of(p[BottomLeft]));
  corner(p[BottomRight], w - width_of(p[TopRight]), h - height_of(p[BottomLeft]));
  // Sizes of zero or less are skipped, which happens when the tooltip is smaller than its borders.
  auto stretch = [g](const std::unique_ptr<Kit::MemoryImage>& piece, int32_t x, int32_t y,
                     int32_t pw, int32_t ph) {
    if (piece && pw > 0 && ph > 0) g->DrawImageStretched(piece.get(), x, y, pw, ph);
  };
  stretch(p[LeftEdge], 0, t, l, h - b - t);
  // For example, with w = 100 and l = r = 8, the top edge is stretched to 84 pixels wide.
  stretch(p[TopEdge], l, 0, w - r - l, t);
  stretch(p[RightEdge], w - r, t, r, h - b - t);
  stretch(p[BottomEdge], l, h - b, w - r - l, b);
  stretch(p[Centre], l, t, w - r - l, h - b - t);
}

// ---- TextTooltip

struct TextTooltip::Impl {
  // It is declared before text so that it is destroyed after text, because members are destroyed
  // in reverse order.
  std::unique_ptr<Kit::SysFont> fallbackFont; // outlives the text that draws with it
  std::shared_ptr<StaticText> text;
  // This is only set by set_text, so text() is empty until then, even though the constructor shows
  // the skin's text.
  std::string shown;
};

TextTooltip::TextTooltip(const std::string& path)
    : Tooltip(path, nullptr), impl_(std::make_unique<Impl>()) {
  Skin& skin = *Skin::instance();
  impl_->text = std::make_shared<StaticText>();
  impl_->text->set_position({padding_left(), padding_top()});
  impl_->text->set_text(skin.text(path + "/text"));
  Kit::Font* font = nullptr;
  try {
    // If the skin's font lookup throws, a 14-point SansSerif system font is used instead.
    font = skin.font(path + "/font");
  } catch (const std::exception&) {
    impl_->fallbackFont =
        std::make_unique<Kit::SysFont>(Kit::gApplication, "SansSerif", 14, 0, false, false, false);
    font = impl_->fallbackFont.get();
  }
  impl_->text->set_font(font);
  impl_->text->set_color(skin.color(path + "/text"));
  set_text_layout();
}

TextTooltip::~TextTooltip() = default;

void TextTooltip::set_text(const std::string& text) {
  impl_->shown = text;
  impl_->text->set_text(text);
  set_text_layout();
}

const std::string& TextTooltip::text() const { return impl_->shown; }

void TextTooltip::set_text_layout() {
  StaticText& text = *impl_->text;
  const int32_t windowWidth = Kit::gApplication != nullptr ? Kit::gApplication->mWidth : 0;
  // The text wraps at a quarter of the window width (200 pixels for an 800-wide window), or at 0
  // when there is no application.
  text.set_size({windowWidth / 4, 0});
  text.fit_to_text();
  set_content(impl_->text);
  // set_content has just placed the text at the border and sized the tooltip by the border. These
  // two steps replace that with the padding values.
  text.set_position({padding_left(), padding_top()});
  const Size s = text.size();
  set_size({padding_left() + s.width + padding_right(), padding_top() + s.height + padding_bottom()});
}

} // namespace vorsk::app

/*
 * Controls that draw through a private spot left at (0, 0) in the control's own graphics.
 * StaticImage looks up its image in the skin by the layout path and keeps the spot's size equal to
 * the control's. StaticText passes its text, font and colour to a TextSpot, which it resizes
 * before the control itself changes.
 */
#include "vorsk/app/gui/BasicStatic.h"

#include "vorsk/app/gui/BasicSpot.h"
#include "vorsk/app/gui/Skin.h"

namespace vorsk::app {

// ---- BasicStatic

BasicStatic::BasicStatic() = default;
BasicStatic::BasicStatic(const std::string& path) : Control(path) {}
BasicStatic::BasicStatic(Control* parent, const std::string& path) : Control(parent, path) {}
BasicStatic::~BasicStatic() = default;

// ---- StaticImage

struct StaticImage::Impl {
  std::string path;
  ImageSpot spot;
};

namespace {

// An empty path leaves the spot without an image. Without a skin, the spot is still given the
// control's size.
void show_skin_image(const std::string& path, ImageSpot& spot, const Size& size) {
  if (path.empty()) return;
  if (Skin* skin = Skin::instance()) spot.set_image(skin->image_by_path(path));
  spot.set_size(size);
}

} // namespace

StaticImage::StaticImage(const std::string& path)
    : BasicStatic(path), impl_(std::make_unique<Impl>()) {
  impl_->path = path;
  // size() here is the skin layout already applied by the Control constructor.
  show_skin_image(path, impl_->spot, size());
}

StaticImage::StaticImage(Control* parent, const std::string& path)
    : BasicStatic(parent, path), impl_(std::make_unique<Impl>()) {
  impl_->path = path;
  show_skin_image(path, impl_->spot, size());
}

StaticImage::~StaticImage() = default;

void StaticImage::draw(Kit::Graphics* g) { impl_->spot.draw(g); }

// The control is resized before the Impl exists when the skin lays it out.
void StaticImage::resized() {
  if (impl_) impl_->spot.set_size(size());
}

void StaticImage::set_image(Kit::Image* image) {
  impl_->spot.set_image(image);
  // A null image clears the spot but leaves the control's size as it is.
  if (image == nullptr) return;
  const Size s = impl_->spot.image_size();
  set_size(s);
}

Kit::Image* StaticImage::image() const { return impl_->spot.image(); }
Size StaticImage::image_size() const { return impl_->spot.image_size(); }

// ---- StaticText

struct StaticText::Impl {
  TextSpot spot;
};

StaticText::StaticText() : impl_(std::make_unique<Impl>()) {}
StaticText::~StaticText() = default;

void StaticText::draw(Kit::Graphics* g) { impl_->spot.draw(g); }
// The spot takes the new size before the control does, and that drops the wrapped lines.
void StaticText::resizing(Size& size) { impl_->spot.set_size(size); }
void StaticText::set_text(const std::string& text) { impl_->spot.set_text(text); }
void StaticText::set_font(Kit::Font* font) { impl_->spot.set_font(font); }
void StaticText::set_color(const Kit::Color& color) { impl_->spot.set_color(color); }

void StaticText::fit_to_text() {
  impl_->spot.fit_to_text();
  // The control's resize passes the same size back through resizing, so the spot's lines survive.
  set_size(impl_->spot.size());
}

} // namespace vorsk::app

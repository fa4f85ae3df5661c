/*
 * Builds a framework slider from a skin path: the thumb and track images, the position and the
 * size all come from the skin. Sliders share one listener, and an IdRegistry maps each slider's id
 * back to its object. A change reaches the registry's listener, which finds the slider and calls
 * its handler with a whole percentage.
 */
#include "vorsk/app/gui/Slidebar.h"

#include "framework/widgets/WidgetContainer.h"
#include "vorsk/app/gui/IdRegistry.h"
#include "vorsk/app/gui/Skin.h"

namespace vorsk::app {

namespace {

using Registry = impl::IdRegistry<Slidebar, impl::Listener>;

// The thumb is required: its lookup fails before the slider is made.
Kit::Image* required_thumb(const std::string& path) {
  // image throws for an unknown id, so a missing thumb aborts construction before the slider is
  // added to any container.
  return Skin::instance()->image(path + "/thumb");
}

} // namespace

struct Slidebar::Impl {
  std::string path;
  std::function<void(int32_t)> onChange;
  Kit::WidgetContainer* container = nullptr;
};

void impl::Listener::SliderValueChanged(int32_t id, double value) {
  // After a slider's destructor has removed its id, a late notification finds null and is dropped.
  Slidebar* bar = Registry::instance().find(id);
  if (bar != nullptr && bar->impl_->onChange)
    bar->impl_->onChange(static_cast<int32_t>(value * 100.0));
}

Slidebar::Slidebar(Kit::WidgetContainer* container, const std::string& path)
    : Kit::Slider(nullptr, required_thumb(path), Registry::instance().issue(),
                  Registry::instance().listener()),
      impl_(std::make_unique<Impl>()) {
  // The track is optional; image_by_path leaves it null when the skin has no such image.
  mTrackImage = Skin::instance()->image_by_path(path + "/track");
  // Registration waits until the base class has issued mId, since the registry is keyed by that
  // id.
  Registry::instance().add(mId, this);
  impl_->path = path;
  impl_->container = container;
  Skin& skin = *Skin::instance();
  const auto position = skin.position(path);
  const auto dimensions = skin.dimensions(path);
  // Missing position or dimensions attributes read as (0, 0).
  Resize(position.first, position.second, dimensions.first, dimensions.second);
  container->AddWidget(this);
}

Slidebar::~Slidebar() {
  Registry::instance().remove(mId);
  if (mParent != nullptr) mParent->RemoveWidget(this);
}

void Slidebar::Draw(Kit::Graphics* g) { Kit::Slider::Draw(g); }

void Slidebar::set_on_change(std::function<void(int32_t)> handler) {
  impl_->onChange = std::move(handler);
}

// For example, 50 becomes 0.5 on the slider's 0..1 scale.
void Slidebar::set_value_percent(int32_t percent) { SetValue(percent * 0.01); }

} // namespace vorsk::app

/*
 * Builds a screen from a skin section. BasicScreen owns three pieces: a ScreenControl root, a
 * window-sized translucent backdrop image, and a StaticImage that shows that image and is added to
 * the system's widget manager at construction. The root takes every event, draws the section's
 * background and then calls the screen's draw, and hands Enter and Escape to the screen only while
 * it is on top. A modal screen shows its backdrop between on_activate and on_deactivate and is
 * centred by on_top. Destruction first unbinds from the system, or drops the modal layer if the
 * system is gone, and only then frees the widgets.
 */
#include "vorsk/app/gui/BasicScreen.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/WidgetManager.h"
#include "vorsk/Failure.h"
#include "vorsk/app/Events.h"
#include "vorsk/app/ScreenSystem.h"
#include "vorsk/app/gui/BasicStatic.h"
#include "vorsk/app/gui/Skin.h"

namespace vorsk::app {

namespace {

constexpr uint32_t kEnterKey = 13;
constexpr uint32_t kEscapeKey = 27;

// Skin::screen_size gives a (width, height) pair, which is turned into a Size here.
Size window_size() {
  const auto size = Skin::screen_size();
  return {size.first, size.second};
}

} // namespace

// ---- ScreenControl

struct ScreenControl::Impl {
  std::string sectionPath;
  BasicScreen* screen = nullptr;
  Kit::Image* background = nullptr;
  bool centered = false;
};

ScreenControl::ScreenControl(const std::string& sectionPath, BasicScreen* screen)
    : Control(sectionPath), impl_(std::make_unique<Impl>()) {
  impl_->sectionPath = sectionPath;
  impl_->screen = screen;
  // A screen without a skin section (the logos) has no background to look up.
  if (sectionPath.empty()) return;
  // If the image lookup throws, background stays null and draw paints only the screen's own
  // content.
  try {
    impl_->background = Skin::instance()->image(sectionPath + "/background");
  } catch (const std::exception&) {
    impl_->background = nullptr;
  }
}

ScreenControl::~ScreenControl() {
  if (widget()->mParent != nullptr) widget()->mParent->RemoveWidget(widget());
}

EventResult ScreenControl::accepts(const events::Event&) { return true; }

EventResult ScreenControl::process(const events::Event& event) {
  BasicScreen* screen = impl_->screen;
  // A modal screen swallows events even when it is not on top. A non-modal screen below the top
  // returns false, so the event goes on to other handlers.
  bool handled = screen->is_modal();
  const screens::ScreenSystem* system = screen->screen_system();
  if (system != nullptr && system->top_screen() == screen) {
    handled = true;
    // Enter and Escape reach a screen only while it is the top screen.
    if (const auto* key = dynamic_cast<const KeyPressEvent*>(&event)) {
      if (key->key() == kEnterKey) screen->on_enter();
      if (key->key() == kEscapeKey) screen->on_escape();
    }
  }
  return handled;
}

void ScreenControl::draw(Kit::Graphics* g) {
  const Size s = size();
  if (Kit::Image* background = impl_->background) {
    // An image of exactly the control's size is copied 1:1; any other size is stretched to fill
    // the control.
    if (background->GetWidth() == s.width && background->GetHeight() == s.height)
      g->DrawImage(background, 0, 0);
    else
      g->DrawImageStretched(background, 0, 0, s.width, s.height);
  }
  impl_->screen->draw(g);
}

void ScreenControl::set_centered(bool centered) {
  impl_->centered = centered;
  if (!centered) return;
  const Size window = window_size();
  const Size s = size();
  // Integer halves. For an 800x600 window and a 300x200 control this gives (400 - 150, 300 - 100)
  // = (250, 200).
  set_position({window.width / 2 - s.width / 2, window.height / 2 - s.height / 2});
}

bool ScreenControl::is_centered() const { return impl_->centered; }
Kit::Image* ScreenControl::background() const { return impl_->background; }

// ---- BasicScreen

struct BasicScreen::Impl {
  std::string sectionPath;
  ScreenSystem* system = nullptr;
  std::unique_ptr<Kit::MemoryImage> backdropImage;
  std::unique_ptr<StaticImage> backdrop;
  std::unique_ptr<ScreenControl> root;
};

BasicScreen::BasicScreen(ScreenSystem* system, const std::string& sectionPath)
    : screens::Screen(system), impl_(std::make_unique<Impl>()) {
  impl_->sectionPath = sectionPath;
  impl_->system = system;
  // Darker for every modal screen already stacked below this one.
  const Size window = window_size();
  // modal_count 0 gives alpha 128, 1 gives 64 and 3 gives 32. From 128 stacked modal screens on
  // the alpha is 0, and the fill below is skipped.
  const int32_t alpha = 128 / (system->modal_count() + 1);
  impl_->backdropImage = std::make_unique<Kit::MemoryImage>();
  impl_->backdropImage->Create(window.width, window.height);
  // The image is cleared first, so with alpha 0 the backdrop stays fully cleared.
  impl_->backdropImage->Clear();
  if (alpha >= 1)
    impl_->backdropImage->FillRect(Kit::Rect(0, 0, window.width, window.height),
                                   Kit::Color(0, 0, 0, alpha), Kit::DrawMode::Normal);
  // An empty path skips the skin layout. set_image then sizes the control to the window-sized
  // image, and the backdrop stays hidden until a modal screen activates.
  impl_->backdrop = std::make_unique<StaticImage>(std::string());
  impl_->backdrop->set_image(impl_->backdropImage.get());
  impl_->backdrop->hide();
  system->widget_manager()->AddWidget(impl_->backdrop->widget());
  impl_->root = std::make_unique<ScreenControl>(sectionPath, this);
}

BasicScreen::~BasicScreen() {
  // A screen deleted while stacked leaves no layer or widget of its own in
  // the widget manager.
  if (screen_system() != nullptr) {
    impl_->system->unbind_screen(this);
  } else if (auto* manager = dynamic_cast<Kit::WidgetManager*>(control()->widget()->mParent)) {
    remove_modal_layer(*manager, control()->widget()); // the system went first
  }
  // The backdrop widget leaves the widget manager before the StaticImage that owns it is freed.
  if (Kit::Widget* w = impl_->backdrop->widget(); w->mParent != nullptr) w->mParent->RemoveWidget(w);
  // Teardown order: the root goes first, then the backdrop control, then the image the backdrop's
  // spot points at.
  impl_->root.reset();
  impl_->backdrop.reset();
  impl_->backdropImage.reset();
}

void BasicScreen::on_activate() {
  if (is_modal()) impl_->backdrop->set_visible(true);
}

void BasicScreen::on_deactivate() {
  if (is_modal()) impl_->backdrop->set_visible(false);
}

void BasicScreen::on_top() {
  impl_->system->set_cursor(0);
  // Passing false for a non-modal screen only clears the flag and leaves its position as laid out.
  control()->set_centered(is_modal());
}

void BasicScreen::on_escape() {}
void BasicScreen::on_enter() {}
void BasicScreen::draw(Kit::Graphics*) {}

ScreenControl* BasicScreen::control() const {
  if (!impl_->root)
    throw_logic_error(FailureLocation{"vorsk/app/gui/BasicScreen", 118,
                                      "vorsk::app::BasicScreen::control"},
                      "There is no control installed.");
  return impl_->root.get();
}

Size BasicScreen::size() const { return control()->size(); }
const std::string& BasicScreen::section_path() const { return impl_->sectionPath; }
ScreenSystem* BasicScreen::app_screen_system() const {
  // This returns null once the base screen has no system, even though impl_ still holds the
  // pointer.
  return screen_system() != nullptr ? impl_->system : nullptr;
}
Control* BasicScreen::backdrop() const { return impl_->backdrop.get(); }

} // namespace vorsk::app

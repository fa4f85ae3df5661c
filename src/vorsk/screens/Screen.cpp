#include "vorsk/screens/Screen.h"

#include "vorsk/screens/ScreenSystem.h"

namespace vorsk::screens {

struct Screen::Impl {
  Screen* owner;
  ScreenSystem* system;
  bool active = false;
  bool modal = false;
};

Screen::Screen(ScreenSystem* system) : impl_(new Impl{this, system}) {
  if (system != nullptr) system->join(this);
}

Screen::~Screen() {
  // The system also drops commands still queued for this screen, which
  // would otherwise name freed memory at the next update.
  if (impl_->system != nullptr) impl_->system->on_screen_destroyed(this);
}

ScreenSystem* Screen::screen_system() const { return impl_->system; }
bool Screen::is_active() const { return impl_->active; }
bool Screen::is_modal() const { return impl_->modal; }

void Screen::set_active(bool active) {
  if (active == impl_->active) return;
  impl_->active = active;
  if (active)
    on_activate();
  else
    on_deactivate();
}

void Screen::set_modal() { impl_->modal = true; }

void Screen::forget_system() { impl_->system = nullptr; }

} // namespace vorsk::screens

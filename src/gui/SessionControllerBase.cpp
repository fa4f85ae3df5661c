/*
 * Keeps a controller's screens in Impl_'s fixed array of slots. Each slot is replaced and its old
 * screen deleted on its own, and each tick is forwarded to the derived update. Impl_ owns every
 * stored screen, and its destructor deletes them. A controller with its own Impl_ passes it
 * through the protected constructor, and the base deletes it.
 */
#include "gui/SessionControllerBase.h"

#include "vorsk/app/gui/BasicScreen.h"

namespace vorsk::zv::gui {

SessionControllerBase_Impl_::~SessionControllerBase_Impl_() { clear_screens(); }

void SessionControllerBase_Impl_::clear_screens() {
  for (int i = slot_count - 1; i >= 0; --i) {
    // Slots are deleted from the last to the first.
    delete screens[i];
    // Nulled, so a second call deletes nothing twice.
    screens[i] = nullptr;
  }
}

SessionControllerBase::SessionControllerBase(ScreenSystem* screen_system, core::Profiles* profiles)
    : impl_(new SessionControllerBase_Impl_(screen_system, profiles)) {}

SessionControllerBase::SessionControllerBase(SessionControllerBase_Impl_* impl) : impl_(impl) {}

// Impl_'s destructor is virtual, so a derived Impl_ passed to the protected constructor is
// destroyed whole.
SessionControllerBase::~SessionControllerBase() { delete impl_; }

void SessionControllerBase::tick(std::uint64_t) { update(); }

ScreenSystem* SessionControllerBase::screen_system() const { return impl_->screen_system; }

core::Session* SessionControllerBase::session() const { return impl_->session; }

void SessionControllerBase::set_session(core::Session* session) { impl_->session = session; }

void SessionControllerBase::replace_screen(int slot, app::BasicScreen* screen) {
  app::BasicScreen* old = impl_->screens[slot];
  impl_->screens[slot] = screen;
  // Storing the pointer a slot already holds keeps that screen instead of deleting it.
  if (old != screen) delete old;
}

app::BasicScreen* SessionControllerBase::screen(int slot) const { return impl_->screens[slot]; }

void SessionControllerBase::clear_game_screen() {
  app::BasicScreen* game = impl_->screens[game_screen_slot];
  // The slot is emptied before the delete, so it never holds the freed pointer.
  impl_->screens[game_screen_slot] = nullptr;
  delete game;
}

} // namespace vorsk::zv::gui

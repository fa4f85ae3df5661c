#pragma once
// A screen of the stack: hooks the stack calls and two flags. It knows
// nothing of windows or drawing; its owner creates and deletes it.
#include <memory>

namespace vorsk::screens {

class ScreenSystem;

class Screen {
public:
  explicit Screen(ScreenSystem* system);
  // Leaves a null entry in the stack (and a queued pop when it was the
  // active top); commands still queued for it are dropped.
  virtual ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  // Null once the system is gone.
  ScreenSystem* screen_system() const;
  bool is_active() const;
  // Set by a modal push and never cleared.
  bool is_modal() const;
  // Calls on_activate or on_deactivate when the flag changes.
  void set_active(bool active);
  void deactivate() { set_active(false); }

  virtual void on_activate() {}
  virtual void on_deactivate() {}
  // A command was queued while this screen was the top and not modal.
  virtual void on_command_queued() {}
  virtual void on_top() {}
  virtual void on_untop() {}
  // A command was queued while this screen was the top, modal or not.
  virtual void after_command_queued() {}
  // One fixed step, while active.
  virtual void update() {}

private:
  friend class ScreenSystem;
  void set_modal();
  void forget_system();

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

} // namespace vorsk::screens

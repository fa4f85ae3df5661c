#pragma once
// The screen stack. Pushes and pops are only queued; the queue runs at the
// start of the next update, so a screen may push or pop screens (itself
// included) from its own hooks. The stack never owns its screens.
#include <cstdint>
#include <memory>
#include <vector>

namespace vorsk::screens {

class Screen;

struct ScreenCommand {
  enum Kind : std::int32_t { push = 0, push_modal = 1, pop = 2 };
  Kind kind = push;
  Screen* screen = nullptr; // null for a pop
};

class ScreenSystem {
public:
  ScreenSystem();
  virtual ~ScreenSystem();
  ScreenSystem(const ScreenSystem&) = delete;
  ScreenSystem& operator=(const ScreenSystem&) = delete;

  void push_screen(Screen* screen);
  void push_modal_screen(Screen* screen);
  void pop_screen();

  // Runs the queued commands, then on_update, then every active screen from
  // the bottom up.
  void update();

  // The last entry (which may be null after its screen was destroyed), or
  // null for an empty stack.
  Screen* top_screen() const;
  bool empty() const;
  bool contains(const Screen* screen) const;
  bool no_pending_commands() const;
  bool has_pending_pop() const;
  // Bottom first; null entries stand for destroyed screens.
  const std::vector<Screen*>& stack() const;
  const std::vector<ScreenCommand>& commands() const;

  // Called by a screen's destructor.
  void on_screen_destroyed(Screen* screen);

protected:
  virtual void on_push_queued(Screen* screen) { (void)screen; }
  virtual void on_push_modal_queued(Screen* screen) { (void)screen; }
  virtual void on_pop_queued() {}
  // Binding hooks: a push or modal push has put the screen on the stack;
  // the top entry is about to be removed.
  virtual void add_screen(Screen* screen) { (void)screen; }
  virtual void add_modal_screen(Screen* screen) { (void)screen; }
  virtual void remove_top_screen() {}
  // Every update, after the commands ran.
  virtual void on_update() {}

private:
  friend class Screen;
  void join(Screen* screen);
  void leave(Screen* screen);
  void queue(ScreenCommand::Kind kind, Screen* screen);
  void run_push(Screen* screen);
  void run_push_modal(Screen* screen);
  void run_pop();

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

} // namespace vorsk::screens

#include "vorsk/screens/ScreenSystem.h"

#include <algorithm>

#include "vorsk/screens/Screen.h"

namespace vorsk::screens {

struct ScreenSystem::Impl {
  std::vector<Screen*> stack; // bottom first
  std::vector<ScreenCommand> commands;
  // The commands the running update executes, and the next one to run.
  std::vector<ScreenCommand> running;
  std::size_t next_running = 0;
  // Every living screen made for this system, so that screens outliving it
  // forget it instead of calling into freed memory.
  std::vector<Screen*> members;
};

ScreenSystem::ScreenSystem() : impl_(new Impl) {}

ScreenSystem::~ScreenSystem() {
  for (Screen* screen : impl_->members) screen->forget_system();
}

void ScreenSystem::join(Screen* screen) { impl_->members.push_back(screen); }

void ScreenSystem::leave(Screen* screen) {
  auto& members = impl_->members;
  members.erase(std::remove(members.begin(), members.end(), screen), members.end());
}

void ScreenSystem::push_screen(Screen* screen) { queue(ScreenCommand::push, screen); }
void ScreenSystem::push_modal_screen(Screen* screen) { queue(ScreenCommand::push_modal, screen); }
void ScreenSystem::pop_screen() { queue(ScreenCommand::pop, nullptr); }

void ScreenSystem::queue(ScreenCommand::Kind kind, Screen* screen) {
  switch (kind) {
    case ScreenCommand::push: on_push_queued(screen); break;
    case ScreenCommand::push_modal: on_push_modal_queued(screen); break;
    case ScreenCommand::pop: on_pop_queued(); break;
  }
  impl_->commands.push_back(ScreenCommand{kind, screen});
  Screen* top = top_screen();
  if (top != nullptr && !top->is_modal()) top->on_command_queued();
  // The hook above may have changed the stack's top.
  top = top_screen();
  if (top != nullptr) top->after_command_queued();
}

void ScreenSystem::update() {
  // Commands queued while these run wait for the next update.
  impl_->running.clear();
  impl_->running.swap(impl_->commands);
  impl_->next_running = 0;
  while (impl_->next_running < impl_->running.size()) {
    const ScreenCommand command = impl_->running[impl_->next_running++];
    if (command.kind != ScreenCommand::pop && command.screen == nullptr) continue;
    switch (command.kind) {
      case ScreenCommand::push: run_push(command.screen); break;
      case ScreenCommand::push_modal: run_push_modal(command.screen); break;
      case ScreenCommand::pop: run_pop(); break;
    }
  }
  impl_->running.clear();
  impl_->next_running = 0;
  on_update();
  // A screen's update may destroy screens (null entries) but never grows or
  // shrinks the stack, which changes only here and in the commands; the size
  // is read again anyway.
  for (std::size_t i = 0; i < impl_->stack.size(); ++i) {
    Screen* screen = impl_->stack[i];
    if (screen != nullptr && screen->is_active()) screen->update();
  }
}

void ScreenSystem::run_push(Screen* screen) {
  if (Screen* top = top_screen()) {
    top->set_active(false);
    top->on_untop();
  }
  auto& stack = impl_->stack;
  stack.erase(std::remove(stack.begin(), stack.end(), screen), stack.end());
  stack.push_back(screen);
  add_screen(screen);
  screen->on_top();
  screen->set_active(true);
}

void ScreenSystem::run_push_modal(Screen* screen) {
  if (Screen* top = top_screen()) top->on_untop();
  auto& stack = impl_->stack;
  stack.erase(std::remove(stack.begin(), stack.end(), screen), stack.end());
  screen->set_modal();
  stack.push_back(screen);
  add_modal_screen(screen);
  screen->on_top();
  screen->set_active(true);
}

void ScreenSystem::run_pop() {
  auto& stack = impl_->stack;
  while (!stack.empty()) {
    if (Screen* top = stack.back()) {
      top->set_active(false);
      top->on_untop();
    }
    remove_top_screen();
    stack.pop_back();
    if (stack.empty()) break;
    Screen* below = stack.back();
    if (below == nullptr) continue; // a destroyed screen's entry goes too
    below->on_top();
    if (!below->is_active()) below->set_active(true);
    break;
  }
}

Screen* ScreenSystem::top_screen() const {
  return impl_->stack.empty() ? nullptr : impl_->stack.back();
}

bool ScreenSystem::empty() const { return impl_->stack.empty(); }

bool ScreenSystem::contains(const Screen* screen) const {
  return std::find(impl_->stack.begin(), impl_->stack.end(), screen) != impl_->stack.end();
}

bool ScreenSystem::no_pending_commands() const { return impl_->commands.empty(); }

bool ScreenSystem::has_pending_pop() const {
  return std::any_of(impl_->commands.begin(), impl_->commands.end(),
                     [](const ScreenCommand& c) { return c.kind == ScreenCommand::pop; });
}

const std::vector<Screen*>& ScreenSystem::stack() const { return impl_->stack; }
const std::vector<ScreenCommand>& ScreenSystem::commands() const { return impl_->commands; }

void ScreenSystem::on_screen_destroyed(Screen* screen) {
  leave(screen);
  auto& commands = impl_->commands;
  commands.erase(std::remove_if(commands.begin(), commands.end(),
                                [screen](const ScreenCommand& c) { return c.screen == screen; }),
                 commands.end());
  // A hook of a running command may delete a screen that a later one names.
  for (std::size_t i = impl_->next_running; i < impl_->running.size(); ++i)
    if (impl_->running[i].screen == screen) impl_->running[i].screen = nullptr;
  if (!contains(screen)) return;
  if (top_screen() == screen && screen->is_active() && !has_pending_pop()) pop_screen();
  auto& stack = impl_->stack;
  *std::find(stack.begin(), stack.end(), screen) = nullptr;
}

} // namespace vorsk::screens

#pragma once
// The state behind vorsk::app::ScreenSystem.
#include <cstdint>
#include <list>
#include <memory>
#include <set>

#include "vorsk/app/Input.h"
#include "vorsk/app/ScreenSystem.h"

namespace vorsk::app {

class Control;
namespace events {
class Event;
}

class ScreenSystem::Impl {
public:
  Impl(ScreenSystem* owner, Kit::WidgetManager* widget_manager,
       ResourceManager* resource_manager);

  // One window message the application queued (or a hover, at once): the
  // pointer's position and the key table follow it.
  void translate_message(std::uint32_t message, std::uint32_t wparam, std::int32_t lparam);

  // The signed words and the repeat bit of a message's lParam.
  static std::int32_t x_of(std::int32_t lparam) { return std::int16_t(lparam & 0xFFFF); }
  static std::int32_t y_of(std::int32_t lparam) {
    return std::int16_t((std::uint32_t(lparam) >> 16) & 0xFFFF);
  }
  static std::uint32_t repeat_of(std::int32_t lparam) { return (std::uint32_t(lparam) >> 30) & 1; }
  // The wheel movement: the high word of wParam, sign-extended.
  static std::int32_t wheel_delta_of(std::uint32_t wparam) { return std::int16_t(wparam >> 16); }
  // The character: the low byte of wParam.
  static char char_of(std::uint32_t wparam) { return char(wparam & 0xFF); }

  // Offers one event to the controls of every screen: topmost first,
  // children before their parents; the first that handles it is recorded.
  void dispatch_event(events::Event& event);
  void collect_event_targets(Control* control, events::Event& event);
  void run_event_handlers(events::Event& event);
  // The deepest tooltip under the window point, down to the modal widget;
  // explained (may be null) gets the control that holds it.
  std::shared_ptr<Control> find_tooltip_control(std::int32_t x, std::int32_t y,
                                                Control** explained = nullptr) const;
  // Centred on the pointer's x inside the window; clear of the explained
  // control (may be null) where the window has room.
  void place_tooltip(Control& tooltip, std::int32_t x, std::int32_t y,
                     const Control* explained) const;
  void update_tooltip(std::int32_t x, std::int32_t y);
  // Hides the tooltip once the pointer has left it.
  void check_tooltip(std::int32_t x, std::int32_t y);
  void forget_tooltip();

  ScreenSystem* owner;
  Kit::WidgetManager* widget_manager;
  ResourceManager* resource_manager; // kept, not used by this layer
  Input input;
  std::list<Control*> targets;             // during one dispatch only
  events::Event* current_event = nullptr;  // during one dispatch only
  int saved_cursor = 0;
  std::int32_t modal_count = 0;
  // The screens whose root went in as a modal layer: each counts once, also
  // when it is pushed again or deleted while stacked.
  std::set<const vorsk::screens::Screen*> modal_screens;
  std::shared_ptr<Control> tooltip;
};

} // namespace vorsk::app

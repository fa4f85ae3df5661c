#pragma once
// The state behind vorsk::app::ScreenSystem.
#include <cstdint>

#include "vorsk/app/Input.h"
#include "vorsk/app/ScreenSystem.h"

namespace vorsk::app {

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

  ScreenSystem* owner;
  Kit::WidgetManager* widget_manager;
  ResourceManager* resource_manager; // kept, not used by this layer
  Input input;
};

} // namespace vorsk::app

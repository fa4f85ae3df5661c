#pragma once

#include <cstdint>

namespace Kit {

// Hears a button's presses, clicks, held ticks and hover changes by id.
class ButtonListener {
public:
  virtual ~ButtonListener() = default;

  virtual void ButtonPressed(int32_t id, int32_t /*clickCount*/) { ButtonPressed(id); }
  virtual void ButtonPressed(int32_t /*id*/) {}
  // Released with the pointer over it: a click.
  virtual void ButtonReleased(int32_t /*id*/) {}
  // Every update while held down with the pointer over it.
  virtual void ButtonHeldTick(int32_t /*id*/) {}
  virtual void ButtonMouseEntered(int32_t /*id*/) {}
  virtual void ButtonMouseLeft(int32_t /*id*/) {}
  virtual void ButtonMouseMoved(int32_t /*id*/, int32_t /*x*/, int32_t /*y*/) {}
};

} // namespace Kit

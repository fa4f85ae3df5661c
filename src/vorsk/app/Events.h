#pragma once
// Input events the screen system makes from window messages and offers to
// the controls of every screen. Handlers tell them apart by type
// (dynamic_cast), never by a code. Each is made on the stack, dispatched once
// and destroyed.
#include <cstdint>

#include "vorsk/app/gui/Geometry.h"

namespace vorsk::app {

class Control;
class Input;

namespace events {

class Event {
public:
  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  virtual ~Event();
  // The first control that handled the event in this dispatch, or null.
  Control* processed_by() const { return processedBy_; }
  void set_processed_by(Control* control) { processedBy_ = control; }

private:
  Control* processedBy_ = nullptr;
};

class CursorEvent : public Event {
public:
  ~CursorEvent() override;
};

class KeyboardEvent : public Event {
public:
  ~KeyboardEvent() override;
};

} // namespace events

// The input state of the screen system at the time of asking.
class BasicEvent {
public:
  explicit BasicEvent(Input* input) : input_(input) {}
  BasicEvent(const BasicEvent&) = delete;
  BasicEvent& operator=(const BasicEvent&) = delete;
  virtual ~BasicEvent();
  Input* input() const { return input_; }
  // The cursor position of the latest mouse move, the same for every mouse
  // event; (0, 0) without an input record.
  Point position() const;

private:
  Input* input_;
};

class CursorEvent : public events::CursorEvent, public BasicEvent {
public:
  explicit CursorEvent(Input* input) : BasicEvent(input) {}
  ~CursorEvent() override;
};

class KeyboardEvent : public events::KeyboardEvent, public BasicEvent {
public:
  explicit KeyboardEvent(Input* input) : BasicEvent(input) {}
  ~KeyboardEvent() override;
};

#define VORSK_APP_CURSOR_EVENT(Name)                                                               \
  class Name : public CursorEvent {                                                                \
  public:                                                                                          \
    explicit Name(Input* input) : CursorEvent(input) {}                                            \
    ~Name() override;                                                                              \
  }

VORSK_APP_CURSOR_EVENT(SelectPressEvent);    // left button down
VORSK_APP_CURSOR_EVENT(SelectReleaseEvent);  // left button up
VORSK_APP_CURSOR_EVENT(OpenEvent_);          // left double click
VORSK_APP_CURSOR_EVENT(ContextPressEvent);   // right button down
VORSK_APP_CURSOR_EVENT(ContextReleaseEvent); // right button up
VORSK_APP_CURSOR_EVENT(ContextOpenEvent);    // right double click
VORSK_APP_CURSOR_EVENT(MiddlePressEvent);
VORSK_APP_CURSOR_EVENT(MiddleReleaseEvent);

#undef VORSK_APP_CURSOR_EVENT

class WheelEvent : public CursorEvent {
public:
  WheelEvent(Input* input, int32_t delta) : CursorEvent(input), delta_(delta) {}
  ~WheelEvent() override;
  int32_t delta() const { return delta_; }

private:
  int32_t delta_;
};

// A mouse move; the movement is relative to the previous move.
class PositionEvent : public CursorEvent {
public:
  PositionEvent(Input* input, int32_t dx, int32_t dy) : CursorEvent(input), movement_{dx, dy} {}
  ~PositionEvent() override;
  Point movement() const { return movement_; }

private:
  Point movement_;
};

class KeyEvent : public KeyboardEvent {
public:
  KeyEvent(Input* input, uint32_t key, uint32_t repeat)
      : KeyboardEvent(input), key_(key), repeat_(repeat) {}
  ~KeyEvent() override;
  // The virtual-key code.
  uint32_t key() const { return key_; }
  // 1 when the key was already down (auto-repeat), else 0.
  uint32_t repeat() const { return repeat_; }

private:
  uint32_t key_;
  uint32_t repeat_;
};

class KeyPressEvent : public KeyEvent {
public:
  KeyPressEvent(Input* input, uint32_t key, uint32_t repeat) : KeyEvent(input, key, repeat) {}
  ~KeyPressEvent() override;
};

class KeyReleaseEvent : public KeyEvent {
public:
  KeyReleaseEvent(Input* input, uint32_t key) : KeyEvent(input, key, 0) {}
  ~KeyReleaseEvent() override;
};

// One typed character, a windows-1251 byte.
class CharEvent : public KeyboardEvent {
public:
  CharEvent(Input* input, uint8_t character, uint8_t repeat)
      : KeyboardEvent(input), character_(character), repeat_(repeat) {}
  ~CharEvent() override;
  uint8_t character() const { return character_; }
  uint8_t repeat() const { return repeat_; }

private:
  uint8_t character_;
  uint8_t repeat_;
};

} // namespace vorsk::app

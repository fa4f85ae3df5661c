/*
 * Defines the out-of-line virtual destructors of every event class, and the cursor position that
 * each event reads from the shared Input record.
 */
#include "vorsk/app/Events.h"

#include "vorsk/app/Input.h"

namespace vorsk::app {

events::Event::~Event() = default;
events::CursorEvent::~CursorEvent() = default;
events::KeyboardEvent::~KeyboardEvent() = default;
BasicEvent::~BasicEvent() = default;
CursorEvent::~CursorEvent() = default;
KeyboardEvent::~KeyboardEvent() = default;
SelectPressEvent::~SelectPressEvent() = default;
SelectReleaseEvent::~SelectReleaseEvent() = default;
OpenEvent_::~OpenEvent_() = default;
ContextPressEvent::~ContextPressEvent() = default;
ContextReleaseEvent::~ContextReleaseEvent() = default;
ContextOpenEvent::~ContextOpenEvent() = default;
MiddlePressEvent::~MiddlePressEvent() = default;
MiddleReleaseEvent::~MiddleReleaseEvent() = default;
WheelEvent::~WheelEvent() = default;
PositionEvent::~PositionEvent() = default;
KeyEvent::~KeyEvent() = default;
KeyPressEvent::~KeyPressEvent() = default;
KeyReleaseEvent::~KeyReleaseEvent() = default;
CharEvent::~CharEvent() = default;

// The record is read when asked rather than when the event is made, so every event of one dispatch
// reports the point of the latest move.
Point BasicEvent::position() const {
  return input_ != nullptr ? Point{input_->cursor_x(), input_->cursor_y()} : Point{};
}

} // namespace vorsk::app

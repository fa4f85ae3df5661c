#pragma once
// Test control: the headless desktop's mode (1024 x 768, 32 bits, 60 Hz until
// a test sets another) and its work area.
#include "platform/desktop.h"

namespace platform::headless {

void set_desktop_mode(const desktop::Mode& mode);
void reset_desktop_mode();

// The work area: the whole desktop until set (reset_desktop_mode resets it too).
void set_work_area(const window::Rect& area);

} // namespace platform::headless

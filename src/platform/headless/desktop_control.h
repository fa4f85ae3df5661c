#pragma once
// Test control: the headless desktop's mode (800 x 600, 32 bits, 60 Hz until
// a test sets another).
#include "platform/desktop.h"

namespace platform::headless {

void set_desktop_mode(const desktop::Mode& mode);
void reset_desktop_mode();

} // namespace platform::headless

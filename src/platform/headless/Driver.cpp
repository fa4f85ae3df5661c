// The headless backend: no display, a virtual clock, scripted message boxes.
#include "platform/driver.h"
#include "platform/headless/clock_control.h"
#include "platform/headless/services.h"
#include "platform/sound/Output.h"

namespace platform::headless {

namespace {

std::int64_t now_ns() { return std::int64_t(virtual_clock_ns()); }

const TimeDriver time_driver = {now_ns, advance_virtual_clock_ms};

const WindowDriver window_driver = {message_box};

const DesktopDriver desktop_driver = {desktop_mode};

const ShellDriver shell_driver = {open_address};

} // namespace

const Driver driver = {"headless",      &time_driver,         &window_driver,
                       &desktop_driver, &memory_audio_output, true,
                       &shell_driver};

} // namespace platform::headless

// The SDL backend: a real window and the host's clock.
#include "platform/driver.h"
#include "platform/posix/clock.h"
#include "platform/posix/launcher.h"
#include "platform/sdl/services.h"
#include "platform/sound/Output.h"

namespace platform::sdl {

namespace {

const TimeDriver time_driver = {posix::monotonic_ns, posix::sleep_ms};

const WindowDriver window_driver = {message_box};

const DesktopDriver desktop_driver = {desktop_mode};

const ShellDriver shell_driver = {posix::open_with_desktop};

} // namespace

const Driver driver = {"sdl",           &time_driver,      &window_driver,
                       &desktop_driver, &sdl_audio_output, false,
                       &shell_driver};

} // namespace platform::sdl

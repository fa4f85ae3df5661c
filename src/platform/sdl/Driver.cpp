// The SDL backend: a real window, its screen and the host's clock.
#include "platform/driver.h"
#include "platform/posix/clock.h"
#include "platform/sdl/services.h"
#include "platform/sound/Output.h"

namespace platform::sdl {

namespace {

const TimeDriver time_driver = {posix::monotonic_ns, posix::sleep_ms};

const WindowDriver window_driver = {message_box};

const DesktopDriver desktop_driver = {desktop_mode};

const DisplayDriver display_driver = {false,          screen_client_area,     screen_show,
                                      screen_present, screen_set_full_screen, screen_read_back};

} // namespace

const Driver driver = {"sdl",           &time_driver,      &window_driver,
                       &desktop_driver, &sdl_audio_output, &display_driver,
                       false};

} // namespace platform::sdl

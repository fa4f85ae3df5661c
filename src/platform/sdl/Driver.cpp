// The SDL backend: a real window, its screen and the host's clock.
#include "platform/driver.h"
#include "platform/posix/clock.h"
#include "platform/posix/launcher.h"
#include "platform/sdl/services.h"
#include "platform/sound/Output.h"

namespace platform::sdl {

namespace {

// The host's clock comes from the POSIX monotonic time and sleep functions.
const TimeDriver time_driver = {posix::monotonic_ns, posix::sleep_ms};

// These driver tables use positional aggregate initialisation, so each entry fills the field at
// the same position in its struct; reordering entries changes which function fills which slot.
const WindowDriver window_driver = {
    message_box,   false,        poll_input,      wait_input,   show_window,
    forget_window, raise_window, capture_pointer, warp_pointer, forget_icon,
};

const DesktopDriver desktop_driver = {desktop_mode, work_area};

const CursorDriver cursor_driver = {show_cursor, forget_cursor};

const ClipboardDriver clipboard_driver = {clipboard_text, set_clipboard_text};

const PromptDriver prompt_driver = {choose_item, edit_text};

const SystemDriver system_driver = {screen_saver_timeout_s, screen_saver_active,
                                    screen_saver_running, set_screen_saver_running,
                                    allow_system_screen_saver};

const ShellDriver shell_driver = {posix::open_with_desktop};

// The display functions come from the SDL screen code; the last slot is left null.
const DisplayDriver display_driver = {false,          screen_client_area,     screen_show,
                                      screen_present, screen_set_full_screen, screen_read_back,
                                      nullptr};

} // namespace

// A declaration only; ScriptInput.cpp defines this table in this namespace with external linkage,
// so its address can be taken here.
extern const ScriptInputDriver script_input_driver;

// Bundles every table under the name "sdl", with audio from the shared SDL sound output.
const Driver driver = {"sdl",           &time_driver,   &window_driver,
                       &desktop_driver, &cursor_driver, &clipboard_driver,
                       &prompt_driver,  &system_driver, &sdl_audio_output,
                       &display_driver, false,          &shell_driver,
                       &script_input_driver};

} // namespace platform::sdl

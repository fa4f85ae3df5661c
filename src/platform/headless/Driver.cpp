// The headless backend: a screen in memory, a virtual clock, scripted answers.
#include "platform/driver.h"
#include "platform/headless/clock_control.h"
#include "platform/headless/services.h"
#include "platform/sound/Output.h"
#include "platform/sync.h"

#include <chrono>
#include <thread>

namespace platform::headless {

namespace {

std::int64_t now_ns() { return std::int64_t(virtual_clock_ns()); }

// The virtual clock is the main thread's: its sleep moves the clock (and lets
// a real worker run); other threads sleep in real time so they never spin,
// unless a test holds them on the virtual clock.
void sleep_ms(std::uint32_t ms) {
  if (is_main_thread()) {
    advance_virtual_clock_ms(ms);
    std::this_thread::yield();
  } else if (!sleep_on_virtual_clock(ms)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
}

const TimeDriver time_driver = {now_ns, sleep_ms};

const WindowDriver window_driver = {
    message_box,   true,         poll_input,      wait_input,   show_window,
    forget_window, raise_window, capture_pointer, warp_pointer, forget_icon,
};

const DesktopDriver desktop_driver = {desktop_mode, work_area};

const CursorDriver cursor_driver = {show_cursor, forget_cursor};

const ClipboardDriver clipboard_driver = {clipboard_text, set_clipboard_text};

const PromptDriver prompt_driver = {choose_item, edit_text};

const SystemDriver system_driver = {screen_saver_timeout_s, screen_saver_active,
                                    screen_saver_running, set_screen_saver_running,
                                    allow_system_screen_saver};

const ShellDriver shell_driver = {open_address};

const DisplayDriver display_driver = {true,           screen_client_area,     screen_show,
                                      screen_present, screen_set_full_screen, screen_read_back,
                                      screen_keep_shown};

} // namespace

extern const ScriptInputDriver script_input_driver;

const Driver driver = {"headless",           &time_driver,      &window_driver, &desktop_driver,
                       &cursor_driver,       &clipboard_driver, &prompt_driver, &system_driver,
                       &memory_audio_output, &display_driver,   true,           &shell_driver,
                       &script_input_driver};

} // namespace platform::headless

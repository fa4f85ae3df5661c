#pragma once
// What the headless backend puts in the service tables. Internal to it.
#include "platform/ddraw/Frame.h"
#include "platform/desktop.h"
#include "platform/window.h"
#include "platform/window_backend.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform::headless {

// A sleep of a thread other than the main one, on the virtual clock while a
// test asks for it (clock_control.h); false, having slept nothing, otherwise.
bool sleep_on_virtual_clock(std::uint32_t ms);

int message_box(window::Handle owner, const char* text, const char* caption, unsigned type,
                const std::vector<std::string>& labels);
desktop::Mode desktop_mode();
window::Rect work_area();

void poll_input(std::vector<window::InputEvent>& out);
void wait_input(std::uint32_t ms);
void show_window(window::Handle w, const window::WindowView& view);
void forget_window(window::Handle w);
void raise_window(window::Handle w);
void capture_pointer(bool captured);
void warp_pointer(window::Point p);
void forget_icon(window::IconData* icon);

void show_cursor(window::CursorData* cursor);
void forget_cursor(window::CursorData* cursor);
// Back to nothing shown, as at start; windows' reset calls it.
void reset_shown_cursor();

bool clipboard_text(std::string* utf8);
bool set_clipboard_text(const std::string& utf8);

int choose_item(const std::string& caption, const std::vector<std::string>& items);
bool edit_text(const std::string& caption, std::string& text, std::size_t max_length);

std::uint32_t screen_saver_timeout_s();
bool screen_saver_active();
bool screen_saver_running(bool* running);
void set_screen_saver_running(bool running);
void allow_system_screen_saver(bool saver, bool monitor_power_off);

std::intptr_t open_address(const char* address);

bool screen_client_area(window::Handle window, int* x, int* y, int* width, int* height);
void screen_show(const ddraw::Frame& frame);
void screen_keep_shown(bool full_screen);
void screen_present(window::Handle window, bool wait_vblank);
void screen_set_full_screen(window::Handle window, int width, int height);
ddraw::ScreenCapture screen_read_back(int part, window::Handle window);

} // namespace platform::headless

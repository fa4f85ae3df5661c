#pragma once
// Windows and their messages: classes, windows and their procedures, the
// message queue and its pump, timers, mouse capture and tracking, placement
// on the desktop, modal message boxes. Numbers keep their Win32 values, which
// callers test.
//
// Windows and their queue belong to the main thread, which alone creates,
// changes and pumps them; posting a message and reading positions are safe
// from any thread.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/messages.h"

namespace platform::window {

// Message box types: a button set, an icon, the default button and flags.
enum : unsigned {
  mb_ok = 0x0,
  mb_okcancel = 0x1,
  mb_abortretryignore = 0x2,
  mb_yesnocancel = 0x3,
  mb_yesno = 0x4,
  mb_retrycancel = 0x5,
  mb_canceltrycontinue = 0x6,
  mb_type_mask = 0xF,

  mb_iconerror = 0x10,
  mb_iconquestion = 0x20,
  mb_iconwarning = 0x30,
  mb_iconinformation = 0x40,
  mb_icon_mask = 0xF0,

  mb_defbutton1 = 0x000,
  mb_defbutton2 = 0x100,
  mb_defbutton3 = 0x200,
  mb_defbutton_mask = 0xF00,

  mb_setforeground = 0x10000,
  mb_topmost = 0x40000,
};

using WindowProc = LResult (*)(Handle window, std::uint32_t message, WParam wparam, LParam lparam);

// Icons shown for a window (in its frame and the task list).
struct IconData;
using Icon = IconData*;
// Mouse cursors (see cursor.h).
struct CursorData;
using Cursor = CursorData*;

// Class styles.
enum : unsigned {
  // The class's windows get double-click messages.
  cs_dblclks = 0x0008,
};

struct WindowClass {
  unsigned style = 0;
  WindowProc procedure = nullptr;
  Icon icon = nullptr;
  Icon small_icon = nullptr;
  Cursor cursor = nullptr;
  const char* name = nullptr;
};

// Registers a class by name; 0 when the name is taken or the class has no
// name or no procedure, else a number standing for it.
std::uint16_t register_class(const WindowClass& c);
bool unregister_class(const char* name);

// Window styles.
enum : std::uint32_t {
  ws_popup = 0x80000000u,
  ws_visible = 0x10000000u,
  ws_clipchildren = 0x02000000u,
  ws_caption = 0x00C00000u,
  ws_sysmenu = 0x00080000u,
  ws_minimizebox = 0x00020000u,
  ws_ex_topmost = 0x00000008u,
};

// Makes a window of a registered class at (x, y) with an outer size of
// width x height on the desktop, and sends it WM_CREATE (lParam 0; a result
// of -1 destroys it again). Null for an unknown class, or off the main thread.
Handle create_window(std::uint32_t ex_style, const char* class_name, const char* title,
                     std::uint32_t style, int x, int y, int width, int height,
                     Handle parent = nullptr);
// Sends WM_DESTROY, then forgets the window with its timers and queued messages.
bool destroy_window(Handle window);
bool is_window(Handle window);
// Stands for the whole desktop in window_rect.
Handle desktop_window();

// Show commands.
enum : int {
  sw_hide = 0,
  sw_shownormal = 1,
  sw_showminimized = 2,
  sw_showmaximized = 3,
  sw_shownoactivate = 4,
  sw_show = 5,
  sw_minimize = 6,
  sw_showminnoactive = 7,
  sw_showna = 8,
  sw_restore = 9,
  sw_showdefault = 10,
};
// Answers whether the window was visible before. Minimising and restoring
// send WM_SIZE.
bool show_window(Handle window, int command);
bool is_visible(Handle window);
bool is_minimized(Handle window);
// Brings the window to the front and gives it the keyboard.
bool set_foreground_window(Handle window);
// The window that has the keyboard on the calling thread; null off the main thread.
Handle active_window();

// set_window_pos flags.
enum : unsigned {
  swp_nosize = 0x0001,
  swp_nomove = 0x0002,
  swp_nozorder = 0x0004,
  swp_noactivate = 0x0010,
  swp_showwindow = 0x0040,
  swp_hidewindow = 0x0080,
};
// Moves and sizes the outer rectangle on the desktop; a change sends WM_MOVE
// (client origin on the desktop) and WM_SIZE (client size).
bool set_window_pos(Handle window, Handle insert_after, int x, int y, int width, int height,
                    unsigned flags);
bool move_window(Handle window, int x, int y, int width, int height);
// Outer rectangle on the desktop (for desktop_window(), the desktop's).
bool window_rect(Handle window, Rect* rect);
// (0, 0, client width, client height).
bool client_rect(Handle window, Rect* rect);

// The outer rectangle a window of this style needs around a client rectangle.
bool adjust_window_rect(Rect* rect, std::uint32_t style, bool has_menu);

struct Placement {
  // sw_hide, sw_shownormal or sw_showminimized.
  int show_command = sw_hide;
  // The outer rectangle when shown normally.
  Rect normal_position;
};
bool window_placement(Handle window, Placement* placement);

// The pointer's frame: where the pointer calls, client_to_screen and
// screen_to_client count from. With a real display it is the client area of
// the main window; headless it is the desktop.
bool client_to_screen(Handle window, Point* p);
bool screen_to_client(Handle window, Point* p);
// The window under a point of the pointer's frame; null for none of ours.
Handle window_from_point(Point p);

bool set_window_text(Handle window, const char* text);
std::string window_text(Handle window);

// Window values.
enum : int {
  gwlp_wndproc = -4,
  gwlp_userdata = -21,
};
// Answers the previous value; 0 for an unknown window or index.
std::intptr_t set_window_long_ptr(Handle window, int index, std::intptr_t value);
std::intptr_t window_long_ptr(Handle window, int index);
LResult call_window_proc(WindowProc procedure, Handle window, std::uint32_t message, WParam wparam,
                         LParam lparam);
// The class's icons, for every window of the class.
enum : int {
  gclp_hicon = -14,
  gclp_hiconsm = -34,
};
std::intptr_t set_class_long_ptr(Handle window, int index, std::intptr_t value);

// What a window does with a message it does not handle: Alt+F4
// (WM_SYSKEYDOWN with VK_F4 and Alt held) posts WM_CLOSE with wParam 0; a
// close request is never acted on; a paint request is marked done.
LResult def_window_proc(Handle window, std::uint32_t message, WParam wparam, LParam lparam);

// The pump. peek_message looks at the queue, and with pm_remove takes the
// message; first come posted messages and input in arrival order, then the
// thread's quit request, then paint requests, then due timers. A mouse
// message taken while no window holds the capture is preceded by WM_SETCURSOR
// sent to its window. Consecutive mouse moves to one window with the same
// buttons held are merged into the latest.
enum : unsigned { pm_noremove = 0, pm_remove = 1 };
bool peek_message(Message* msg, Handle window, std::uint32_t first, std::uint32_t last,
                  unsigned remove);
// Waits for a message; 0 for WM_QUIT, -1 off the main thread, else 1.
int get_message(Message* msg, Handle window, std::uint32_t first, std::uint32_t last);
// Queues the characters a key-down message typed (WM_CHAR, or WM_SYSCHAR
// under Alt) to be taken next, carrying the key's lParam.
bool translate_message(const Message& msg);
LResult dispatch_message(const Message& msg);
LResult send_message(Handle window, std::uint32_t message, WParam wparam, LParam lparam);

// Every top-level window of this process.
inline Handle const hwnd_broadcast = reinterpret_cast<Handle>(0xFFFF);
// Queues a message; safe from any thread. False for an unknown window.
bool post_message(Handle window, std::uint32_t message, WParam wparam, LParam lparam);

// A message number for a name, 0xC000 to 0xFFFF, the same in every process
// (names compare without case); 0 when another name of this process already
// has its number.
std::uint32_t register_window_message(const char* name);

// A WM_TIMER (wParam id) whenever the period has passed and nothing else is
// waiting; never more than one is due at a time. Setting an id again restarts it.
bool set_timer(Handle window, std::uintptr_t id, std::uint32_t period_ms);
bool kill_timer(Handle window, std::uintptr_t id);

// Mouse capture: while a window holds it, every mouse message goes to it,
// also from outside its client area (with negative coordinates).
Handle set_capture(Handle window);
bool release_capture();
Handle capture();

// TrackMouseEvent: one WM_MOUSEHOVER after the pointer rests within 4 x 4
// pixels for the hover time (400 ms by default) over the client area, one
// WM_MOUSELEAVE when it leaves the client area (held while the window has
// the capture). Tracking stops after either and is asked for again.
enum : std::uint32_t {
  tme_hover = 0x00000001u,
  tme_leave = 0x00000002u,
  tme_cancel = 0x80000000u,
};
constexpr std::uint32_t hover_default = 0xFFFFFFFFu;
struct TrackMouse {
  std::uint32_t flags = 0;
  Handle window = nullptr;
  std::uint32_t hover_time = hover_default;
};
bool track_mouse_event(const TrackMouse& request);

// Icons: 32-bit ARGB pixels, rows top down; null for a size of 0 or above 256.
Icon create_icon(int width, int height, const std::uint32_t* argb);
bool destroy_icon(Icon icon);

// Painting is done by presenting the whole frame; these only mark the
// paint request done.
bool begin_paint(Handle window);
bool end_paint(Handle window);

// The buttons, as a box answers them.
enum : int {
  idok = 1,
  idcancel = 2,
  idabort = 3,
  idretry = 4,
  idignore = 5,
  idyes = 6,
  idno = 7,
  idtryagain = 10,
  idcontinue = 11,
};

// The buttons of a type's set, in the order they are shown (an unknown set
// shows OK alone), and the one the type marks as default.
std::vector<int> message_box_buttons(unsigned type);
int message_box_default_button(unsigned type);
// "OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No", "Try Again",
// "Continue"; null for another number.
const char* button_label(int id);
// The button whose label is the text, ignoring case and blanks ("tryagain",
// "Try Again"); also accepts the number itself. 0 when none.
int button_from_text(const std::string& text);

// Shows a modal box (text and caption in windows-1251) and answers the pressed
// button; 0 when no box could be shown. Once a signal has asked the session
// to end no box is shown: caption and text go to standard error and to the
// warning handler (process::set_warning_handler), and the answer is the
// default button.
int message_box(Handle owner, const char* text, const char* caption, unsigned type);
// The same box with texts of the caller's on its buttons, in the order the type
// shows them; a missing or empty text keeps the usual one. Answers as above.
int message_box(Handle owner, const char* text, const char* caption, unsigned type,
                const std::vector<std::string>& labels);

// The window a modal box belongs to: the active window (we make no pop-ups),
// else the program's shown window the pointer's frame belongs to. Null off
// the main thread and while there is neither.
Handle active_popup();

// The calling thread's pending quit request. take_quit_message removes it and
// gives its exit code; post_quit_message files one (as the pump will see it).
bool take_quit_message(int* exit_code);
void post_quit_message(int exit_code);
bool quit_message_pending();

} // namespace platform::window

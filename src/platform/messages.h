#pragma once
// Window messages, virtual keys and their parameter packing. Every number
// keeps its Win32 value: callers test ranges of them, and demo files store
// key codes and characters.
#include <cstdint>

namespace platform::window {

// An owner window; null for none.
using Handle = void*;

// The parameters of a message, as wide as the records that keep them.
using WParam = std::uint32_t;
using LParam = std::int32_t;
using LResult = std::intptr_t;

struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point& o) const { return x == o.x && y == o.y; }
  bool operator!=(const Point& o) const { return !(*this == o); }
};

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  bool operator==(const Rect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};

// One message as the pump hands it out.
struct Message {
  Handle window = nullptr;
  std::uint32_t message = 0;
  WParam wparam = 0;
  LParam lparam = 0;
  // Tick count when it was queued, and the pointer then.
  std::uint32_t time = 0;
  Point pt;
};

enum : std::uint32_t {
  wm_null = 0x0000,
  wm_create = 0x0001,
  wm_destroy = 0x0002,
  wm_move = 0x0003,
  wm_size = 0x0005,
  wm_activate = 0x0006,
  wm_setfocus = 0x0007,
  wm_killfocus = 0x0008,
  wm_paint = 0x000F,
  wm_close = 0x0010,
  wm_quit = 0x0012,
  wm_erasebkgnd = 0x0014,
  wm_endsession = 0x0016,
  wm_activateapp = 0x001C,
  wm_setcursor = 0x0020,
  wm_ncactivate = 0x0086,
  wm_ncmousemove = 0x00A0,
  wm_nclbuttondown = 0x00A1,
  wm_keyfirst = 0x0100,
  wm_keydown = 0x0100,
  wm_keyup = 0x0101,
  wm_char = 0x0102,
  wm_deadchar = 0x0103,
  wm_syskeydown = 0x0104,
  wm_syskeyup = 0x0105,
  wm_syschar = 0x0106,
  wm_keylast = 0x0108,
  wm_syscommand = 0x0112,
  wm_timer = 0x0113,
  wm_mousefirst = 0x0200,
  wm_mousemove = 0x0200,
  wm_lbuttondown = 0x0201,
  wm_lbuttonup = 0x0202,
  wm_lbuttondblclk = 0x0203,
  wm_rbuttondown = 0x0204,
  wm_rbuttonup = 0x0205,
  wm_rbuttondblclk = 0x0206,
  wm_mbuttondown = 0x0207,
  wm_mbuttonup = 0x0208,
  wm_mbuttondblclk = 0x0209,
  wm_mousewheel = 0x020A,
  wm_mouselast = 0x020A,
  wm_mousehover = 0x02A1,
  wm_mouseleave = 0x02A3,
  wm_user = 0x0400,
  wm_app = 0x8000,
};

// WM_SIZE kinds.
enum : WParam { size_restored = 0, size_minimized = 1 };
// WM_ACTIVATE states.
enum : WParam { wa_inactive = 0, wa_active = 1 };
// WM_SYSCOMMAND commands (compare wParam & 0xFFF0).
enum : WParam {
  sc_close = 0xF060,
  sc_nextwindow = 0xF040,
  sc_prevwindow = 0xF050,
  sc_screensave = 0xF140,
  sc_monitorpower = 0xF170,
};
// WM_SETCURSOR's hit-test code for the client area.
enum : int { ht_client = 1 };

// Buttons and keys held during a mouse message (its wParam).
enum : WParam {
  mk_lbutton = 0x0001,
  mk_rbutton = 0x0002,
  mk_shift = 0x0004,
  mk_control = 0x0008,
  mk_mbutton = 0x0010,
};
// One notch of the wheel, in the high word of WM_MOUSEWHEEL's wParam.
constexpr int wheel_delta = 120;

// Virtual keys. Letters and digits are their upper-case ASCII codes.
enum : int {
  vk_back = 0x08,
  vk_tab = 0x09,
  vk_return = 0x0D,
  vk_shift = 0x10,
  vk_control = 0x11,
  vk_menu = 0x12,
  vk_pause = 0x13,
  vk_capital = 0x14,
  vk_escape = 0x1B,
  vk_space = 0x20,
  vk_prior = 0x21,
  vk_next = 0x22,
  vk_end = 0x23,
  vk_home = 0x24,
  vk_left = 0x25,
  vk_up = 0x26,
  vk_right = 0x27,
  vk_down = 0x28,
  vk_insert = 0x2D,
  vk_delete = 0x2E,
  vk_numpad0 = 0x60,
  vk_multiply = 0x6A,
  vk_add = 0x6B,
  vk_subtract = 0x6D,
  vk_decimal = 0x6E,
  vk_divide = 0x6F,
  vk_f1 = 0x70,
  vk_f2 = 0x71,
  vk_f3 = 0x72,
  vk_f4 = 0x73,
  vk_f8 = 0x77,
  vk_f10 = 0x79,
  vk_f11 = 0x7A,
  vk_f12 = 0x7B,
  vk_numlock = 0x90,
  vk_scroll = 0x91,
  vk_oem_1 = 0xBA,      // ;:
  vk_oem_plus = 0xBB,   // =+
  vk_oem_comma = 0xBC,  // ,<
  vk_oem_minus = 0xBD,  // -_
  vk_oem_period = 0xBE, // .>
  vk_oem_2 = 0xBF,      // /?
  vk_oem_3 = 0xC0,      // `~
  vk_oem_4 = 0xDB,      // [{
  vk_oem_5 = 0xDC,      // backslash |
  vk_oem_6 = 0xDD,      // ]}
  vk_oem_7 = 0xDE,      // '"
  // No key is ever reported above this: callers index 255-entry tables.
  vk_last = 0xFE,
};

// Key message lParam bits: repeat count in bits 0-15, then these.
enum : std::uint32_t {
  key_context_alt = 1u << 29,
  key_previous_down = 1u << 30,
  key_transition_up = 1u << 31,
};

// The signed 16-bit halves that mouse messages pack into lParam.
inline LParam pack_point(int x, int y) {
  return LParam((std::uint32_t(std::uint16_t(x))) | (std::uint32_t(std::uint16_t(y)) << 16));
}
inline int low_word_signed(LParam l) { return std::int16_t(std::uint32_t(l) & 0xFFFF); }
inline int high_word_signed(LParam l) { return std::int16_t(std::uint32_t(l) >> 16); }
inline int wheel_delta_of(WParam w) { return std::int16_t(w >> 16); }

} // namespace platform::window

#pragma once
// A headless desktop with windows whose procedure writes down every message
// it hears, and a pump that runs as a program's main loop would.
#include <gtest/gtest.h>

#include "platform/headless/clock_control.h"
#include "platform/headless/desktop_control.h"
#include "platform/headless/window_control.h"
#include "platform/window.h"

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace windowtest {

namespace pw = platform::window;

struct Heard {
  pw::Handle window;
  std::uint32_t message;
  pw::WParam wparam;
  pw::LParam lparam;
  bool operator==(const Heard& o) const {
    return window == o.window && message == o.message && wparam == o.wparam && lparam == o.lparam;
  }
};

inline std::ostream& operator<<(std::ostream& out, const Heard& h) {
  char text[96];
  std::snprintf(text, sizeof text, "{%p, 0x%04X, 0x%X, 0x%08X}", h.window, h.message,
                unsigned(h.wparam), unsigned(h.lparam));
  return out << text;
}

inline std::vector<Heard>& heard() {
  static std::vector<Heard> h;
  return h;
}

// Whether WM_SETCURSOR is written down (most tests leave it out).
inline bool& hear_setcursor() {
  static bool on = false;
  return on;
}

inline pw::LResult recording_proc(pw::Handle w, std::uint32_t m, pw::WParam wp, pw::LParam lp) {
  if (m != pw::wm_setcursor || hear_setcursor()) heard().push_back(Heard{w, m, wp, lp});
  return pw::def_window_proc(w, m, wp, lp);
}

// The messages a main loop takes, translates and dispatches until none waits.
inline std::vector<Heard> pump() {
  heard().clear();
  pw::Message msg;
  while (pw::peek_message(&msg, nullptr, 0, 0, pw::pm_remove)) {
    pw::translate_message(msg);
    pw::dispatch_message(msg);
  }
  std::vector<Heard> out = heard();
  heard().clear();
  return out;
}

class HeadlessWindows : public ::testing::Test {
protected:
  void SetUp() override {
    platform::headless::reset_windows();
    platform::headless::reset_desktop_mode();
    // Far from 0, so that no tick difference wraps by accident.
    platform::headless::set_virtual_clock_ns(std::uint64_t(1000000) * 1000000ULL);
    hear_setcursor() = false;
    heard().clear();
  }
  void TearDown() override {
    platform::headless::reset_windows();
    platform::headless::reset_desktop_mode();
  }

  // A window of a class that asks for double clicks (or not), its client area
  // at (left, top) of size w x h on the desktop, shown and given the keyboard.
  pw::Handle make_window(int left = 100, int top = 50, int w = 200, int h = 150,
                         bool double_clicks = true, const char* class_name = "TestWindow") {
    pw::WindowClass c;
    c.style = double_clicks ? unsigned(pw::cs_dblclks) : 0u;
    c.procedure = recording_proc;
    c.name = class_name;
    pw::register_class(c);
    const pw::Handle win = pw::create_window(0, class_name, "test", pw::ws_popup, left, top, w, h);
    pw::show_window(win, pw::sw_show);
    pump();
    return win;
  }

  static void advance_ms(std::uint32_t ms) { platform::headless::advance_virtual_clock_ms(ms); }
};

} // namespace windowtest

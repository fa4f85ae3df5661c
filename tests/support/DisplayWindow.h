#pragma once
// A headless desktop in a chosen mode with one shown window whose client area
// lies where the test puts it (partly off the desktop if it likes), and an
// application with its display, not yet initialised, for that window.
#include <gtest/gtest.h>

#include "framework/app/AppBase.h"
#include "framework/graphics/DDInterface.h"
#include "platform/desktop.h"
#include "platform/headless/ddraw_control.h"
#include "platform/headless/desktop_control.h"
#include "platform/headless/faults.h"
#include "platform/headless/modules_control.h"
#include "platform/headless/screen.h"
#include "platform/headless/window_control.h"
#include "platform/window.h"
#include "support/WindowPump.h"

namespace testsupport {

namespace pw = platform::window;

inline platform::desktop::Mode Rgb555Mode(int width, int height, int hz) {
  return platform::desktop::Mode{width, height, 16, 0x7C00, 0x03E0, 0x001F, hz};
}

class DisplayWindow {
public:
  // A popup window: its client area is its outer rectangle.
  DisplayWindow(const platform::desktop::Mode& mode, int x, int y, int width, int height) {
    platform::headless::reset_windows();
    platform::headless::reset_screen();
    platform::headless::restore_exports();
    platform::faults::clear();
    platform::headless::set_desktop_mode(mode);
    pw::WindowClass c;
    c.procedure = PlainWindowProc;
    c.name = "DisplayTestWindow";
    pw::register_class(c);
    handle = pw::create_window(0, c.name, "display", pw::ws_popup, x, y, width, height);
    pw::show_window(handle, pw::sw_show);
    PumpMessages();
    app.mWidth = width;
    app.mHeight = height;
    app.mDDInterface = new Kit::DDInterface(&app);
  }
  ~DisplayWindow() {
    delete app.mDDInterface;
    app.mDDInterface = nullptr;
    platform::faults::clear();
    platform::headless::reset_windows();
    platform::headless::reset_desktop_mode();
    platform::headless::restore_exports();
    EXPECT_EQ(0, platform::headless::ddraw_live_objects().total()) << "the display left objects";
  }
  DisplayWindow(const DisplayWindow&) = delete;
  DisplayWindow& operator=(const DisplayWindow&) = delete;

  Kit::DDInterface& display() { return *app.mDDInterface; }
  // A new display, which looks up the library's entry points again.
  void RemakeDisplay() {
    delete app.mDDInterface;
    app.mDDInterface = new Kit::DDInterface(&app);
  }
  // The window dragged so that its client area starts at (x, y).
  void MoveTo(int x, int y) {
    platform::headless::move_window_by_user(handle, x, y);
    PumpMessages();
  }

  Kit::AppBase app;
  pw::Handle handle = nullptr;
};

} // namespace testsupport

#pragma once
// What a test's plain window needs: a procedure that only does the default,
// and one pass of a main loop.
#include "platform/window.h"

#include <cstdint>

namespace testsupport {

inline platform::window::LResult PlainWindowProc(platform::window::Handle w, std::uint32_t m,
                                                 platform::window::WParam wp,
                                                 platform::window::LParam lp) {
  return platform::window::def_window_proc(w, m, wp, lp);
}

// Every waiting message, then the pump's hooks.
inline void PumpMessages() {
  platform::window::Message msg;
  while (platform::window::peek_message(&msg, nullptr, 0, 0, platform::window::pm_remove))
    platform::window::dispatch_message(msg);
}

} // namespace testsupport

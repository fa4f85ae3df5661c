#include "platform/headless/desktop_control.h"
#include "platform/headless/services.h"

#include <mutex>

namespace platform::headless {

namespace {

std::mutex g_mutex;
desktop::Mode g_mode = desktop::mode_xrgb8888(800, 600, 60);

} // namespace

desktop::Mode desktop_mode() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_mode;
}

void set_desktop_mode(const desktop::Mode& mode) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_mode = mode;
}

void reset_desktop_mode() { set_desktop_mode(desktop::mode_xrgb8888(800, 600, 60)); }

} // namespace platform::headless

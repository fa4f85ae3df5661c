#include "platform/headless/desktop_control.h"
#include "platform/headless/services.h"

#include <mutex>

namespace platform::headless {

namespace {

// Larger than an 800 x 600 client area with its window frame, so that a
// windowed game is seen whole, as on a player's desktop.
desktop::Mode start_mode() { return desktop::mode_xrgb8888(1024, 768, 60); }

std::mutex g_mutex;
desktop::Mode g_mode = start_mode();
bool g_area_set = false;
window::Rect g_area;

} // namespace

desktop::Mode desktop_mode() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_mode;
}

void set_desktop_mode(const desktop::Mode& mode) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_mode = mode;
}

void reset_desktop_mode() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_mode = start_mode();
  g_area_set = false;
}

window::Rect work_area() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_area_set ? g_area : window::Rect{0, 0, g_mode.width, g_mode.height};
}

void set_work_area(const window::Rect& area) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_area = area;
  g_area_set = true;
}

} // namespace platform::headless

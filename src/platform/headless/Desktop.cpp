#include "platform/headless/desktop_control.h"
#include "platform/headless/services.h"

#include <mutex>

namespace platform::headless {

namespace {

std::mutex g_mutex;
desktop::Mode g_mode = desktop::mode_xrgb8888(800, 600, 60);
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
  g_mode = desktop::mode_xrgb8888(800, 600, 60);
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

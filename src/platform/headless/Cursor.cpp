// The headless display's cursor: remembered for tests to read.
#include "platform/headless/cursor_state.h"
#include "platform/headless/services.h"

#include <mutex>

namespace platform::headless {

namespace {
std::mutex g_mutex;
// What the last show_cursor call left, read by shown_cursor and cleared by reset_shown_cursor.
// Every access holds g_mutex.
ShownCursor g_shown;
} // namespace

void show_cursor(window::CursorData* cursor) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // A null cursor means hidden, with id 0.
  g_shown.visible = cursor != nullptr;
  g_shown.system_id = cursor ? cursor->system_id : 0;
  g_shown.cursor = cursor;
}

void forget_cursor(window::CursorData*) {}

void reset_shown_cursor() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_shown = ShownCursor{};
}

ShownCursor shown_cursor() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_shown;
}

} // namespace platform::headless

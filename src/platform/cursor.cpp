// Which cursor shows, decided here and shown by the backend on the main thread.
#include "platform/cursor.h"

#include "platform/desktop.h"
#include "platform/driver.h"
#include "platform/sync.h"
#include "platform/window_state.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

namespace platform::cursor {

namespace {

// The only ids load_cursor accepts; any other number gives null.
const int system_ids[] = {idc_arrow,    idc_ibeam,    idc_wait,   idc_cross,
                          idc_sizenwse, idc_sizenesw, idc_sizewe, idc_sizens,
                          idc_sizeall,  idc_no,       idc_hand};

// `system` owns the system cursors, and `current_set` tells an explicit null (no cursor) from
// "never set" (arrow). `count` is the display count. `dirty` marks a change made off the main
// thread. `shown`/`shown_valid` record what the driver was last told, so repeats are skipped.
struct State {
  std::mutex mutex;
  std::map<int, std::unique_ptr<window::CursorData>> system;
  Cursor current = nullptr;
  bool current_set = false;
  int count = 0;
  bool dirty = false;
  Cursor shown = nullptr;
  bool shown_valid = false;
};

State& state() {
  static State s;
  return s;
}

// The id is checked before the map is indexed, so the map holds only listed ids. The unique_ptr
// keeps each CursorData at one address, giving the same handle on every call.
Cursor system_cursor(State& s, int id) {
  if (std::find(std::begin(system_ids), std::end(system_ids), id) == std::end(system_ids))
    return nullptr;
  auto& slot = s.system[id];
  if (!slot) {
    slot = std::make_unique<window::CursorData>();
    slot->system_id = id;
  }
  return slot.get();
}

// Until the program picks one, the arrow shows.
Cursor current(State& s) { return s.current_set ? s.current : system_cursor(s, idc_arrow); }

// Main thread only, with the lock held.
void apply(State& s) {
  s.dirty = false;
  // A negative count shows no cursor: one show_cursor(false) from the start (0 to -1) hides it.
  Cursor wanted = s.count >= 0 ? current(s) : nullptr;
  // The driver is called only when the wanted cursor differs from the one it last showed.
  if (s.shown_valid && wanted == s.shown) return;
  current_driver().cursor->show_cursor(wanted);
  s.shown = wanted;
  s.shown_valid = true;
}

// Off the main thread only `dirty` is set; apply_pending_cursor applies the change on the next
// pump pass.
void changed(State& s) {
  if (is_main_thread())
    apply(s);
  else
    s.dirty = true;
}

} // namespace

Cursor load_cursor(int id) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  return system_cursor(s, id);
}

Cursor create_cursor(int hot_x, int hot_y, int width, int height, const std::uint8_t* and_plane,
                     const std::uint8_t* xor_plane) {
  if (width <= 0 || height <= 0 || width > 256 || height > 256 || !and_plane || !xor_plane)
    return nullptr;
  if (hot_x < 0 || hot_y < 0 || hot_x >= width || hot_y >= height) return nullptr;
  // Rows are padded to 16 bits. Width 20 gives (35 / 16) × 2 = 4 bytes a row, so height 32 reads
  // 128 bytes from each plane; callers must supply that many.
  const std::size_t bytes = std::size_t((width + 15) / 16 * 2) * std::size_t(height);
  // The caller owns the result until destroy_cursor.
  auto* c = new window::CursorData;
  c->hot_x = hot_x;
  c->hot_y = hot_y;
  c->width = width;
  c->height = height;
  c->and_plane.assign(and_plane, and_plane + bytes);
  c->xor_plane.assign(xor_plane, xor_plane + bytes);
  return c;
}

bool destroy_cursor(Cursor c) {
  if (!c || c->system_id != 0) return false;
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Refuses the cursor in use or still on screen. The driver forgets the cursor before it is
  // deleted.
  if (c == current(s) || (s.shown_valid && c == s.shown)) return false;
  current_driver().cursor->forget_cursor(c);
  delete c;
  return true;
}

Cursor set_cursor(Cursor c) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  // With nothing set yet, the arrow is reported as the previous cursor.
  const Cursor previous = current(s);
  s.current = c;
  s.current_set = true;
  changed(s);
  return previous;
}

Cursor current_cursor() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  return current(s);
}

int show_cursor(bool show) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  // The count is unbounded both ways; each hide needs a matching show to bring the cursor back.
  s.count += show ? 1 : -1;
  changed(s);
  return s.count;
}

bool cursor_pos(Point* p) {
  if (!p) return false;
  *p = window::state::pointer();
  return true;
}

bool set_cursor_pos(int x, int y) {
  if (!is_main_thread()) return false;
  Point p{x, y};
  // For example, on a 1024×768 mode, (2000, -5) becomes (1023, 0). The max with 0 keeps the bounds
  // valid for an empty mode.
  if (current_driver().window->pointer_frame_is_desktop) {
    // The pointer cannot leave the desktop.
    const desktop::Mode m = desktop::current_mode();
    p.x = std::clamp(p.x, 0, std::max(m.width - 1, 0));
    p.y = std::clamp(p.y, 0, std::max(m.height - 1, 0));
  }
  // The stored pointer is updated before the warp, so cursor_pos answers the new place at once.
  window::state::set_pointer(p);
  current_driver().window->warp_pointer(p);
  return true;
}

} // namespace platform::cursor

namespace platform::window::state {

void apply_pending_cursor() {
  auto& s = cursor::state();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.dirty) cursor::apply(s);
}

// Returns to the start state (arrow, count 0, nothing shown). System cursors stay in the map, so
// handles from load_cursor remain valid.
void reset_cursor() {
  auto& s = cursor::state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.current = nullptr;
  s.current_set = false;
  s.count = 0;
  s.dirty = false;
  s.shown = nullptr;
  s.shown_valid = false;
}

} // namespace platform::window::state

// Cursors: the system's shapes, ones made from planes, which one shows and
// when it is hidden.
#include "platform/WindowTestSupport.h"
#include "platform/cursor.h"
#include "platform/headless/cursor_state.h"

#include <thread>

namespace {

using namespace windowtest;
namespace pc = platform::cursor;
namespace ph = platform::headless;

using Cursors = HeadlessWindows;

// Each of the nine system ids must give a non-null handle, the same handle when loaded again, and
// false from destroy_cursor, so system cursors are shared handles that destruction refuses.
TEST_F(Cursors, SystemCursorsAreTheSameHandleEveryTime) {
  const int ids[] = {pc::idc_arrow,    pc::idc_ibeam,    pc::idc_no,
                     pc::idc_sizeall,  pc::idc_sizenesw, pc::idc_sizens,
                     pc::idc_sizenwse, pc::idc_sizewe,   pc::idc_wait};
  for (int id : ids) {
    const pw::Cursor c = pc::load_cursor(id);
    ASSERT_NE(c, nullptr) << id;
    EXPECT_EQ(pc::load_cursor(id), c);
    EXPECT_FALSE(pc::destroy_cursor(c));
  }
  // Different ids give different handles, and an id not in the list, such as 1, gives null.
  EXPECT_NE(pc::load_cursor(pc::idc_arrow), pc::load_cursor(pc::idc_wait));
  EXPECT_EQ(pc::load_cursor(1), nullptr);
}

TEST_F(Cursors, CursorsFromPlanesNeedASizeAndAHotSpotInside) {
  // One zero-filled buffer is passed as both planes in every case; at 262144 bytes it exceeds what
  // the largest accepted size, 256 × 256, needs.
  const std::vector<std::uint8_t> planes(2 * 2 * 256 * 256, 0);
  struct Case {
    int hot_x, hot_y, w, h;
    bool made;
  };
  // Width and height must each lie in 1..256 and the hot spot in 0..side−1 on each axis: 256 × 256
  // with x 255 is made, while a zero side, a side of 257, x 32 on a 32-wide cursor or y −1 are
  // refused.
  const Case cases[] = {
      {11, 4, 32, 32, true},    {15, 10, 32, 32, true}, {0, 0, 1, 1, true},
      {255, 0, 256, 256, true}, {0, 0, 0, 32, false},   {0, 0, 32, 0, false},
      {0, 0, 257, 32, false},   {32, 0, 32, 32, false}, {0, -1, 32, 32, false},
  };
  for (const Case& c : cases) {
    const pw::Cursor made =
        pc::create_cursor(c.hot_x, c.hot_y, c.w, c.h, planes.data(), planes.data());
    EXPECT_EQ(made != nullptr, c.made) << c.hot_x << "," << c.hot_y << " " << c.w << "x" << c.h;
    // destroy_cursor returns true for cursors made here, unlike for system handles, and each made
    // one is destroyed so none outlives its case.
    if (made) {
      EXPECT_TRUE(pc::destroy_cursor(made));
    }
  }
}

TEST_F(Cursors, TheChosenCursorShowsWhileTheCountIsNotNegative) {
  EXPECT_FALSE(ph::shown_cursor().visible) << "nothing was chosen yet";
  const pw::Cursor arrow = pc::load_cursor(pc::idc_arrow);
  const pw::Cursor beam = pc::load_cursor(pc::idc_ibeam);
  // set_cursor returns the cursor chosen before, which is the arrow even though nothing showed
  // yet.
  EXPECT_EQ(pc::set_cursor(beam), arrow);
  EXPECT_TRUE(ph::shown_cursor().visible);
  EXPECT_EQ(ph::shown_cursor().system_id, pc::idc_ibeam);

  // Choosing null hides the cursor and still returns the previous one.
  EXPECT_EQ(pc::set_cursor(nullptr), beam);
  EXPECT_FALSE(ph::shown_cursor().visible);
  pc::set_cursor(arrow);
  // show_cursor moves a display count and returns it: one hide takes it from 0 to −1, which hides
  // the chosen arrow, and one show brings it back to 0, which shows it again.
  EXPECT_EQ(pc::show_cursor(false), -1);
  EXPECT_FALSE(ph::shown_cursor().visible);
  EXPECT_EQ(pc::show_cursor(true), 0);
  EXPECT_EQ(ph::shown_cursor().cursor, arrow);

  // 32 rows of 4 bytes give one bit per pixel for a 32-pixel-wide cursor: an all-ones AND plane
  // with a zero XOR plane.
  std::vector<std::uint8_t> and_plane(4 * 32, 0xFF), xor_plane(4 * 32, 0);
  const pw::Cursor hand = pc::create_cursor(11, 4, 32, 32, and_plane.data(), xor_plane.data());
  pc::set_cursor(hand);
  // A cursor made from planes reports system id 0.
  EXPECT_EQ(ph::shown_cursor().system_id, 0);
  EXPECT_EQ(ph::shown_cursor().cursor, hand);
  // Destroying the cursor that is showing fails; once the arrow replaces it, the same call
  // succeeds.
  EXPECT_FALSE(pc::destroy_cursor(hand)) << "it shows";
  pc::set_cursor(arrow);
  EXPECT_TRUE(pc::destroy_cursor(hand));
}

TEST_F(Cursors, ACursorChosenOnAnotherThreadShowsAtTheNextPumpPass) {
  make_window();
  pc::set_cursor(pc::load_cursor(pc::idc_arrow));
  // The choice made on another thread does not change what shows until pump runs on this thread.
  std::thread([] { pc::set_cursor(pc::load_cursor(pc::idc_wait)); }).join();
  EXPECT_EQ(ph::shown_cursor().system_id, pc::idc_arrow);
  pump();
  EXPECT_EQ(ph::shown_cursor().system_id, pc::idc_wait);
}

// Passes every message to default processing, so the cursor that shows comes from the class.
pw::LResult class_cursor_proc(pw::Handle w, std::uint32_t m, pw::WParam wp, pw::LParam lp) {
  return pw::def_window_proc(w, m, wp, lp);
}

TEST_F(Cursors, AClassCursorShowsWhenTheMouseComesOverTheWindow) {
  pw::WindowClass c;
  c.name = "WithCursor";
  c.procedure = class_cursor_proc;
  c.cursor = pc::load_cursor(pc::idc_sizeall);
  pw::register_class(c);
  const pw::Handle w = pw::create_window(0, "WithCursor", "", pw::ws_popup, 0, 0, 100, 100);
  pw::show_window(w, pw::sw_show);
  // The point (10, 10) lies inside the shown 100 × 100 popup; pumping lets the class cursor take
  // over.
  ph::move_pointer(10, 10);
  pump();
  EXPECT_EQ(ph::shown_cursor().system_id, pc::idc_sizeall);
}

} // namespace

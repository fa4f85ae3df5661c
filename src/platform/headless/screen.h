#pragma once
// Test controls of the screen DirectDraw presents to. Headless, the screen is
// a desktop in memory (a windowed primary is the whole desktop) or, in full
// screen, the front buffer; it changes when a frame is presented: a blit onto
// the primary or a flip shows at once on the main thread, and at the main
// thread's next pump pass when made on another thread. A window's client area
// is where the window layer put it (it may hang off the desktop); a clipper
// set to the window cuts blits onto the primary to it. With SDL the same calls
// read the window back.
#include "platform/ddraw/Frame.h"
#include "platform/window.h"

#include <string>

namespace platform::headless {

enum class ScreenPart { desktop = 0, client_area = 1, front_buffer = 2 };

// What the screen shows of that part, empty when it never showed it (or the
// window is unknown). The client area is its part on the desktop.
ddraw::ScreenCapture read_screen(ScreenPart part, window::Handle window = nullptr);
// The same as an 8-bit RGBA PNG (channels widened as ScreenCapture::argb
// does); false when there is nothing to write or the file cannot be written.
bool write_screen_png(const std::string& path, ScreenPart part, window::Handle window = nullptr);

struct PresentCounts {
  int shown = 0;           // frames handed to the screen
  int off_main_thread = 0; // of which not on the main thread (never, by design)
  int copied = 0;          // frames copied because their memory was to change while shown
};
PresentCounts present_counts();

// Appends one line per frame handed to the screen to `path` ("<n> <digest>":
// a 64-bit FNV-1a of the visible pixels, in hex), so that two runs can be
// compared frame by frame; empty stops. GORVATH_FRAME_DIGESTS names the file
// for a whole run.
void set_frame_digest_file(const std::string& path);
// The digest that line would hold for this frame.
std::uint64_t frame_digest(const ddraw::Frame& frame);
// Forgets what the headless screen shows and the counts.
void reset_screen();

} // namespace platform::headless

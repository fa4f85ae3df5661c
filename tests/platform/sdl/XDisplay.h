#pragma once
// The X server itself, for the smoke tests under a virtual display: what the
// screen really shows, and real pointer input, which SDL's own queue cannot
// stand in for (SDL's idea of a window may differ from the window).
#include <cstdint>
#include <string>
#include <vector>

namespace xdisplay {

struct Image {
  int width = 0;
  int height = 0;
  // 0xRRGGBB, row by row.
  std::vector<std::uint32_t> pixels;
  std::uint32_t at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};

// While one lives, every call here goes through the one connection it
// opened. A thread that watches the display while another forks (SDL shows
// its box from a child process) must not open or close connections then:
// the child would inherit Xlib's lock held, and wait on it for ever.
class KeptConnection {
public:
  KeptConnection();
  ~KeptConnection();
  KeptConnection(const KeptConnection&) = delete;
  KeptConnection& operator=(const KeptConnection&) = delete;

private:
  bool own_ = false;
};

// The whole root window as the display shows it; empty without a display.
Image root_image();

// The topmost window shown on the root, as the server has it (not as SDL
// believes it is); false when there is none.
struct Box {
  int x = 0, y = 0, width = 0, height = 0;
  // The X window, and the one it is a transient of (0 for none).
  unsigned long id = 0, transient_for = 0;
};
bool top_window(Box* box);

// The topmost window shown on the root with that title.
bool window_titled(const std::string& title, Box* box);

// The window the keyboard goes to: 0 when none, 1 when the one under the
// pointer.
unsigned long focus_window();

// Presses and releases Enter, sent where the keyboard would send it: to the
// window with the keyboard (or the one under the pointer, when so set), or
// to the window given.
bool press_enter(unsigned long window = 0);

// Asks the window to close as a window manager's close button would
// (WM_DELETE_WINDOW).
bool close_window(unsigned long id);

// Where the pointer is on the root window.
bool pointer(int* x, int* y);

// Moves the pointer to a point of the root window, as a hand would, and
// clicks the left button on the window under it.
bool click_at(int x, int y);

} // namespace xdisplay

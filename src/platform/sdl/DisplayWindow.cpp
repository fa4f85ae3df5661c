// Straight to the X server: SDL offers no way to read a window's real
// geometry, nor to move a window it believes full screen, nor to tell
// whether a window manager runs.
#include "platform/sdl/display_window.h"

#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#endif

namespace platform::sdl {

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
bool x11_window(SDL_Window* w, Display** display, Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!w || !SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  *display = info.info.x11.display;
  *window = info.info.x11.window;
  return *display != nullptr && *window != 0;
}
#endif

} // namespace

bool display_window_rect(SDL_Window* w, SDL_Rect* r) {
#if defined(SDL_VIDEO_DRIVER_X11)
  Display* display = nullptr;
  Window window = 0;
  if (!x11_window(w, &display, &window)) return false;
  Window root = 0, child = 0;
  int x = 0, y = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  // A round trip: every request made before it has been carried out.
  if (!XGetGeometry(display, window, &root, &x, &y, &width, &height, &border, &depth)) return false;
  // Under a window manager the parent is its frame; the root gives the place.
  if (!XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child)) return false;
  *r = SDL_Rect{x, y, int(width), int(height)};
  return true;
#else
  (void)w;
  (void)r;
  return false;
#endif
}

bool place_display_window(SDL_Window* w, const SDL_Rect& r) {
#if defined(SDL_VIDEO_DRIVER_X11)
  Display* display = nullptr;
  Window window = 0;
  if (!x11_window(w, &display, &window) || r.w <= 0 || r.h <= 0) return false;
  XMoveResizeWindow(display, window, r.x, r.y, unsigned(r.w), unsigned(r.h));
  XRaiseWindow(display, window);
  XSync(display, False);
  return true;
#else
  (void)w;
  (void)r;
  return false;
#endif
}

bool window_manager_running(SDL_Window* w) {
#if defined(SDL_VIDEO_DRIVER_X11)
  Display* display = nullptr;
  Window window = 0;
  if (!x11_window(w, &display, &window)) return true;
  // A window manager that follows the desktop conventions names its check
  // window on the root; with none running nothing ever set it.
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const int got = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                     XA_WINDOW, &type, &format, &count, &after, &data);
  const bool running = got == Success && type == XA_WINDOW && count == 1;
  if (data != nullptr) XFree(data);
  return running;
#else
  (void)w;
  return true;
#endif
}

} // namespace platform::sdl

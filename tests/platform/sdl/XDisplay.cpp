/*
 * Talks to the X server directly through Xlib: it copies the root window's pixels, finds the
 * topmost viewable child of the root, reads the keyboard focus and the pointer, and sends
 * synthetic key, button and close events with XSendEvent. Each public call builds a Connection on
 * entry. That Connection borrows the shared display in `kept` while a KeptConnection holds one,
 * and otherwise opens and closes its own. Walks of the window tree hold a server grab for their
 * whole length. Calls that send events end with XSync, so the events have reached the server
 * before the call returns.
 */
#include "platform/sdl/XDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace xdisplay {

namespace {

// Set only by the KeptConnection that opened it. Connection borrows it and never closes it.
Display* kept = nullptr;

// The kept connection while there is one, else one of its own.
struct Connection {
  Connection() : display(kept ? kept : XOpenDisplay(nullptr)) {}
  ~Connection() {
    // Only a display this Connection opened itself is closed; the kept one outlives it.
    if (display && display != kept) XCloseDisplay(display);
  }
  Display* display;
};

// While one lives the server serves this connection alone: no window goes
// between the reading of the tree and of its windows, which would end the
// program with an X error.
struct Grab {
  explicit Grab(Display* d) : display(d) { XGrabServer(d); }
  ~Grab() {
    XUngrabServer(display);
    // The flush pushes the ungrab out at once. Otherwise the server could stay grabbed until the
    // connection next writes.
    XFlush(display);
  }
  Display* display;
};

// The button events without the XTest extension's library: sent to the
// window under the pointer, with the pointer already moved there for real.
bool send_button(Display* d, Window root, Window target, int x, int y, bool press) {
  int wx = 0, wy = 0;
  Window child = 0;
  // Converts the root point into the target's own coordinates for x and y. It fails when the two
  // windows are not on the same screen.
  if (!XTranslateCoordinates(d, root, target, x, y, &wx, &wy, &child)) return false;
  XEvent e{};
  e.xbutton.type = press ? ButtonPress : ButtonRelease;
  e.xbutton.display = d;
  e.xbutton.window = target;
  e.xbutton.root = root;
  e.xbutton.subwindow = 0;
  e.xbutton.time = CurrentTime;
  e.xbutton.x = wx;
  e.xbutton.y = wy;
  e.xbutton.x_root = x;
  e.xbutton.y_root = y;
  // The release carries Button1Mask because X reports the state as it was just before the event,
  // with the button still held.
  e.xbutton.state = press ? 0 : Button1Mask;
  e.xbutton.button = Button1;
  e.xbutton.same_screen = True;
  const long mask = press ? ButtonPressMask : ButtonReleaseMask;
  // Sent with propagation on, so a window that does not select button events passes the event up
  // to an ancestor that does.
  return XSendEvent(d, target, True, mask, &e) != 0;
}

// A key event as the server makes it, without the XTest extension's library.
bool send_key(Display* d, Window root, Window target, bool press) {
  XEvent e{};
  e.xkey.type = press ? KeyPress : KeyRelease;
  e.xkey.display = d;
  e.xkey.window = target;
  e.xkey.root = root;
  e.xkey.subwindow = 0;
  e.xkey.time = CurrentTime;
  e.xkey.x = e.xkey.y = 1;
  e.xkey.x_root = e.xkey.y_root = 1;
  e.xkey.state = 0;
  // Every key sent is Return, at an arbitrary point (1, 1), with no modifiers.
  e.xkey.keycode = XKeysymToKeycode(d, XK_Return);
  e.xkey.same_screen = True;
  const long mask = press ? KeyPressMask : KeyReleaseMask;
  return XSendEvent(d, target, True, mask, &e) != 0;
}

} // namespace

KeptConnection::KeptConnection() {
  // Only the first instance opens a display, and only it gets own_. A nested one, or one whose
  // XOpenDisplay failed, does nothing on destruction.
  if (!kept) {
    kept = XOpenDisplay(nullptr);
    own_ = kept != nullptr;
  }
}

KeptConnection::~KeptConnection() {
  if (!own_) return;
  XCloseDisplay(kept);
  // Cleared so later calls open their own connections again instead of using a closed display.
  kept = nullptr;
}

Image root_image() {
  Image image;
  Connection c;
  // Any failure returns the image still 0 by 0 with no pixels.
  if (!c.display) return image;
  const Window root = DefaultRootWindow(c.display);
  XWindowAttributes a;
  if (!XGetWindowAttributes(c.display, root, &a)) return image;
  XImage* x =
      XGetImage(c.display, root, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
  if (!x) return image;
  image.width = a.width;
  image.height = a.height;
  // The product is taken in size_t so a large screen cannot overflow int.
  image.pixels.resize(std::size_t(a.width) * std::size_t(a.height));
  for (int y = 0; y < a.height; ++y)
    for (int col = 0; col < a.width; ++col)
      image.pixels[std::size_t(y) * a.width + col] = std::uint32_t(XGetPixel(x, col, y) & 0xFFFFFF);
  XDestroyImage(x);
  return image;
}

namespace {

// The topmost window shown on the root that `wanted` takes, as a box.
template <class Wanted>
bool topmost_shown(Wanted wanted, Box* box) {
  Connection c;
  if (!c.display) return false;
  const Window root = DefaultRootWindow(c.display);
  Window root_back = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  // Declared after c, so it is destroyed first and the ungrab goes out before any owned display is
  // closed.
  const Grab grab(c.display);
  if (!XQueryTree(c.display, root, &root_back, &parent, &children, &count)) return false;
  bool found = false;
  // Children come bottom first.
  for (unsigned i = count; i-- > 0 && !found;) {
    XWindowAttributes a;
    // Unmapped windows, and mapped ones with an unmapped ancestor, are skipped.
    if (!XGetWindowAttributes(c.display, children[i], &a) || a.map_state != IsViewable) continue;
    if (!wanted(c.display, children[i])) continue;
    *box = Box{a.x, a.y, a.width, a.height, children[i], 0};
    Window parent_window = 0;
    // The id is left 0 when the window has no transient-for hint.
    if (XGetTransientForHint(c.display, children[i], &parent_window))
      box->transient_for = parent_window;
    found = true;
  }
  if (children) XFree(children);
  return found;
}

} // namespace

bool top_window(Box* box) {
  return topmost_shown([](Display*, Window) { return true; }, box);
}

bool window_titled(const std::string& title, Box* box) {
  return topmost_shown(
      [&title](Display* d, Window w) {
        // Of any type: SDL names its boxes in UTF-8.
        XTextProperty name{};
        bool same = false;
        if (XGetWMName(d, w, &name) && name.value) {
          // A byte-for-byte compare with no encoding conversion, so the title must be given in the
          // bytes the window stores.
          same = title == std::string(reinterpret_cast<const char*>(name.value), name.nitems);
          XFree(name.value);
        }
        return same;
      },
      box);
}

unsigned long focus_window() {
  Connection c;
  if (!c.display) return 0;
  Window focus = 0;
  int revert = 0;
  // Returned as the server gives it, including the special values 0 and 1 that the header
  // describes.
  XGetInputFocus(c.display, &focus, &revert);
  return focus;
}

bool press_enter(unsigned long window) {
  Connection c;
  if (!c.display) return false;
  Display* d = c.display;
  const Window root = DefaultRootWindow(d);
  Window target = window;
  // A window of 0 means: follow the keyboard focus as the server would route a key.
  if (target == 0) {
    int revert = 0;
    XGetInputFocus(d, &target, &revert);
    if (target == None) return false;
    // With the root or the pointer's root focused, the window under the
    // pointer takes the keys.
    if (target == PointerRoot || target == root) {
      Window root_back = 0, child = 0;
      int rx = 0, ry = 0, wx = 0, wy = 0;
      unsigned mask = 0;
      if (!XQueryPointer(d, root, &root_back, &child, &rx, &ry, &wx, &wy, &mask)) return false;
      // The child is the top-level window under the pointer. With none there, the root itself gets
      // the keys.
      target = child ? child : root;
    }
  }
  // The release is sent only if the press was sent, because && short-circuits.
  const bool sent = send_key(d, root, target, true) && send_key(d, root, target, false);
  XSync(d, False);
  return sent;
}

bool close_window(unsigned long id) {
  Connection c;
  if (!c.display) return false;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = id;
  e.xclient.message_type = XInternAtom(c.display, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = long(XInternAtom(c.display, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  // Propagation off and no event mask, so only the client that owns the window receives the
  // request.
  const bool sent = XSendEvent(c.display, id, False, NoEventMask, &e) != 0;
  XSync(c.display, False);
  return sent;
}

bool pointer(int* x, int* y) {
  Connection c;
  if (!c.display) return false;
  Window root_back = 0, child = 0;
  int wx = 0, wy = 0;
  unsigned mask = 0;
  return XQueryPointer(c.display, DefaultRootWindow(c.display), &root_back, &child, x, y, &wx, &wy,
                       &mask) != 0;
}

bool click_at(int x, int y) {
  Connection c;
  if (!c.display) return false;
  Display* d = c.display;
  const Window root = DefaultRootWindow(d);
  // The pointer is really moved, so the server's and SDL's pointer positions agree with the click.
  // The sync makes the query below see the new position.
  XWarpPointer(d, 0, root, 0, 0, 0, 0, x, y);
  XSync(d, False);
  Window root_back = 0, child = 0;
  int rx = 0, ry = 0, wx = 0, wy = 0;
  unsigned mask = 0;
  // A point on the bare root has no child, and that counts as a failure.
  if (!XQueryPointer(d, root, &root_back, &child, &rx, &ry, &wx, &wy, &mask) || !child)
    return false;
  const bool sent =
      send_button(d, root, child, x, y, true) && send_button(d, root, child, x, y, false);
  XSync(d, False);
  return sent;
}

} // namespace xdisplay

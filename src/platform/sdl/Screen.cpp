// The SDL screen: each window that shows frames gets a renderer and a
// streaming texture in the frame's own pixel format, so an upload is a copy
// and the renderer does the conversion. Full screen, the frame is scaled
// whole into whatever size the window really has, and the pointer is mapped
// back through the same fit.
#include "platform/ddraw/Frame.h"
#include "platform/letterbox.h"
#include "platform/sdl/display_window.h"
#include "platform/sdl/screen.h"
#include "platform/sdl/services.h"
#include "platform/sdl/test_screen.h"
#include "platform/sdl/windows.h"
#include "platform/sync.h"

#include <SDL.h>

#include <atomic>
#include <cstring>
#include <map>
#include <vector>

namespace platform::sdl {

namespace {

struct Target {
  SDL_Window* sdl = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  Uint32 format = SDL_PIXELFORMAT_UNKNOWN;
  int width = 0;
  int height = 0;
  bool vsync = false;
  // The mode's size while full screen, else 0 x 0.
  int logical_width = 0;
  int logical_height = 0;
  // Where the window was before it went full screen.
  SDL_Rect windowed{};
  int presents = 0;
  int vsync_presents = 0;
};

void window_gone(window::Handle w, SDL_Window* sdl);

struct Screen {
  // A window's renderer and texture go before its SDL window does.
  Screen() { add_window_gone_listener(window_gone); }

  std::map<window::Handle, Target> targets;
  window::Handle last_shown = nullptr;
};

Screen& screen() {
  static Screen s;
  return s;
}

std::atomic<int> g_off_main{0};

// Refuses (and counts) a call that is not on the main thread: only that
// thread talks to SDL.
bool on_main() {
  if (is_main_thread()) return true;
  ++g_off_main;
  return false;
}

void drop(Target& t) {
  if (t.texture) SDL_DestroyTexture(t.texture);
  if (t.renderer) SDL_DestroyRenderer(t.renderer);
  t = Target{};
}

void window_gone(window::Handle w, SDL_Window*) {
  Screen& s = screen();
  auto it = s.targets.find(w);
  if (it == s.targets.end()) return;
  drop(it->second);
  s.targets.erase(it);
  if (s.last_shown == w) s.last_shown = nullptr;
}

// The window's target, with its renderer made on first use; null when the
// window has no SDL window or no renderer can be had.
Target* target(window::Handle w) {
  SDL_Window* sdl = sdl_window(w);
  if (!sdl) return nullptr;
  Screen& s = screen();
  Target& t = s.targets[w];
  if (t.sdl != sdl) {
    // The window was made again under the same handle.
    drop(t);
    t.sdl = sdl;
  }
  if (!t.renderer) {
    // Presents do not wait for the vertical blank until a flip asks.
    t.renderer = SDL_CreateRenderer(sdl, -1, 0);
    if (!t.renderer) {
      SDL_Log("SDL renderer: %s", SDL_GetError());
      s.targets.erase(w);
      return nullptr;
    }
  }
  return &t;
}

Target* existing(window::Handle w) {
  Screen& s = screen();
  auto it = s.targets.find(w);
  return it == s.targets.end() || !it->second.renderer ? nullptr : &it->second;
}

ddraw::PixelLayout layout_of(Uint32 format) {
  int bits = 0;
  Uint32 r = 0, g = 0, b = 0, a = 0;
  SDL_PixelFormatEnumToMasks(format, &bits, &r, &g, &b, &a);
  return ddraw::PixelLayout{int(SDL_BYTESPERPIXEL(format)) * 8, r, g, b};
}

// Where the frame lies in the renderer's output: the whole output when
// windowed, letterboxed full screen.
SDL_Rect shown_rect(const Target& t) {
  int width = 0, height = 0;
  if (SDL_GetRendererOutputSize(t.renderer, &width, &height) != 0) return SDL_Rect{0, 0, 0, 0};
  if (!t.logical_width) return SDL_Rect{0, 0, width, height};
  const window::Rect r = fit_frame(t.width, t.height, width, height).shown;
  return SDL_Rect{r.left, r.top, r.width(), r.height()};
}

void draw_frame(const Target& t) {
  SDL_SetRenderDrawColor(t.renderer, 0, 0, 0, 255);
  SDL_RenderClear(t.renderer);
  const SDL_Rect to = shown_rect(t);
  SDL_RenderCopy(t.renderer, t.texture, nullptr, &to);
}

// The fit of the mode into the window, in the window's coordinates (which
// pointer events use; on a display with high density they are not pixels).
Letterbox pointer_fit(const Target& t) {
  int width = 0, height = 0;
  SDL_GetWindowSize(t.sdl, &width, &height);
  return fit_frame(t.logical_width, t.logical_height, width, height);
}

bool same(const SDL_Rect& a, const SDL_Rect& b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// Waits a little for the display to show the window at `want`; true at once
// where the display cannot be asked.
bool settles_at(SDL_Window* sdl, const SDL_Rect& want) {
  const Uint64 start = SDL_GetTicks64();
  for (;;) {
    SDL_Rect r;
    if (!display_window_rect(sdl, &r) || same(r, want)) return true;
    // A window manager answers in a few frames when it answers at all.
    if (SDL_GetTicks64() - start >= 250) return false;
    SDL_Delay(5);
  }
}

// SDL takes the window to cover its display once it asked; without a window
// manager nobody does that, so the window is placed by hand. Either way SDL's
// idea of the window and the window agree afterwards.
void cover_display(SDL_Window* sdl) {
  SDL_Rect bounds;
  const int display = SDL_GetWindowDisplayIndex(sdl);
  if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0) return;
  if (settles_at(sdl, bounds)) return;
  SDL_Log("full screen: no window manager answered; the window is placed over the display");
  if (place_display_window(sdl, bounds) && !settles_at(sdl, bounds))
    SDL_Log("full screen: the window stays where it is");
}

// Back to the place and size the window had, whether or not a window manager
// restores them (SDL keeps the full-screen size in mind when none does).
void restore_windowed(SDL_Window* sdl, const SDL_Rect& was) {
  if (was.w <= 0 || was.h <= 0) return;
  SDL_Rect now{0, 0, 0, 0};
  SDL_GetWindowPosition(sdl, &now.x, &now.y);
  SDL_GetWindowSize(sdl, &now.w, &now.h);
  if (settles_at(sdl, was) && same(now, was)) return;
  SDL_SetWindowSize(sdl, was.w, was.h);
  SDL_SetWindowPosition(sdl, was.x, was.y);
}

// Reads width x height pixels of the current render target in the texture's
// format.
ddraw::ScreenCapture read_pixels(const Target& t, int width, int height) {
  ddraw::ScreenCapture c;
  const int bytes = SDL_BYTESPERPIXEL(t.format);
  std::vector<std::uint8_t> raw(std::size_t(width) * std::size_t(height) * std::size_t(bytes));
  if (width <= 0 || height <= 0 ||
      SDL_RenderReadPixels(t.renderer, nullptr, t.format, raw.data(), width * bytes) != 0)
    return c;
  c.width = width;
  c.height = height;
  c.layout = layout_of(t.format);
  c.pixels.resize(std::size_t(width) * std::size_t(height));
  for (std::size_t i = 0; i < c.pixels.size(); ++i) {
    std::uint32_t v = 0;
    std::memcpy(&v, raw.data() + i * std::size_t(bytes), std::size_t(bytes));
    c.pixels[i] = v;
  }
  return c;
}

// What the window shows: the last frame drawn again into its back buffer and
// read from there.
ddraw::ScreenCapture read_window(Target& t) {
  if (!t.texture) return {};
  int width = 0, height = 0;
  if (SDL_GetRendererOutputSize(t.renderer, &width, &height) != 0) return {};
  draw_frame(t);
  return read_pixels(t, width, height);
}

// The front buffer at its own size, drawn by the renderer into a texture.
ddraw::ScreenCapture read_front_buffer(Target& t) {
  if (!t.texture || !SDL_RenderTargetSupported(t.renderer)) return {};
  SDL_Texture* canvas =
      SDL_CreateTexture(t.renderer, t.format, SDL_TEXTUREACCESS_TARGET, t.width, t.height);
  if (!canvas) return {};
  ddraw::ScreenCapture c;
  if (SDL_SetRenderTarget(t.renderer, canvas) == 0) {
    SDL_RenderCopy(t.renderer, t.texture, nullptr, nullptr);
    c = read_pixels(t, t.width, t.height);
    SDL_SetRenderTarget(t.renderer, nullptr);
  }
  SDL_DestroyTexture(canvas);
  return c;
}

} // namespace

bool screen_client_area(window::Handle w, int* x, int* y, int* width, int* height) {
  if (!on_main()) return false;
  SDL_Window* sdl = sdl_window(w);
  if (!sdl) return false;
  *x = 0;
  *y = 0;
  SDL_GetWindowSize(sdl, width, height);
  return *width > 0 && *height > 0;
}

void screen_show(const ddraw::Frame& frame) {
  if (!on_main()) return;
  Target* t = target(frame.window);
  if (!t) return;
  const ddraw::PixelLayout& l = frame.layout;
  const Uint32 format =
      SDL_MasksToPixelFormatEnum(l.bits_per_pixel, l.red_mask, l.green_mask, l.blue_mask, 0);
  if (format == SDL_PIXELFORMAT_UNKNOWN || SDL_ISPIXELFORMAT_INDEXED(format)) return;
  if (!t->texture || t->format != format || t->width != frame.width ||
      t->height != frame.height) {
    if (t->texture) SDL_DestroyTexture(t->texture);
    t->texture = SDL_CreateTexture(t->renderer, format, SDL_TEXTUREACCESS_STREAMING, frame.width,
                                   frame.height);
    if (!t->texture) {
      SDL_Log("SDL texture: %s", SDL_GetError());
      t->format = SDL_PIXELFORMAT_UNKNOWN;
      return;
    }
    t->format = format;
    t->width = frame.width;
    t->height = frame.height;
  }
  SDL_UpdateTexture(t->texture, nullptr, frame.bytes, frame.pitch);
  screen().last_shown = frame.window;
}

void screen_present(window::Handle w, bool wait_vblank) {
  if (!on_main()) return;
  Target* t = existing(w);
  if (!t || !t->texture) return;
  if (t->vsync != wait_vblank) {
    // A flip waits for the vertical blank; a windowed present is paced by
    // the application.
    SDL_RenderSetVSync(t->renderer, wait_vblank ? 1 : 0);
    t->vsync = wait_vblank;
  }
  draw_frame(*t);
  SDL_RenderPresent(t->renderer);
  ++t->presents;
  if (wait_vblank) ++t->vsync_presents;
}

void screen_set_full_screen(window::Handle w, int width, int height) {
  if (!on_main()) return;
  Target* t = target(w);
  if (!t) return;
  if (width > 0) {
    // The desktop's own mode; the frame is scaled into it at each present.
    if (!t->logical_width) {
      SDL_GetWindowPosition(t->sdl, &t->windowed.x, &t->windowed.y);
      SDL_GetWindowSize(t->sdl, &t->windowed.w, &t->windowed.h);
    }
    SDL_SetWindowFullscreen(t->sdl, SDL_WINDOW_FULLSCREEN_DESKTOP);
    cover_display(t->sdl);
    t->logical_width = width;
    t->logical_height = height;
  } else {
    const bool was_full = t->logical_width != 0;
    SDL_SetWindowFullscreen(t->sdl, 0);
    if (was_full) restore_windowed(t->sdl, t->windowed);
    t->logical_width = 0;
    t->logical_height = 0;
  }
}

window::Point screen_frame_point(window::Handle w, window::Point p) {
  if (!on_main()) return p;
  const Target* t = existing(w);
  if (!t || !t->logical_width) return p;
  return frame_point(pointer_fit(*t), p);
}

window::Point screen_window_point(window::Handle w, window::Point p) {
  if (!on_main()) return p;
  const Target* t = existing(w);
  if (!t || !t->logical_width) return p;
  return output_point(pointer_fit(*t), p);
}

ddraw::ScreenCapture screen_read_back(int part, window::Handle w) {
  if (!on_main()) return {};
  Target* t = existing(w ? w : screen().last_shown);
  if (!t) return {};
  // Parts as in platform/headless/screen.h: the window is the desktop and
  // the client area; 2 is the full-screen front buffer.
  if (part == 2) return t->logical_width ? read_front_buffer(*t) : ddraw::ScreenCapture{};
  if (t->logical_width) return {};
  return read_window(*t);
}

ScreenState screen_state(window::Handle w) {
  ScreenState st;
  if (!on_main()) return st;
  if (SDL_Window* sdl = sdl_window(w)) {
    st.full_screen = (SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
                     SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_GetWindowSize(sdl, &st.window_width, &st.window_height);
  }
  if (const Target* t = existing(w)) {
    st.logical_width = t->logical_width;
    st.logical_height = t->logical_height;
    st.texture_format = t->format;
    st.presents = t->presents;
    st.presents_waiting_for_vblank = t->vsync_presents;
  }
  return st;
}

int screen_calls_off_main_thread() { return g_off_main.load(); }

} // namespace platform::sdl

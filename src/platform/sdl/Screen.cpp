// The SDL screen: each window that shows frames gets a renderer and a
// streaming texture in the frame's own pixel format, so an upload is a copy
// and the renderer does the conversion.
#include "platform/ddraw/Frame.h"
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
  int logical_width = 0;
  int logical_height = 0;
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
  SDL_RenderClear(t.renderer);
  SDL_RenderCopy(t.renderer, t.texture, nullptr, nullptr);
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
  SDL_RenderClear(t->renderer);
  SDL_RenderCopy(t->renderer, t->texture, nullptr, nullptr);
  SDL_RenderPresent(t->renderer);
  ++t->presents;
  if (wait_vblank) ++t->vsync_presents;
}

void screen_set_full_screen(window::Handle w, int width, int height) {
  if (!on_main()) return;
  Target* t = target(w);
  if (!t) return;
  if (width > 0) {
    // The desktop's own mode, scaled: mouse positions stay in width x height.
    SDL_SetWindowFullscreen(t->sdl, SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_RenderSetLogicalSize(t->renderer, width, height);
    t->logical_width = width;
    t->logical_height = height;
  } else {
    SDL_SetWindowFullscreen(t->sdl, 0);
    SDL_RenderSetLogicalSize(t->renderer, 0, 0);
    t->logical_width = 0;
    t->logical_height = 0;
  }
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

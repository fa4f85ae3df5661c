// The headless screen: the last frame presented to the desktop and to the
// full-screen front buffer, kept for tests to read and dump. A frame is read
// where the device keeps it and copied only when that memory is about to
// change: most runs never read the screen.
#include "platform/headless/screen.h"
#include "platform/ddraw/Frame.h"
#include "platform/ddraw/Objects.h"
#include "platform/desktop.h"
#include "platform/driver.h"
#include "platform/environment.h"
#include "platform/headless/clock_control.h"
#include "platform/headless/services.h"
#include "platform/posix/open_regular.h"
#include "platform/sync.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace platform::headless {

namespace {

struct Snapshot {
  const std::uint8_t* lent = nullptr; // the device's memory, while it holds the frame
  std::vector<std::uint8_t> bytes;    // else a copy
  const std::uint8_t* pixels() const { return lent != nullptr ? lent : bytes.data(); }
  bool shown() const { return lent != nullptr || !bytes.empty(); }
  std::int32_t pitch = 0;
  int width = 0;
  int height = 0;
  ddraw::PixelLayout layout;
};

std::mutex g_mutex;
Snapshot g_desktop;
Snapshot g_front;
PresentCounts g_counts;

struct DigestFile {
  bool from_environment = false;
  std::FILE* file = nullptr;
  int frames = 0;
};
DigestFile g_digests;

// The environment names the file until a test says otherwise.
void open_digests_from_environment() {
  if (g_digests.from_environment) return;
  g_digests.from_environment = true;
  const char* path = environment::value(environment::Variable::frame_digests);
  if (path != nullptr && *path != '\0' && g_digests.file == nullptr)
    g_digests.file = files::fopen_regular(path, "w");
}

ddraw::ScreenCapture capture(const Snapshot& s, int left, int top, int width, int height) {
  ddraw::ScreenCapture c;
  if (!s.shown() || width <= 0 || height <= 0) return c;
  c.width = width;
  c.height = height;
  c.layout = s.layout;
  c.pixels.resize(std::size_t(width) * std::size_t(height));
  const int bytes = (s.layout.bits_per_pixel + 7) / 8;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = s.pixels() + std::size_t(top + y) * std::size_t(s.pitch);
    for (int x = 0; x < width; ++x) {
      std::uint32_t v = 0;
      std::memcpy(&v, row + std::size_t(left + x) * std::size_t(bytes), std::size_t(bytes));
      c.pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] = v;
    }
  }
  return c;
}

bool write_png(const std::string& path, const ddraw::ScreenCapture& c) {
  if (c.pixels.empty()) return false;
  std::FILE* f = files::fopen_regular(path, "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  std::vector<png_byte> row(std::size_t(c.width) * 4);
  bool ok = png && info;
  if (ok && setjmp(png_jmpbuf(png))) ok = false;
  if (ok) {
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(c.width), png_uint_32(c.height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        const std::uint32_t p = c.argb(x, y);
        png_byte* out = &row[std::size_t(x) * 4];
        out[0] = png_byte(p >> 16);
        out[1] = png_byte(p >> 8);
        out[2] = png_byte(p);
        out[3] = png_byte(p >> 24);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
  }
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  const bool closed = std::fclose(f) == 0;
  if (!ok || !closed) std::remove(path.c_str());
  return ok && closed;
}

} // namespace

// Headless, the pointer's frame is the desktop, so the client origin the
// window layer gives is the desktop position. Safe from any thread.
bool screen_client_area(window::Handle window, int* x, int* y, int* width, int* height) {
  window::Rect size;
  window::Point origin;
  if (!window || !window::client_rect(window, &size) || !window::client_to_screen(window, &origin))
    return false;
  *x = origin.x;
  *y = origin.y;
  *width = size.width();
  *height = size.height();
  return true;
}

void screen_show(const ddraw::Frame& frame) {
  std::lock_guard<std::mutex> lock(g_mutex);
  ++g_counts.shown;
  if (!is_main_thread()) ++g_counts.off_main_thread;
  Snapshot& s = frame.full_screen ? g_front : g_desktop;
  s.pitch = frame.pitch;
  s.width = frame.width;
  s.height = frame.height;
  s.layout = frame.layout;
  s.lent = frame.bytes;
  open_digests_from_environment();
  if (g_digests.file != nullptr) {
    std::fprintf(g_digests.file, "%d %016llx\n", ++g_digests.frames,
                 static_cast<unsigned long long>(frame_digest(frame)));
    // A run that ends without closing it still leaves every line.
    std::fflush(g_digests.file);
  }
}

void screen_keep_shown(bool full_screen) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Snapshot& s = full_screen ? g_front : g_desktop;
  if (s.lent == nullptr) return;
  s.bytes.assign(s.lent, s.lent + std::size_t(s.pitch) * std::size_t(s.height));
  s.lent = nullptr;
  ++g_counts.copied;
}

std::uint64_t frame_digest(const ddraw::Frame& frame) {
  std::uint64_t h = 14695981039346656037ull;
  const std::size_t row = std::size_t(frame.width) * std::size_t((frame.layout.bits_per_pixel + 7) / 8);
  for (int y = 0; y < frame.height; ++y) {
    // The pitch's padding is not part of the picture.
    const std::uint8_t* p = static_cast<const std::uint8_t*>(frame.bytes) + std::size_t(y) * std::size_t(frame.pitch);
    for (std::size_t i = 0; i < row; ++i) h = (h ^ p[i]) * 1099511628211ull;
  }
  return h;
}

void set_frame_digest_file(const std::string& path) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_digests.from_environment = true;
  if (g_digests.file != nullptr) std::fclose(g_digests.file);
  g_digests.file = path.empty() ? nullptr : files::fopen_regular(path, "w");
  g_digests.frames = 0;
}

void screen_present(window::Handle, bool wait_vblank) {
  // A flip waits for the next vertical blank: on the virtual clock that is
  // the next whole refresh period, or a loop that paces itself by flips
  // would run without time passing.
  if (!wait_vblank || !is_main_thread()) return;
  const int hz = desktop::current_mode().refresh_hz;
  const std::uint64_t period = 1000000000ull / std::uint64_t(hz > 0 ? hz : 60);
  const std::uint64_t now = virtual_clock_ns();
  set_virtual_clock_ns((now / period + 1) * period);
}

void screen_set_full_screen(window::Handle, int width, int) {
  // Leaving full screen takes the front buffer off the screen.
  if (width == 0) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_front = Snapshot{};
  }
}

ddraw::ScreenCapture screen_read_back(int part, window::Handle window) {
  // The device's lock keeps a frame it lends from changing while it is read.
  ddraw::Guard device(ddraw::device_mutex());
  std::lock_guard<std::mutex> lock(g_mutex);
  switch (ScreenPart(part)) {
    case ScreenPart::desktop:
      return capture(g_desktop, 0, 0, g_desktop.width, g_desktop.height);
    case ScreenPart::front_buffer:
      return capture(g_front, 0, 0, g_front.width, g_front.height);
    case ScreenPart::client_area: {
      int x = 0, y = 0, w = 0, h = 0;
      if (!screen_client_area(window, &x, &y, &w, &h)) return {};
      // Only the part that lies on the desktop.
      const int left = std::max(x, 0), top = std::max(y, 0);
      const int right = std::min(x + w, g_desktop.width),
                bottom = std::min(y + h, g_desktop.height);
      return capture(g_desktop, left, top, right - left, bottom - top);
    }
  }
  return {};
}

ddraw::ScreenCapture read_screen(ScreenPart part, window::Handle window) {
  return current_driver().display->read_back(int(part), window);
}

bool write_screen_png(const std::string& path, ScreenPart part, window::Handle window) {
  return write_png(path, read_screen(part, window));
}

PresentCounts present_counts() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_counts;
}

void reset_screen() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_desktop = Snapshot{};
  g_front = Snapshot{};
  g_counts = PresentCounts{};
}

} // namespace platform::headless

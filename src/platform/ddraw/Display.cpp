/*
 * A single Display, built on first get(), tracks exclusive and mode ownership, the windowed
 * primary's storage, the video-memory budget and the frame to show. Mode changes and presents set
 * pending or dirty flags and then call flush. On the main thread, flush hands those changes to the
 * driver under device_mutex and presents outside it; on other threads it does nothing and the pump
 * hook shows the result later. lent_ keeps frames the driver still reads alive until before_write
 * asks the driver to keep its own copy.
 */
#include "platform/ddraw/Display.h"

#include "platform/ddraw/Frame.h"
#include "platform/ddraw/Objects.h"
#include "platform/desktop.h"
#include "platform/driver.h"
#include "platform/headless/ddraw_control.h"
#include "platform/pump.h"
#include "platform/sync.h"

namespace platform::ddraw {

Display::Display() {
  // What other threads presented shows at the main thread's next pump pass.
  pump::add_hook([] { Display::get().flush(); });
}

Display& Display::get() {
  static Display d;
  return d;
}

const DisplayDriver& Display::driver() const { return *current_driver().display; }

HRESULT Display::acquire_exclusive(DeviceState* device) {
  if (owner_ && owner_ != device) return DDERR_EXCLUSIVEMODEALREADYSET;
  owner_ = device;
  return DD_OK;
}

void Display::release_exclusive(DeviceState* device) {
  if (owner_ != device) return;
  // The mode is restored before ownership is cleared, and only for the owning device.
  restore_mode(device);
  owner_ = nullptr;
}

void Display::set_mode(DeviceState* device, int width, int height, const Format& format) {
  mode_owner_ = device;
  mode_width_ = width;
  mode_height_ = height;
  mode_format_ = format;
  mode_window_ = device->window;
  // Off the main thread flush does nothing, and the pending flag carries the change to the next
  // pump pass.
  mode_change_pending_ = true;
  flush();
}

void Display::restore_mode(DeviceState* device) {
  if (mode_owner_ != device) return;
  mode_owner_ = nullptr;
  mode_change_pending_ = true;
  // The front buffer goes with the mode; the desktop shows at its next present.
  if (visible_full_screen_) {
    visible_.reset();
    dirty_ = false;
  }
  flush();
}

Format Display::current_format() const {
  if (mode_owner_) return mode_format_;
  return format_of(desktop::current_mode());
}

void Display::current_size(int* width, int* height) const {
  if (mode_owner_) {
    *width = mode_width_;
    *height = mode_height_;
    return;
  }
  const desktop::Mode m = desktop::current_mode();
  *width = m.width;
  *height = m.height;
}

std::shared_ptr<Storage> Display::windowed_primary(HWND window, HRESULT* error) {
  const Format format = current_format();
  int width = 0, height = 0;
  if (driver().primary_is_desktop) {
    current_size(&width, &height);
    // The shared desktop storage is reused only while its format and size still match; otherwise a
    // new one replaces it.
    if (desktop_ && desktop_->format == format && desktop_->width == width &&
        desktop_->height == height)
      return desktop_;
  } else {
    int x = 0, y = 0;
    if (!driver().client_rect(window, &x, &y, &width, &height)) {
      *error = DDERR_NOHWND;
      return nullptr;
    }
  }
  std::shared_ptr<Storage> s = make_storage(format, width, height);
  if (!s) {
    *error = format.bits ? DDERR_OUTOFMEMORY : DDERR_INVALIDPIXELFORMAT;
    return nullptr;
  }
  if (driver().primary_is_desktop) desktop_ = s;
  return s;
}

Box Display::client_area(HWND window, const Storage& primary) const {
  const Box whole{0, 0, primary.width, primary.height};
  // A primary that is the client area is clipped by its own size.
  if (!driver().primary_is_desktop) return whole;
  int x = 0, y = 0, w = 0, h = 0;
  if (!window || !driver().client_rect(window, &x, &y, &w, &h)) return whole;
  // The client rectangle is cut to the primary; a window wholly outside it gives the zeroed empty
  // Box.
  return Box{x, y, x + w, y + h}.intersect(whole);
}

bool Display::reserve_video(std::uint64_t bytes) {
  // Compares against budget minus the request so the sum cannot overflow. Budget 256 MiB, 200 MiB
  // used and a 64 MiB request: 256 - 64 = 192 < 200, so it is refused.
  if (bytes > video_budget_ || video_used_ > video_budget_ - bytes) return false;
  video_used_ += bytes;
  return true;
}

void Display::release_video(std::uint64_t bytes) { video_used_ -= bytes; }

void Display::presented(const std::shared_ptr<Storage>& storage, HWND window, bool flip) {
  visible_ = storage;
  visible_window_ = window;
  visible_full_screen_ = full_screen();
  // A pending flip's vblank wait survives until the next flush, even if a present that is not a
  // flip comes in between.
  wait_vblank_ = wait_vblank_ || flip;
  dirty_ = true;
  flush();
}

void Display::before_write(const Storage& storage, bool presented_next) {
  // Part 0 is windowed and part 1 is full screen, matching how flush indexes lent_.
  for (int part = 0; part < 2; ++part) {
    if (lent_[part].get() != &storage) continue;
    // The show that follows takes the frame's place in its part.
    if (presented_next && is_main_thread() && part == int(full_screen())) continue;
    // The driver is told which part's frame to copy before the reference is dropped.
    if (driver().keep_shown) driver().keep_shown(part == 1);
    lent_[part].reset();
  }
}

void Display::flush() {
  // Only the main thread talks to the screen.
  if (!is_main_thread()) return;
  bool shown = false;
  HWND window = nullptr;
  bool wait_vblank = false;
  {
    Guard g(device_mutex());
    if (mode_change_pending_) {
      mode_change_pending_ = false;
      if (mode_owner_) {
        driver().set_full_screen(mode_window_, mode_width_, mode_height_);
      } else {
        // Restoring passes a zero size, and the frame lent for full screen is dropped.
        driver().set_full_screen(mode_window_, 0, 0);
        lent_[1].reset();
      }
    }
    // Frame data and flags are taken and cleared under the lock, so a present from another thread
    // after this point sets dirty again for the next pass.
    if (dirty_ && visible_) {
      Frame f;
      f.bytes = visible_->bytes.get();
      f.pitch = visible_->pitch;
      f.width = visible_->width;
      f.height = visible_->height;
      const Format& fmt = visible_->format;
      f.layout = PixelLayout{fmt.bits, fmt.red, fmt.green, fmt.blue};
      f.window = window = visible_window_;
      f.full_screen = visible_full_screen_;
      f.wait_vblank = wait_vblank = wait_vblank_;
      dirty_ = false;
      wait_vblank_ = false;
      driver().show(f);
      shown = true;
      if (driver().keep_shown) {
        // The storage is held under the part it was shown in, so it lives as long as the driver
        // reads it.
        lent_[int(f.full_screen)] = visible_;
        // A lock or DC still out may change it under the frame.
        if (visible_->open_writes > 0) before_write(*visible_, false);
      }
    }
  }
  // Waiting for the vertical blank holds up no other thread's blits.
  if (shown && driver().present) driver().present(window, wait_vblank);
}

} // namespace platform::ddraw

namespace platform::headless {

// Takes the device mutex like every other reader of the budget.
void set_video_memory_budget(std::uint64_t bytes) {
  ddraw::Guard g(ddraw::device_mutex());
  ddraw::Display::get().set_video_budget(bytes);
}

std::uint64_t video_memory_budget() {
  ddraw::Guard g(ddraw::device_mutex());
  return ddraw::Display::get().video_budget();
}

std::uint64_t video_memory_in_use() {
  ddraw::Guard g(ddraw::device_mutex());
  return ddraw::Display::get().video_in_use();
}

} // namespace platform::headless

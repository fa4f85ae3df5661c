#pragma once
// The one display every device shares: who holds exclusive mode, the display
// mode it set, the storage a windowed primary shows, the video-memory budget,
// and presenting what changed on a primary to the backend, on the main thread
// at once or at its next pump.
#include "platform/ddraw/Blit.h"
#include "platform/ddraw/Storage.h"

#include <cstdint>
#include <memory>

namespace platform {
struct DisplayDriver;
} // namespace platform

namespace platform::ddraw {

// What a device's surfaces share with it, and outlive it with.
struct DeviceState {
  bool lost = false;
  HWND window = nullptr;
  DWORD level = 0; // 0 until SetCooperativeLevel
  bool has_primary = false;
};

class Display {
public:
  static Display& get();

  const DisplayDriver& driver() const;

  HRESULT acquire_exclusive(DeviceState* device);
  // Leaving exclusive mode also restores the display mode it set.
  void release_exclusive(DeviceState* device);
  bool exclusive(const DeviceState* device) const { return owner_ == device; }

  void set_mode(DeviceState* device, int width, int height, const Format& format);
  void restore_mode(DeviceState* device);
  // The mode surfaces without a pixel format take: the one set, else the
  // desktop's.
  bool full_screen() const { return mode_owner_ != nullptr; }
  Format current_format() const;
  void current_size(int* width, int* height) const;

  // A windowed primary's memory: the desktop's own, shared by every primary
  // (headless), or the window's client area.
  std::shared_ptr<Storage> windowed_primary(HWND window, HRESULT* error);
  // Where the window's client area lies on a primary of that memory.
  Box client_area(HWND window, const Storage& primary) const;

  bool reserve_video(std::uint64_t bytes);
  void release_video(std::uint64_t bytes);
  std::uint64_t video_budget() const { return video_budget_; }
  std::uint64_t video_in_use() const { return video_used_; }
  void set_video_budget(std::uint64_t bytes) { video_budget_ = bytes; }

  // The storage now on a primary changed (a blit onto it, a flip).
  void presented(const std::shared_ptr<Storage>& storage, HWND window, bool flip);
  // The storage's memory is about to be written: a frame the backend still
  // reads from it is copied first. Not when it is presented right after on
  // the main thread: that shows at once, and under the lock nothing reads
  // the screen between the two.
  void before_write(const Storage& storage, bool presented_next);
  // Shows what changed; does nothing off the main thread.
  void flush();

private:
  Display();

  const DeviceState* owner_ = nullptr;
  const DeviceState* mode_owner_ = nullptr;
  int mode_width_ = 0;
  int mode_height_ = 0;
  Format mode_format_;
  HWND mode_window_ = nullptr;
  bool mode_change_pending_ = false;

  std::shared_ptr<Storage> desktop_;

  std::uint64_t video_budget_ = 256ull << 20;
  std::uint64_t video_used_ = 0;

  std::shared_ptr<Storage> visible_;
  // What a backend that keeps shown frames still reads, held so that it
  // outlives its surfaces; by part (windowed, full screen).
  std::shared_ptr<Storage> lent_[2];
  HWND visible_window_ = nullptr;
  bool visible_full_screen_ = false;
  bool dirty_ = false;
  bool wait_vblank_ = false;
};

} // namespace platform::ddraw

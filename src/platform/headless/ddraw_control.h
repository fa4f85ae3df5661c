#pragma once
// Test controls of the DirectDraw stand-in: live objects, the call log, the
// video-memory budget and the adapter's identity.
//
// Faults go through platform/headless/faults.h under the names
// "ddraw.<Method>" ("ddraw.CreateSurface", "ddraw.Blt", "ddraw.Flip",
// "ddraw.DirectDrawCreateEx", ...), counting every call of that method, and
// "ddraw.<Method>:<CAPS>" counting only calls on (or creating) surfaces with
// that capability, as in "ddraw.CreateSurface:VIDEOMEMORY" or
// "ddraw.Lock:PRIMARYSURFACE"; SetCooperativeLevel is tagged with its level
// (":NORMAL", ":EXCLUSIVE"). A failed call changes nothing. A surface call
// failed with DDERR_SURFACELOST loses every surface of its device: Blt, Flip,
// Lock and GetDC then answer DDERR_SURFACELOST until a new device is made.
#include "platform/ddraw.h"

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace platform::headless {

struct DDrawLiveObjects {
  int devices = 0;
  int surfaces = 0;
  int clippers = 0;
  int palettes = 0;

  int total() const { return devices + surfaces + clippers + palettes; }
};

// Objects made and not yet released to zero.
DDrawLiveObjects ddraw_live_objects();
// Calls made on objects after their last release (refused).
int ddraw_calls_on_released_objects();
void reset_ddraw_calls_on_released_objects();

struct DDrawCall {
  std::string object; // "DirectDraw 1", "surface 4", "clipper 2", "palette 1"
  std::string method;
  std::string arguments;
  HRESULT result = 0;
  std::thread::id thread;
};

// Records every call from now on (off at start).
void record_ddraw_calls(bool on);
std::vector<DDrawCall> ddraw_calls();
void clear_ddraw_calls();

// The budget DDSCAPS_VIDEOMEMORY surfaces count against (256 MB at start),
// and what they hold now.
void set_video_memory_budget(std::uint64_t bytes);
std::uint64_t video_memory_budget();
std::uint64_t video_memory_in_use();

// What GetDeviceIdentifier answers.
void set_device_identifier(const ddraw::DDDEVICEIDENTIFIER2& identifier);
void reset_device_identifier();

} // namespace platform::headless

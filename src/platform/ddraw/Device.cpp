/*
 * The DirectDraw device's calls. Each public call locks the shared device mutex, refuses a dead
 * object, checks for an injected failure named after the call, validates its arguments, then acts
 * on the Display singleton or on this device's DeviceState, and logs the call and its result when
 * logging is on. First-version surface descriptors are widened to the second version, so one
 * create_surface path serves both views. Headless controls replace or reset the device identifier
 * that every device reports, under the same mutex.
 */
#include "platform/ddraw/Device.h"

#include "platform/d3d/Device.h"
#include "platform/ddraw/Clipper.h"
#include "platform/ddraw/Palette.h"
#include "platform/ddraw/Surface.h"
#include "platform/desktop.h"
#include "platform/headless/ddraw_control.h"

#include <cstring>

namespace platform::ddraw {

namespace {

// The identifier GetDeviceIdentifier hands out until headless code sets another.
DDDEVICEIDENTIFIER2 default_identifier() {
  DDDEVICEIDENTIFIER2 id{};
  std::strcpy(id.szDriver, "soft3d.drv");
  std::strcpy(id.szDescription, "Software 3D Device");
  id.guidDeviceIdentifier =
      GUID{0x6f72a3c1, 0x5d2e, 0x4b7a, {0x9c, 0x41, 0x0e, 0x52, 0x3a, 0x7d, 0x18, 0xb6}};
  return id;
}

DDDEVICEIDENTIFIER2& identifier() {
  // A function-local static is built on first use and shared by all devices; it is read and
  // written only under device_mutex.
  static DDDEVICEIDENTIFIER2 id = default_identifier();
  return id;
}

// Copies each field both layouts share. dwSize is set to the larger layout's size, fields only
// that layout has stay zero, and only dwCaps of the caps is carried over.
DDSURFACEDESC2 from_first_version(const DDSURFACEDESC& d) {
  DDSURFACEDESC2 full{};
  full.dwSize = sizeof full;
  full.dwFlags = d.dwFlags;
  full.dwHeight = d.dwHeight;
  full.dwWidth = d.dwWidth;
  full.lPitch = d.lPitch;
  full.dwBackBufferCount = d.dwBackBufferCount;
  full.dwRefreshRate = d.dwRefreshRate;
  full.dwAlphaBitDepth = d.dwAlphaBitDepth;
  full.dwReserved = d.dwReserved;
  full.lpSurface = d.lpSurface;
  full.ddckCKDestOverlay = d.ddckCKDestOverlay;
  full.ddckCKDestBlt = d.ddckCKDestBlt;
  full.ddckCKSrcOverlay = d.ddckCKSrcOverlay;
  full.ddckCKSrcBlt = d.ddckCKSrcBlt;
  full.ddpfPixelFormat = d.ddpfPixelFormat;
  full.ddsCaps.dwCaps = d.ddsCaps.dwCaps;
  return full;
}

// Log text: each part appears only when its flag marks the field valid. DDSD_WIDTH set with width
// 640 and height 480 prints "640x480" after the hex flags, and a null descriptor prints "null".
std::string desc_text(const DDSURFACEDESC2* d) {
  if (!d) return "null";
  std::string s = "flags " + hex(d->dwFlags);
  if (d->dwFlags & (DDSD_WIDTH | DDSD_HEIGHT))
    s += ", " + std::to_string(d->dwWidth) + "x" + std::to_string(d->dwHeight);
  if (d->dwFlags & DDSD_CAPS) s += ", caps " + caps_names(d->ddsCaps.dwCaps);
  if (d->dwFlags & DDSD_BACKBUFFERCOUNT) s += ", backs " + std::to_string(d->dwBackBufferCount);
  if (d->dwFlags & DDSD_PIXELFORMAT)
    s += ", " + std::to_string(d->ddpfPixelFormat.dwRGBBitCount) + " bits";
  return s;
}

} // namespace

// state_ is shared with every surface this device creates, so those surfaces keep it after the
// device goes.
Device::Device() : Object(Kind::device), state_(std::make_shared<DeviceState>()) {}

void Device::retire() {
  // A device that goes leaves the screen to the desktop.
  Display::get().release_exclusive(state_.get());
}

DWORD Device::AddRef() {
  Guard g(device_mutex());
  return add_ref();
}

DWORD Device::Release() {
  Guard g(device_mutex());
  return release();
}

HRESULT Device::QueryInterface(IID iid, void** object) {
  Guard g(device_mutex());
  if (dead()) return refused();
  HRESULT hr = injected_tagged("QueryInterface",
                               iid == IID_IDirect3D7 ? "IID_IDirect3D7" : "IID_IDirectDraw");
  if (!hr && !object) hr = DDERR_INVALIDPARAMS;
  if (!hr) {
    if (iid == IID_IDirectDraw) {
      *object = static_cast<DirectDraw*>(this);
      // Both views are this one object, so each pointer handed out adds a reference to it.
      add_ref();
    } else if (iid == IID_IDirectDraw7) {
      *object = static_cast<DirectDraw7*>(this);
      add_ref();
    } else if (iid == IID_IDirect3D7) {
      // Direct3D holds its own reference to this device.
      *object = d3d::make_direct3d(static_cast<DirectDraw7*>(this));
    } else {
      *object = nullptr;
      // The out pointer is cleared so the caller cannot use a stale value.
      hr = E_NOINTERFACE;
    }
  }
  if (logging()) log_call(*this, "QueryInterface", std::to_string(int(iid)), hr);
  return hr;
}

HRESULT Device::SetCooperativeLevel(HWND window, DWORD flags) {
  Guard g(device_mutex());
  if (dead()) return refused();
  // Exclusive only when the flags are exactly FULLSCREEN|EXCLUSIVE; the check below rejects any
  // other value besides NORMAL.
  const bool exclusive = flags == (DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE);
  HRESULT hr = injected_tagged("SetCooperativeLevel", exclusive ? "EXCLUSIVE" : "NORMAL");
  Display& display = Display::get();
  if (!hr && flags != DDSCL_NORMAL && !exclusive) hr = DDERR_INVALIDPARAMS;
  if (!hr && exclusive && !window) hr = DDERR_INVALIDPARAMS;
  // Fails only while another device's state holds exclusive mode; the holder asking again
  // succeeds.
  if (!hr && exclusive) hr = display.acquire_exclusive(state_.get());
  if (!hr) {
    // Giving up exclusive mode also restores any mode this device set; this does nothing if
    // another device holds it.
    if (!exclusive) display.release_exclusive(state_.get());
    // Window and level are recorded only on success; set_mode later takes the window from this
    // state.
    state_->window = window;
    state_->level = flags;
  }
  if (logging())
    log_call(*this, "SetCooperativeLevel",
             std::string(window ? "window" : "null") + ", " + hex(flags), hr);
  return hr;
}

HRESULT Device::SetDisplayMode(DWORD width, DWORD height, DWORD bits_per_pixel) {
  Guard g(device_mutex());
  if (dead()) return refused();
  Display& display = Display::get();
  HRESULT hr = injected("SetDisplayMode");
  // Only the device holding exclusive mode may change the mode.
  if (!hr && !display.exclusive(state_.get())) hr = DDERR_NOEXCLUSIVEMODE;
  if (!hr && (bits_per_pixel != 16 && bits_per_pixel != 32)) hr = DDERR_INVALIDMODE;
  // The unsigned compare also rejects values that would be negative as int.
  if (!hr && (width < 1 || height < 1 || width > DWORD(k_max_side) || height > DWORD(k_max_side)))
    hr = DDERR_INVALIDMODE;
  if (!hr)
    display.set_mode(state_.get(), int(width), int(height),
                     bits_per_pixel == 16 ? format_rgb565() : format_xrgb8888());
  if (logging())
    log_call(*this, "SetDisplayMode",
             std::to_string(width) + ", " + std::to_string(height) + ", " +
                 std::to_string(bits_per_pixel),
             hr);
  return hr;
}

HRESULT Device::RestoreDisplayMode() {
  Guard g(device_mutex());
  if (dead()) return refused();
  const HRESULT hr = injected("RestoreDisplayMode");
  // Does nothing unless this device set the current mode.
  if (!hr) Display::get().restore_mode(state_.get());
  if (logging()) log_call(*this, "RestoreDisplayMode", "", hr);
  return hr;
}

HRESULT Device::create_surface(DDSURFACEDESC2* desc, Surface** surface, void* outer) {
  // The out pointer is cleared first, so it is null on every later failure.
  if (!surface) return DDERR_INVALIDPARAMS;
  *surface = nullptr;
  const DWORD caps = desc && (desc->dwFlags & DDSD_CAPS) ? desc->ddsCaps.dwCaps : 0;
  // The injected check runs before the descriptor is validated, so an injected failure wins over
  // bad arguments; caps is 0 when there is no descriptor or no DDSD_CAPS.
  if (HRESULT hr = injected("CreateSurface", caps)) return hr;
  if (!desc || outer) return DDERR_INVALIDPARAMS;
  // Only textures that state a pixel format go through the 3D device's check; others are left to
  // Surface::create.
  if ((caps & DDSCAPS_TEXTURE) && (desc->dwFlags & DDSD_PIXELFORMAT)) {
    // The 3D device decides which textures it can take.
    Format format;
    if (!format_from(desc->ddpfPixelFormat, &format)) return DDERR_INVALIDPIXELFORMAT;
    if (HRESULT hr = d3d::check_texture(desc->dwWidth, desc->dwHeight, format)) return hr;
  }
  return Surface::create(state_, *desc, surface);
}

HRESULT Device::CreateSurface(DDSURFACEDESC2* desc, DirectDrawSurface7** surface, void* outer) {
  Guard g(device_mutex());
  if (dead()) return refused();
  Surface* made = nullptr;
  // A null out pointer is passed on as null, so create_surface returns DDERR_INVALIDPARAMS.
  const HRESULT hr = create_surface(desc, surface ? &made : nullptr, outer);
  if (surface) *surface = made;
  if (logging())
    log_call(*this, "CreateSurface", desc_text(desc) + (made ? " -> " + made->label() : ""), hr);
  return hr;
}

HRESULT Device::CreateSurface(DDSURFACEDESC* desc, DirectDrawSurface** surface, void* outer) {
  Guard g(device_mutex());
  if (dead()) return refused();
  DDSURFACEDESC2 full{};
  // full stays zeroed without a descriptor, but null is passed in that case anyway.
  if (desc) full = from_first_version(*desc);
  Surface* made = nullptr;
  const HRESULT hr = create_surface(desc ? &full : nullptr, surface ? &made : nullptr, outer);
  if (surface) *surface = made;
  if (logging())
    log_call(*this, "CreateSurface",
             desc_text(desc ? &full : nullptr) + (made ? " -> " + made->label() : ""), hr);
  return hr;
}

HRESULT Device::CreateClipper(DWORD flags, DirectDrawClipper** clipper, void* outer) {
  Guard g(device_mutex());
  if (dead()) return refused();
  if (clipper) *clipper = nullptr;
  HRESULT hr = injected("CreateClipper");
  if (!hr && (!clipper || outer || flags != 0)) hr = DDERR_INVALIDPARAMS;
  Clipper* made = nullptr;
  if (!hr) *clipper = made = new Clipper;
  if (logging())
    log_call(*this, "CreateClipper", hex(flags) + (made ? " -> " + made->label() : ""), hr);
  return hr;
}

HRESULT Device::CreatePalette(DWORD flags, PALETTEENTRY* entries, DirectDrawPalette** palette,
                              void* outer) {
  Guard g(device_mutex());
  if (dead()) return refused();
  if (palette) *palette = nullptr;
  HRESULT hr = injected("CreatePalette");
  // 256-entry palettes only.
  if (!hr && (!palette || !entries || outer || !(flags & DDPCAPS_8BIT) ||
              (flags & ~(DDPCAPS_8BIT | DDPCAPS_ALLOW256 | DDPCAPS_ALPHA))))
    hr = DDERR_INVALIDPARAMS;
  Palette* made = nullptr;
  if (!hr) *palette = made = new Palette(flags, entries);
  if (logging())
    log_call(*this, "CreatePalette", hex(flags) + (made ? " -> " + made->label() : ""), hr);
  return hr;
}

HRESULT Device::GetMonitorFrequency(DWORD* hz) {
  Guard g(device_mutex());
  if (dead()) return refused();
  HRESULT hr = injected("GetMonitorFrequency");
  // The rate is read before the checks, but it is only written out when they all pass.
  const int rate = desktop::current_mode().refresh_hz;
  if (!hr && !hz) hr = DDERR_INVALIDPARAMS;
  // A monitor that does not tell its rate.
  if (!hr && rate <= 0) hr = DDERR_UNSUPPORTED;
  if (!hr) *hz = DWORD(rate);
  if (logging()) log_call(*this, "GetMonitorFrequency", "", hr);
  return hr;
}

// The profile is ensured before the injected and profile-failure checks. caps is only tested for
// null; its value does not change the counts.
HRESULT Device::video_memory(const DWORD* caps, DWORD* total, DWORD* free) {
  d3d::ensure_profile();
  if (HRESULT hr = injected("GetAvailableVidMem")) return hr;
  if (d3d::video_memory_fails()) return DDERR_GENERIC;
  if (!caps || (!total && !free)) return DDERR_INVALIDPARAMS;
  const Display& display = Display::get();
  // Counts above 4 GB do not fit the answer; they read as 4 GB less a byte.
  auto clamp = [](std::uint64_t v) { return DWORD(v > 0xFFFFFFFFull ? 0xFFFFFFFFull : v); };
  if (total) *total = clamp(display.video_budget());
  if (free) *free = clamp(display.video_budget() - display.video_in_use());
  return DD_OK;
}

HRESULT Device::GetAvailableVidMem(DDSCAPS2* caps, DWORD* total, DWORD* free) {
  Guard g(device_mutex());
  if (dead()) return refused();
  // Both overloads pass only a pointer to dwCaps, so one path serves both caps layouts.
  const HRESULT hr = video_memory(caps ? &caps->dwCaps : nullptr, total, free);
  if (logging()) log_call(*this, "GetAvailableVidMem", caps_names(caps ? caps->dwCaps : 0), hr);
  return hr;
}

HRESULT Device::GetAvailableVidMem(DDSCAPS* caps, DWORD* total, DWORD* free) {
  Guard g(device_mutex());
  if (dead()) return refused();
  const HRESULT hr = video_memory(caps ? &caps->dwCaps : nullptr, total, free);
  if (logging()) log_call(*this, "GetAvailableVidMem", caps_names(caps ? caps->dwCaps : 0), hr);
  return hr;
}

HRESULT Device::GetDeviceIdentifier(DDDEVICEIDENTIFIER2* id, DWORD flags) {
  Guard g(device_mutex());
  if (dead()) return refused();
  d3d::ensure_profile();
  HRESULT hr = injected("GetDeviceIdentifier");
  if (!hr && d3d::identifier_fails()) hr = DDERR_GENERIC;
  if (!hr && !id) hr = DDERR_INVALIDPARAMS;
  // Copies the shared identifier, including any set by set_device_identifier.
  if (!hr) *id = identifier();
  if (logging()) log_call(*this, "GetDeviceIdentifier", hex(flags), hr);
  return hr;
}

HRESULT Device::FlipToGDISurface() {
  Guard g(device_mutex());
  if (dead()) return refused();
  // The screen always shows what was presented last; nothing to bring back.
  const HRESULT hr = injected("FlipToGDISurface");
  if (logging()) log_call(*this, "FlipToGDISurface", "", hr);
  return hr;
}

} // namespace platform::ddraw

namespace platform::headless {

void set_device_identifier(const ddraw::DDDEVICEIDENTIFIER2& id) {
  ddraw::Guard g(ddraw::device_mutex());
  ddraw::identifier() = id;
  // The last character of each string is forced to a terminator, so an identifier whose text fills
  // its buffer still reads as a terminated string.
  ddraw::identifier().szDriver[sizeof id.szDriver - 1] = '\0';
  ddraw::identifier().szDescription[sizeof id.szDescription - 1] = '\0';
}

void reset_device_identifier() {
  ddraw::Guard g(ddraw::device_mutex());
  ddraw::identifier() = ddraw::default_identifier();
}

} // namespace platform::headless

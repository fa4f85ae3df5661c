#pragma once
// DirectDraw 7: the device in its first-version and version-7 views, memory
// surfaces (RGB565, RGB555 and XRGB8888; texture formats; the desktop's own
// layout), whole-surface locks, source colour keys, Blt (copy, nearest
// stretch, keyed), flip chains, clippers and palettes.
//
// Plain C++ interfaces with a reference count; no COM. QueryInterface between
// the two views of one object answers that object with a reference added.
// Results are the codes of platform/dxresult.h.
//
// Rules callers can trip over on purpose: a surface's pitch is wider than its
// row and fixed for its life; a second Lock, a Blt or GetDC on a locked
// surface, and a Lock while its DC is out answer DDERR_SURFACEBUSY; a Blt
// source rectangle outside the source, or a destination rectangle outside the
// destination when no clipper clips it, answers DDERR_INVALIDRECT and draws
// nothing; different rectangle sizes stretch by the nearest pixel.
#include "platform/dc.h"
#include "platform/dxresult.h"
#include "platform/exports.h"
#include "platform/window.h"

#include <cstdint>

namespace platform::ddraw {

using DWORD = std::uint32_t;
using LONG = std::int32_t;
using HWND = window::Handle;
using HDC = gdi::HDC;

struct GUID {
  std::uint32_t Data1;
  std::uint16_t Data2;
  std::uint16_t Data3;
  std::uint8_t Data4[8];
};

// The interfaces QueryInterface and DirectDrawCreateEx know.
enum IID {
  IID_IDirectDraw = 1,
  IID_IDirectDraw7,
  IID_IDirectDrawSurface,
  IID_IDirectDrawSurface7,
  IID_IDirect3D7,         // from DirectDraw 7: the software Direct3D (platform/d3d.h)
  IID_IDirect3DHALDevice, // the kind of device Direct3D 7 makes
};

struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};

struct PALETTEENTRY {
  std::uint8_t peRed;
  std::uint8_t peGreen;
  std::uint8_t peBlue;
  std::uint8_t peFlags; // the entry's alpha with DDPCAPS_ALPHA
};

struct DDCOLORKEY {
  DWORD dwColorSpaceLowValue;
  DWORD dwColorSpaceHighValue;
};

constexpr DWORD DDPF_ALPHAPIXELS = 0x00000001;
constexpr DWORD DDPF_PALETTEINDEXED8 = 0x00000020;
constexpr DWORD DDPF_RGB = 0x00000040;

struct DDPIXELFORMAT {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwFourCC;
  DWORD dwRGBBitCount;
  DWORD dwRBitMask;
  DWORD dwGBitMask;
  DWORD dwBBitMask;
  DWORD dwRGBAlphaBitMask;
};

constexpr DWORD DDSCAPS_BACKBUFFER = 0x00000004;
constexpr DWORD DDSCAPS_COMPLEX = 0x00000008;
constexpr DWORD DDSCAPS_FLIP = 0x00000010;
constexpr DWORD DDSCAPS_OFFSCREENPLAIN = 0x00000040;
constexpr DWORD DDSCAPS_PRIMARYSURFACE = 0x00000200;
constexpr DWORD DDSCAPS_SYSTEMMEMORY = 0x00000800;
constexpr DWORD DDSCAPS_TEXTURE = 0x00001000;
constexpr DWORD DDSCAPS_3DDEVICE = 0x00002000;
constexpr DWORD DDSCAPS_VIDEOMEMORY = 0x00004000;
constexpr DWORD DDSCAPS2_D3DTEXTUREMANAGE = 0x00020000;

struct DDSCAPS {
  DWORD dwCaps;
};

struct DDSCAPS2 {
  DWORD dwCaps;
  DWORD dwCaps2;
  DWORD dwCaps3;
  DWORD dwCaps4;
};

// Which fields of a surface description are valid.
constexpr DWORD DDSD_CAPS = 0x00000001;
constexpr DWORD DDSD_HEIGHT = 0x00000002;
constexpr DWORD DDSD_WIDTH = 0x00000004;
constexpr DWORD DDSD_PITCH = 0x00000008;
constexpr DWORD DDSD_BACKBUFFERCOUNT = 0x00000020;
constexpr DWORD DDSD_LPSURFACE = 0x00000800;
constexpr DWORD DDSD_PIXELFORMAT = 0x00001000;
constexpr DWORD DDSD_CKSRCBLT = 0x00010000;

// The first-version description.
struct DDSURFACEDESC {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwHeight;
  DWORD dwWidth;
  LONG lPitch; // bytes from one row to the next
  DWORD dwBackBufferCount;
  DWORD dwRefreshRate;
  DWORD dwAlphaBitDepth;
  DWORD dwReserved;
  void* lpSurface; // the first pixel while locked
  DDCOLORKEY ddckCKDestOverlay;
  DDCOLORKEY ddckCKDestBlt;
  DDCOLORKEY ddckCKSrcOverlay;
  DDCOLORKEY ddckCKSrcBlt;
  DDPIXELFORMAT ddpfPixelFormat;
  DDSCAPS ddsCaps;
};

struct DDSURFACEDESC2 {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwHeight;
  DWORD dwWidth;
  LONG lPitch;
  DWORD dwBackBufferCount;
  DWORD dwRefreshRate;
  DWORD dwAlphaBitDepth;
  DWORD dwReserved;
  void* lpSurface;
  DDCOLORKEY ddckCKDestOverlay;
  DDCOLORKEY ddckCKDestBlt;
  DDCOLORKEY ddckCKSrcOverlay;
  DDCOLORKEY ddckCKSrcBlt;
  DDPIXELFORMAT ddpfPixelFormat;
  DDSCAPS2 ddsCaps;
  DWORD dwTextureStage;
};

// Blt effects: callers pass it zeroed with its size; no effect is offered.
struct DDBLTFX {
  DWORD dwSize;
  DWORD dwReserved[24];
};

struct DDDEVICEIDENTIFIER2 {
  char szDriver[512];
  char szDescription[512];
  GUID guidDeviceIdentifier;
};

constexpr DWORD DDLOCK_WAIT = 0x00000001;
constexpr DWORD DDLOCK_READONLY = 0x00000010;
constexpr DWORD DDLOCK_WRITEONLY = 0x00000020;

constexpr DWORD DDBLT_KEYSRC = 0x00008000;
constexpr DWORD DDBLT_WAIT = 0x01000000;

constexpr DWORD DDFLIP_WAIT = 0x00000001;

constexpr DWORD DDCKEY_SRCBLT = 0x00000008;

constexpr DWORD DDSCL_FULLSCREEN = 0x00000001;
constexpr DWORD DDSCL_NORMAL = 0x00000008;
constexpr DWORD DDSCL_EXCLUSIVE = 0x00000010;

constexpr DWORD DDPCAPS_8BIT = 0x00000004;
constexpr DWORD DDPCAPS_ALLOW256 = 0x00000040;
constexpr DWORD DDPCAPS_ALPHA = 0x00000400;

// Decides what blits onto a primary surface may touch: its window's client
// area.
class DirectDrawClipper {
public:
  virtual DWORD AddRef() = 0;
  virtual DWORD Release() = 0;

  virtual HRESULT SetHWnd(DWORD flags, HWND window) = 0;

protected:
  ~DirectDrawClipper() = default;
};

// 256 entries; with DDPCAPS_ALPHA peFlags is each entry's alpha.
class DirectDrawPalette {
public:
  virtual DWORD AddRef() = 0;
  virtual DWORD Release() = 0;

  virtual HRESULT GetEntries(DWORD flags, DWORD base, DWORD count, PALETTEENTRY* entries) = 0;

protected:
  ~DirectDrawPalette() = default;
};

// A surface through the first-version view.
class DirectDrawSurface {
public:
  virtual DWORD AddRef() = 0;
  virtual DWORD Release() = 0;
  virtual HRESULT QueryInterface(IID iid, void** object) = 0;

  // Whole-surface locks only: the rectangle must be null.
  virtual HRESULT Lock(RECT* rect, DDSURFACEDESC* desc, DWORD flags, void* event) = 0;
  virtual HRESULT Unlock(void* pointer) = 0;
  virtual HRESULT GetSurfaceDesc(DDSURFACEDESC* desc) = 0;
  // DDCKEY_SRCBLT; null removes the key.
  virtual HRESULT SetColorKey(DWORD flags, DDCOLORKEY* key) = 0;
  // Null rectangles stand for the whole surface.
  virtual HRESULT Blt(RECT* dest_rect, DirectDrawSurface* source, RECT* source_rect, DWORD flags,
                      DDBLTFX* fx) = 0;
  virtual HRESULT Flip(DirectDrawSurface* target, DWORD flags) = 0;
  virtual HRESULT GetAttachedSurface(DDSCAPS* caps, DirectDrawSurface** surface) = 0;
  virtual HRESULT SetClipper(DirectDrawClipper* clipper) = 0;
  virtual HRESULT GetDC(HDC* dc) = 0;
  virtual HRESULT ReleaseDC(HDC dc) = 0;
  virtual HRESULT SetPalette(DirectDrawPalette* palette) = 0;

protected:
  ~DirectDrawSurface() = default;
};

// The same surface through the version-7 view.
class DirectDrawSurface7 {
public:
  virtual DWORD AddRef() = 0;
  virtual DWORD Release() = 0;
  virtual HRESULT QueryInterface(IID iid, void** object) = 0;

  virtual HRESULT Lock(RECT* rect, DDSURFACEDESC2* desc, DWORD flags, void* event) = 0;
  virtual HRESULT Unlock(RECT* rect) = 0;
  virtual HRESULT GetSurfaceDesc(DDSURFACEDESC2* desc) = 0;
  virtual HRESULT SetColorKey(DWORD flags, DDCOLORKEY* key) = 0;
  virtual HRESULT Blt(RECT* dest_rect, DirectDrawSurface7* source, RECT* source_rect, DWORD flags,
                      DDBLTFX* fx) = 0;
  virtual HRESULT Flip(DirectDrawSurface7* target, DWORD flags) = 0;
  virtual HRESULT GetAttachedSurface(DDSCAPS2* caps, DirectDrawSurface7** surface) = 0;
  virtual HRESULT SetClipper(DirectDrawClipper* clipper) = 0;
  virtual HRESULT GetDC(HDC* dc) = 0;
  virtual HRESULT ReleaseDC(HDC dc) = 0;
  virtual HRESULT SetPalette(DirectDrawPalette* palette) = 0;

protected:
  ~DirectDrawSurface7() = default;
};

// The device through the first-version view.
class DirectDraw {
public:
  virtual DWORD AddRef() = 0;
  virtual DWORD Release() = 0;
  virtual HRESULT QueryInterface(IID iid, void** object) = 0;

  // DDSCL_NORMAL, or DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE with a window.
  virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
  // Needs exclusive mode; 16 or 32 bits.
  virtual HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bits_per_pixel) = 0;
  virtual HRESULT RestoreDisplayMode() = 0;
  virtual HRESULT CreateSurface(DDSURFACEDESC* desc, DirectDrawSurface** surface, void* outer) = 0;
  virtual HRESULT CreateClipper(DWORD flags, DirectDrawClipper** clipper, void* outer) = 0;
  // Fails when the monitor does not tell its rate.
  virtual HRESULT GetMonitorFrequency(DWORD* hz) = 0;
  virtual HRESULT GetAvailableVidMem(DDSCAPS* caps, DWORD* total, DWORD* free) = 0;
  virtual HRESULT FlipToGDISurface() = 0;

protected:
  ~DirectDraw() = default;
};

// The device through the version-7 view.
class DirectDraw7 {
public:
  virtual DWORD AddRef() = 0;
  virtual DWORD Release() = 0;
  virtual HRESULT QueryInterface(IID iid, void** object) = 0;

  virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
  virtual HRESULT CreateSurface(DDSURFACEDESC2* desc, DirectDrawSurface7** surface,
                                void* outer) = 0;
  // DDPCAPS_8BIT palettes of 256 entries, read from `entries`.
  virtual HRESULT CreatePalette(DWORD flags, PALETTEENTRY* entries, DirectDrawPalette** palette,
                                void* outer) = 0;
  // Total and free bytes of the video-memory budget.
  virtual HRESULT GetAvailableVidMem(DDSCAPS2* caps, DWORD* total, DWORD* free) = 0;
  virtual HRESULT GetDeviceIdentifier(DDDEVICEIDENTIFIER2* identifier, DWORD flags) = 0;

protected:
  ~DirectDraw7() = default;
};

// "DirectDrawCreate" and "DirectDrawCreateEx" of "ddraw.dll"; the driver guid
// must be null (the one display). The second answers the version-7 view.
using DirectDrawCreateProc = HRESULT (*)(GUID* driver, DirectDraw** device, void* outer);
using DirectDrawCreateExProc = HRESULT (*)(GUID* driver, void** device, IID iid, void* outer);

// The built-in "ddraw.dll".
const ExportTable& ddraw_exports();

} // namespace platform::ddraw

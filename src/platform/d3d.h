#pragma once
// Direct3D 7 in software, reached from DirectDraw 7 through QueryInterface
// (IID_IDirect3D7): a HAL device that renders into a DDSCAPS_3DDEVICE
// surface of 16 or 32 bits and samples DDSCAPS_TEXTURE surfaces in the
// A8R8G8B8, A4R4G4B4, R5G6B5 and 8-bit palettised formats.
//
// Drawing is immediate: each DrawPrimitive and Clear has reached the target
// when it returns, so a later Blt, Lock or GetDC sees it. Vertices are
// pre-transformed (D3DFVF_TLVERTEX only); pixel centres lie on whole
// coordinates and triangles follow the top-left fill rule. A locked target or
// texture is busy. Targets of other depths are accepted and left untouched.
//
// Also here: "d3d8.dll" with "Direct3DCreate8", which only identifies the
// adapter, and the folder driver files are looked for in.
#include "platform/ddraw.h"

#include <cstdint>
#include <string>

namespace platform::d3d {

using ddraw::DDPIXELFORMAT;
using ddraw::DirectDrawSurface7;
using ddraw::DWORD;
using ddraw::GUID;
using ddraw::LONG;
using D3DCOLOR = std::uint32_t; // 0xAARRGGBB
using UINT = std::uint32_t;

constexpr DWORD D3DFVF_XYZRHW = 0x004;
constexpr DWORD D3DFVF_DIFFUSE = 0x040;
constexpr DWORD D3DFVF_SPECULAR = 0x080;
constexpr DWORD D3DFVF_TEX1 = 0x100;
constexpr DWORD D3DFVF_TLVERTEX = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;

struct D3DTLVERTEX {
  float sx, sy, sz, rhw;
  D3DCOLOR color;
  D3DCOLOR specular;
  float tu, tv;
};

enum D3DPRIMITIVETYPE : DWORD {
  D3DPT_POINTLIST = 1,
  D3DPT_LINELIST = 2,
  D3DPT_LINESTRIP = 3,
  D3DPT_TRIANGLELIST = 4,
  D3DPT_TRIANGLESTRIP = 5,
  D3DPT_TRIANGLEFAN = 6,
};

// The most vertices one DrawPrimitive takes.
constexpr DWORD D3DMAXNUMVERTICES = 0xFFFF;
constexpr DWORD D3DDP_WAIT = 0x00000001;

enum D3DRENDERSTATETYPE : DWORD {
  D3DRENDERSTATE_ZENABLE = 7,
  D3DRENDERSTATE_ZWRITEENABLE = 14,
  D3DRENDERSTATE_SRCBLEND = 19,
  D3DRENDERSTATE_DESTBLEND = 20,
  D3DRENDERSTATE_CULLMODE = 22,
  D3DRENDERSTATE_DITHERENABLE = 26,
  D3DRENDERSTATE_ALPHABLENDENABLE = 27,
  D3DRENDERSTATE_SPECULARENABLE = 29,
  D3DRENDERSTATE_LIGHTING = 137,
};

enum D3DBLEND : DWORD {
  D3DBLEND_ZERO = 1,
  D3DBLEND_ONE = 2,
  D3DBLEND_SRCCOLOR = 3,
  D3DBLEND_INVSRCCOLOR = 4,
  D3DBLEND_SRCALPHA = 5,
  D3DBLEND_INVSRCALPHA = 6,
};

enum D3DCULL : DWORD { D3DCULL_NONE = 1, D3DCULL_CW = 2, D3DCULL_CCW = 3 };

enum D3DTEXTURESTAGESTATETYPE : DWORD {
  D3DTSS_COLOROP = 1,
  D3DTSS_ALPHAOP = 4,
  D3DTSS_ADDRESSU = 13,
  D3DTSS_ADDRESSV = 14,
  D3DTSS_MAGFILTER = 16,
  D3DTSS_MINFILTER = 17,
  D3DTSS_MIPFILTER = 18,
};

enum D3DTEXTUREOP : DWORD {
  D3DTOP_DISABLE = 1,
  D3DTOP_SELECTARG1 = 2,
  D3DTOP_SELECTARG2 = 3,
  D3DTOP_MODULATE = 4,
};

constexpr DWORD D3DTFG_POINT = 1, D3DTFG_LINEAR = 2;
constexpr DWORD D3DTFN_POINT = 1, D3DTFN_LINEAR = 2;
constexpr DWORD D3DTFP_NONE = 1, D3DTFP_POINT = 2, D3DTFP_LINEAR = 3;
constexpr DWORD D3DTADDRESS_WRAP = 1, D3DTADDRESS_MIRROR = 2, D3DTADDRESS_CLAMP = 3;

constexpr DWORD D3DCLEAR_TARGET = 0x1;
constexpr DWORD D3DCLEAR_ZBUFFER = 0x2;
constexpr DWORD D3DCLEAR_STENCIL = 0x4;

constexpr HRESULT D3DENUMRET_CANCEL = 0;
constexpr HRESULT D3DENUMRET_OK = 1;

struct D3DRECT {
  LONG x1, y1, x2, y2;
};

struct D3DVIEWPORT7 {
  DWORD dwX;
  DWORD dwY;
  DWORD dwWidth;
  DWORD dwHeight;
  float dvMinZ;
  float dvMaxZ;
};

constexpr DWORD D3DPTEXTURECAPS_PERSPECTIVE = 0x00000001;
constexpr DWORD D3DPTEXTURECAPS_POW2 = 0x00000002;
constexpr DWORD D3DPTEXTURECAPS_ALPHA = 0x00000004;
constexpr DWORD D3DPTEXTURECAPS_ALPHAPALETTE = 0x00000080;

constexpr DWORD D3DPBLENDCAPS_ZERO = 0x00000001;
constexpr DWORD D3DPBLENDCAPS_ONE = 0x00000002;
constexpr DWORD D3DPBLENDCAPS_SRCALPHA = 0x00000010;
constexpr DWORD D3DPBLENDCAPS_INVSRCALPHA = 0x00000020;

constexpr DWORD D3DPTFILTERCAPS_NEAREST = 0x00000001;
constexpr DWORD D3DPTFILTERCAPS_LINEAR = 0x00000002;

constexpr DWORD D3DPTADDRESSCAPS_CLAMP = 0x00000004;

struct D3DPRIMCAPS {
  DWORD dwSize;
  DWORD dwSrcBlendCaps;
  DWORD dwDestBlendCaps;
  DWORD dwTextureCaps;
  DWORD dwTextureFilterCaps;
  DWORD dwTextureAddressCaps;
};

constexpr DWORD D3DDEVCAPS_DRAWPRIMTLVERTEX = 0x00000400;
constexpr DWORD D3DDEVCAPS_HWRASTERIZATION = 0x00080000;

struct D3DDEVICEDESC7 {
  DWORD dwDevCaps;
  D3DPRIMCAPS dpcLineCaps;
  D3DPRIMCAPS dpcTriCaps;
  DWORD dwDeviceRenderBitDepth;
  DWORD dwMinTextureWidth;
  DWORD dwMinTextureHeight;
  DWORD dwMaxTextureWidth;
  DWORD dwMaxTextureHeight;
  DWORD dwMaxTextureAspectRatio; // 0: any
  GUID deviceGUID;
};

// Called for each offered texture format; D3DENUMRET_CANCEL stops.
using D3DEnumPixelFormatsCallback = HRESULT (*)(DDPIXELFORMAT* format, void* context);

class Direct3DDevice7 {
public:
  virtual DWORD AddRef() = 0;
  virtual DWORD Release() = 0;

  virtual HRESULT GetCaps(D3DDEVICEDESC7* desc) = 0;
  virtual HRESULT EnumTextureFormats(D3DEnumPixelFormatsCallback callback, void* context) = 0;
  // Must lie inside the render target.
  virtual HRESULT SetViewport(D3DVIEWPORT7* viewport) = 0;
  // No rectangles clears the viewport; rectangles are clipped to it.
  virtual HRESULT Clear(DWORD count, D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                        DWORD stencil) = 0;
  // The viewport becomes the whole new target.
  virtual HRESULT SetRenderTarget(DirectDrawSurface7* target, DWORD flags) = 0;
  virtual HRESULT BeginScene() = 0;
  virtual HRESULT EndScene() = 0;
  virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
  virtual HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type,
                                       DWORD value) = 0;
  // The device holds a reference to the bound texture until it is replaced.
  virtual HRESULT SetTexture(DWORD stage, DirectDrawSurface7* texture) = 0;
  // Triangle lists, strips and fans and line strips.
  virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, DWORD fvf, void* vertices, DWORD count,
                                DWORD flags) = 0;

protected:
  ~Direct3DDevice7() = default;
};

class Direct3D7 {
public:
  virtual DWORD AddRef() = 0;
  virtual DWORD Release() = 0;
  // IID_IDirect3DHALDevice on a DDSCAPS_3DDEVICE surface.
  virtual HRESULT CreateDevice(ddraw::IID iid, DirectDrawSurface7* target,
                               Direct3DDevice7** device) = 0;

protected:
  ~Direct3D7() = default;
};

// Direct3D 8, as far as adapter identification goes.
struct D3DADAPTER_IDENTIFIER8 {
  char Driver[512];
  char Description[512];
  std::int64_t DriverVersion;
  DWORD VendorId;
  DWORD DeviceId;
  DWORD SubSysId;
  DWORD Revision;
  GUID DeviceIdentifier;
  DWORD WHQLLevel;
};

constexpr UINT D3D_SDK_VERSION_8 = 220;
constexpr DWORD D3DENUM_NO_WHQL_LEVEL = 0x00000002;

class Direct3D8 {
public:
  virtual DWORD AddRef() = 0;
  virtual DWORD Release() = 0;
  virtual HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags,
                                       D3DADAPTER_IDENTIFIER8* identifier) = 0;

protected:
  ~Direct3D8() = default;
};

// "Direct3DCreate8": null for an SDK version other than 220.
using Direct3DCreate8Proc = Direct3D8* (*)(UINT sdk_version);

// The built-in "d3d8.dll".
const ExportTable& d3d8_exports();

// The system folder driver files without a folder of their own lie in,
// without a trailing separator.
std::string system_directory();

} // namespace platform::d3d

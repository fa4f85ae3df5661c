/*
 * Binds a Direct3D 7 device to the display's draw surface and runs the scene around drawing calls.
 * Init must come first: it queries the interfaces, creates the device, stores capped texture
 * limits and formats in the globals below and sizes the viewport. PreDraw opens a scene lazily
 * with fixed blend and filter state and Flush closes it. CreateImageTexture records each textured
 * image so Cleanup can delete their texture data before releasing the device.
 */
#include "framework/graphics/D3DInterface.h"

#include <algorithm>
#include <cstdio>

#include "framework/app/AppBase.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/TextureData.h"

namespace Kit {

using namespace platform;
using namespace platform::d3d;
using platform::ddraw::DirectDrawSurface7;

// Process-wide texture limits and state; the constructor resets the limits and InitDevice replaces
// them from the device caps.
int gMinTextureWidth = 64;
int gMinTextureHeight = 64;
int gMaxTextureWidth = 64;
int gMaxTextureHeight = 64;
int gMaxTextureAspectRatio = 1;
int gSupportedTextureFormats = 0;
bool gLinearFilter = false;
bool gD3DRenderTargetFailed = false;
std::string gD3DLastError;

namespace {

// The registry store keeps values in memory and writes its file at most once
// per pump pass, so a burst of failures costs no file writes.
void WriteRuntimeError(const std::string& text) {
  if (gApplication != nullptr) gApplication->RegistryWriteString("Test3D\\RuntimeError", text);
}

// Prefers the application's naming, then the platform table, else lower-case hex, so -1 gives
// "ffffffff".
std::string ErrorName(HRESULT result) {
  if (gApplication != nullptr) return gApplication->DXErrorName(result);
  if (const char* name = dx_result_name(result)) return name;
  char hex[16];
  std::snprintf(hex, sizeof hex, "%x", static_cast<uint32_t>(result));
  return hex;
}

} // namespace

D3DInterface::D3DInterface() {
  gMinTextureWidth = 64;
  gMinTextureHeight = 64;
  gMaxTextureWidth = 64;
  gMaxTextureHeight = 64;
  gMaxTextureAspectRatio = 1;
}

D3DInterface::~D3DInterface() { Cleanup(); }

bool D3DInterface::Init(DDInterface* display) {
  gD3DLastError.clear();
  mDD7 = display->mDD7;
  mHWnd = display->mHWnd;
  if (mDD7 == nullptr || display->mDrawSurface == nullptr) return false;
  // CheckResult returns true on failure, so each step bails out when an interface or the device
  // cannot be had.
  if (CheckResult(display->mDrawSurface->QueryInterface(ddraw::IID_IDirectDrawSurface7,
                                                        reinterpret_cast<void**>(&mDrawSurface7)),
                  "Query DrawSurface"))
    return false;
  return InitDevice();
}

bool D3DInterface::InitDevice() {
  if (CheckResult(mDD7->QueryInterface(ddraw::IID_IDirect3D7, reinterpret_cast<void**>(&mD3D7)),
                  "QueryInterface IID_IDirect3D7"))
    return false;
  if (CheckResult(mD3D7->CreateDevice(ddraw::IID_IDirect3DHALDevice, mDrawSurface7, &mD3DDevice),
                  "CreateDevice IID_IDirect3DHALDevice"))
    return false;
  D3DDEVICEDESC7 caps{};
  if (CheckResult(mD3DDevice->GetCaps(&caps), "")) return false;

  // A device reporting no maximum width gets square 64-texel limits; otherwise maxima are capped
  // at 1024, minima kept in 1..1024, and an aspect ratio of 0 is read as 65536.
  if (caps.dwMaxTextureWidth == 0) {
    gMinTextureWidth = gMinTextureHeight = gMaxTextureWidth = gMaxTextureHeight = 64;
    gMaxTextureAspectRatio = 1;
  } else {
    gMaxTextureWidth = static_cast<int>(std::min<DWORD>(caps.dwMaxTextureWidth, 1024));
    gMaxTextureHeight = static_cast<int>(std::min<DWORD>(caps.dwMaxTextureHeight, 1024));
    gMinTextureWidth = static_cast<int>(std::clamp<DWORD>(caps.dwMinTextureWidth, 1, 1024));
    gMinTextureHeight = static_cast<int>(std::clamp<DWORD>(caps.dwMinTextureHeight, 1, 1024));
    gMaxTextureAspectRatio =
        caps.dwMaxTextureAspectRatio == 0
            ? 65536
            : static_cast<int>(std::min<DWORD>(caps.dwMaxTextureAspectRatio, 65536));
  }
  gLinearFilter = false;

  gSupportedTextureFormats = 0;
  mD3DDevice->EnumTextureFormats(EnumTextureFormatsCallback, nullptr);
  // Palettised textures only where palette alpha works.
  if (!(caps.dpcTriCaps.dwTextureCaps & D3DPTEXTURECAPS_ALPHAPALETTE))
    gSupportedTextureFormats &= ~TEXTURE_FORMAT_PALETTE8;

  UpdateViewport();
  mD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  return true;
}

void D3DInterface::UpdateViewport() {
  window::Rect client;
  // A failed client-rect query leaves an empty rectangle and so a 0-by-0 viewport; the size is the
  // difference of the two corners in screen coordinates.
  if (!window::client_rect(mHWnd, &client)) client = window::Rect{};
  window::Point topLeft{client.left, client.top};
  window::Point bottomRight{client.right, client.bottom};
  window::client_to_screen(mHWnd, &topLeft);
  window::client_to_screen(mHWnd, &bottomRight);
  mD3DViewport = D3DVIEWPORT7{0,
                              0,
                              static_cast<DWORD>(bottomRight.x - topLeft.x),
                              static_cast<DWORD>(bottomRight.y - topLeft.y),
                              0.0f,
                              1.0f};
  if (mD3DDevice != nullptr) mD3DDevice->SetViewport(&mD3DViewport);
}

bool D3DInterface::PreDraw() {
  // A minimised application draws nothing. Once a scene is open, later calls return at once and
  // keep whatever state drawing calls have set since.
  if (gApplication != nullptr && gApplication->mMinimized) return false;
  if (mSceneBegun) return true;
  if (mD3DDevice == nullptr) return false;
  // A negative result means the target could not be set; the global flag records it and no scene
  // begins.
  if (mD3DDevice->SetRenderTarget(mDrawSurface7, 0) < 0) {
    gD3DRenderTargetFailed = true;
    return false;
  }
  gD3DRenderTargetFailed = false;
  mD3DDevice->BeginScene();
  mD3DDevice->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
  mD3DDevice->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
  mD3DDevice->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
  mD3DDevice->SetRenderState(D3DRENDERSTATE_LIGHTING, 0);
  mD3DDevice->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_POINT);
  mD3DDevice->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_POINT);
  mD3DDevice->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTFP_NONE);
  mD3DDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  mD3DDevice->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
  mD3DDevice->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
  mD3DDevice->SetRenderState(D3DRENDERSTATE_DITHERENABLE, 0);
  mD3DDevice->SetRenderState(D3DRENDERSTATE_SPECULARENABLE, 0);
  mD3DDevice->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 0);
  mD3DDevice->SetRenderState(D3DRENDERSTATE_ZENABLE, 0);
  mD3DDevice->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
  mSceneBegun = true;
  // Matches the point filters just set, so SetLinearFilter's cached value agrees with the device.
  gLinearFilter = false;
  return true;
}

void D3DInterface::Flush() {
  // Closing a scene also clears the last error, so gD3DLastError holds only failures since the
  // last Flush.
  if (!mSceneBegun) return;
  mD3DDevice->EndScene();
  mSceneBegun = false;
  gD3DLastError.clear();
}

void D3DInterface::Cleanup() {
  Flush();
  // Each tracked image loses its texture data and has the pointer nulled before the device goes,
  // so none keeps a pointer into freed data.
  for (MemoryImage* image : mTexturedImages) {
    delete image->mTextureData;
    image->mTextureData = nullptr;
  }
  mTexturedImages.clear();
  if (mD3DDevice != nullptr) mD3DDevice->Release();
  mD3DDevice = nullptr;
  if (mD3D7 != nullptr) mD3D7->Release();
  mD3D7 = nullptr;
  if (mDrawSurface7 != nullptr) mDrawSurface7->Release();
  mDrawSurface7 = nullptr;
}

void D3DInterface::SetupDrawMode(int drawMode) {
  mD3DDevice->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
  // Mode 0 blends by source alpha; any other mode adds the source onto the target.
  mD3DDevice->SetRenderState(D3DRENDERSTATE_DESTBLEND,
                             drawMode != 0 ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
}

bool D3DInterface::CheckResult(HRESULT result, const char* callName) {
  // Negative HRESULTs are failures, and the sense is inverted: true means failed, and text such as
  // "DrawPrimitive (Rect): " plus the error name goes to the global and the registry.
  if (result >= 0) return false;
  const std::string text = std::string(callName) + ": " + ErrorName(result);
  gD3DLastError = text;
  WriteRuntimeError(text);
  return true;
}

void D3DInterface::SetLinearFilter(Direct3DDevice7* device, bool linear) {
  // The last choice is cached in gLinearFilter, so repeating it touches no device state.
  if (linear == gLinearFilter) return;
  const DWORD value = linear ? 2 : 1;
  const char* name = linear ? "SetTextureStageState LINEAR" : "SetTextureStageState Point";
  CheckResult(device->SetTextureStageState(0, D3DTSS_MINFILTER, value), name);
  CheckResult(device->SetTextureStageState(0, D3DTSS_MAGFILTER, value), name);
  CheckResult(device->SetTextureStageState(0, D3DTSS_MIPFILTER, value), name);
  gLinearFilter = linear;
}

bool D3DInterface::CreateImageTexture(MemoryImage* image) {
  bool created = false;
  bool releaseBits = false;
  TextureData* data = image->mTextureData;
  // On first use the image is tracked for Cleanup and gets empty texture data; releasing its bits
  // is considered only then.
  if (data == nullptr) {
    mTexturedImages.insert(image);
    data = image->mTextureData = new TextureData();
    created = true;
    releaseBits = image->mReleaseBitsWanted;
  }
  // Textures are rebuilt when none exist yet or the image's size, change count or texture flags
  // differ from those they were made from.
  if (data->mPixelFormat == TEXTURE_FORMAT_NONE || data->mWidth != image->mWidth ||
      data->mHeight != image->mHeight || data->mBitsChangedCount != image->mChangeCount ||
      data->mImageFlags != image->mTextureFlags)
    data->CreateTextures(image, mD3DDevice, mDD7);
  // Only a usable texture may hold the pixels instead of the bits.
  const bool usable = data->mPixelFormat != TEXTURE_FORMAT_NONE;
  if (created && releaseBits && usable) image->ReleaseBits();
  return usable;
}

void D3DInterface::RemoveTextures(MemoryImage* image) {
  // An image without texture data is left alone; otherwise its data is deleted and it leaves
  // tracking so Cleanup will not delete it again.
  if (image->mTextureData == nullptr) return;
  delete image->mTextureData;
  image->mTextureData = nullptr;
  mTexturedImages.erase(image);
}

} // namespace Kit

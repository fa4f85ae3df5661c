#include "framework/graphics/DDInterface.h"

#include "framework/app/AppBase.h"
#include "framework/graphics/D3DInterface.h"
#include "framework/graphics/ScopedCriticalSection.h"

#include <cstring>

namespace Kit {

DDInterface::DDInterface(AppBase* app) : mApp(app), mD3DInterface(new D3DInterface()) {}

DDInterface::~DDInterface() {
  if (mDrawSurface != nullptr) mDrawSurface->Release();
  if (mPrimarySurface != nullptr) mPrimarySurface->Release();
  if (mDD7 != nullptr) mDD7->Release();
  if (mDD != nullptr) mDD->Release();
  delete mD3DInterface;
}

std::string DDInterface::ResultName(int32_t code) {
  static const char* const names[] = {"RESULT_OK",
                                      "RESULT_FAIL",
                                      "RESULT_DD_CREATE_FAIL",
                                      "RESULT_SURFACE_FAIL",
                                      "RESULT_EXCLUSIVE_FAIL",
                                      "RESULT_DISPCHANGE_FAIL",
                                      "RESULT_INVALID_COLORDEPTH"};
  if (code < 0 || code > RESULT_INVALID_COLORDEPTH) return "RESULT_UNKNOWN";
  return names[code];
}

bool DDInterface::CheckResult(platform::HRESULT result, const char* callName) {
  if (result >= 0) return false;
  mErrorString = std::string(callName) + ": " + mApp->DXErrorName(result);
  return true;
}

void DDInterface::RemoveTextures(MemoryImage* image) { mD3DInterface->RemoveTextures(image); }

platform::HRESULT DDInterface::CreateSurface(platform::ddraw::DDSURFACEDESC2* desc,
                                             platform::ddraw::DirectDrawSurface** surface,
                                             void* /*outer*/) {
  using namespace platform::ddraw;
  ScopedCriticalSection lock(&mCritSect);
  platform::HRESULT result;
  if (mDD7 != nullptr) {
    DirectDrawSurface7* created = nullptr;
    result = mDD7->CreateSurface(desc, &created, nullptr);
    if (result < 0) return result;
    result = created->QueryInterface(IID_IDirectDrawSurface, reinterpret_cast<void**>(surface));
    created->Release();
    if (result < 0) return result;
  } else {
    // The colour keys are not passed on, so neither is the flag that
    // would announce one.
    DDSURFACEDESC old;
    std::memset(&old, 0, sizeof old);
    old.dwSize = sizeof old;
    old.dwFlags = desc->dwFlags & ~DDSD_CKSRCBLT;
    old.dwHeight = desc->dwHeight;
    old.dwWidth = desc->dwWidth;
    old.lPitch = desc->lPitch;
    old.dwBackBufferCount = desc->dwBackBufferCount;
    old.dwRefreshRate = desc->dwRefreshRate;
    old.dwAlphaBitDepth = desc->dwAlphaBitDepth;
    old.dwReserved = desc->dwReserved;
    old.lpSurface = desc->lpSurface;
    old.ddpfPixelFormat = desc->ddpfPixelFormat;
    old.ddsCaps.dwCaps = desc->ddsCaps.dwCaps;
    if (mDD == nullptr) return platform::DDERR_GENERIC;
    result = mDD->CreateSurface(&old, surface, nullptr);
    if (result < 0) return result;
  }
  // Asked after creation, so that a new primary tests itself.
  DDSURFACEDESC format;
  std::memset(&format, 0, sizeof format);
  format.dwSize = sizeof format;
  format.dwFlags = DDSD_PIXELFORMAT;
  DirectDrawSurface* primary = mPrimarySurface != nullptr ? mPrimarySurface : *surface;
  primary->GetSurfaceDesc(&format);
  const DWORD depth = format.ddpfPixelFormat.dwRGBBitCount;
  if (depth != 16 && depth != 32) {
    (*surface)->Release();
    *surface = nullptr;
    return platform::DDERR_INVALIDPIXELFORMAT;
  }
  return result;
}

void DDInterface::AddDDImage(DDImage* image) {
  ScopedCriticalSection lock(&mCritSect);
  mDDImageSet.insert(image);
}

void DDInterface::RemoveDDImage(DDImage* image) {
  ScopedCriticalSection lock(&mCritSect);
  mDDImageSet.erase(image);
}

void DDInterface::MakeSaturationTables() {
  const auto make = [](std::vector<int32_t>& table, int32_t bits) {
    const int32_t max = (1 << bits) - 1;
    table.resize(static_cast<size_t>(2 * max + 1));
    for (int32_t i = 0; i <= 2 * max; ++i) table[static_cast<size_t>(i)] = i < max ? i : max;
  };
  make(mRedAddTable, mRedBits);
  make(mGreenAddTable, mGreenBits);
  make(mBlueAddTable, mBlueBits);
}

} // namespace Kit

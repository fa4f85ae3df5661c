/*
 * Checks whether the display adapter's Direct3D 7 hardware device can do the blending the renderer
 * relies on, and keeps the verdict in the registry. TestD3D runs DoTest, which reads the adapter's
 * identity, checks video memory, looks up the cached verdict and vets the driver, then builds a
 * device over a 100x100 offscreen target with two 64x64 textures. RunBlendTests then draws known
 * colours through D3DTestImage, reads the target back with CopyPrimary and compares pixels with
 * Near. CheckDXError turns a failed call into a TestException, which becomes mFailureReason.
 * Softer findings go to mWarning, where each later one replaces the one before.
 */
#include "framework/graphics/D3DTester.h"

#include "framework/app/AppBase.h"
#include "framework/app/StringUtils.h"
#include "framework/graphics/TextureData.h"
#include "platform/crt.h"
#include "platform/files.h"
#include "platform/gdi.h"
#include "platform/modules.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace Kit {

using namespace platform::ddraw;
using namespace platform::d3d;
namespace reg = platform::registry;

// Chosen in DoTest from the device's formats. DrawTile reads it to pick the 32-bit or the 16-bit
// texel copy, so it must agree with the format the texture surfaces were made with.
bool gD3DTestTexture32 = false;

namespace {

// Uses the symbolic name when the platform knows one. Otherwise it falls back to the bare hex
// code, for example "8876017c", so a message never comes out empty.
std::string ErrorName(platform::HRESULT result) {
  if (const char* name = platform::dx_result_name(result)) return name;
  char hex[16];
  std::snprintf(hex, sizeof hex, "%x", static_cast<uint32_t>(result));
  return hex;
}

// A fixed-size text field of the system, which need not hold its terminator.
std::string FieldText(const char* field, size_t size) {
  // strnlen stops at the field's end when no terminator is present, so a full field is copied
  // whole and never overrun.
  return std::string(field, strnlen(field, size));
}

// Side length of each texture; images larger than this are drawn in tiles of this size.
constexpr uint32_t kTestTextureSize = 64;
// Side length of the offscreen render target and of mTestImage, which receives its read-back
// pixels.
constexpr uint32_t kTestTargetSize = 100;
constexpr int kCardListPiece = 4000; // a line is read in pieces of 3999 characters

// The renderer's texture format codes.
constexpr int32_t kFormatA8R8G8B8 = 1;
// Tested as bits of the mask that EnumTextureFormats fills, so the codes must stay distinct bits.
constexpr int32_t kFormatA4R4G4B4 = 2;

// Alpha is ignored. The squared RGB distance may be at most 768, which allows each channel to be
// off by 16, since 3 * 16 * 16 = 768. That covers rounding in blending and in 4-bit texels.
bool Near(uint32_t a, uint32_t b) {
  const int dr = static_cast<int>((a >> 16) & 0xFF) - static_cast<int>((b >> 16) & 0xFF);
  const int dg = static_cast<int>((a >> 8) & 0xFF) - static_cast<int>((b >> 8) & 0xFF);
  const int db = static_cast<int>(a & 0xFF) - static_cast<int>(b & 0xFF);
  return dr * dr + dg * dg + db * db <= 768;
}

// The channel moved so that the mask's top bit lands on bit `top`.
uint32_t MoveChannel(uint32_t pixel, uint32_t mask, int top) {
  // An absent channel reads as 0 rather than looping forever in the search for a top bit.
  if (mask == 0) return 0;
  int high = 31;
  while ((mask & (1u << high)) == 0) --high;
  const uint32_t value = pixel & mask;
  // For a 5-6-5 red mask 0xF800 the top bit is 15. With top 23 the value is shifted left by 8, so
  // pixel 0xF800 becomes 0xF80000. The caller masks off anything spilling below the channel's
  // byte.
  return high < top ? value << (top - high) : value >> (high - top);
}

uint32_t ToArgb(uint32_t pixel, const DDPIXELFORMAT& pf) {
  // Alpha is forced opaque because the read-back target carries no alpha worth comparing.
  return 0xFF000000 | (MoveChannel(pixel, pf.dwRBitMask, 23) & 0xFF0000) |
         (MoveChannel(pixel, pf.dwGBitMask, 15) & 0xFF00) |
         (MoveChannel(pixel, pf.dwBBitMask, 7) & 0xFF);
}

// The process-wide Direct3D 8 objects of the probe.
platform::modules::Handle gD3D8Module = nullptr;
// Set only while ProbeD3D8Adapter runs; it releases and clears both before returning.
Direct3D8* gD3D8 = nullptr;

} // namespace

// A negative HRESULT is a failure. The throw unwinds to the catch in DoTest, RunBlendTest or
// TestClipping, where the message becomes the failure reason.
void CheckDXError(platform::HRESULT result, const char* callName) {
  if (result < 0)
    throw D3DTester::TestException("DXError - " + std::string(callName) + ": " + ErrorName(result));
}

// Reads adapter 0's identity through Direct3D 8 when that library loads. On false the outputs are
// untouched and DoTest asks DirectDraw instead.
bool ProbeD3D8Adapter(GUID* guid, std::string* driver, std::string* description) {
  bool found = false;
  gD3D8Module = platform::modules::load_library("d3d8.dll");
  if (gD3D8Module != nullptr) {
    const auto create = platform::proc_cast<Direct3DCreate8Proc>(
        platform::modules::get_proc_address(gD3D8Module, "Direct3DCreate8"));
    // The module may lack the entry point, or creation may return null; either way found stays
    // false.
    if (create != nullptr) gD3D8 = create(D3D_SDK_VERSION_8);
    if (gD3D8 != nullptr) {
      D3DADAPTER_IDENTIFIER8 id;
      std::memset(&id, 0, sizeof id);
      if (gD3D8->GetAdapterIdentifier(0, D3DENUM_NO_WHQL_LEVEL, &id) >= 0) {
        *guid = id.DeviceIdentifier;
        *driver = FieldText(id.Driver, sizeof id.Driver);
        *description = FieldText(id.Description, sizeof id.Description);
        found = true;
      }
    }
  }
  // Both cleanup steps run on every path, so nothing of Direct3D 8 outlives the call.
  if (gD3D8 != nullptr) {
    gD3D8->Release();
    gD3D8 = nullptr;
  }
  if (gD3D8Module != nullptr) {
    platform::modules::free_library(gD3D8Module);
    gD3D8Module = nullptr;
  }
  return found;
}

// ---------------------------------------------------------------------------
// D3DTestImage

D3DTestImage::~D3DTestImage() { delete[] mBits; }

// The old buffer is always dropped first. A non-positive size leaves an empty image with null
// bits, on which Fill and the stripe loops do nothing.
void D3DTestImage::Create(int32_t width, int32_t height) {
  delete[] mBits;
  mBits = nullptr;
  mWidth = mHeight = 0;
  if (width <= 0 || height <= 0) return;
  mBits = new uint32_t[static_cast<size_t>(width) * static_cast<size_t>(height)];
  mWidth = width;
  mHeight = height;
}

void D3DTestImage::Fill(uint32_t color) {
  // Fills every pixel of the current size.
  for (int32_t i = 0; i < mWidth * mHeight; ++i) mBits[i] = color;
}

// Even columns are opaque black and odd columns opaque white. CountStripeMismatches expects this
// same parity.
void D3DTestImage::FillStripes() {
  for (int32_t y = 0; y < mHeight; ++y)
    for (int32_t x = 0; x < mWidth; ++x) mBits[y * mWidth + x] = (x & 1) ? 0xFFFFFFFF : 0xFF000000;
}

// The rectangle must lie inside the image. matches uses the Near tolerance, while uniform needs
// every pixel to equal the top-left one bit for bit, so a blend can pass yet still be reported as
// uneven.
bool D3DTestImage::CompareToColor(int32_t x, int32_t y, int32_t width, int32_t height,
                                  uint32_t color, bool* uniform) const {
  bool matches = true;
  *uniform = true;
  const uint32_t first = mBits[y * mWidth + x];
  for (int32_t j = y; j < y + height; ++j) {
    for (int32_t i = x; i < x + width; ++i) {
      const uint32_t pixel = mBits[j * mWidth + i];
      if (!Near(pixel, color)) matches = false;
      if (pixel != first) *uniform = false;
    }
  }
  return matches;
}

// Counts pixels whose colour is not near the black or white that the column's parity calls for.
int32_t D3DTestImage::CountStripeMismatches(int32_t x, int32_t y, int32_t width,
                                            int32_t height) const {
  int32_t mismatches = 0;
  for (int32_t j = y; j < y + height; ++j)
    for (int32_t i = x; i < x + width; ++i)
      if (!Near(mBits[j * mWidth + i], (i & 1) ? 0xFFFFFFFF : 0xFF000000)) ++mismatches;
  return mismatches;
}

// Each 64x64 tile is uploaded into the same texture and drawn before the next one, because the
// single texture surface is reused.
void D3DTestImage::Draw(Direct3DDevice7* device, DirectDrawSurface7* texture, int32_t x, int32_t y,
                        uint32_t vertexColor) {
  const int32_t size = static_cast<int32_t>(kTestTextureSize);
  for (int32_t tileY = 0; tileY < mHeight; tileY += size)
    for (int32_t tileX = 0; tileX < mWidth; tileX += size)
      DrawTile(device, texture, x + tileX, y + tileY, tileX, tileY, size, size, vertexColor);
}

// The source must already be 32-bit A8R8G8B8; rows follow the surface's pitch, not the image
// width.
void D3DTestImage::CopyToTexture32(uint8_t* bits, int32_t pitch, int32_t tileX, int32_t tileY,
                                   int32_t width, int32_t height) const {
  for (int32_t j = 0; j < height; ++j) {
    uint32_t* row = reinterpret_cast<uint32_t*>(bits + j * pitch);
    const uint32_t* source = mBits + (tileY + j) * mWidth + tileX;
    for (int32_t i = 0; i < width; ++i) row[i] = source[i];
  }
}

// Keeps the top nibble of each channel to make A4R4G4B4. For example 0x80FF0000 becomes 0x8F00:
// alpha 8, red F, green 0, blue 0.
void D3DTestImage::CopyToTexture16(uint8_t* bits, int32_t pitch, int32_t tileX, int32_t tileY,
                                   int32_t width, int32_t height) const {
  for (int32_t j = 0; j < height; ++j) {
    uint16_t* row = reinterpret_cast<uint16_t*>(bits + j * pitch);
    const uint32_t* source = mBits + (tileY + j) * mWidth + tileX;
    for (int32_t i = 0; i < width; ++i) {
      const uint32_t p = source[i];
      row[i] = static_cast<uint16_t>(((p >> 16) & 0xF000) | ((p >> 12) & 0xF00) |
                                     ((p >> 8) & 0xF0) | ((p >> 4) & 0xF));
    }
  }
}

// Lock, fill, unlock, then draw: the texture must be unlocked before SetTexture and DrawPrimitive
// may use it.
void D3DTestImage::DrawTile(Direct3DDevice7* device, DirectDrawSurface7* texture, int32_t x,
                            int32_t y, int32_t tileX, int32_t tileY, int32_t width, int32_t height,
                            uint32_t vertexColor) {
  DDSURFACEDESC2 desc;
  std::memset(&desc, 0, sizeof desc);
  desc.dwSize = sizeof desc;
  CheckDXError(texture->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr),
               "Lock Texture");
  uint8_t* bits = static_cast<uint8_t*>(desc.lpSurface);
  // A tile at the image's right or bottom edge may be only partly covered; only the covered part
  // is copied.
  const int32_t inWidth = std::min(width, mWidth - tileX);
  const int32_t inHeight = std::min(height, mHeight - tileY);
  // A write-only lock may hand back stale texels.
  if (inWidth < width || inHeight < height)
    std::memset(bits, 0, static_cast<size_t>(desc.dwHeight) * static_cast<size_t>(desc.lPitch));
  if (gD3DTestTexture32)
    CopyToTexture32(bits, desc.lPitch, tileX, tileY, inWidth, inHeight);
  else
    CopyToTexture16(bits, desc.lPitch, tileX, tileY, inWidth, inHeight);
  CheckDXError(texture->Unlock(nullptr), "Texture Unlock");

  // The half-pixel shift lines texel centres up with pixel centres, so a 1:1 draw samples each
  // texel exactly once, with no smearing between the stripes.
  const float left = static_cast<float>(x) - 0.5f;
  const float top = static_cast<float>(y) - 0.5f;
  const float right = left + static_cast<float>(width);
  const float bottom = top + static_cast<float>(height);
  // A full tile gives u = v = 1. The coordinates scale with the drawn width and height.
  const float u = static_cast<float>(width) / static_cast<float>(kTestTextureSize);
  const float v = static_cast<float>(height) / static_cast<float>(kTestTextureSize);
  // Triangle-strip order: top-left, bottom-left, top-right, bottom-right. This makes two triangles
  // that cover the quad.
  D3DTLVERTEX vertices[4] = {
      {left, top, 0.0f, 1.0f, vertexColor, 0, 0.0f, 0.0f},
      {left, bottom, 0.0f, 1.0f, vertexColor, 0, 0.0f, v},
      {right, top, 0.0f, 1.0f, vertexColor, 0, u, 0.0f},
      {right, bottom, 0.0f, 1.0f, vertexColor, 0, u, v},
  };
  CheckDXError(device->SetTexture(0, texture), "SetTexture theTexture");
  CheckDXError(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, vertices, 4, D3DDP_WAIT),
               "DrawPrimitive");
  // The texture is unbound again so it can be locked for the next tile.
  CheckDXError(device->SetTexture(0, nullptr), "SetTexture NULL");
}

// ---------------------------------------------------------------------------
// D3DTester

D3DTester::~D3DTester() { Cleanup(); }

// Lets callers write `return Fail(...)` and keep the reason in one place.
bool D3DTester::Fail(const std::string& reason) {
  mFailureReason = reason;
  return false;
}

// Every member is released and nulled, so Cleanup can run again safely: DoTest calls it first and
// the destructor calls it last.
void D3DTester::Cleanup() {
  if (mDD != nullptr) {
    mDD->Release();
    mDD = nullptr;
  }
  if (mD3D != nullptr) {
    mD3D->Release();
    mD3D = nullptr;
  }
  if (mD3DDevice != nullptr) {
    mD3DDevice->Release();
    mD3DDevice = nullptr;
  }
  if (mPrimarySurface != nullptr) {
    mPrimarySurface->Release();
    mPrimarySurface = nullptr;
  }
  if (mTextureSurface != nullptr) {
    mTextureSurface->Release();
    mTextureSurface = nullptr;
  }
  if (mTextureSurface2 != nullptr) {
    mTextureSurface2->Release();
    mTextureSurface2 = nullptr;
  }
  if (mRegKey != 0) {
    reg::close_key(mRegKey);
    mRegKey = 0;
  }
}

// In demo playback the probe is skipped, and the three results pass only through the app's demo
// sync calls.
void D3DTester::TestD3D(platform::window::Handle window, DirectDraw7* dd) {
  AppBase* app = gApplication;
  if (!app->mPlayingDemo) {
    mShouldWriteToCache = false;
    if (DoTest(window, dd)) RunBlendTests();
    // mShouldWriteToCache is still false when the cache was used or DoTest stopped before the
    // cache lookup. Then the results count as changed when there is no key or no stored
    // FailureReason, and the verdict is written anyway.
    if (!mShouldWriteToCache) {
      uint32_t type = 0;
      uint32_t size = 0;
      mResultsChanged = mRegKey == 0 || reg::query_value(mRegKey, "FailureReason", &type, nullptr,
                                                         &size) != reg::error_success;
      mShouldWriteToCache = true;
    }
    if (mShouldWriteToCache) WriteCachedResult();
    Cleanup();
  }
  app->SyncDemoString(mFailureReason);
  app->SyncDemoString(mWarning);
  app->SyncDemoBool(mResultsChanged);
}

// Returns true only when the device and both textures exist. A cache hit or any failure returns
// false, and with it the blend tests are skipped.
bool D3DTester::DoTest(platform::window::Handle window, DirectDraw7* dd) {
  try {
    Cleanup();
    mDriverYear = 0;

    const std::string keyPath =
        "SOFTWARE\\" + RemoveTrailingSlash(gApplication->mRegKey) + "\\Test3D";
    // A failure here leaves mRegKey at 0, which turns off both reading and writing the cache.
    reg::create_key(reg::hkey_local_machine, keyPath.c_str(), "", 0, reg::key_all_access, &mRegKey,
                    nullptr);

    if (dd != nullptr) {
      // Taking a reference to the caller's object lets Cleanup release mDD the same way on both
      // paths.
      dd->AddRef();
      mDD = dd;
    } else {
      const auto create =
          gDDrawModule != nullptr
              ? platform::proc_cast<DirectDrawCreateExProc>(
                    platform::modules::get_proc_address(gDDrawModule, "DirectDrawCreateEx"))
              : nullptr;
      if (create == nullptr) return Fail("No DirectDrawCreateEx");
      void* made = nullptr;
      CheckDXError(create(nullptr, &made, IID_IDirectDraw7, nullptr), "DirectDrawCreateEx");
      mDD = static_cast<DirectDraw7*>(made);
    }

    if (!ProbeD3D8Adapter(&mDisplayGUID, &mDriver, &mDescription)) {
      DDDEVICEIDENTIFIER2 id;
      std::memset(&id, 0, sizeof id);
      CheckDXError(mDD->GetDeviceIdentifier(&id, 0), "GetDeviceIdentifier");
      mDisplayGUID = id.guidDeviceIdentifier;
      mDriver = FieldText(id.szDriver, sizeof id.szDriver);
      mDescription = FieldText(id.szDescription, sizeof id.szDescription);
    }

    platform::gdi::HDC screen = platform::gdi::GetDC(nullptr);
    const uint32_t width =
        static_cast<uint32_t>(platform::gdi::GetDeviceCaps(screen, platform::gdi::HORZRES));
    const uint32_t height =
        static_cast<uint32_t>(platform::gdi::GetDeviceCaps(screen, platform::gdi::VERTRES));
    const uint32_t bits =
        static_cast<uint32_t>(platform::gdi::GetDeviceCaps(screen, platform::gdi::BITSPIXEL));
    platform::gdi::ReleaseDC(nullptr, screen);
    DDSCAPS2 caps;
    std::memset(&caps, 0, sizeof caps);
    caps.dwCaps = DDSCAPS_VIDEOMEMORY;
    DWORD total = 0;
    DWORD free = 0;
    const platform::HRESULT memory = mDD->GetAvailableVidMem(&caps, &total, &free);
    if (memory < 0) {
      mWarning = StrFormat("GetAvailableVidMem failed: %s", ErrorName(memory).c_str());
    } else {
      // The screen's own surface counts as video memory too.
      const uint32_t megabytes = (total + bits / 8 * height * width) >> 20;
      if (megabytes < mMinVidMemory) return Fail("Not enough video memory.");
      if (megabytes < mRecVidMemory) mWarning = "Low video memory.";
    }

    // A valid cached verdict has already loaded mFailureReason and mWarning, so the device tests
    // are skipped.
    if (ReadCachedResult()) return false;
    mShouldWriteToCache = true;

    std::string driverPath = mDriver;
    // A bare file name is taken to be in the system directory, so its timestamp can be read.
    if (driverPath.find('/') == std::string::npos && driverPath.find('\\') == std::string::npos)
      driverPath = AddTrailingSlash(platform::d3d::system_directory()) + driverPath;
    const platform::files::Handle file = platform::files::create_file(
        driverPath.c_str(), platform::files::access_read, platform::files::share_read,
        platform::files::open_existing, 0);
    if (file != platform::files::invalid_handle) {
      const uint64_t written = platform::files::last_write_time(driverPath.c_str());
      if (written != 0) {
        const std::time_t seconds = platform::files::unix_from_file_time(written);
        // The driver file's write year, in UTC, is later used by IsKnownGoodCard as a sign of age.
        if (const std::tm* when = std::gmtime(&seconds)) mDriverYear = when->tm_year + 1900;
      }
      platform::files::close_handle(file);
    }

    // Must come after mDriverYear is set, because the fallback rule reads it.
    if (!IsKnownGoodCard(mDescription))
      mWarning = StrFormat("Unsupported video card: %s", mDescription.c_str());

    CheckDXError(mDD->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&mD3D)),
                 "QueryInterface IID_IDirect3D7");
    CheckDXError(mDD->SetCooperativeLevel(window, DDSCL_NORMAL), "SetCooperativeLevel");

    DDSURFACEDESC2 desc;
    std::memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    desc.dwWidth = kTestTargetSize;
    desc.dwHeight = kTestTargetSize;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
    // An offscreen plain surface, not the real primary, so the test draws and reads back without
    // touching the screen.
    CheckDXError(mDD->CreateSurface(&desc, &mPrimarySurface, nullptr), "CreateSurface (Primary)");
    mTestImage.Create(kTestTargetSize, kTestTargetSize);

    CheckDXError(mD3D->CreateDevice(IID_IDirect3DHALDevice, mPrimarySurface, &mD3DDevice),
                 "CreateDevice");

    int32_t formats = 0;
    CheckDXError(mD3DDevice->EnumTextureFormats(EnumTextureFormatsMaskCallback, &formats),
                 "EnumTextureFormats");
    // A8R8G8B8 is preferred. Without it the test warns and falls back to A4R4G4B4, and fails only
    // when neither is offered.
    if ((formats & kFormatA8R8G8B8) == 0) {
      mWarning = "A8R8G8B8 texture format not supported.";
      if ((formats & kFormatA4R4G4B4) == 0)
        return Fail("A4R4G4B4 and A8R8G8B8 texture formats not supported.");
    }
    gD3DTestTexture32 = (formats & kFormatA8R8G8B8) != 0;

    std::memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    desc.dwWidth = kTestTextureSize;
    desc.dwHeight = kTestTextureSize;
    desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
    D3DTexturePixelFormat(gD3DTestTexture32 ? kFormatA8R8G8B8 : kFormatA4R4G4B4,
                          desc.ddpfPixelFormat);
    CheckDXError(mDD->CreateSurface(&desc, &mTextureSurface, nullptr),
                 "CreateSurface (TextureSurface1)");
    CheckDXError(mDD->CreateSurface(&desc, &mTextureSurface2, nullptr),
                 "CreateSurface (TextureSurfacd2)");
    return true;
  } catch (const TestException& e) {
    return Fail(e.Reason());
  }
}

// A hit needs the format version 2, both memory thresholds, and the adapter GUID all to match what
// was stored. Then both texts are restored and mResultsChanged is cleared.
bool D3DTester::ReadCachedResult() {
  mResultsChanged = true;
  if (mRegKey == 0) return false;
  // A value of another type or size counts as missing.
  const auto readDword = [this](const char* name, uint32_t* value) {
    uint32_t type = 0;
    uint32_t size = sizeof *value;
    return reg::query_value(mRegKey, name, &type, value, &size) == reg::error_success &&
           type == reg::reg_dword && size == sizeof *value;
  };
  // Up to 4096 bytes with their terminator.
  const auto readText = [this](const char* name, std::string* text) {
    char buffer[4096];
    uint32_t type = 0;
    uint32_t size = sizeof buffer;
    // A string must end with its terminator inside the bytes returned. Anything else is rejected
    // rather than read past.
    if (reg::query_value(mRegKey, name, &type, buffer, &size) != reg::error_success ||
        type != reg::reg_sz || size == 0 || buffer[size - 1] != '\0')
      return false;
    *text = buffer;
    return true;
  };
  uint32_t value = 0;
  if (!readDword("Version", &value) || value != 2) return false;
  if (!readDword("MinVidMemory", &value) || value != mMinVidMemory) return false;
  if (!readDword("RecVidMemory", &value) || value != mRecVidMemory) return false;
  GUID guid;
  uint32_t type = 0;
  uint32_t size = sizeof guid;
  if (reg::query_value(mRegKey, "DisplayGUID", &type, &guid, &size) != reg::error_success ||
      type != reg::reg_binary || size != sizeof guid ||
      std::memcmp(&guid, &mDisplayGUID, sizeof guid) != 0)
    return false;
  std::string failure;
  std::string warning;
  if (!readText("FailureReason", &failure) || !readText("Warning", &warning)) return false;
  mFailureReason = failure;
  mWarning = warning;
  mResultsChanged = false;
  return true;
}

// Without a key nothing is written. Texts are stored with their terminator, matching what
// ReadCachedResult demands.
void D3DTester::WriteCachedResult() {
  if (mRegKey == 0) return;
  const uint32_t version = 2;
  reg::set_value(mRegKey, "Version", reg::reg_dword, &version, sizeof version);
  reg::set_value(mRegKey, "MinVidMemory", reg::reg_dword, &mMinVidMemory, sizeof mMinVidMemory);
  reg::set_value(mRegKey, "RecVidMemory", reg::reg_dword, &mRecVidMemory, sizeof mRecVidMemory);
  reg::set_value(mRegKey, "DisplayGUID", reg::reg_binary, &mDisplayGUID, sizeof mDisplayGUID);
  reg::set_value(mRegKey, "FailureReason", reg::reg_sz, mFailureReason.c_str(),
                 static_cast<uint32_t>(mFailureReason.size() + 1));
  reg::set_value(mRegKey, "Warning", reg::reg_sz, mWarning.c_str(),
                 static_cast<uint32_t>(mWarning.size() + 1));
}

// fgets reads at most 3999 characters. A longer line arrives in pieces, and each trimmed piece is
// tried as its own pattern. Blank lines never match.
bool D3DTester::ListFileMatches(std::FILE* file, const std::string& description) {
  char line[kCardListPiece];
  while (std::fgets(line, sizeof line, file) != nullptr) {
    const std::string pattern = Trim(line);
    if (!pattern.empty() && StrFindNoCase(description, pattern) >= 0) return true;
  }
  return false;
}

// A match in the bad list rejects the card. If the good list exists, it alone decides. Only when
// neither list matches nor exists do the driver year and name fragments decide.
bool D3DTester::IsKnownGoodCard(const std::string& description) {
  if (std::FILE* bad = platform::crt::fopen("vhwb.dat", "r")) {
    const bool listed = ListFileMatches(bad, description);
    std::fclose(bad);
    if (listed) return false;
  }
  if (std::FILE* good = platform::crt::fopen("vhw.dat", "r")) {
    const bool listed = ListFileMatches(good, description);
    std::fclose(good);
    return listed;
  }
  return mDriverYear >= 2002 || StrFindNoCase(description, "nvidia") >= 0 ||
         StrFindNoCase(description, "radeon") >= 0 || StrFindNoCase(description, "ati ") >= 0;
}

void D3DTester::CopyPrimary32(const uint8_t* bits, int32_t pitch, const DDPIXELFORMAT& pf) {
  for (int32_t y = 0; y < mTestImage.mHeight; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(bits + y * pitch);
    for (int32_t x = 0; x < mTestImage.mWidth; ++x)
      mTestImage.mBits[y * mTestImage.mWidth + x] = ToArgb(row[x], pf);
  }
}

void D3DTester::CopyPrimary16(const uint8_t* bits, int32_t pitch, const DDPIXELFORMAT& pf) {
  for (int32_t y = 0; y < mTestImage.mHeight; ++y) {
    const uint16_t* row = reinterpret_cast<const uint16_t*>(bits + y * pitch);
    for (int32_t x = 0; x < mTestImage.mWidth; ++x)
      mTestImage.mBits[y * mTestImage.mWidth + x] = ToArgb(row[x], pf);
  }
}

void D3DTester::CopyPrimary() {
  DDSURFACEDESC2 desc;
  std::memset(&desc, 0, sizeof desc);
  desc.dwSize = sizeof desc;
  CheckDXError(mPrimarySurface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), "CopyPrimary Lock");
  // Only the target's bit depth selects the read path. The channel masks then come from its pixel
  // format.
  const uint32_t depth = desc.ddpfPixelFormat.dwRGBBitCount;
  const uint8_t* bits = static_cast<const uint8_t*>(desc.lpSurface);
  if (depth == 32) CopyPrimary32(bits, desc.lPitch, desc.ddpfPixelFormat);
  if (depth == 16) CopyPrimary16(bits, desc.lPitch, desc.ddpfPixelFormat);
  // The surface is unlocked before any depth error is thrown, so it is never left locked.
  mPrimarySurface->Unlock(nullptr);
  if (depth == 24) throw TestException("Can't test 24-bit mode.");
  if (depth != 32 && depth != 16) throw TestException("Invalid Color Depth");
}

// srcBlendName and destBlendName label a failing SetRenderState. notSupported becomes the failure
// when the top-left pixels miss expected; notUniform becomes a warning when they vary.
struct D3DTester::BlendTest {
  DWORD srcBlend;
  const char* srcBlendName;
  DWORD destBlend;
  const char* destBlendName;
  bool modulateAlpha;
  uint32_t firstColor, firstVertexColor;
  uint32_t secondColor, secondVertexColor;
  uint32_t expected;
  const char* notSupported;
  const char* notUniform;
};

bool D3DTester::RunBlendTest(const BlendTest& test) {
  try {
    // Everything up to the read-back runs inside one scene. Any throw still ends the scene in the
    // catch before the failure is recorded.
    CheckDXError(mD3DDevice->BeginScene(), "");
    CheckDXError(mD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), "Clear");
    CheckDXError(mD3DDevice->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1),
                 "D3DRENDERSTATE_ALPHABLENDENABLE, TRUE");
    CheckDXError(mD3DDevice->SetRenderState(D3DRENDERSTATE_SRCBLEND, test.srcBlend),
                 test.srcBlendName);
    CheckDXError(mD3DDevice->SetRenderState(D3DRENDERSTATE_DESTBLEND, test.destBlend),
                 test.destBlendName);
    CheckDXError(mD3DDevice->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE),
                 "D3DRENDERSTATE_CULLMODE, D3DCULL_NONE");
    if (test.modulateAlpha)
      CheckDXError(mD3DDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE),
                   "D3DTSS_ALPHAOP, D3DTOP_MODULATE");
    D3DTestImage source;
    source.Create(kTestTextureSize, kTestTextureSize);
    source.Fill(test.firstColor);
    // The first colour lays down a background and the second is blended over it. Only the 64x64
    // corner at (0, 0) is drawn on.
    source.Draw(mD3DDevice, mTextureSurface, 0, 0, test.firstVertexColor);
    source.Fill(test.secondColor);
    source.Draw(mD3DDevice, mTextureSurface, 0, 0, test.secondVertexColor);
    mD3DDevice->EndScene();
    CopyPrimary();
  } catch (const TestException& e) {
    mD3DDevice->EndScene();
    return Fail(e.Reason());
  }
  bool uniform = true;
  // Only the top-left 10x10 pixels are checked, all inside the drawn area.
  if (!mTestImage.CompareToColor(0, 0, 10, 10, test.expected, &uniform))
    return Fail(test.notSupported);
  if (!uniform) mWarning = test.notUniform;
  return true;
}

bool D3DTester::TestAlphaBlend() {
  // Opaque blue, then red at alpha 0x80 blended over it, gives about 0x80 red and 0x7F blue. Near
  // accepts 0x7F007F.
  return RunBlendTest({D3DBLEND_SRCALPHA, "D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA",
                       D3DBLEND_INVSRCALPHA, "D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA",
                       false, 0xFF0000FF, 0xFFFFFFFF, 0x80FF0000, 0xFFFFFFFF, 0x7F007F,
                       "Alpha blend Not Supported", "Alpha blend test not uniform."});
}

bool D3DTester::TestAdditiveBlend() {
  // 0x40 added to 0x40 in each channel gives 0x80, that is 0x808080.
  return RunBlendTest({D3DBLEND_ONE, "D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE", D3DBLEND_ONE,
                       "D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE", false, 0xFF404040, 0xFFFFFFFF,
                       0xFF404040, 0xFFFFFFFF, 0x808080, "Additive blend not supported.",
                       "Additive blend test not uniform."});
}

bool D3DTester::TestAlphaAddBlend() {
  // Grey 0x40, plus 0x80 grey scaled by alpha 0x80 (about 0x40), gives 0x808080.
  return RunBlendTest({D3DBLEND_SRCALPHA, "D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA",
                       D3DBLEND_ONE, "D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE", false, 0xFF404040,
                       0xFFFFFFFF, 0x80808080, 0xFFFFFFFF, 0x808080,
                       "AlphaAdd blend not supported.", "AlphaAdd blend test not uniform."});
}

bool D3DTester::TestAlphaModulatedBlend() {
  // An opaque red texture takes alpha 0x80 from the vertex colour through the modulate stage. The
  // expected result is then the same as the plain alpha blend.
  return RunBlendTest({D3DBLEND_SRCALPHA, "D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA",
                       D3DBLEND_INVSRCALPHA, "D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA", true,
                       0xFF0000FF, 0xFFFFFFFF, 0xFFFF0000, 0x80FFFFFF, 0x7F007F,
                       "AlphaModulated blend not supported.",
                       "AlphaModulated blend test not uniform."});
}

bool D3DTester::TestClipping() {
  try {
    CheckDXError(mD3DDevice->BeginScene(), "");
    CheckDXError(mD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), "Clear");
    CheckDXError(mD3DDevice->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1),
                 "D3DRENDERSTATE_ALPHABLENDENABLE, TRUE");
    CheckDXError(mD3DDevice->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA),
                 "D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA");
    CheckDXError(mD3DDevice->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA),
                 "D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA");
    CheckDXError(mD3DDevice->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE),
                 "D3DRENDERSTATE_CULLMODE, D3DCULL_NONE");
    D3DTestImage stripes;
    stripes.Create(kTestTextureSize, kTestTextureSize);
    stripes.FillStripes();
    // Drawn two pixels up and left of the target, so the texture's edge texels lie outside it and
    // the device must clip them.
    stripes.Draw(mD3DDevice, mTextureSurface, -2, -2, 0xFFFFFFFF);
    mD3DDevice->EndScene();
    CopyPrimary();
  } catch (const TestException& e) {
    mD3DDevice->EndScene();
    return Fail(e.Reason());
  }
  // Drawn two pixels up and left, the stripes keep their parity.
  if (mTestImage.CountStripeMismatches(0, 0, 62, 62) > 0) mWarning = "Clip problem detected.";
  return true;
}

bool D3DTester::RunBlendTests() {
  // Runs in order and stops at the first failure, whose reason stays in mFailureReason. A clip
  // problem only warns.
  return TestAlphaBlend() && TestAdditiveBlend() && TestAlphaAddBlend() &&
         TestAlphaModulatedBlend() && TestClipping();
}

} // namespace Kit

#pragma once

#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <utility>

#include "platform/d3d.h"
#include "platform/ddraw.h"
#include "platform/registry.h"

namespace Kit {

// ARGB pixels the capability test draws from and reads the render target into.
class D3DTestImage {
public:
  D3DTestImage() = default;
  virtual ~D3DTestImage();
  D3DTestImage(const D3DTestImage&) = delete;
  D3DTestImage& operator=(const D3DTestImage&) = delete;

  // Uninitialised pixels; a size that is not positive leaves the image empty.
  void Create(int32_t width, int32_t height);
  void Fill(uint32_t color);
  // Even columns 0xFF000000, odd columns 0xFFFFFFFF.
  void FillStripes();

  // Whether every pixel of the block is within a squared RGB distance of 768
  // of the colour; uniform tells whether all of them equal the first exactly.
  bool CompareToColor(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t color,
                      bool* uniform) const;
  // Pixels of the block off black in even columns or off white in odd ones,
  // with the same tolerance.
  int32_t CountStripeMismatches(int32_t x, int32_t y, int32_t width, int32_t height) const;

  // Draws the image in 64 x 64 tiles through the texture. Throws
  // D3DTester::TestException.
  void Draw(platform::d3d::Direct3DDevice7* device, platform::ddraw::DirectDrawSurface7* texture,
            int32_t x, int32_t y, uint32_t vertexColor);
  void DrawTile(platform::d3d::Direct3DDevice7* device,
                platform::ddraw::DirectDrawSurface7* texture, int32_t x, int32_t y, int32_t tileX,
                int32_t tileY, int32_t width, int32_t height, uint32_t vertexColor);
  // The part of the tile inside the image to the texture's top left corner.
  void CopyToTexture32(uint8_t* bits, int32_t pitch, int32_t tileX, int32_t tileY, int32_t width,
                       int32_t height) const;
  void CopyToTexture16(uint8_t* bits, int32_t pitch, int32_t tileX, int32_t tileY, int32_t width,
                       int32_t height) const;

  uint32_t* mBits = nullptr; // rows mWidth pixels apart
  int32_t mWidth = 0;
  int32_t mHeight = 0;
};

// Decides whether the 3D renderer can be trusted with the hardware: adapter,
// video memory, card lists and texture formats, then small blended scenes
// drawn off screen and read back. The verdict is a failure reason (3D must not
// be used) and a warning (3D works but is not recommended), cached in the
// registry under "Test3D" while the adapter and the memory needs stay.
class D3DTester {
public:
  class TestException : public std::exception {
  public:
    explicit TestException(std::string reason) : mReason(std::move(reason)) {}
    const char* what() const noexcept override { return mReason.c_str(); }
    const std::string& Reason() const { return mReason; }

  private:
    std::string mReason;
  };

  D3DTester() = default;
  virtual ~D3DTester();
  D3DTester(const D3DTester&) = delete;
  D3DTester& operator=(const D3DTester&) = delete;

  // The display's entry; the DirectDraw object may be null.
  void TestD3D(platform::window::Handle window, platform::ddraw::DirectDraw7* dd);
  // Identification, memory, cache, card and format checks, test objects; true
  // when the blend tests are to run.
  bool DoTest(platform::window::Handle window, platform::ddraw::DirectDraw7* dd);
  bool RunBlendTests();
  bool TestAlphaBlend();
  bool TestAdditiveBlend();
  bool TestAlphaAddBlend();
  bool TestAlphaModulatedBlend();
  // Only warns.
  bool TestClipping();

  bool ReadCachedResult();
  void WriteCachedResult();
  bool IsKnownGoodCard(const std::string& description);
  // Reads the open list to its end or to the first line found in the description.
  bool ListFileMatches(std::FILE* file, const std::string& description);

  // The render target into the test image. Throws TestException.
  void CopyPrimary();
  void CopyPrimary32(const uint8_t* bits, int32_t pitch, const platform::ddraw::DDPIXELFORMAT& pf);
  void CopyPrimary16(const uint8_t* bits, int32_t pitch, const platform::ddraw::DDPIXELFORMAT& pf);
  bool Fail(const std::string& reason);
  void Cleanup();

  platform::ddraw::DirectDraw7* mDD = nullptr;
  platform::ddraw::DirectDrawSurface7* mPrimarySurface = nullptr; // the 100 x 100 render target
  platform::ddraw::DirectDrawSurface7* mTextureSurface = nullptr;
  platform::ddraw::DirectDrawSurface7* mTextureSurface2 = nullptr;
  platform::d3d::Direct3D7* mD3D = nullptr;
  platform::d3d::Direct3DDevice7* mD3DDevice = nullptr;
  platform::registry::Key mRegKey = 0; // open only while a test runs
  platform::ddraw::GUID mDisplayGUID = {};
  std::string mDriver;
  std::string mDescription;
  D3DTestImage mTestImage;
  std::string mFailureReason;
  std::string mWarning;       // the latest replaces any before
  uint32_t mMinVidMemory = 0; // megabytes
  uint32_t mRecVidMemory = 0;
  bool mShouldWriteToCache = false;
  bool mResultsChanged = false; // the verdict was made now, not read from the cache
  int32_t mDriverYear = 0;      // 0 when the driver file's time was not read

private:
  struct BlendTest;
  bool RunBlendTest(const BlendTest& test);
};

// Throws D3DTester::TestException for a failed result.
void CheckDXError(platform::HRESULT result, const char* callName);

// Identifies adapter 0 through Direct3D 8; false when that is not possible.
bool ProbeD3D8Adapter(platform::ddraw::GUID* guid, std::string* driver, std::string* description);

// Whether the test's textures are A8R8G8B8 (else A4R4G4B4).
extern bool gD3DTestTexture32;

} // namespace Kit

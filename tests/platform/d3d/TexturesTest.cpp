#include <gtest/gtest.h>

#include "platform/d3d/Textures.h"
#include "platform/ddraw.h"
#include "platform/ddraw/Surface.h"
#include "platform/modules.h"
#include "support/DirectDraw.h"

#include <algorithm>
#include <cstdint>
#include <vector>

using namespace platform;
using namespace platform::ddraw;
using namespace platform::d3d;
using namespace testsupport;

namespace {

// DirectDraw and A4R4G4B4 textures of its making, released at the end.
class Textures {
public:
  Textures() {
    const auto create =
        proc_cast<DirectDrawCreateExProc>(find_export(ddraw_exports(), "DirectDrawCreateEx"));
    EXPECT_EQ(create(nullptr, reinterpret_cast<void**>(&dd_), IID_IDirectDraw7, nullptr), DD_OK);
  }
  ~Textures() {
    for (DirectDrawSurface7* s : made_) s->Release();
    if (dd_) dd_->Release();
  }

  // Texel (x, y) is 0xFyx0: its row and column show in the copy.
  Surface* make(DWORD width, DWORD height) {
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    d.dwWidth = width;
    d.dwHeight = height;
    d.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
    d.ddpfPixelFormat =
        pixel_format(DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0x0F00, 0x00F0, 0x000F, 0xF000);
    DirectDrawSurface7* s = nullptr;
    if (dd_->CreateSurface(&d, &s, nullptr) != DD_OK) return nullptr;
    made_.push_back(s);
    EXPECT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    for (DWORD y = 0; y < height; ++y)
      for (DWORD x = 0; x < width; ++x)
        reinterpret_cast<std::uint16_t*>(static_cast<std::uint8_t*>(d.lpSurface) +
                                         y * d.lPitch)[x] =
            std::uint16_t(0xF000 | (y & 0xF) << 8 | (x & 0xF) << 4);
    s->Unlock(nullptr);
    return static_cast<Surface*>(s);
  }

private:
  DirectDraw7* dd_ = nullptr;
  std::vector<DirectDrawSurface7*> made_;
};

// A nibble × 17, as the copy widens it.
std::uint32_t texel(int x, int y) {
  return 0xFF000000u | std::uint32_t(17 * (y & 0xF)) << 16 | std::uint32_t(17 * (x & 0xF)) << 8;
}

// The ring around the copy repeats the nearest edge texel, corners too.
TEST(TextureCache, TheCopyIsRingedWithItsEdge) {
  Textures made;
  TextureCache cache;
  const Texels* t = cache.get(made.make(3, 2), false);
  ASSERT_NE(t, nullptr);
  ASSERT_TRUE(t->bordered);
  ASSERT_EQ(t->stride, 5);
  for (int y = -1; y <= 2; ++y)
    for (int x = -1; x <= 3; ++x)
      EXPECT_EQ(t->argb[y * t->stride + x], texel(std::clamp(x, 0, 2), std::clamp(y, 0, 1)))
          << x << ", " << y;
}

// A frame that draws with more textures than a few hundred, frame after
// frame: each is copied once, not again every frame.
TEST(TextureCache, AWorkingSetOfManyTexturesIsCopiedOnce) {
  Textures made;
  std::vector<Surface*> textures;
  for (int i = 0; i < 300; ++i) textures.push_back(made.make(8, 8));
  TextureCache cache;
  for (int frame = 0; frame < 3; ++frame)
    for (Surface* s : textures) ASSERT_NE(cache.get(s, false), nullptr);
  EXPECT_EQ(cache.expansions(), 300u);
}

// Past the limit the least recently used copies go, and one asked for again
// is made anew with the same texels; a changed texture is copied again.
TEST(TextureCache, DroppedOrChangedCopiesAreMadeAgain) {
  Textures made;
  std::vector<Surface*> textures;
  const int count = int(TextureCache::k_entries_kept) + 10;
  for (int i = 0; i < count; ++i) textures.push_back(made.make(4, 4));
  TextureCache cache;
  for (Surface* s : textures) cache.get(s, false);
  EXPECT_EQ(cache.expansions(), std::uint64_t(count));
  // The newest stayed; the oldest went.
  cache.get(textures.back(), false);
  EXPECT_EQ(cache.expansions(), std::uint64_t(count));
  const Texels* again = cache.get(textures.front(), false);
  EXPECT_EQ(cache.expansions(), std::uint64_t(count) + 1);
  EXPECT_EQ(again->argb[again->stride + 3], texel(3, 1));

  textures.back()->changed();
  cache.get(textures.back(), false);
  EXPECT_EQ(cache.expansions(), std::uint64_t(count) + 2);
}

} // namespace

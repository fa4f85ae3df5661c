// Textures of images: piece sizes and layouts, the format chosen per image
// and device, the texel conversions both ways, and when an image is uploaded
// again or its textures made anew.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/graphics/D3DInterface.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/TextureData.h"
#include "platform/headless/d3d_control.h"
#include "platform/headless/ddraw_control.h"
#include "platform/headless/faults.h"
#include "platform/registry.h"
#include "support/AppWithDisplay.h"
#include "support/D3DScene.h"
#include "support/DirectDraw.h"

namespace {

using namespace platform;
using Kit::Color;
using Kit::DrawMode;
using Kit::Rect;
using testsupport::D3DScene;

// Texture limits the sizing functions read. They live in globals, so each test sets the ones it
// relies on before sizing.
struct Limits {
  int minW, minH, maxW, maxH, aspect;
};

// Writes straight to the globals, which stay as set for any later test in the process.
void SetLimits(const Limits& l) {
  Kit::gMinTextureWidth = l.minW;
  Kit::gMinTextureHeight = l.minH;
  Kit::gMaxTextureWidth = l.maxW;
  Kit::gMaxTextureHeight = l.maxH;
  Kit::gMaxTextureAspectRatio = l.aspect;
}

// Minimum and maximum are both 64 with aspect 1, so every piece is forced to 64 × 64.
constexpr Limits kNoCaps{64, 64, 64, 64, 1};
// Limits wide enough that only the size table and power-of-two rounding decide sizes.
constexpr Limits kWide{1, 1, 1024, 1024, 65536};

// A profile for the headless device. formats is a mask of format codes, which the cases below use
// as 1 for A8R8G8B8, 2 for A4R4G4B4, 4 for R5G6B5 and 8 for palette indices. alpha_palette says
// whether palettised textures may be chosen with alpha.
headless::D3DProfile Formats(int formats, bool alphaPalette = true) {
  headless::D3DProfile p;
  p.formats = formats;
  p.alpha_palette = alphaPalette;
  return p;
}

// The texels of one piece, as stored.
std::vector<uint32_t> Texels(const Kit::TexturePiece& piece) {
  // Read in the texture's own format, one uint32 per texel, so a 565 texel comes back as its
  // 16-bit value.
  return testsupport::read_pixels(piece.mTexture);
}

TEST(TextureData, ThePieceSizeTableWastesAtMost64TexelsOrEndsInAPowerOfTwo) {
  SetLimits(kWide);
  int32_t w = 1, h = 1;
  // The result is discarded: the call is made so that gTexturePieceSizeTable is filled before it
  // is read.
  Kit::D3DTextureSize(w, h, false, 0); // builds the table
  // Each entry is a power of two for a size. 300 gives 256, leaving 44 under 64. 640 gives 512,
  // leaving 128, itself a power of two. 960 gives 1024, wasting exactly 64.
  const std::pair<int, int> entries[] = {
      {0, 1},     {1, 1},    {64, 64},   {65, 128},  {100, 128},  {129, 128},  {300, 256},
      {400, 128}, {600, 64}, {640, 512}, {800, 256}, {960, 1024}, {1023, 1024}};
  for (const auto& [size, entry] : entries)
    EXPECT_EQ(entry, Kit::gTexturePieceSizeTable[size]) << size;
  // Every size below 1024 must map to a power of two that either holds the size with at most 64 to
  // spare or leaves a remainder below 64 or a power of two.
  for (int i = 0; i < 1024; ++i) {
    const int e = Kit::gTexturePieceSizeTable[i];
    ASSERT_TRUE(e > 0 && (e & (e - 1)) == 0) << i;
    const int remainder = i % e;
    const bool fits = i <= e && e - i <= 64;
    ASSERT_TRUE(fits || remainder < 64 || (remainder & (remainder - 1)) == 0) << i;
  }
}

TEST(TextureData, SizesFollowTheModeTheLimitsAndTheAspectRatio) {
  struct Case {
    const char* name;
    Limits limits;
    int w, h;
    bool powerOfTwo;
    uint32_t flags;
    int outW, outH;
  };
  // "table": 300 and 600 look up 256 and 64. Power of two rounds up, 300 to 512 and 600 to 1024.
  // Ratio 2 raises 512 × 16's short side to 512 / 2 = 256, and ratio 8 raises 4 × 512's to 512 / 8
  // = 64.
  const Case cases[] = {
      {"table", kWide, 300, 600, false, 0, 256, 64},
      {"power of two", kWide, 300, 600, true, 0, 512, 1024},
      {"flag 1 means power of two", kWide, 300, 600, false, 1, 512, 1024},
      {"flag 2: always 64", kWide, 10, 1000, false, 2, 64, 64},
      {"0 and 1 become 1", kWide, 0, 1, true, 0, 1, 1},
      {"at or above the maximum: the maximum",
       {1, 1, 256, 128, 65536},
       256,
       700,
       false,
       0,
       256,
       128},
      {"raised to the minimum", {32, 16, 1024, 1024, 65536}, 10, 3, true, 0, 32, 16},
      {"shorter side doubled to the ratio", {1, 1, 1024, 1024, 2}, 512, 16, true, 0, 512, 256},
      {"either side", {1, 1, 1024, 1024, 8}, 4, 512, true, 0, 64, 512},
      {"no caps", kNoCaps, 100, 10, false, 0, 64, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetLimits(c.limits);
    // The sizes are in-out: the function rewrites both.
    int32_t w = c.w, h = c.h;
    Kit::D3DTextureSize(w, h, c.powerOfTwo, c.flags);
    EXPECT_EQ(c.outW, w);
    EXPECT_EQ(c.outH, h);
  }
}

TEST(TextureData, ImagesAreLaidOutInPiecesOfOneStride) {
  struct Case {
    const char* name;
    Limits limits;
    int w, h;
    uint32_t flags;
    int strideW, strideH, cols, rows;
    std::vector<std::pair<int, int>> pieces;
    float maxU, maxV;
  };
  // maxU and maxV are image size over stride: 100 / 64 = 1.5625 and 100 / 128 = 0.78125. For 640 ×
  // 480 with a 512 stride they are 1.25 and 0.9375, and the last column is 640 − 512 = 128 wide,
  // widened to 256 under ratio 2. For 600 × 400, 600 / 64 = 9.375 needs 10 columns and 400 / 128 =
  // 3.125 needs 4 rows.
  const Case cases[] = {
      {"no caps: 64 x 64 everywhere",
       kNoCaps,
       100,
       100,
       0,
       64,
       64,
       2,
       2,
       {{64, 64}, {64, 64}, {64, 64}, {64, 64}},
       1.5625f,
       1.5625f},
      {"one piece", kWide, 100, 100, 0, 128, 128, 1, 1, {{128, 128}}, 0.78125f, 0.78125f},
      {"last column a power of two",
       kWide,
       640,
       480,
       0,
       512,
       512,
       2,
       1,
       {{512, 512}, {128, 512}},
       1.25f,
       0.9375f},
      {"aspect 2 widens the last piece",
       {1, 1, 1024, 1024, 2},
       640,
       480,
       0,
       512,
       512,
       2,
       1,
       {{512, 512}, {256, 512}},
       1.25f,
       0.9375f},
      {"flag 2", kWide, 10, 10, 2, 64, 64, 1, 1, {{64, 64}}, 0.15625f, 0.15625f},
      {"last row and corner", kWide, 600, 400, 0, 64, 128, 10, 4, {}, 9.375f, 3.125f},
      {"flag 1: fewer, larger pieces",
       kWide,
       600,
       400,
       1,
       1024,
       512,
       1,
       1,
       {{1024, 512}},
       0.5859375f,
       0.78125f},
  };
  testsupport::AppWithDisplay host;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetLimits(c.limits);
    Kit::MemoryImage image(&host.app);
    image.Create(c.w, c.h);
    // Set before the dimensions are worked out, since flags 1 and 2 change the stride.
    image.mTextureFlags = c.flags;
    Kit::TextureData data;
    data.CreateTextureDimensions(&image);
    EXPECT_EQ(c.strideW, data.mTexPieceWidth);
    EXPECT_EQ(c.strideH, data.mTexPieceHeight);
    EXPECT_EQ(c.cols, data.mTexPieceCols);
    EXPECT_EQ(c.rows, data.mTexPieceRows);
    EXPECT_FLOAT_EQ(c.maxU, data.mMaxTotalU);
    EXPECT_FLOAT_EQ(c.maxV, data.mMaxTotalV);
    ASSERT_EQ(size_t(c.cols * c.rows), data.mTextures.size());
    for (size_t i = 0; i < c.pieces.size(); ++i) {
      EXPECT_EQ(c.pieces[i].first, data.mTextures[i].mWidth) << i;
      EXPECT_EQ(c.pieces[i].second, data.mTextures[i].mHeight) << i;
    }
  }
  // 600 x 400 in strides of 64 x 128: the last column holds 24 pixels, the
  // last row 16.
  SetLimits(kWide);
  Kit::MemoryImage image(&host.app);
  image.Create(600, 400);
  Kit::TextureData data;
  data.CreateTextureDimensions(&image);
  // Indices run row by row: 9 is the first row's last column, 30 starts the last row and 39 is the
  // corner. The last column's 24 pixels go in a piece 32 wide, and the last row's 16 in a piece 16
  // high.
  const std::pair<int, std::pair<int, int>> pieces[] = {
      {0, {64, 128}}, {9, {32, 128}}, {30, {64, 16}}, {38, {64, 16}}, {39, {32, 16}}};
  for (const auto& [index, size] : pieces) {
    EXPECT_EQ(size.first, data.mTextures[size_t(index)].mWidth) << index;
    EXPECT_EQ(size.second, data.mTextures[size_t(index)].mHeight) << index;
  }
}

TEST(TextureData, FormatCodesMatchExactly) {
  // Each code's pixel format converts back to the same code, with dwSize set to the structure's 32
  // bytes.
  for (const int code : {1, 2, 4, 8}) {
    ddraw::DDPIXELFORMAT f;
    Kit::D3DTexturePixelFormat(code, f);
    EXPECT_EQ(32u, f.dwSize);
    EXPECT_EQ(code, Kit::D3DTextureFormatCode(f));
  }
  ddraw::DDPIXELFORMAT none;
  // Code 3 is no single format: the structure is cleared except for its size.
  Kit::D3DTexturePixelFormat(3, none);
  EXPECT_EQ(32u, none.dwSize);
  EXPECT_EQ(0u, none.dwFlags | none.dwRGBBitCount | none.dwRBitMask);
  EXPECT_EQ(0, Kit::D3DTextureFormatCode(testsupport::rgb555()));
  // A format without an alpha mask does not count as code 1, even at 32 bits.
  EXPECT_EQ(0, Kit::D3DTextureFormatCode(testsupport::xrgb8888())) << "no alpha: not code 1";
  int mask = 0;
  ddraw::DDPIXELFORMAT f4;
  Kit::D3DTexturePixelFormat(4, f4);
  // The enumeration callback ORs the matching code into the int its context points to.
  Kit::EnumTextureFormatsMaskCallback(&f4, &mask);
  EXPECT_EQ(4, mask);
}

TEST(TextureData, TheFormatFollowsTheImageTheFlagsAndTheDevice) {
  enum Pixels { Opaque, Translucent, Palettised };
  struct Case {
    const char* name;
    headless::D3DProfile profile;
    Pixels pixels;
    uint32_t flags;
    const char* fault;
    int format;
  };
  // Palettised images take 8 when palettes with alpha are offered. Opaque images take 565 unless
  // flag 8 asks for 8888. Translucent images take 8888 unless flag 4 asks for 4444. When the
  // chosen format is missing, the other is used.
  const Case cases[] = {
      {"opaque: 565", {}, Opaque, 0, nullptr, 4},
      {"opaque, flag 8: 8888", {}, Opaque, 8, nullptr, 1},
      {"opaque without 565", Formats(1 | 2), Opaque, 0, nullptr, 1},
      {"translucent: 8888", {}, Translucent, 0, nullptr, 1},
      {"translucent without 8888: 4444", Formats(2 | 4), Translucent, 0, nullptr, 2},
      {"translucent, flag 4: 4444", {}, Translucent, 4, nullptr, 2},
      {"translucent, flag 4, no 4444: 8888", Formats(1 | 4), Translucent, 4, nullptr, 1},
      {"palettised: wins over 565", {}, Palettised, 0, nullptr, 8},
      {"palettised without palette alpha", Formats(15, false), Palettised, 0, nullptr, 4},
      {"palette refused", {}, Palettised, 0, "ddraw.CreatePalette", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    D3DScene scene(c.profile);
    ASSERT_TRUE(scene.initialised);
    // The opaque pixels also serve the palettised cases, while the translucent ones hold alpha
    // 0x80 and 0.
    const uint32_t opaque[] = {0xFF102030, 0xFF405060, 0xFF102030, 0xFFFFFFFF};
    const uint32_t translucent[] = {0xFF102030, 0x80405060, 0x00000000, 0xFFFFFFFF};
    Kit::MemoryImage image(&scene.host.app);
    image.SetBits(c.pixels == Translucent ? translucent : opaque, 2, 2, true);
    if (c.pixels == Palettised) {
      ASSERT_TRUE(image.ConvertToPalette());
    }
    image.mTextureFlags = c.flags;
    // Only the case named after CreatePalette injects a failure, with DDERR_UNSUPPORTED.
    if (c.fault) faults::inject(c.fault, 1, uint32_t(DDERR_UNSUPPORTED));
    // Saved so that a refused palette can be seen to clear bit 8 of the global mask.
    const int supportedBefore = Kit::gSupportedTextureFormats;
    ASSERT_TRUE(scene.renderer->PreDraw());
    ASSERT_TRUE(scene.renderer->CreateImageTexture(&image));
    EXPECT_EQ(c.format, image.mTextureData->mPixelFormat);
    ddraw::DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    // The format is checked on the texture surface itself, not only in the record.
    ASSERT_EQ(DD_OK, image.mTextureData->mTextures[0].mTexture->GetSurfaceDesc(&desc));
    EXPECT_EQ(c.format, Kit::D3DTextureFormatCode(desc.ddpfPixelFormat));
    EXPECT_EQ(ddraw::DDSCAPS_TEXTURE, desc.ddsCaps.dwCaps & ddraw::DDSCAPS_TEXTURE);
    // Every texture carries the texture cap and the managed-texture flag.
    EXPECT_EQ(ddraw::DDSCAPS2_D3DTEXTUREMANAGE, desc.ddsCaps.dwCaps2);
    if (c.fault) {
      EXPECT_EQ(supportedBefore & ~8, Kit::gSupportedTextureFormats)
          << "palettes are off for the rest of the run";
      EXPECT_EQ("", Kit::gD3DLastError) << "a refused palette is not an error";
    }
  }
}

TEST(TextureData, TexelsAreConvertedOnUploadAndBackOnReadBack) {
  struct Case {
    const char* name;
    headless::D3DProfile profile;
    uint32_t flags;
    bool palettised;
    int format;
    uint32_t texel[2], back[2];
  };
  // Three pixels: translucent 0x8A3C5E7F, opaque 0xFFF1E2D3, the first again.
  const Case cases[] = {
      {"A8R8G8B8", {}, 8, false, 1, {0x8A3C5E7F, 0xFFF1E2D3}, {0x8A3C5E7F, 0xFFF1E2D3}},
      {"A4R4G4B4", {}, 4, false, 2, {0x8357, 0xFFED}, {0x80305070, 0xF0F0E0D0}},
      {"R5G6B5 drops alpha", Formats(4), 0, false, 4, {0x3AEF, 0xF71A}, {0xFF385C78, 0xFFF0E0D0}},
      {"palette indices", {}, 0, true, 8, {0, 1}, {0x8A3C5E7F, 0xFFF1E2D3}},
  };
  // 4444 keeps each channel's top nibble: 0x8A3C5E7F becomes 0x8357 and reads back as 0x80305070.
  // In 565, R 0x3C >> 3 = 7, G 0x5E >> 2 = 23 and B 0x7F >> 3 = 15 make 0x3AEF. Shifting back
  // gives 0xFF385C78, with the low bits zero and alpha 0xFF.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    D3DScene scene(c.profile);
    const uint32_t pixels[] = {0x8A3C5E7F, 0xFFF1E2D3, 0x8A3C5E7F};
    Kit::MemoryImage image(&scene.host.app);
    image.SetBits(pixels, 3, 1, true);
    if (c.palettised) {
      ASSERT_TRUE(image.ConvertToPalette());
    }
    image.mTextureFlags = c.flags;
    if (c.format == 4) image.SetTransparency(false, false); // R5G6B5 is for opaque images
    ASSERT_TRUE(scene.renderer->PreDraw());
    ASSERT_TRUE(scene.renderer->CreateImageTexture(&image));
    Kit::TextureData& data = *image.mTextureData;
    ASSERT_EQ(c.format, data.mPixelFormat);
    const std::vector<uint32_t> texels = Texels(data.mTextures[0]);
    ASSERT_EQ(4u, texels.size()) << "a 3 x 1 image in a 4 x 1 texture";
    EXPECT_EQ(c.texel[0], texels[0]);
    EXPECT_EQ(c.texel[1], texels[1]);
    EXPECT_EQ(c.texel[0], texels[2]);
    EXPECT_EQ(0u, texels[3]) << "beyond the image";

    uint32_t* bits = image.GetBits();
    // Overwriting the bits shows that the values found after CopyTexturesToBits come from the
    // texture.
    bits[0] = bits[1] = bits[2] = 0x12345678;
    ASSERT_TRUE(Kit::CopyTexturesToBits(&image));
    EXPECT_EQ(c.back[0], bits[0]);
    EXPECT_EQ(c.back[1], bits[1]);
    EXPECT_EQ(c.back[0], bits[2]);
  }
}

TEST(TextureData, AnUnchangedImageIsNotUploadedAgainAndAChangedOneReusesItsTextures) {
  D3DScene scene;
  ASSERT_TRUE(scene.renderer->PreDraw());
  std::vector<uint32_t> pixels(100 * 70, 0xFF808080);
  Kit::MemoryImage image(&scene.host.app);
  image.SetBits(pixels.data(), 100, 70, true);
  // Counts the Lock and CreateSurface calls recorded since the log was last cleared.
  const auto locksAndCreations = [] {
    int locks = 0, creations = 0;
    for (const auto& call : headless::ddraw_calls()) {
      locks += call.method == "Lock";
      creations += call.method == "CreateSurface";
    }
    return std::pair{locks, creations};
  };
  headless::record_ddraw_calls(true);
  headless::clear_ddraw_calls();
  ASSERT_TRUE(scene.renderer->CreateImageTexture(&image));
  Kit::TextureData* data = image.mTextureData;
  ASSERT_EQ(1u, data->mTextures.size()) << "128 x 128";
  EXPECT_EQ((std::pair{1, 1}), locksAndCreations());
  // 100 × 70 fits one 128 × 128 piece at 2 bytes per 565 texel.
  EXPECT_EQ(128 * 128 * 2, data->mTexMemSize);
  ddraw::DirectDrawSurface7* first = data->mTextures[0].mTexture;

  headless::clear_ddraw_calls();
  ASSERT_TRUE(scene.renderer->CreateImageTexture(&image));
  EXPECT_EQ((std::pair{0, 0}), locksAndCreations()) << "nothing changed";

  pixels[0] = 0xFF0000FF;
  // The image is marked changed, so the next call uploads into the existing surface. 0xFF0000FF
  // becomes 565 0x001F, since blue 0xFF >> 3 = 31.
  image.SetBits(pixels.data(), 100, 70, true);
  headless::clear_ddraw_calls();
  ASSERT_TRUE(scene.renderer->CreateImageTexture(&image));
  EXPECT_EQ((std::pair{1, 0}), locksAndCreations()) << "new pixels, same texture";
  EXPECT_EQ(first, data->mTextures[0].mTexture);
  EXPECT_EQ(0x001Fu, Texels(data->mTextures[0])[0]);

  // Flag 8 forces 8888 for an opaque image, so the texture is made again at 4 bytes per texel.
  image.mTextureFlags = 8;
  headless::clear_ddraw_calls();
  ASSERT_TRUE(scene.renderer->CreateImageTexture(&image));
  EXPECT_EQ((std::pair{1, 1}), locksAndCreations()) << "new flags: made anew";
  EXPECT_EQ(1, data->mPixelFormat);
  EXPECT_EQ(128 * 128 * 4, data->mTexMemSize);

  std::vector<uint32_t> larger(200 * 70, 0xFF808080);
  image.SetBits(larger.data(), 200, 70, true);
  headless::clear_ddraw_calls();
  ASSERT_TRUE(scene.renderer->CreateImageTexture(&image));
  EXPECT_EQ((std::pair{1, 1}), locksAndCreations()) << "new size: made anew";
  EXPECT_EQ(200, data->mWidth);
  // After the upload the record's count matches the image's, which is the state in which an
  // unchanged image is skipped.
  EXPECT_EQ(image.mChangeCount, data->mBitsChangedCount);
  headless::record_ddraw_calls(false);
}

TEST(TextureData, APaletteCountsOnceAndIsSharedByEveryPiece) {
  D3DScene scene;
  ASSERT_TRUE(scene.renderer->PreDraw());
  std::vector<uint32_t> pixels(640 * 2);
  // Two colours, one of them translucent: pixels with i % 3 == 0 get index 0 and the rest index 1.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = i % 3 ? 0xFF00FF00 : 0x80FF0000;
  Kit::MemoryImage image(&scene.host.app);
  image.SetBits(pixels.data(), 640, 2, true);
  ASSERT_TRUE(image.ConvertToPalette());
  ASSERT_TRUE(scene.renderer->CreateImageTexture(&image));
  Kit::TextureData& data = *image.mTextureData;
  ASSERT_EQ(8, data.mPixelFormat);
  ASSERT_EQ(2u, data.mTextures.size());
  // 640 is cut into 512 and 128. At one byte per texel over 2 rows that is 1024 + 256, plus 1024
  // counted once for the palette both pieces share.
  EXPECT_EQ(512 * 2 + 128 * 2 + 1024, data.mTexMemSize);
  // The second piece's first texel is image pixel 512.
  EXPECT_EQ(512 % 3 ? 1u : 0u, Texels(data.mTextures[1])[0]);

  uint32_t* bits = image.GetBits();
  std::fill(bits, bits + 640 * 2, 0u);
  ASSERT_TRUE(Kit::CopyTexturesToBits(&image));
  // The read-back must reproduce both colours exactly, palette alpha included.
  EXPECT_EQ(pixels, std::vector<uint32_t>(bits, bits + 640 * 2));
}

TEST(TextureData, ATextureThatCannotBeMadeLeavesTheImageWholeAndIsTriedAgain) {
  D3DScene scene;
  ASSERT_TRUE(scene.renderer->PreDraw());
  const uint32_t pixels[] = {0xFF112233, 0xFF445566};
  Kit::MemoryImage image(&scene.host.app);
  image.SetBits(pixels, 2, 1, true);
  image.mReleaseBitsWanted = true;
  // The texture surface's creation fails with out of video memory.
  faults::inject("ddraw.CreateSurface:TEXTURE", 1, uint32_t(DDERR_OUTOFVIDEOMEMORY));
  EXPECT_FALSE(scene.renderer->CreateImageTexture(&image));
  // Format 0 marks that no texture was made.
  EXPECT_EQ(0, image.mTextureData->mPixelFormat);
  EXPECT_EQ("", Kit::gD3DLastError) << "a refused texture records no text";
  ASSERT_NE(nullptr, image.mBits) << "no usable texture holds the pixels: the bits stay";
  EXPECT_EQ(0xFF445566u, image.mBits[1]);

  // With the fault gone the same image is tried again and gets 565. For 0xFF445566, 0x44 >> 3 = 8,
  // 0x55 >> 2 = 21 and 0x66 >> 3 = 12 make 0x42AC.
  ASSERT_TRUE(scene.renderer->CreateImageTexture(&image));
  EXPECT_EQ(4, image.mTextureData->mPixelFormat);
  EXPECT_EQ(0x42ACu, Texels(image.mTextureData->mTextures[0])[1]);
}

TEST(TextureData, AnImageWantingItsBitsReleasedKeepsItsPixelsInTheTexture) {
  D3DScene scene;
  ASSERT_TRUE(scene.renderer->PreDraw());
  const uint32_t pixels[] = {0x8A3C5E7F, 0xFFF1E2D3, 0x00000000, 0xFF000000};
  Kit::MemoryImage image(&scene.host.app);
  image.SetBits(pixels, 2, 2, true);
  // Asks for the pixel memory to be freed once a texture holds the pixels.
  image.mReleaseBitsWanted = true;
  ASSERT_TRUE(scene.renderer->CreateImageTexture(&image));
  // mBits is freed, yet GetBits reproduces every pixel, the translucent one and alpha 0 included.
  EXPECT_EQ(nullptr, image.mBits);
  const uint32_t* back = image.GetBits();
  ASSERT_NE(nullptr, back);
  EXPECT_EQ(std::vector<uint32_t>(pixels, pixels + 4), std::vector<uint32_t>(back, back + 4));
}

TEST(TextureData, AFailedTextureLockIsRecordedAndLeavesThePieceAsItWas) {
  D3DScene scene;
  ASSERT_TRUE(scene.renderer->PreDraw());
  const uint32_t pixels[] = {0xFF0000FF};
  Kit::MemoryImage image(&scene.host.app);
  image.SetBits(pixels, 1, 1, true);
  ASSERT_TRUE(scene.renderer->CreateImageTexture(&image));
  const uint32_t changed[] = {0xFFFF0000};
  image.SetBits(changed, 1, 1, true);
  // The upload's lock fails. CreateImageTexture still returns true, but it records the error text
  // and leaves the texels as they were.
  faults::inject("ddraw.Lock:TEXTURE", 1, uint32_t(DDERR_SURFACEBUSY));
  EXPECT_TRUE(scene.renderer->CreateImageTexture(&image));
  EXPECT_EQ("Lock Texture: DDERR_SURFACEBUSY", Kit::gD3DLastError);
  EXPECT_EQ(0x001Fu, Texels(image.mTextureData->mTextures[0])[0]) << "the previous texels";

  uint32_t* bits = image.GetBits();
  // A second injected failure makes the read-back fail, and the bits keep the new red pixel.
  faults::inject("ddraw.Lock:TEXTURE", 1, uint32_t(DDERR_SURFACEBUSY));
  EXPECT_FALSE(Kit::CopyTexturesToBits(&image));
  EXPECT_EQ(0xFFFF0000u, bits[0]);
}

std::string RuntimeError() {
  registry::Key key = 0;
  if (registry::open_key(registry::hkey_local_machine, "SOFTWARE\\Orvanel\\Gorvath\\Test3D",
                         registry::key_read, &key) != 0)
    return "<no key>";
  char text[256] = {};
  // size is in-out: the buffer's size on the way in, the bytes written on the way out.
  uint32_t size = sizeof text, type = 0;
  const registry::Status status = registry::query_value(key, "RuntimeError", &type, text, &size);
  registry::close_key(key);
  return status == registry::error_success ? std::string(text) : "<none>";
}

// A lost texture at upload is the failure the display switches 3D off for.
TEST(TextureData, ALostTextureAtUploadIsWrittenToTheRegistry) {
  D3DScene scene;
  ASSERT_TRUE(scene.renderer->PreDraw());
  const uint32_t pixels[] = {0xFF0000FF};
  Kit::MemoryImage image(&scene.host.app);
  image.SetBits(pixels, 1, 1, true);
  // A lost surface, unlike a busy one, is both recorded and written to the registry value.
  faults::inject("ddraw.Lock:TEXTURE", 1, uint32_t(DDERR_SURFACELOST));
  EXPECT_TRUE(scene.renderer->CreateImageTexture(&image));
  EXPECT_EQ("Lock Texture: DDERR_SURFACELOST", Kit::gD3DLastError);
  EXPECT_EQ("Lock Texture: DDERR_SURFACELOST", RuntimeError());
  // Every surface of the device is lost with it: drawing fails on, and each
  // failure is written again.
  scene.renderer->Blit(&image, 0, 0, Rect(0, 0, 1, 1), Color::White, DrawMode::Normal, false);
  EXPECT_EQ("DrawPrimitive (Tri) 1: DDERR_SURFACELOST", RuntimeError());
}

// Named device profiles: without A8R8G8B8 images that need alpha get
// A4R4G4B4; with neither alpha format they cannot be drawn at all.
TEST(TextureData, ProfilesWithoutAlphaFormats) {
  struct Case {
    const char* profile;
    int supported, translucentFormat;
  };
  // The masks each profile reports. Without code 1, translucent images fall back to 2. Without 1
  // or 2 they have no format, and CreateImageTexture fails with format 0.
  const Case cases[] = {{"no-a8r8g8b8", 2 | 4 | 8, 2}, {"no-alpha-formats", 4 | 8, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.profile);
    headless::D3DProfile profile;
    ASSERT_TRUE(headless::find_d3d_profile(c.profile, &profile));
    D3DScene scene(profile);
    ASSERT_TRUE(scene.initialised);
    EXPECT_EQ(c.supported, Kit::gSupportedTextureFormats);
    const uint32_t glass[] = {0x80FF0000, 0xFF00FF00};
    Kit::MemoryImage image(&scene.host.app);
    image.SetBits(glass, 2, 1, true);
    ASSERT_TRUE(scene.renderer->PreDraw());
    EXPECT_EQ(c.translucentFormat != 0, scene.renderer->CreateImageTexture(&image));
    EXPECT_EQ(c.translucentFormat, image.mTextureData->mPixelFormat);
    const uint32_t opaque[] = {0xFF00FF00};
    Kit::MemoryImage plain(&scene.host.app);
    plain.SetBits(opaque, 1, 1, true);
    ASSERT_TRUE(scene.renderer->CreateImageTexture(&plain)) << "R5G6B5 still serves opaque images";
    EXPECT_EQ(4, plain.mTextureData->mPixelFormat);
  }
}

TEST(TextureData, RemoveTexturesDropsTheRecordOnly) {
  D3DScene scene;
  ASSERT_TRUE(scene.renderer->PreDraw());
  const uint32_t pixels[] = {0xFF0000FF};
  Kit::MemoryImage image(&scene.host.app), other(&scene.host.app);
  image.SetBits(pixels, 1, 1, true);
  other.SetBits(pixels, 1, 1, true);
  // Removing textures from an image that never had any only leaves its record null and the list
  // empty.
  scene.renderer->RemoveTextures(&other);
  EXPECT_EQ(nullptr, other.mTextureData);
  EXPECT_TRUE(scene.renderer->mTexturedImages.empty());

  ASSERT_TRUE(scene.renderer->CreateImageTexture(&image));
  const int surfaces = headless::ddraw_live_objects().surfaces;
  // One live surface fewer afterwards, and the image's pixels can still be read.
  scene.renderer->RemoveTextures(&image);
  EXPECT_EQ(nullptr, image.mTextureData);
  EXPECT_TRUE(scene.renderer->mTexturedImages.empty());
  EXPECT_EQ(surfaces - 1, headless::ddraw_live_objects().surfaces);
  EXPECT_EQ(0xFF0000FFu, image.GetBits()[0]);
}

} // namespace

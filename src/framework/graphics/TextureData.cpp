/*
 * Cuts a MemoryImage into a grid of DirectDraw texture surfaces and moves pixels between the image
 * and those surfaces. D3DTextureSize picks piece sizes from the device limits and a lookup table
 * that is built on first use. CreateTextureDimensions lays out the grid from those sizes.
 * CreateTextures then picks a pixel format from the image and from gSupportedTextureFormats, which
 * the enumeration callbacks fill and which it may narrow. It makes each surface with
 * CreateTextureSurface and fills it with CopyImageToTexture. GetTexture maps an image pixel back
 * to its piece and texture coordinates, and CopyTexturesToBits reads the pieces back into ARGB.
 */
#include "framework/graphics/TextureData.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "framework/graphics/D3DInterface.h"
#include "framework/graphics/MemoryImage.h"

namespace Kit {

using namespace platform;
using namespace platform::ddraw;
using platform::d3d::Direct3DDevice7;

int32_t gTexturePieceSizeTable[1024];

namespace {

// Set once the table is filled; D3DTextureSize checks it so the table is built on its first call
// only.
bool gTexturePieceSizeTableBuilt = false;

bool IsPowerOfTwo(int32_t v) { return v > 0 && (v & (v - 1)) == 0; }

// Smallest power of two not below v, starting from 1, so 0 and negative sizes give 1; 300 gives
// 512.
int32_t NextPowerOfTwo(int32_t v) {
  int32_t c = 1;
  while (c < v) c *= 2;
  return c;
}

void BuildTexturePieceSizeTable() {
  for (int32_t i = 0; i < 1024; ++i) {
    const int32_t c = NextPowerOfTwo(i);
    int32_t entry = c;
    // Past 64 wasted texels, d halves from c/2 down to 64 and the first d whose remainder i % d is
    // under 64 or a power of two is kept, ending at 64 if none is. E.g. 300: 512 wastes 212, and
    // 256 leaves 44, so 256. For 700, 512 and 256 both leave 188 and 128 leaves 60, so 128. For
    // 640, 512 leaves 128, a power of two, so 512.
    if (c - i > 64) {
      for (int32_t d = c / 2; d >= 64; d /= 2) {
        const int32_t r = i % d;
        entry = d;
        if (r < 64 || IsPowerOfTwo(r)) break;
      }
    }
    gTexturePieceSizeTable[i] = entry;
  }
  gTexturePieceSizeTableBuilt = true;
}

// Texel size in bytes of a format code; A8R8G8B8 and any unknown code count as 4.
int32_t BytesPerTexel(int32_t format) {
  switch (format) {
    case TEXTURE_FORMAT_PALETTE8:
      return 1;
    case TEXTURE_FORMAT_A4R4G4B4:
    case TEXTURE_FORMAT_R5G6B5:
      return 2;
    default:
      return 4;
  }
}

// Keeps the top four bits of each ARGB channel: 0xFF8040C0 becomes 0xF84C.
uint32_t To4444(uint32_t c) {
  return ((c >> 16) & 0xF000) + ((c >> 12) & 0x0F00) + ((c >> 8) & 0x00F0) + ((c >> 4) & 0x000F);
}

// Drops alpha and keeps the top 5, 6 and 5 bits of red, green and blue: 0xFF8040C0 becomes 0x8218.
uint32_t To565(uint32_t c) {
  return ((c >> 8) & 0xF800) + ((c >> 5) & 0x07E0) + ((c >> 3) & 0x001F);
}

// Puts each nibble at the top of its byte with zero low bits, so 0xF84C comes back as 0xF08040C0,
// not the colour it came from.
uint32_t From4444(uint32_t t) {
  return ((t & 0xF000) << 16) | ((t & 0x0F00) << 12) | ((t & 0x00F0) << 8) | ((t & 0x000F) << 4);
}

// Widens each field by multiplying by 8 or 4 and sets alpha opaque: 0x8218 gives 0xFF8040C0.
uint32_t From565(uint32_t t) {
  return 0xFF000000u | (((t >> 11) & 0x1F) * 8) << 16 | (((t >> 5) & 0x3F) * 4) << 8 |
         (t & 0x1F) * 8;
}

} // namespace

void D3DTextureSize(int32_t& width, int32_t& height, bool powerOfTwo, uint32_t flags) {
  // Small-piece images get 64 x 64 whatever was asked, bypassing the device limits below.
  if (flags & TEXTURE_FLAG_SMALL_PIECES) {
    width = height = 64;
    return;
  }
  if (!gTexturePieceSizeTableBuilt) BuildTexturePieceSizeTable();
  const bool pow2 = powerOfTwo || (flags & TEXTURE_FLAG_POWER_OF_TWO) != 0;
  // A size at or beyond the device maximum becomes that maximum; below it, the next power of two
  // or the table's entry, the clamp keeping the index inside 0..1023.
  const auto fit = [pow2](int32_t size, int32_t most) {
    if (size >= most) return most;
    if (pow2) return NextPowerOfTwo(size);
    return gTexturePieceSizeTable[std::clamp(size, 0, 1023)];
  };
  width = fit(width, gMaxTextureWidth);
  height = fit(height, gMaxTextureHeight);
  // Minimums apply after fitting, so a tiny size rises to them.
  width = std::max(width, gMinTextureWidth);
  height = std::max(height, gMinTextureHeight);
  // Widened to 64 bits so ratio times a side cannot overflow. The shorter side doubles until the
  // longer is at most ratio times it: with a ratio of 8, 512 x 32 becomes 512 x 64.
  const int64_t ratio = gMaxTextureAspectRatio;
  if (height < width) {
    while (width > ratio * height) height *= 2;
  } else if (width < height) {
    while (height > ratio * width) width *= 2;
  }
}

void D3DTexturePixelFormat(int32_t code, DDPIXELFORMAT& format) {
  // Cleared first, so an unknown code leaves only dwSize set, with zero flags and masks.
  format = DDPIXELFORMAT{};
  // 32 is the byte size of DDPIXELFORMAT.
  format.dwSize = 32;
  switch (code) {
    case TEXTURE_FORMAT_A8R8G8B8:
      format.dwFlags = DDPF_RGB | DDPF_ALPHAPIXELS;
      format.dwRGBBitCount = 32;
      format.dwRBitMask = 0x00FF0000;
      format.dwGBitMask = 0x0000FF00;
      format.dwBBitMask = 0x000000FF;
      format.dwRGBAlphaBitMask = 0xFF000000;
      break;
    case TEXTURE_FORMAT_A4R4G4B4:
      format.dwFlags = DDPF_RGB | DDPF_ALPHAPIXELS;
      format.dwRGBBitCount = 16;
      format.dwRBitMask = 0x0F00;
      format.dwGBitMask = 0x00F0;
      format.dwBBitMask = 0x000F;
      format.dwRGBAlphaBitMask = 0xF000;
      break;
    case TEXTURE_FORMAT_R5G6B5:
      format.dwFlags = DDPF_RGB;
      format.dwRGBBitCount = 16;
      format.dwRBitMask = 0xF800;
      format.dwGBitMask = 0x07E0;
      format.dwBBitMask = 0x001F;
      break;
    // Indexed texels carry no colour masks; colours come from a palette attached to the surface.
    case TEXTURE_FORMAT_PALETTE8:
      format.dwFlags = DDPF_RGB | DDPF_PALETTEINDEXED8;
      format.dwRGBBitCount = 8;
      break;
    default:
      break;
  }
}

// Compares field by field against what D3DTexturePixelFormat builds for each masked format, so the
// two functions must agree.
int32_t D3DTextureFormatCode(const DDPIXELFORMAT& format) {
  for (int32_t code : {TEXTURE_FORMAT_A8R8G8B8, TEXTURE_FORMAT_A4R4G4B4, TEXTURE_FORMAT_R5G6B5}) {
    DDPIXELFORMAT known;
    D3DTexturePixelFormat(code, known);
    if (format.dwFlags == known.dwFlags && format.dwRGBBitCount == known.dwRGBBitCount &&
        format.dwRBitMask == known.dwRBitMask && format.dwGBitMask == known.dwGBitMask &&
        format.dwBBitMask == known.dwBBitMask &&
        format.dwRGBAlphaBitMask == known.dwRGBAlphaBitMask)
      return code;
  }
  // The palette format has no masks, so it is matched on flags and bit count alone.
  if (format.dwFlags == (DDPF_RGB | DDPF_PALETTEINDEXED8) && format.dwRGBBitCount == 8)
    return TEXTURE_FORMAT_PALETTE8;
  // Returning 0 lets the callbacks OR in an unrecognised format without effect.
  return TEXTURE_FORMAT_NONE;
}

// Returning D3DENUMRET_OK keeps the enumeration going, so every listed format is ORed into the
// global mask.
HRESULT EnumTextureFormatsCallback(DDPIXELFORMAT* format, void*) {
  gSupportedTextureFormats |= D3DTextureFormatCode(*format);
  return platform::d3d::D3DENUMRET_OK;
}

// Same, but into the int that context must point to, leaving the global mask untouched.
HRESULT EnumTextureFormatsMaskCallback(DDPIXELFORMAT* format, void* context) {
  *static_cast<int*>(context) |= D3DTextureFormatCode(*format);
  return platform::d3d::D3DENUMRET_OK;
}

DirectDrawSurface7* CreateTextureSurface(Direct3DDevice7* device, DirectDraw7* ddraw, int32_t width,
                                         int32_t height, int32_t format) {
  // A bound texture must not be the one being replaced.
  if (D3DInterface::CheckResult(device->SetTexture(0, nullptr), "SetTexture NULL")) return nullptr;
  // 124 is the byte size of DDSURFACEDESC2; only the caps, size and pixel-format fields are marked
  // valid.
  DDSURFACEDESC2 desc{};
  desc.dwSize = 124;
  desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
  desc.dwWidth = static_cast<DWORD>(width);
  desc.dwHeight = static_cast<DWORD>(height);
  D3DTexturePixelFormat(format, desc.ddpfPixelFormat);
  desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
  // Lets Direct3D manage the texture's memory.
  desc.ddsCaps.dwCaps2 = DDSCAPS2_D3DTEXTUREMANAGE;
  DirectDrawSurface7* texture = nullptr;
  // A failed HRESULT is negative; callers take null as failure.
  if (ddraw->CreateSurface(&desc, &texture, nullptr) < 0) return nullptr;
  return texture;
}

void CopyImageToTexture(DirectDrawSurface7* texture, MemoryImage* image, int32_t x, int32_t y,
                        int32_t pieceWidth, int32_t pieceHeight, int32_t format) {
  if (texture == nullptr) return;
  DDSURFACEDESC2 desc{};
  desc.dwSize = 124;
  if (D3DInterface::CheckResult(
          texture->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr), "Lock Texture"))
    return;
  // The part of the piece the image covers: at x = 256 in a 300-wide image with a 256 stride, w is
  // 44.
  int32_t w = std::min(pieceWidth, image->mWidth - x);
  int32_t h = std::min(pieceHeight, image->mHeight - y);
  auto* texels = static_cast<uint8_t*>(desc.lpSurface);
  const int32_t pitch = desc.lPitch;
  // A partial piece is zeroed over every row and the full pitch before the copy, so texels outside
  // the image are 0 and not stale memory.
  if (w < pieceWidth || h < pieceHeight)
    std::memset(texels, 0, static_cast<size_t>(pitch) * desc.dwHeight);
  // Never past the texture, whatever its size.
  w = std::min(w, static_cast<int32_t>(desc.dwWidth));
  h = std::min(h, static_cast<int32_t>(desc.dwHeight));
  if (w > 0 && h > 0) {
    const uint32_t* table = image->mColorTable;
    const uint8_t* indices = image->mColorIndices;
    // Indexed images are read through their colour table, and GetBits is called only for images
    // without one.
    const uint32_t* bits = table != nullptr ? nullptr : image->GetBits();
    // One loop per texel type, so the per-pixel work is the conversion alone.
    const auto rows = [&](auto* texel, auto convert) {
      using Texel = std::remove_pointer_t<decltype(texel)>;
      for (int32_t row = 0; row < h; ++row) {
        // Offset of the block's row in the image, which is stored row by row at mWidth per row.
        const size_t from = static_cast<size_t>(y + row) * image->mWidth + x;
        // Destination rows step by the surface pitch, which may be wider than w texels.
        auto* out = reinterpret_cast<Texel*>(texels + static_cast<ptrdiff_t>(row) * pitch);
        if (table != nullptr) {
          for (int32_t col = 0; col < w; ++col)
            out[col] = static_cast<Texel>(convert(table[indices[from + col]]));
        } else {
          for (int32_t col = 0; col < w; ++col)
            out[col] = static_cast<Texel>(convert(bits[from + col]));
        }
      }
    };
    switch (format) {
      case TEXTURE_FORMAT_PALETTE8:
        for (int32_t row = 0; row < h; ++row) {
          uint8_t* out = texels + static_cast<ptrdiff_t>(row) * pitch;
          // Raw indices are copied, for the surface's palette to map; an image without indices
          // gives index 0.
          if (indices != nullptr)
            std::memcpy(out, indices + static_cast<size_t>(y + row) * image->mWidth + x,
                        static_cast<size_t>(w));
          else
            std::memset(out, 0, static_cast<size_t>(w));
        }
        break;
      case TEXTURE_FORMAT_A4R4G4B4:
        rows(static_cast<uint16_t*>(nullptr), To4444);
        break;
      case TEXTURE_FORMAT_R5G6B5:
        rows(static_cast<uint16_t*>(nullptr), To565);
        break;
      default:
        // A8R8G8B8 and any other code copy the 32-bit ARGB value unchanged.
        rows(static_cast<uint32_t*>(nullptr), [](uint32_t c) { return c; });
        break;
    }
  }
  D3DInterface::CheckResult(texture->Unlock(nullptr), "Texture Unlock");
}

bool CopyTexturesToBits(MemoryImage* image) {
  TextureData* data = image->mTextureData;
  // The target bits must already exist; nothing is allocated here.
  if (data == nullptr || image->mBits == nullptr) return false;
  PALETTEENTRY palette[256] = {};
  // CreateTextures stored each colour's alpha in peFlags, so it is read back from there.
  if (data->mPalette != nullptr) data->mPalette->GetEntries(0, 0, 256, palette);
  for (int32_t row = 0; row < data->mTexPieceRows; ++row) {
    for (int32_t col = 0; col < data->mTexPieceCols; ++col) {
      const size_t index = static_cast<size_t>(row) * data->mTexPieceCols + col;
      // Stops at the first missing or unreadable piece, with the pieces before it already written
      // into the bits.
      if (index >= data->mTextures.size()) return false;
      const TexturePiece& piece = data->mTextures[index];
      if (piece.mTexture == nullptr) return false;
      DDSURFACEDESC2 desc{};
      desc.dwSize = 124;
      if (D3DInterface::CheckResult(
              piece.mTexture->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr),
              "Lock Texture"))
        return false;
      // Pieces start at multiples of the stride, not of each texture's own size.
      const int32_t x0 = col * data->mTexPieceWidth;
      const int32_t y0 = row * data->mTexPieceHeight;
      // Clipped by the rest of the image, the piece and the locked surface, so a 64-wide texture
      // holding 44 columns copies only those 44.
      const int32_t w =
          std::min({image->mWidth - x0, piece.mWidth, static_cast<int32_t>(desc.dwWidth)});
      const int32_t h =
          std::min({image->mHeight - y0, piece.mHeight, static_cast<int32_t>(desc.dwHeight)});
      const auto* texels = static_cast<const uint8_t*>(desc.lpSurface);
      for (int32_t y = 0; y < h; ++y) {
        const uint8_t* in = texels + static_cast<ptrdiff_t>(y) * desc.lPitch;
        uint32_t* out = image->mBits + static_cast<size_t>(y0 + y) * image->mWidth + x0;
        for (int32_t x = 0; x < w; ++x) {
          // The 16-bit formats widen through their From helpers, so a 4444 round trip loses the
          // low four bits of every channel.
          switch (data->mPixelFormat) {
            case TEXTURE_FORMAT_A4R4G4B4:
              out[x] = From4444(reinterpret_cast<const uint16_t*>(in)[x]);
              break;
            case TEXTURE_FORMAT_R5G6B5:
              out[x] = From565(reinterpret_cast<const uint16_t*>(in)[x]);
              break;
            case TEXTURE_FORMAT_PALETTE8: {
              const PALETTEENTRY& e = palette[in[x]];
              out[x] = static_cast<uint32_t>(e.peFlags) << 24 |
                       static_cast<uint32_t>(e.peRed) << 16 |
                       static_cast<uint32_t>(e.peGreen) << 8 | e.peBlue;
              break;
            }
            default:
              out[x] = reinterpret_cast<const uint32_t*>(in)[x];
              break;
          }
        }
      }
      D3DInterface::CheckResult(piece.mTexture->Unlock(nullptr), "Texture Unlock");
    }
  }
  return true;
}

TextureData::~TextureData() { ReleaseTextures(); }

// Frees every surface and the palette and zeroes mTexMemSize.
void TextureData::ReleaseTextures() {
  for (TexturePiece& piece : mTextures)
    if (piece.mTexture != nullptr) piece.mTexture->Release();
  mTextures.clear();
  mTexMemSize = 0;
  if (mPalette != nullptr) mPalette->Release();
  mPalette = nullptr;
}

void TextureData::CreateTextureDimensions(MemoryImage* image) {
  const int32_t width = image->mWidth, height = image->mHeight;
  const uint32_t flags = image->mTextureFlags;
  int32_t pw = width, ph = height;
  // The stride comes from the full image size and the flags, without forcing powers of two.
  D3DTextureSize(pw, ph, false, flags);
  int32_t cw = pw, ch = ph;
  // When the width is not a multiple of the stride, the last column gets a texture sized for the
  // remainder, rounded up to a power of two, with the stride as its height before that rounding;
  // the last row below works the same way.
  if (width % pw > 0) {
    cw = width % pw;
    ch = ph;
    D3DTextureSize(cw, ch, true, flags);
  }
  int32_t rw = pw, rh = ph;
  if (height % ph > 0) {
    rw = pw;
    rh = height % ph;
    D3DTextureSize(rw, rh, true, flags);
  }
  // The corner takes the last column's width and the last row's height.
  int32_t kw = cw, kh = rh;
  D3DTextureSize(kw, kh, true, flags);

  // E.g. a 300 x 200 image with limits that do not bind: the table gives 256 x 256, the last
  // column becomes 64 wide (from 44), the last row 256 high (from 200). That makes a grid of 2
  // columns and 1 row, with textures of 256 x 256 and 64 x 256.
  mTexPieceWidth = pw;
  mTexPieceHeight = ph;
  mTexPieceCols = (width + pw - 1) / pw;
  mTexPieceRows = (height + ph - 1) / ph;
  mTextures.assign(static_cast<size_t>(mTexPieceCols) * mTexPieceRows,
                   TexturePiece{nullptr, pw, ph});
  const auto at = [this](int32_t row, int32_t col) -> TexturePiece& {
    return mTextures[static_cast<size_t>(row) * mTexPieceCols + col];
  };
  // A zero width or height leaves no pieces, and this guard keeps row or column -1 from being
  // indexed.
  if (!mTextures.empty()) {
    // The last column is set first, then the whole last row, then the corner, so each later pass
    // overrides the earlier where they meet.
    for (int32_t row = 0; row < mTexPieceRows; ++row) {
      at(row, mTexPieceCols - 1).mWidth = cw;
      at(row, mTexPieceCols - 1).mHeight = ch;
    }
    for (int32_t col = 0; col < mTexPieceCols; ++col) {
      at(mTexPieceRows - 1, col).mWidth = rw;
      at(mTexPieceRows - 1, col).mHeight = rh;
    }
    at(mTexPieceRows - 1, mTexPieceCols - 1).mWidth = kw;
    at(mTexPieceRows - 1, mTexPieceCols - 1).mHeight = kh;
  }
  // The image size in strides: 300 / 256 gives about 1.17.
  mMaxTotalU = static_cast<float>(width) / static_cast<float>(pw);
  mMaxTotalV = static_cast<float>(height) / static_cast<float>(ph);
}

void TextureData::CreateTextures(MemoryImage* image, Direct3DDevice7* device, DirectDraw7* ddraw) {
  // Caches are freed and transparency refreshed first, so mHasTrans and mHasAlpha describe the
  // current pixels when the format is chosen.
  image->FreeSoftwareCaches();
  image->UpdateTransparency();

  int32_t format = TEXTURE_FORMAT_A8R8G8B8;
  // Opaque images take R5G6B5 when the device has it and the flags allow it; anything with
  // transparency or alpha starts at A8R8G8B8.
  if (!image->mHasTrans && !image->mHasAlpha &&
      (gSupportedTextureFormats & TEXTURE_FORMAT_R5G6B5) &&
      !(image->mTextureFlags & TEXTURE_FLAG_NO_565))
    format = TEXTURE_FORMAT_R5G6B5;
  DirectDrawPalette* palette = nullptr;
  // An indexed image takes the palette format when the device lists it.
  if (image->mColorIndices != nullptr && image->mColorTable != nullptr &&
      (gSupportedTextureFormats & TEXTURE_FORMAT_PALETTE8)) {
    PALETTEENTRY entries[256];
    for (int i = 0; i < 256; ++i) {
      const uint32_t c = image->mColorTable[i];
      entries[i].peRed = static_cast<uint8_t>(c >> 16);
      entries[i].peGreen = static_cast<uint8_t>(c >> 8);
      entries[i].peBlue = static_cast<uint8_t>(c);
      entries[i].peFlags = static_cast<uint8_t>(c >> 24);
    }
    // DDPCAPS_ALPHA makes the palette use each entry's peFlags byte as alpha.
    if (ddraw->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256 | DDPCAPS_ALPHA, entries, &palette,
                             nullptr) >= 0 &&
        palette != nullptr) {
      format = TEXTURE_FORMAT_PALETTE8;
    } else {
      // Palette alpha does not work here: never ask again in this process.
      palette = nullptr;
      gSupportedTextureFormats &= ~TEXTURE_FORMAT_PALETTE8;
    }
  }
  // Still A8R8G8B8 here: PREFER_4444 takes A4R4G4B4 when the device has it or lacks A8R8G8B8;
  // without the flag, A4R4G4B4 is used only when A8R8G8B8 is missing.
  if (format == TEXTURE_FORMAT_A8R8G8B8) {
    const bool has4444 = (gSupportedTextureFormats & TEXTURE_FORMAT_A4R4G4B4) != 0;
    const bool has8888 = (gSupportedTextureFormats & TEXTURE_FORMAT_A8R8G8B8) != 0;
    if (image->mTextureFlags & TEXTURE_FLAG_PREFER_4444) {
      if (has4444 || !has8888) format = TEXTURE_FORMAT_A4R4G4B4;
    } else if (!has8888) {
      format = TEXTURE_FORMAT_A4R4G4B4;
    }
  }

  bool createPieces = false;
  // Surfaces are rebuilt only when size, format or flags differ from the last upload; otherwise
  // the existing pieces are refilled in place.
  if (mWidth != image->mWidth || mHeight != image->mHeight || mPixelFormat != format ||
      mImageFlags != image->mTextureFlags) {
    ReleaseTextures();
    mPixelFormat = format;
    mImageFlags = image->mTextureFlags;
    CreateTextureDimensions(image);
    createPieces = true;
  }
  // A new palette replaces any old one, and its 1024 bytes (256 four-byte entries) are counted
  // only once. Existing pieces are switched to it because the loop below may not rebuild them.
  if (palette != nullptr) {
    if (mPalette != nullptr)
      mPalette->Release();
    else
      mTexMemSize += 1024;
    mPalette = palette;
    for (TexturePiece& piece : mTextures)
      if (piece.mTexture != nullptr) piece.mTexture->SetPalette(mPalette);
  }

  const int32_t bytesPerTexel = BytesPerTexel(format);
  size_t index = 0;
  // Walks the image in stride steps in the same row-major order as mTextures, so index names the
  // piece at (x, y).
  for (int32_t y = 0; y < image->mHeight; y += mTexPieceHeight) {
    for (int32_t x = 0; x < image->mWidth; x += mTexPieceWidth, ++index) {
      if (index >= mTextures.size()) break;
      TexturePiece& piece = mTextures[index];
      if (createPieces) {
        piece.mTexture = CreateTextureSurface(device, ddraw, piece.mWidth, piece.mHeight, format);
        if (piece.mTexture == nullptr) {
          // The format is set to none so the data counts as unusable and the next call sees a
          // format change and rebuilds; pieces made so far stay in mTextures for ReleaseTextures.
          mPixelFormat = TEXTURE_FORMAT_NONE;
          return;
        }
        if (mPalette != nullptr) piece.mTexture->SetPalette(mPalette);
        // A 64 x 256 piece in a 2-byte format adds 32768.
        mTexMemSize += piece.mWidth * piece.mHeight * bytesPerTexel;
      }
      CopyImageToTexture(piece.mTexture, image, x, y, mTexPieceWidth, mTexPieceHeight, format);
    }
  }
  // The record is stamped only after every piece succeeded.
  mWidth = image->mWidth;
  mHeight = image->mHeight;
  mBitsChangedCount = image->mChangeCount;
  mPixelFormat = format;
}

DirectDrawSurface7* TextureData::GetTexture(int32_t x, int32_t y, int32_t& width, int32_t& height,
                                            float& uLeft, float& vTop, float& uRight,
                                            float& vBottom) {
  // Row and column come from the stride, and dx, dy are the offset inside that piece; x and y must
  // lie in the uploaded image, since the index is not checked.
  const int32_t row = y / mTexPieceHeight, dy = y % mTexPieceHeight;
  const int32_t col = x / mTexPieceWidth, dx = x % mTexPieceWidth;
  const TexturePiece& piece = mTextures[static_cast<size_t>(row) * mTexPieceCols + col];
  // Cut at the texture's own size. E.g. stride 256, x = 300 and width 100 on a 64-wide last-column
  // piece: col 1, dx 44, right 64, width becomes 20, and u runs from 0.6875 to 1.0.
  const int32_t right = std::min(width + dx, piece.mWidth);
  const int32_t bottom = std::min(height + dy, piece.mHeight);
  width = right - dx;
  height = bottom - dy;
  // Divided by the texture's own size, not the stride, since edge pieces differ from it.
  uLeft = static_cast<float>(dx) / static_cast<float>(piece.mWidth);
  vTop = static_cast<float>(dy) / static_cast<float>(piece.mHeight);
  uRight = static_cast<float>(right) / static_cast<float>(piece.mWidth);
  vBottom = static_cast<float>(bottom) / static_cast<float>(piece.mHeight);
  return piece.mTexture;
}

bool TextureData::Covers(const Rect& srcRect) const {
  // Sums are taken in 64 bits so a large x plus width cannot overflow; a grid short of pieces, as
  // after a release or a failed creation, covers nothing.
  return srcRect.mX >= 0 && srcRect.mY >= 0 && int64_t{srcRect.mX} + srcRect.mWidth <= mWidth &&
         int64_t{srcRect.mY} + srcRect.mHeight <= mHeight &&
         mTextures.size() == static_cast<size_t>(mTexPieceCols) * mTexPieceRows;
}

} // namespace Kit

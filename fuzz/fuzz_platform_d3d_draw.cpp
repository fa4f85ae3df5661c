// Arbitrary bytes as states and one primitive for the software 3D device:
// blend factors, filter, culling, target format, primitive type and raw float
// bits for the vertices (NaN, infinities, huge values and slivers come for
// free). The viewport sits inside the target; the guard band around it and
// the padding past each row must stay untouched.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/backend.h"
#include "platform/d3d.h"
#include "platform/ddraw.h"

namespace {

using namespace platform;
using namespace platform::ddraw;
using namespace platform::d3d;

// Target surfaces are k_side by k_side pixels; the viewport below is inset from every edge of this
// square.
constexpr DWORD k_side = 40;
// Fill byte written over the whole target before drawing; any byte outside the viewport that no
// longer equals it was written where the device must not write.
constexpr std::uint8_t k_guard = 0xA5;

// Consumes the input front to back; past the end every read yields zero, so even an empty input
// gives a full set of states and simply no vertices.
class Reader {
public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::uint32_t word() {
    std::uint32_t v = 0;
    // Little-endian: bytes 01 02 followed by the end of input give 0x00000201.
    for (int i = 0; i < 4; ++i) v |= std::uint32_t(byte()) << (8 * i);
    return v;
  }
  float real() {
    const std::uint32_t bits = word();
    float v;
    // Reinterprets the raw bits, so NaN, infinities and denormals reach the device as they are.
    std::memcpy(&v, &bits, sizeof v);
    return v;
  }
  bool empty() const { return at_ >= size_; }

private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// Choice 0 is 32-bit 8-8-8 RGB, 1 is 16-bit 5-6-5, 2 is 16-bit 5-5-5; the caller passes options %
// 3.
DDPIXELFORMAT format(int choice) {
  DDPIXELFORMAT pf{};
  pf.dwSize = sizeof pf;
  pf.dwFlags = DDPF_RGB;
  pf.dwRGBBitCount = choice == 0 ? 32 : 16;
  pf.dwRBitMask = choice == 0 ? 0xFF0000 : choice == 1 ? 0xF800 : 0x7C00;
  pf.dwGBitMask = choice == 0 ? 0xFF00 : choice == 1 ? 0x07E0 : 0x03E0;
  pf.dwBBitMask = choice == 0 ? 0xFF : 0x001F;
  return pf;
}

// Code 0 gives 32 bits with an 8-bit alpha, any other code 16 bits with four bits per channel.
DDPIXELFORMAT texture_format(int code) {
  DDPIXELFORMAT pf{};
  pf.dwSize = sizeof pf;
  if (code == 0) {
    pf.dwFlags = DDPF_RGB | DDPF_ALPHAPIXELS;
    pf.dwRGBBitCount = 32;
    pf.dwRBitMask = 0xFF0000;
    pf.dwGBitMask = 0xFF00;
    pf.dwBBitMask = 0xFF;
    pf.dwRGBAlphaBitMask = 0xFF000000;
  } else {
    pf.dwFlags = DDPF_RGB | DDPF_ALPHAPIXELS;
    pf.dwRGBBitCount = 16;
    pf.dwRBitMask = 0xF00;
    pf.dwGBitMask = 0xF0;
    pf.dwBBitMask = 0xF;
    pf.dwRGBAlphaBitMask = 0xF000;
  }
  return pf;
}

// Aborts on failure, so every size and format the input can pick must be creatable.
DirectDrawSurface7* make(DirectDraw7* dd, DWORD w, DWORD h, DWORD caps, const DDPIXELFORMAT& pf) {
  DDSURFACEDESC2 d{};
  d.dwSize = sizeof d;
  d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
  d.dwWidth = w;
  d.dwHeight = h;
  d.ddsCaps.dwCaps = caps;
  d.ddpfPixelFormat = pf;
  DirectDrawSurface7* s = nullptr;
  if (dd->CreateSurface(&d, &s, nullptr) != DD_OK) std::abort();
  return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Created once on the headless backend and kept for every later input.
  static DirectDraw7* dd = [] {
    set_backend(Backend::headless);
    DirectDraw7* made = nullptr;
    const auto create =
        proc_cast<DirectDrawCreateExProc>(find_export(ddraw_exports(), "DirectDrawCreateEx"));
    if (create(nullptr, reinterpret_cast<void**>(&made), IID_IDirectDraw7, nullptr) != DD_OK)
      std::abort();
    return made;
  }();
  Reader in(data, size);
  const std::uint8_t options = in.byte();
  const std::uint8_t more = in.byte();
  DirectDrawSurface7* target =
      make(dd, k_side, k_side, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE, format(options % 3));
  // Width and height are 1, 2, 4 or 8 from two bits of more each, and bit 4 picks the format: more
  // = 0x1B gives an 8 by 4 texture in 16 bits.
  DirectDrawSurface7* texture =
      make(dd, 1u << (more % 4), 1u << ((more >> 2) % 4), DDSCAPS_TEXTURE,
           texture_format((more >> 4) & 1));

  DDSURFACEDESC2 d{};
  d.dwSize = sizeof d;
  if (target->Lock(nullptr, &d, DDLOCK_WAIT, nullptr) != DD_OK) std::abort();
  const std::size_t bytes = std::size_t(d.lPitch) * d.dwHeight;
  // Fills whole rows including the pitch padding past the visible width, so writes into the
  // padding are caught as well.
  std::memset(d.lpSurface, k_guard, bytes);
  target->Unlock(nullptr);
  if (texture->Lock(nullptr, &d, DDLOCK_WAIT, nullptr) != DD_OK) std::abort();
  // Texel bytes come straight from the input, zeros once it runs out.
  for (DWORD i = 0; i < std::size_t(d.lPitch) * d.dwHeight; ++i)
    static_cast<std::uint8_t*>(d.lpSurface)[i] = in.byte();
  texture->Unlock(nullptr);

  Direct3D7* d3d = nullptr;
  Direct3DDevice7* device = nullptr;
  if (dd->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&d3d)) != DD_OK) std::abort();
  if (d3d->CreateDevice(IID_IDirect3DHALDevice, target, &device) != DD_OK) std::abort();
  constexpr DWORD inset = 6;
  // Covers pixels 6 through 33 on each axis, leaving a six-pixel guard band.
  D3DVIEWPORT7 vp{inset, inset, k_side - 2 * inset, k_side - 2 * inset, 0, 1};
  if (device->SetViewport(&vp) != D3D_OK) std::abort();

  // Options bit 2 enables blending, bits 3-4 and 5-6 pick source and destination factors, bit 7
  // the magnify filter and bit 1 whether the texture is bound; more supplies culling (1 to 3 from
  // its top three bits), the alpha op and the minify filter, reusing bits 6 and 7.
  const DWORD blends[] = {D3DBLEND_ZERO, D3DBLEND_ONE, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA};
  device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, (options >> 2) & 1);
  device->SetRenderState(D3DRENDERSTATE_SRCBLEND, blends[(options >> 3) & 3]);
  device->SetRenderState(D3DRENDERSTATE_DESTBLEND, blends[(options >> 5) & 3]);
  device->SetRenderState(D3DRENDERSTATE_CULLMODE, 1 + (more >> 5) % 3);
  device->SetTextureStageState(0, D3DTSS_MAGFILTER, (options >> 7) ? D3DTFG_LINEAR : D3DTFG_POINT);
  device->SetTextureStageState(0, D3DTSS_MINFILTER, (more >> 7) ? D3DTFN_LINEAR : D3DTFN_POINT);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, (more & 0x40) ? D3DTOP_MODULATE : D3DTOP_SELECTARG1);
  if (options & 2) device->SetTexture(0, texture);

  const D3DPRIMITIVETYPE types[] = {D3DPT_TRIANGLESTRIP, D3DPT_TRIANGLEFAN, D3DPT_TRIANGLELIST,
                                    D3DPT_LINESTRIP};
  const D3DPRIMITIVETYPE type = types[in.byte() % 4];
  std::vector<D3DTLVERTEX> vertices;
  // Each vertex takes 20 input bytes; one cut short by the end gets zeros for the rest, and at
  // most 300 are kept.
  while (!in.empty() && vertices.size() < 300) {
    D3DTLVERTEX v{};
    v.sx = in.real();
    v.sy = in.real();
    v.rhw = 1;
    v.color = in.word();
    v.tu = in.real();
    v.tv = in.real();
    vertices.push_back(v);
  }
  // Drops a trailing incomplete triangle; the other types are drawn with whatever count they have,
  // from three upward.
  if (type == D3DPT_TRIANGLELIST) vertices.resize(vertices.size() / 3 * 3);
  if (vertices.size() >= 3)
    device->DrawPrimitive(type, D3DFVF_TLVERTEX, vertices.data(), DWORD(vertices.size()), 0);
  // Unbinds the texture before the check and the releases that follow.
  device->SetTexture(0, nullptr);

  if (target->Lock(nullptr, &d, DDLOCK_WAIT, nullptr) != DD_OK) std::abort();
  const int bpp = int(d.ddpfPixelFormat.dwRGBBitCount / 8);
  for (DWORD y = 0; y < d.dwHeight; ++y) {
    const auto* row = static_cast<const std::uint8_t*>(d.lpSurface) + std::ptrdiff_t(y) * d.lPitch;
    for (DWORD b = 0; b < DWORD(d.lPitch); ++b) {
      // x is the pixel a byte belongs to; padding bytes get x of k_side or more and so count as
      // outside. In 16 bits, byte 11 is pixel 5 (outside) and byte 12 pixel 6 (inside).
      const DWORD x = b / DWORD(bpp);
      const bool inside = y >= inset && y < k_side - inset && x >= inset && x < k_side - inset;
      if (!inside && row[b] != k_guard) std::abort();
    }
  }
  target->Unlock(nullptr);
  device->Release();
  d3d->Release();
  texture->Release();
  target->Release();
  return 0;
}

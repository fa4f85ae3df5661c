// The software 3D device on one core, into an 800 x 600 target with the
// renderer's states (SRCALPHA / INVSRCALPHA, alpha modulated, point
// filtering unless linear is asked): textured quads of opaque texels (goal
// 1,000 Mpixel/s), of translucent texels (400), rotated and linearly
// filtered (100), and 1,000 sprites of 64 x 64 a frame (400); RGB565
// targets at least half of each. Pixels per second show as items/s. Then
// system-font text: measuring a 40-character line (goal 5 us) and drawing
// it (30 us).

#include <benchmark/benchmark.h>

#include "platform/backend.h"
#include "platform/d3d.h"
#include "platform/ddraw.h"
#include "platform/gdi.h"
#include "support/DirectDraw.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using namespace platform;
using namespace platform::ddraw;
using namespace platform::d3d;

// Every benchmark here renders into an 800 x 600 target, and the pixel counts given to
// SetItemsProcessed are built from these two values.
constexpr DWORD k_width = 800;
constexpr DWORD k_height = 600;

// Benchmarks pass 32 or 16 as their argument, and any value other than 32 gives RGB565.
DDPIXELFORMAT target_format(int bits) {
  return bits == 32 ? testsupport::xrgb8888() : testsupport::rgb565();
}

// Owns one headless DirectDraw object, its Direct3D interface, one render target, one device on
// that target and every texture made through texture(); the destructor releases all of them.
struct World {
  DirectDraw7* dd = nullptr;
  Direct3D7* d3d = nullptr;
  DirectDrawSurface7* target = nullptr;
  Direct3DDevice7* device = nullptr;
  std::vector<DirectDrawSurface7*> textures;

  explicit World(int bits) {
    // The backend is set before DirectDrawCreateEx is looked up and called, so all the objects are
    // created on the headless platform.
    set_backend(Backend::headless);
    const auto create =
        proc_cast<DirectDrawCreateExProc>(find_export(ddraw_exports(), "DirectDrawCreateEx"));
    // If any creation step fails, the process aborts instead of timing a half-built world.
    if (create(nullptr, reinterpret_cast<void**>(&dd), IID_IDirectDraw7, nullptr) != DD_OK)
      std::abort();
    if (dd->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&d3d)) != DD_OK) std::abort();
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    d.dwWidth = k_width;
    d.dwHeight = k_height;
    d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
    d.ddpfPixelFormat = target_format(bits);
    if (dd->CreateSurface(&d, &target, nullptr) != DD_OK) std::abort();
    if (d3d->CreateDevice(IID_IDirect3DHALDevice, target, &device) != D3D_OK) std::abort();
    // Standard alpha blending gives result = src * srcAlpha + dst * (1 - srcAlpha), so a texel
    // with alpha 0x80 lets about half of the target show through.
    device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    // Vertices are white, so modulating alpha passes each texel's alpha through unchanged.
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    // One scene spans the World's whole lifetime: every DrawPrimitive in a benchmark falls inside
    // it, and EndScene runs in the destructor.
    device->BeginScene();
  }
  ~World() {
    device->EndScene();
    // Stage 0 is cleared before the device and the textures are released.
    device->SetTexture(0, nullptr);
    device->Release();
    d3d->Release();
    for (auto* t : textures) t->Release();
    target->Release();
    dd->Release();
  }

  // An A8R8G8B8 texture; `alpha(x, y)` gives each texel's alpha.
  template <class F>
  DirectDrawSurface7* texture(DWORD side, F alpha) {
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    d.dwWidth = d.dwHeight = side;
    d.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
    d.ddpfPixelFormat.dwSize = sizeof d.ddpfPixelFormat;
    // 32-bit ARGB layout: alpha in the top byte, then red, green and blue.
    d.ddpfPixelFormat.dwFlags = DDPF_RGB | DDPF_ALPHAPIXELS;
    d.ddpfPixelFormat.dwRGBBitCount = 32;
    d.ddpfPixelFormat.dwRBitMask = 0xFF0000;
    d.ddpfPixelFormat.dwGBitMask = 0xFF00;
    d.ddpfPixelFormat.dwBBitMask = 0xFF;
    d.ddpfPixelFormat.dwRGBAlphaBitMask = 0xFF000000;
    DirectDrawSurface7* t = nullptr;
    if (dd->CreateSurface(&d, &t, nullptr) != DD_OK) std::abort();
    // Lock refills d, including lpSurface and lPitch. Rows are stepped by lPitch rather than side
    // * 4 because a surface row may be padded.
    if (t->Lock(nullptr, &d, DDLOCK_WAIT, nullptr) != DD_OK) std::abort();
    for (DWORD y = 0; y < side; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(d.lpSurface) +
                                                   std::ptrdiff_t(y) * d.lPitch);
      for (DWORD x = 0; x < side; ++x)
        row[x] = (std::uint32_t(alpha(x, y)) << 24) | ((x * 7) & 0xFF) << 16 |
                 ((y * 5) & 0xFF) << 8 | ((x ^ y) & 0xFF);
    }
    t->Unlock(nullptr);
    // Recorded here so the destructor releases it.
    textures.push_back(t);
    return t;
  }

  void quad(float x, float y, float w, float h) {
    // Screen-space vertices with rhw 1 and white diffuse colour, ordered top-left, bottom-left,
    // top-right, bottom-right so the strip's two triangles cover the rectangle. The half-pixel
    // shift puts texel centres on pixel centres, so point sampling at 1:1 maps one texel to each
    // pixel.
    D3DTLVERTEX v[4] = {{x - 0.5f, y - 0.5f, 0, 1, 0xFFFFFFFF, 0, 0, 0},
                        {x - 0.5f, y + h - 0.5f, 0, 1, 0xFFFFFFFF, 0, 0, 1},
                        {x + w - 0.5f, y - 0.5f, 0, 1, 0xFFFFFFFF, 0, 1, 0},
                        {x + w - 0.5f, y + h - 0.5f, 0, 1, 0xFFFFFFFF, 0, 1, 1}};
    device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, v, 4, 0);
  }
};

// Quads of 256 x 256 texels laid over the whole target.
void covered(benchmark::State& state, int bits, int alpha) {
  World w(bits);
  w.device->SetTexture(0, w.texture(256, [&](DWORD, DWORD) { return alpha; }));
  for (auto _ : state) {
    // Tiles start at 0, 256, 512 and 768 across and at 0, 256 and 512 down, giving 12 quads. The
    // right column and bottom row run past the edge and are clipped, so only the 800 x 600 =
    // 480,000 covered pixels are counted.
    for (DWORD y = 0; y < k_height; y += 256)
      for (DWORD x = 0; x < k_width; x += 256) w.quad(float(x), float(y), 256, 256);
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(k_width) * k_height);
}

// With alpha 255 the blend keeps only the texel; with 0x80 the texel is mixed about half and half
// with the target.
void BM_OpaqueQuads(benchmark::State& state) { covered(state, int(state.range(0)), 255); }
void BM_TranslucentQuads(benchmark::State& state) { covered(state, int(state.range(0)), 0x80); }

void BM_RotatedLinear(benchmark::State& state) {
  World w(int(state.range(0)));
  w.device->SetTexture(0, w.texture(256, [](DWORD, DWORD) { return 255; }));
  // Linear filtering in both directions replaces point sampling for this benchmark only, because
  // each run builds a fresh World.
  w.device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
  w.device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
  // A 400 x 400 square turned by 30 degrees about the target's centre.
  const float c = std::cos(0.5236f), s = std::sin(0.5236f), half = 200;
  D3DTLVERTEX v[4];
  // Each row holds a unit corner's x and y followed by its texture u and v, in the same strip
  // order that quad() uses.
  const float corners[4][4] = {{-1, -1, 0, 0}, {-1, 1, 0, 1}, {1, -1, 1, 0}, {1, 1, 1, 1}};
  for (int i = 0; i < 4; ++i) {
    const float lx = corners[i][0] * half, ly = corners[i][1] * half;
    // Rotation about (400, 300): corner (-1, -1) lands near (326.8, 26.8), and all four corners
    // stay between y 26.8 and 573.2, so nothing is clipped.
    v[i] = D3DTLVERTEX{400 + lx * c - ly * s, 300 + lx * s + ly * c, 0, 1, 0xFFFFFFFF, 0,
                       corners[i][2],         corners[i][3]};
  }
  for (auto _ : state) w.device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, v, 4, 0);
  // Rotation preserves area, so the square still covers 400 x 400 = 160,000 pixels.
  state.SetItemsProcessed(state.iterations() * 400 * 400);
}

void BM_Sprites(benchmark::State& state) {
  World w(int(state.range(0)));
  // A round sprite: opaque inside, clear outside, a soft rim.
  w.device->SetTexture(0, w.texture(64, [](DWORD x, DWORD y) {
    const float dx = float(x) - 31.5f, dy = float(y) - 31.5f;
    const float d = std::sqrt(dx * dx + dy * dy);
    // Texels closer than 28 to the centre are opaque, those between 28 and 31 fade linearly
    // (distance 29.5 gives alpha 127), and the rest are clear.
    return d < 28 ? 255 : d < 31 ? int((31 - d) * 85) : 0;
  }));
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i)
      w.quad(float((i * 37) % (k_width - 64)), float((i * 53) % (k_height - 64)), 64, 64);
  }
  // Each iteration counts 1000 * 64 * 64 = 4,096,000 pixels, clear texels included.
  state.SetItemsProcessed(state.iterations() * 1000 * 64 * 64);
}

// Each benchmark runs once per target depth, 32 and then 16.
BENCHMARK(BM_OpaqueQuads)->Arg(32)->Arg(16);
BENCHMARK(BM_TranslucentQuads)->Arg(32)->Arg(16);
BENCHMARK(BM_RotatedLinear)->Arg(32)->Arg(16);
BENCHMARK(BM_Sprites)->Arg(32)->Arg(16);

const char k_line[] = "The quick brown fox jumps over the dog 42";

void BM_MeasureLine(benchmark::State& state) {
  gdi::HDC dc = gdi::GetDC(nullptr);
  // In Win32 font creation, a negative height asks for a 16-unit character height rather than a
  // cell height, and weight 400 is normal.
  gdi::HFONT font = gdi::CreateFontA(-16, 0, 0, 0, 400, 0, 0, 0, 0, 4, 0, 4, 0, "Tahoma");
  gdi::SelectObject(dc, font);
  char text[sizeof k_line];
  std::memcpy(text, k_line, sizeof k_line);
  for (auto _ : state) {
    gdi::RECT r{0, 0, 0, 0};
    // The count of 40 stops one short of the 41-character line, leaving out the final '2'.
    // DT_CALCRECT only measures, filling r without drawing.
    gdi::DrawTextExA(dc, text, 40, &r, gdi::DT_CALCRECT | gdi::DT_NOPREFIX, nullptr);
    benchmark::DoNotOptimize(r.right);
  }
  gdi::ReleaseDC(nullptr, dc);
  gdi::DeleteObject(font);
}

void BM_DrawLine(benchmark::State& state) {
  // 800 x 600 pixels at 32 bits each, so a row spans 3200 bytes, matching the pitch set below.
  std::vector<std::uint32_t> pixels(k_width * k_height);
  gdi::DeviceContext dc;
  dc.pixels.bits = reinterpret_cast<std::uint8_t*>(pixels.data());
  dc.pixels.pitch = k_width * 4;
  dc.pixels.width = k_width;
  dc.pixels.height = k_height;
  dc.pixels.bits_per_pixel = 32;
  dc.pixels.red_mask = 0xFF0000;
  dc.pixels.green_mask = 0xFF00;
  dc.pixels.blue_mask = 0xFF;
  gdi::HFONT font = gdi::CreateFontA(-16, 0, 0, 0, 400, 0, 0, 0, 0, 4, 0, 4, 0, "Tahoma");
  gdi::SelectObject(&dc, font);
  // Transparent mode writes only the glyph pixels, and they are drawn in white.
  gdi::SetBkMode(&dc, gdi::TRANSPARENT);
  gdi::SetTextColor(&dc, 0xFFFFFF);
  // Uses the same 40-character count as BM_MeasureLine, drawing at (10, 10) over the same pixels
  // on every iteration.
  for (auto _ : state) gdi::TextOutA(&dc, 10, 10, k_line, 40);
  gdi::DeleteObject(font);
}

BENCHMARK(BM_MeasureLine);
BENCHMARK(BM_DrawLine);

} // namespace

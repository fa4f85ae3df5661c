// The DirectDraw blitter on one core at 800 x 600: plain copies in XRGB8888
// and RGB565 (goal: 1,000 Mpixel/s or more), keyed copies (500), nearest
// stretches from 640 x 480 (300), and a headless present of a whole frame
// onto the primary (0.5 ms or less). Pixels per second show as items/s.

#include <benchmark/benchmark.h>

#include "platform/backend.h"
#include "platform/ddraw.h"
#include "platform/headless/desktop_control.h"
#include "support/DirectDraw.h"

#include <cstdlib>
#include <cstring>

namespace {

using namespace platform;
using namespace platform::ddraw;

// Destination size for every blit; items are counted from it.
constexpr DWORD k_width = 800;
constexpr DWORD k_height = 600;

DDPIXELFORMAT format(int bits) {
  return bits == 32 ? testsupport::xrgb8888() : testsupport::rgb565();
}

// Owns only the DirectDraw object; each surface made by surface() is released by its caller.
struct World {
  DirectDraw7* dd = nullptr;

  World() {
    set_backend(Backend::headless);
    const auto create =
        proc_cast<DirectDrawCreateExProc>(find_export(ddraw_exports(), "DirectDrawCreateEx"));
    if (create(nullptr, reinterpret_cast<void**>(&dd), IID_IDirectDraw7, nullptr) != DD_OK)
      std::abort();
  }
  ~World() { dd->Release(); }

  // A surface filled with a pattern in which one pixel in four is the key 0.
  DirectDrawSurface7* surface(DWORD width, DWORD height, int bits) {
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    d.dwWidth = width;
    d.dwHeight = height;
    d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    d.ddpfPixelFormat = format(bits);
    DirectDrawSurface7* s = nullptr;
    if (dd->CreateSurface(&d, &s, nullptr) != DD_OK) std::abort();
    if (s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr) != DD_OK) std::abort();
    for (DWORD y = 0; y < height; ++y) {
      auto* row = static_cast<std::uint8_t*>(d.lpSurface) + std::ptrdiff_t(y) * d.lPitch;
      for (DWORD x = 0; x < width; ++x) {
        // Pixels where (x + y) % 4 == 0, such as (0, 0) and (3, 1), get the key. Every other pixel
        // gets (x * 7 + y * 13) | 1, and the | 1 keeps v from being 0.
        const std::uint32_t v = (x + y) % 4 ? (x * 7 + y * 13) | 1 : 0;
        // Only the first bits / 8 bytes of v are copied for each pixel.
        std::memcpy(row + x * DWORD(bits / 8), &v, std::size_t(bits / 8));
      }
    }
    s->Unlock(nullptr);
    // Low and high key are both 0, so pixel value 0 alone is transparent. The key applies only
    // when Blt is passed DDBLT_KEYSRC.
    DDCOLORKEY key{0, 0};
    s->SetColorKey(DDCKEY_SRCBLT, &key);
    return s;
  }
};

// Null rectangles blit the whole source onto the whole destination, so a 640 x 480 source is
// stretched by 1.25 to fill 800 x 600.
void blit(benchmark::State& state, int bits, DWORD source_width, DWORD source_height, DWORD flags) {
  World w;
  DirectDrawSurface7* src = w.surface(source_width, source_height, bits);
  DirectDrawSurface7* dst = w.surface(k_width, k_height, bits);
  for (auto _ : state) {
    if (dst->Blt(nullptr, src, nullptr, flags, nullptr) != DD_OK) std::abort();
    // Makes the compiler treat the blit's memory writes as observed.
    benchmark::ClobberMemory();
  }
  // Destination pixels are counted, 480,000 per iteration, including for the stretches.
  state.SetItemsProcessed(state.iterations() * std::int64_t(k_width * k_height));
  src->Release();
  dst->Release();
}

void BM_CopyXrgb8888(benchmark::State& s) { blit(s, 32, k_width, k_height, DDBLT_WAIT); }
void BM_CopyRgb565(benchmark::State& s) { blit(s, 16, k_width, k_height, DDBLT_WAIT); }
void BM_KeyedXrgb8888(benchmark::State& s) {
  blit(s, 32, k_width, k_height, DDBLT_WAIT | DDBLT_KEYSRC);
}
void BM_KeyedRgb565(benchmark::State& s) {
  blit(s, 16, k_width, k_height, DDBLT_WAIT | DDBLT_KEYSRC);
}
void BM_StretchXrgb8888(benchmark::State& s) { blit(s, 32, 640, 480, DDBLT_WAIT); }
void BM_StretchRgb565(benchmark::State& s) { blit(s, 16, 640, 480, DDBLT_WAIT); }

// A windowed frame onto the primary of an 800 x 600 desktop, shown at once.
void BM_HeadlessPresent(benchmark::State& state) {
  const int bits = int(state.range(0));
  // The desktop mode is set before World creates DirectDraw and the primary, and it is reset at
  // the end so later benchmarks start from the default.
  headless::set_desktop_mode(bits == 32 ? desktop::mode_xrgb8888(k_width, k_height, 60)
                                        : desktop::mode_rgb565(k_width, k_height, 60));
  World w;
  // Declared static so the address used as the window handle stays valid after the call;
  // DDSCL_NORMAL makes the program windowed.
  static int window;
  w.dd->SetCooperativeLevel(&window, DDSCL_NORMAL);
  DDSURFACEDESC2 d{};
  d.dwSize = sizeof d;
  d.dwFlags = DDSD_CAPS;
  d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  DirectDrawSurface7* primary = nullptr;
  if (w.dd->CreateSurface(&d, &primary, nullptr) != DD_OK) std::abort();
  // The frame uses the same depth as the desktop mode chosen above.
  DirectDrawSurface7* frame = w.surface(k_width, k_height, bits);
  for (auto _ : state) {
    if (primary->Blt(nullptr, frame, nullptr, DDBLT_WAIT, nullptr) != DD_OK) std::abort();
  }
  frame->Release();
  primary->Release();
  headless::reset_desktop_mode();
}

BENCHMARK(BM_CopyXrgb8888);
BENCHMARK(BM_CopyRgb565);
BENCHMARK(BM_KeyedXrgb8888);
BENCHMARK(BM_KeyedRgb565);
BENCHMARK(BM_StretchXrgb8888);
BENCHMARK(BM_StretchRgb565);
// No items are counted here; time per present is reported in microseconds.
BENCHMARK(BM_HeadlessPresent)->Arg(32)->Arg(16)->Unit(benchmark::kMicrosecond);

} // namespace

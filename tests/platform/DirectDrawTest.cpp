/*
 * Tests the headless DirectDraw layer through its exported entry points and interfaces: surface
 * creation rules, locks, DCs, blits, flips, clippers, palettes, display modes, injected failures
 * and the call log. Each test runs in a fixture that first resets the headless desktop, export
 * table, screen, video memory budget, call counters and injected failures, then creates a fresh
 * IDirectDraw7 device. Surfaces made through the fixture's helpers are recorded and released in
 * TearDown, which then requires that no DirectDraw object is still alive and that no call reached
 * an already released object. Tests that hand-release a recorded surface must remove it from that
 * record first.
 */
#include <gtest/gtest.h>

#include "platform/ddraw.h"
#include "platform/headless/ddraw_control.h"
#include "platform/headless/desktop_control.h"
#include "platform/headless/modules_control.h"
#include "platform/headless/faults.h"
#include "platform/headless/screen.h"
#include "support/DirectDraw.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace platform;
using namespace platform::ddraw;
using namespace testsupport;

namespace {

// Serves as a window handle: the address of a function-local static is non-null and the same on
// every call, so cooperative-level and clipper calls always see one consistent window.
HWND test_window() {
  static int window;
  return &window;
}

class DirectDrawTest : public ::testing::Test {
protected:
  // Resets every piece of headless state before creating the device, so the device sees the
  // default desktop mode, all exports and a 256 MiB budget (256 << 20 = 268435456 bytes) no matter
  // what an earlier test changed.
  void SetUp() override {
    headless::reset_desktop_mode();
    headless::restore_exports();
    headless::reset_screen();
    headless::set_video_memory_budget(256ull << 20);
    headless::reset_ddraw_calls_on_released_objects();
    faults::clear();
    dd_ = create();
    ASSERT_NE(dd_, nullptr);
  }

  // Clears injected failures first so that the Release calls below cannot be failed by them.
  // Surfaces are released newest first and before the device; the two checks then require every
  // object, including ones a test made itself, to have been released exactly down to zero without
  // further use.
  void TearDown() override {
    faults::clear();
    for (auto it = held_.rbegin(); it != held_.rend(); ++it) (*it)->Release();
    if (dd_) dd_->Release();
    headless::reset_desktop_mode();
    EXPECT_EQ(headless::ddraw_live_objects().total(), 0);
    EXPECT_EQ(headless::ddraw_calls_on_released_objects(), 0);
  }

  // Looks DirectDrawCreateEx up in the export table rather than calling it directly, so the same
  // path a client would take through the module's exports is tested; on failure the EXPECT records
  // it and the pointer is returned as left.
  static DirectDraw7* create() {
    const auto create_ex =
        proc_cast<DirectDrawCreateExProc>(find_export(ddraw_exports(), "DirectDrawCreateEx"));
    DirectDraw7* dd = nullptr;
    EXPECT_EQ(create_ex(nullptr, reinterpret_cast<void**>(&dd), IID_IDirectDraw7, nullptr), DD_OK);
    return dd;
  }

  // The description is taken by value so callers' descriptions stay untouched. It creates on the
  // given device or the fixture's, checks that success and a non-null surface go together, records
  // any surface for TearDown and writes the result, null on failure, to out when given.
  HRESULT try_make(DDSURFACEDESC2 d, DirectDrawSurface7** out = nullptr,
                   DirectDraw7* dd = nullptr) {
    DirectDrawSurface7* s = nullptr;
    const HRESULT hr = (dd ? dd : dd_)->CreateSurface(&d, &s, nullptr);
    EXPECT_EQ(hr == DD_OK, s != nullptr);
    if (s) held_.push_back(s);
    if (out) *out = s;
    return hr;
  }

  // Wraps try_make for surfaces the test needs to exist: a failed creation is reported and null is
  // returned.
  DirectDrawSurface7* make(DDSURFACEDESC2 d) {
    DirectDrawSurface7* s = nullptr;
    EXPECT_EQ(try_make(d, &s), DD_OK);
    return s;
  }

  // The format parameter is a copy, so its address stays valid for the whole offscreen call that
  // reads it.
  DirectDrawSurface7* make(DWORD width, DWORD height, DDPIXELFORMAT format) {
    return make(offscreen(width, height, &format));
  }

  // A primary surface needs a cooperative level, so the normal windowed level is set on the
  // fixture's device before creating one.
  DirectDrawSurface7* windowed_primary() {
    EXPECT_EQ(dd_->SetCooperativeLevel(test_window(), DDSCL_NORMAL), DD_OK);
    return make(primary_desc());
  }

  // The device made in SetUp; TearDown releases it after the recorded surfaces.
  DirectDraw7* dd_ = nullptr;
  // Every surface made through try_make, in creation order; a test that releases one itself must
  // erase it here or TearDown would release it a second time.
  std::vector<DirectDrawSurface7*> held_;
};

// Reads the pitch through GetSurfaceDesc rather than Lock, so it can be compared with what a lock
// reported.
DWORD pitch_of(DirectDrawSurface7* s) {
  DDSURFACEDESC2 d{};
  d.dwSize = sizeof d;
  EXPECT_EQ(s->GetSurfaceDesc(&d), DD_OK);
  return DWORD(d.lPitch);
}

// Each row gives the bytes one row of pixels needs, width times bytes per pixel; for example 100
// pixels of 16 bits need 200 bytes. The pitch must be a multiple of 4 and strictly larger than
// that, so every case expects some padding.
TEST_F(DirectDrawTest, PitchesAreWholeWordsWiderThanTheRowAndStayPut) {
  const struct {
    DWORD width;
    DDPIXELFORMAT format;
    DWORD row_bytes;
  } cases[] = {{100, rgb565(), 200},   {1, rgb565(), 2},    {64, rgb555(), 128},
               {100, xrgb8888(), 400}, {3, xrgb8888(), 12}, {800, xrgb8888(), 3200}};
  for (const auto& c : cases) {
    DirectDrawSurface7* s = make(c.width, 5, c.format);
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    ASSERT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    // Width is streamed into each message so a failure names the case it came from.
    EXPECT_EQ(d.lPitch % 4, 0) << c.width;
    EXPECT_GT(DWORD(d.lPitch), c.row_bytes) << c.width;
    EXPECT_EQ(d.dwWidth, c.width);
    EXPECT_NE(d.lpSurface, nullptr);
    EXPECT_EQ(s->Unlock(nullptr), DD_OK);
    // After unlocking, GetSurfaceDesc must report the same pitch the lock did, so the layout does
    // not change between calls.
    EXPECT_EQ(pitch_of(s), DWORD(d.lPitch));
  }
}

// Rows run in order and share one surface, one description and one DC handle, so each expected
// result depends on the state the rows before it left behind.
TEST_F(DirectDrawTest, LocksBlitsAndDcsTurnEachOtherAwayWhileOneIsOut) {
  DirectDrawSurface7* s = make(100, 50, rgb565());
  DirectDrawSurface7* other = make(100, 50, rgb565());
  DDSURFACEDESC2 d{};
  d.dwSize = sizeof d;
  HDC dc = nullptr;
  const struct {
    const char* step;
    std::function<HRESULT()> call;
    HRESULT expected;
  } steps[] = {
      {"unlock before any lock", [&] { return s->Unlock(nullptr); }, DDERR_NOTLOCKED},
      {"lock", [&] { return s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr); }, DD_OK},
      {"lock again", [&] { return s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr); }, DDERR_SURFACEBUSY},
      {"blit onto it", [&] { return s->Blt(nullptr, other, nullptr, DDBLT_WAIT, nullptr); },
       DDERR_SURFACEBUSY},
      {"blit from it", [&] { return other->Blt(nullptr, s, nullptr, DDBLT_WAIT, nullptr); },
       DDERR_SURFACEBUSY},
      {"its DC", [&] { return s->GetDC(&dc); }, DDERR_SURFACEBUSY},
      {"unlock", [&] { return s->Unlock(nullptr); }, DD_OK},
      {"unlock again", [&] { return s->Unlock(nullptr); }, DDERR_NOTLOCKED},
      {"a rectangle lock",
       [&] {
         // A lock on part of the surface is refused as a bad parameter, so only whole-surface
         // locks are accepted.
         RECT r = rect(0, 0, 10, 10);
         return s->Lock(&r, &d, DDLOCK_WAIT, nullptr);
       },
       DDERR_INVALIDPARAMS},
      {"release a DC never taken", [&] { return s->ReleaseDC(dc); }, DDERR_NODC},
      {"its DC", [&] { return s->GetDC(&dc); }, DD_OK},
      {"its DC again", [&] { return s->GetDC(&dc); }, DDERR_DCALREADYCREATED},
      {"lock with the DC out", [&] { return s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr); },
       DDERR_SURFACEBUSY},
      {"blit with the DC out", [&] { return s->Blt(nullptr, other, nullptr, DDBLT_WAIT, nullptr); },
       DDERR_SURFACEBUSY},
      {"release the DC", [&] { return s->ReleaseDC(dc); }, DD_OK},
      {"blit", [&] { return s->Blt(nullptr, other, nullptr, DDBLT_WAIT, nullptr); }, DD_OK},
      {"lock", [&] { return s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr); }, DD_OK},
      {"unlock", [&] { return s->Unlock(nullptr); }, DD_OK},
  };
  // All rows run even after a mismatch, and the row's name identifies which step went wrong.
  for (const auto& step : steps) EXPECT_EQ(step.call(), step.expected) << step.step;
}

// The DC exposes the surface's own pixels: its layout is checked against the surface, a pixel is
// written through it and then read back through the surface after ReleaseDC.
TEST_F(DirectDrawTest, TheDcDrawsIntoTheSurfacesOwnMemory) {
  DirectDrawSurface7* s = make(10, 4, xrgb8888());
  HDC dc = nullptr;
  ASSERT_EQ(s->GetDC(&dc), DD_OK);
  const gdi::DeviceContext::Pixels& p = dc->pixels;
  EXPECT_EQ(p.width, 10);
  EXPECT_EQ(p.height, 4);
  EXPECT_EQ(p.bits_per_pixel, 32);
  EXPECT_EQ(p.red_mask, 0xFF0000u);
  EXPECT_EQ(DWORD(p.pitch), pitch_of(s));
  const std::uint32_t red = 0xFF0000;
  // Writes pixel (7, 3): three rows down by pitch, then 7 pixels of 4 bytes across.
  std::memcpy(p.bits + 3 * p.pitch + 7 * 4, &red, 4);
  ASSERT_EQ(s->ReleaseDC(dc), DD_OK);
  // read_pixels packs rows without padding, so pixel (7, 3) of a 10-wide surface sits at index 3 *
  // 10 + 7 = 37.
  EXPECT_EQ(read_pixels(s)[3 * 10 + 7], red);

  // An 8-bit palette-indexed texture can be created, but no DC is given for it.
  DDPIXELFORMAT pal8 = pixel_format(DDPF_RGB | DDPF_PALETTEINDEXED8, 8, 0, 0, 0);
  DirectDrawSurface7* indexed = make(offscreen(8, 8, &pal8, DDSCAPS_TEXTURE));
  EXPECT_EQ(indexed->GetDC(&dc), DDERR_CANTCREATEDC);
}

// Each description is refused with its own error before any memory is taken, and the last row
// shows the largest accepted side, 16384, is fine.
TEST_F(DirectDrawTest, CreationRefusesBadSizesCapsAndFormatsBeforeAllocating) {
  DDPIXELFORMAT rgb24 = pixel_format(DDPF_RGB, 24, 0xFF0000, 0xFF00, 0xFF);
  DDPIXELFORMAT odd16 = pixel_format(DDPF_RGB, 16, 0x001F, 0x07E0, 0xF800);
  DDPIXELFORMAT pf565 = rgb565();
  DDSURFACEDESC2 no_width = offscreen(10, 10);
  // Clearing the width flag leaves a height but no width, which is refused like a zero size.
  no_width.dwFlags &= ~DDSD_WIDTH;
  DDSURFACEDESC2 client_memory = offscreen(10, 10);
  client_memory.dwFlags |= DDSD_LPSURFACE;
  const struct {
    const char* what;
    DDSURFACEDESC2 desc;
    HRESULT expected;
  } cases[] = {
      {"zero width", offscreen(0, 10), DDERR_INVALIDPARAMS},
      {"zero height", offscreen(10, 0), DDERR_INVALIDPARAMS},
      {"a side over 16384", offscreen(16385, 1), DDERR_INVALIDPARAMS},
      {"a negative side", offscreen(10, DWORD(-5)), DDERR_INVALIDPARAMS},
      {"bytes that overflow", offscreen(0x40000000, 0x40000000), DDERR_INVALIDPARAMS},
      {"no width given", no_width, DDERR_INVALIDPARAMS},
      {"caller's memory", client_memory, DDERR_UNSUPPORTED},
      {"system and video memory",
       offscreen(10, 10, nullptr, DDSCAPS_SYSTEMMEMORY | DDSCAPS_VIDEOMEMORY), DDERR_INVALIDCAPS},
      {"a flip surface that is no primary",
       offscreen(10, 10, nullptr, DDSCAPS_FLIP | DDSCAPS_COMPLEX), DDERR_INVALIDCAPS},
      {"24 bits asked for", offscreen(10, 10, &rgb24), DDERR_INVALIDPIXELFORMAT},
      {"an unknown 16-bit layout", offscreen(10, 10, &odd16), DDERR_INVALIDPIXELFORMAT},
      {"16384 wide", offscreen(16384, 1, &pf565), DD_OK},
  };
  for (const auto& c : cases) {
    DirectDrawSurface7* s = reinterpret_cast<DirectDrawSurface7*>(1);
    EXPECT_EQ(try_make(c.desc, &s), c.expected) << c.what;
    if (c.expected != DD_OK) {
      EXPECT_EQ(s, nullptr) << c.what;
    }
  }
  // Video memory in use must be zero afterwards, whether the case was refused or accepted.
  EXPECT_EQ(headless::video_memory_in_use(), 0u);
}

// Managed textures in a 32-bit and a 16-bit alpha format, 16-bit 565 and 8-bit palette-indexed
// must all be created and report back the flags, bit count, alpha mask and caps they were given.
TEST_F(DirectDrawTest, TextureFormatsAreOffered) {
  const DDPIXELFORMAT formats[] = {
      pixel_format(DDPF_RGB | DDPF_ALPHAPIXELS, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000),
      pixel_format(DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0x0F00, 0x00F0, 0x000F, 0xF000),
      rgb565(),
      pixel_format(DDPF_RGB | DDPF_PALETTEINDEXED8, 8, 0, 0, 0),
  };
  for (const DDPIXELFORMAT& f : formats) {
    DDSURFACEDESC2 d = offscreen(64, 64, &f, DDSCAPS_TEXTURE);
    d.ddsCaps.dwCaps2 = DDSCAPS2_D3DTEXTUREMANAGE;
    DirectDrawSurface7* t = make(d);
    ASSERT_NE(t, nullptr) << f.dwRGBBitCount;
    DDSURFACEDESC2 got{};
    got.dwSize = sizeof got;
    ASSERT_EQ(t->GetSurfaceDesc(&got), DD_OK);
    EXPECT_EQ(got.ddpfPixelFormat.dwFlags, f.dwFlags);
    EXPECT_EQ(got.ddpfPixelFormat.dwRGBBitCount, f.dwRGBBitCount);
    EXPECT_EQ(got.ddpfPixelFormat.dwRGBAlphaBitMask, f.dwRGBAlphaBitMask);
    EXPECT_EQ(got.ddsCaps.dwCaps, DDSCAPS_TEXTURE);
    EXPECT_EQ(got.ddsCaps.dwCaps2, DDSCAPS2_D3DTEXTUREMANAGE);
  }
}

// The capability test makes its render target before the display has a
// primary: it takes the desktop's format, odd layouts included.
TEST_F(DirectDrawTest, ASurfaceWithoutAFormatTakesTheCurrentModes) {
  // Besides the two usual modes, the list has a 15-bit-colour layout, a 16-bit layout with red and
  // blue swapped and a 24-bit mode; the last two are refused when asked for explicitly, yet here
  // they must be taken from the desktop.
  const desktop::Mode modes[] = {
      desktop::mode_xrgb8888(640, 480, 60),
      desktop::mode_rgb565(640, 480, 60),
      desktop::Mode{640, 480, 16, 0x7C00, 0x03E0, 0x001F, 60},
      desktop::Mode{640, 480, 16, 0x001F, 0x07E0, 0xF800, 60},
      desktop::Mode{640, 480, 24, 0xFF0000, 0xFF00, 0xFF, 60},
  };
  for (const desktop::Mode& m : modes) {
    headless::set_desktop_mode(m);
    DirectDrawSurface7* target =
        make(offscreen(100, 100, nullptr, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE));
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    ASSERT_EQ(target->GetSurfaceDesc(&d), DD_OK);
    EXPECT_EQ(int(d.ddpfPixelFormat.dwRGBBitCount), m.bits_per_pixel);
    EXPECT_EQ(d.ddpfPixelFormat.dwRBitMask, m.red_mask);
    EXPECT_EQ(d.ddpfPixelFormat.dwBBitMask, m.blue_mask);
    // The pitch must exceed the row's bytes for that mode; in 24 bits, for example, 100 * 24 / 8 =
    // 300.
    EXPECT_GT(DWORD(d.lPitch), DWORD(100 * m.bits_per_pixel / 8));
    EXPECT_EQ(d.ddsCaps.dwCaps, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE);
  }
}

// Uses the first interface obtained through QueryInterface, since SetDisplayMode here takes only
// width, height and bits.
TEST_F(DirectDrawTest, TheDisplayModeNeedsExclusiveModeAndSixteenOrThirtyTwoBits) {
  DirectDraw* dd1 = nullptr;
  ASSERT_EQ(dd_->QueryInterface(IID_IDirectDraw, reinterpret_cast<void**>(&dd1)), DD_OK);
  // Changing the display mode before exclusive mode is held is refused.
  EXPECT_EQ(dd1->SetDisplayMode(640, 480, 16), DDERR_NOEXCLUSIVEMODE);
  EXPECT_EQ(dd1->SetCooperativeLevel(nullptr, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE),
            DDERR_INVALIDPARAMS);
  ASSERT_EQ(dd1->SetCooperativeLevel(test_window(), DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE), DD_OK);
  // Only 16 and 32 bits are accepted; 8, 15, 24 and 0 are all refused, as is a zero width below.
  for (DWORD bits : {8u, 15u, 24u, 0u})
    EXPECT_EQ(dd1->SetDisplayMode(640, 480, bits), DDERR_INVALIDMODE);
  EXPECT_EQ(dd1->SetDisplayMode(0, 480, 16), DDERR_INVALIDMODE);

  // A second device cannot take exclusive mode while the first still holds it.
  DirectDraw7* second = create();
  EXPECT_EQ(second->SetCooperativeLevel(test_window(), DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE),
            DDERR_EXCLUSIVEMODEALREADYSET);

  ASSERT_EQ(dd1->SetDisplayMode(640, 480, 16), DD_OK);
  DDSURFACEDESC2 d{};
  d.dwSize = sizeof d;
  // A surface made without a pixel format follows the display mode just set: 16 bits with the 565
  // green mask.
  DirectDrawSurface7* s = make(offscreen(8, 8));
  ASSERT_EQ(s->GetSurfaceDesc(&d), DD_OK);
  EXPECT_EQ(d.ddpfPixelFormat.dwRGBBitCount, 16u);
  EXPECT_EQ(d.ddpfPixelFormat.dwGBitMask, 0x07E0u);

  // Back to normal: the desktop's 32 bits again, and another device may go exclusive.
  ASSERT_EQ(dd1->SetCooperativeLevel(test_window(), DDSCL_NORMAL), DD_OK);
  DirectDrawSurface7* after = make(offscreen(8, 8));
  ASSERT_EQ(after->GetSurfaceDesc(&d), DD_OK);
  EXPECT_EQ(d.ddpfPixelFormat.dwRGBBitCount, 32u);
  EXPECT_EQ(second->SetCooperativeLevel(test_window(), DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE), DD_OK);
  // These releases are made by hand because neither interface is recorded in held_; dd1 shares the
  // fixture device's references, so its release does not destroy the device.
  second->Release();
  dd1->Release();
}

// Checks in order: no cooperative level, an explicit size, a flip chain without exclusive mode,
// then the one accepted primary and a second one that is refused while the first still exists.
TEST_F(DirectDrawTest, PrimariesNeedACooperativeLevelAndComeOneAtATime) {
  EXPECT_EQ(try_make(primary_desc()), DDERR_NOCOOPERATIVELEVELSET);
  ASSERT_EQ(dd_->SetCooperativeLevel(test_window(), DDSCL_NORMAL), DD_OK);
  DDSURFACEDESC2 sized = primary_desc();
  sized.dwFlags |= DDSD_WIDTH | DDSD_HEIGHT;
  sized.dwWidth = sized.dwHeight = 10;
  // A primary takes its size from the display, so a description that gives a size is refused.
  EXPECT_EQ(try_make(sized), DDERR_INVALIDPARAMS);
  EXPECT_EQ(try_make(primary_desc(DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX, 1)),
            DDERR_NOEXCLUSIVEMODE);
  DirectDrawSurface7* p = nullptr;
  ASSERT_EQ(try_make(primary_desc(DDSCAPS_PRIMARYSURFACE | DDSCAPS_3DDEVICE), &p), DD_OK);
  EXPECT_EQ(try_make(primary_desc()), DDERR_PRIMARYSURFACEALREADYEXISTS);

  // The windowed primary is the whole headless desktop.
  DDSURFACEDESC2 d{};
  d.dwSize = sizeof d;
  ASSERT_EQ(p->GetSurfaceDesc(&d), DD_OK);
  EXPECT_EQ(d.dwWidth, DWORD(desktop::current_mode().width));
  EXPECT_EQ(d.dwHeight, DWORD(desktop::current_mode().height));
  EXPECT_EQ(d.ddpfPixelFormat.dwRGBBitCount, 32u);
  EXPECT_EQ(d.ddsCaps.dwCaps, DDSCAPS_PRIMARYSURFACE | DDSCAPS_3DDEVICE);

  // Removed from held_ before releasing it here, so TearDown does not release it again.
  held_.erase(std::find(held_.begin(), held_.end(), p));
  // Release returning 0 means the primary is gone, so a new primary may be created afterwards.
  EXPECT_EQ(p->Release(), 0u);
  EXPECT_EQ(try_make(primary_desc()), DD_OK);
}

// The fixture holds one reference and QueryInterface adds a second, so AddRef through the other
// view reports 3 and Release 2: both views count on one shared total.
TEST_F(DirectDrawTest, TheViewsOfOneObjectShareItsReferences) {
  DirectDraw* dd1 = nullptr;
  ASSERT_EQ(dd_->QueryInterface(IID_IDirectDraw, reinterpret_cast<void**>(&dd1)), DD_OK);
  EXPECT_EQ(dd1->AddRef(), 3u);
  EXPECT_EQ(dd1->Release(), 2u);
  // Starts the output non-null so that a refused interface is shown to clear it.
  void* none = reinterpret_cast<void*>(1);
  EXPECT_EQ(dd_->QueryInterface(IID_IDirectDrawSurface, &none), E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);

  DirectDrawSurface7* s7 = make(4, 4, xrgb8888());
  DirectDrawSurface* s1 = nullptr;
  ASSERT_EQ(s7->QueryInterface(IID_IDirectDrawSurface, reinterpret_cast<void**>(&s1)), DD_OK);
  // Same shared count for surfaces: one reference from make and one from QueryInterface, plus the
  // AddRef, gives 3.
  EXPECT_EQ(s7->AddRef(), 3u);
  EXPECT_EQ(s7->Release(), 2u);
  // What one view writes the other reads.
  fill(s7, [](int x, int y) { return std::uint32_t(x + 10 * y); });
  DDSURFACEDESC d1{};
  d1.dwSize = sizeof d1;
  ASSERT_EQ(s1->Lock(nullptr, &d1, DDLOCK_WAIT, nullptr), DD_OK);
  // The fill stores x + 10 * y, so index 1 of the first row, pixel (1, 0), holds 1.
  EXPECT_EQ(static_cast<const std::uint32_t*>(d1.lpSurface)[1], 1u);
  EXPECT_EQ(s1->Unlock(nullptr), DD_OK);
  // These two releases drop the QueryInterface references, leaving 1 each for the fixture to
  // release.
  EXPECT_EQ(s1->Release(), 1u);
  EXPECT_EQ(dd1->Release(), 1u);
}

// With DirectDrawCreateEx gone from the exports, the older DirectDrawCreate and its first-version
// description must still create a working surface.
TEST_F(DirectDrawTest, WithoutTheNewerEntryPointTheFirstVersionMakesSurfaces) {
  headless::remove_export("ddraw.dll", "DirectDrawCreateEx");
  EXPECT_EQ(find_export(ddraw_exports(), "DirectDrawCreateEx"), nullptr);
  const auto create1 =
      proc_cast<DirectDrawCreateProc>(find_export(ddraw_exports(), "DirectDrawCreate"));
  ASSERT_NE(create1, nullptr);
  DirectDraw* dd = nullptr;
  GUID guid{};
  // A non-null GUID, even all zeros, is refused; only null selects the default device.
  EXPECT_EQ(create1(&guid, &dd, nullptr), DDERR_INVALIDDIRECTDRAWGUID);
  ASSERT_EQ(create1(nullptr, &dd, nullptr), DD_OK);
  ASSERT_EQ(dd->SetCooperativeLevel(test_window(), DDSCL_NORMAL), DD_OK);
  DDSURFACEDESC d{};
  d.dwSize = sizeof d;
  d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  d.dwWidth = 32;
  d.dwHeight = 16;
  d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
  DirectDrawSurface* s = nullptr;
  ASSERT_EQ(dd->CreateSurface(&d, &s, nullptr), DD_OK);
  DDSURFACEDESC got{};
  got.dwSize = sizeof got;
  ASSERT_EQ(s->GetSurfaceDesc(&got), DD_OK);
  EXPECT_EQ(got.dwWidth, 32u);
  // No pixel format was given, so the surface takes the default desktop's 32 bits.
  EXPECT_EQ(got.ddpfPixelFormat.dwRGBBitCount, 32u);
  s->Release();
  dd->Release();
  // Restores the exports here as well as in SetUp, so this test's change does not outlast it.
  headless::restore_exports();
}

// In each case the destination starts at 0x7777 everywhere, so a skipped source pixel leaves
// 0x7777 and a copied one shows its own value.
TEST_F(DirectDrawTest, KeyedBlitsSkipExactlyThePixelsMatchingTheKeyUnderTheColourMasks) {
  const struct {
    const char* what;
    DDPIXELFORMAT format;
    DWORD key;
    std::vector<std::uint32_t> source;
    std::vector<std::uint32_t> expected; // destination starts all 0x7777
  } cases[] = {
      {"32 bits: the top byte is no colour",
       xrgb8888(),
       0x00FF00FF,
       {0x00FF00FF, 0xFFFF00FF, 0x00FF00FE, 0x12345678},
       {0x7777, 0x7777, 0x00FF00FE, 0x12345678}},
      {"16 bits",
       rgb565(),
       0xF81F,
       {0xF81F, 0xF81E, 0x0000, 0xF81F},
       {0x7777, 0xF81E, 0x0000, 0x7777}},
  };
  for (const auto& c : cases) {
    DirectDrawSurface7* src = make(4, 1, c.format);
    DirectDrawSurface7* dst = make(4, 1, c.format);
    fill(src, [&](int x, int) { return c.source[std::size_t(x)]; });
    fill(dst, [](int, int) { return 0x7777u; });
    // Asking for a source-keyed blit before the source has a key is an error, not a plain copy.
    EXPECT_EQ(dst->Blt(nullptr, src, nullptr, DDBLT_WAIT | DDBLT_KEYSRC, nullptr), DDERR_NOCOLORKEY)
        << c.what;
    DDCOLORKEY key{c.key, c.key};
    ASSERT_EQ(src->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    ASSERT_EQ(dst->Blt(nullptr, src, nullptr, DDBLT_WAIT | DDBLT_KEYSRC, nullptr), DD_OK) << c.what;
    EXPECT_EQ(read_pixels(dst), c.expected) << c.what;
    // A plain blit ignores the key.
    ASSERT_EQ(dst->Blt(nullptr, src, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(read_pixels(dst), c.source) << c.what;
  }
}

// A key given with DDSD_CKSRCBLT at creation acts like one set by SetColorKey, so pixel 1, which
// matches it, leaves the new destination at its starting zero.
TEST_F(DirectDrawTest, AColourKeyInTheDescriptionIsTheSourceKey) {
  DDPIXELFORMAT f = xrgb8888();
  DDSURFACEDESC2 d = offscreen(2, 1, &f);
  d.dwFlags |= DDSD_CKSRCBLT;
  d.ddckCKSrcBlt = DDCOLORKEY{0x123456, 0x123456};
  DirectDrawSurface7* src = make(d);
  DirectDrawSurface7* dst = make(2, 1, xrgb8888());
  fill(src, [](int x, int) { return x ? 0x123456u : 0xABCDEFu; });
  ASSERT_EQ(dst->Blt(nullptr, src, nullptr, DDBLT_KEYSRC, nullptr), DD_OK);
  EXPECT_EQ(read_pixels(dst), (std::vector<std::uint32_t>{0xABCDEF, 0}));
}

// Each case maps a row of source values onto a destination of another width. The expectations
// agree with taking the source pixel under each destination pixel's centre; for 4 to 3, centres
// 0.5, 1.5 and 2.5 scaled by 4/3 give 0.67, 2 and 3.33, so indices 0, 2 and 3, values 1, 3 and 4.
TEST_F(DirectDrawTest, DifferentSizesStretchToTheNearestPixel) {
  const struct {
    std::vector<std::uint32_t> source;
    int width;
    std::vector<std::uint32_t> expected;
  } cases[] = {
      {{1, 2, 3, 4}, 8, {1, 1, 2, 2, 3, 3, 4, 4}},
      {{1, 2, 3, 4}, 2, {2, 4}},
      {{1, 2, 3}, 2, {1, 3}},
      {{1, 2, 3, 4}, 3, {1, 3, 4}},
      {{1, 2, 3}, 7, {1, 1, 2, 2, 2, 3, 3}},
      {{5}, 3, {5, 5, 5}},
  };
  for (const auto& c : cases) {
    const DWORD n = DWORD(c.source.size());
    // Across a row, and down a column.
    for (bool across : {true, false}) {
      DirectDrawSurface7* src = make(across ? n : 1, across ? 1 : n, xrgb8888());
      DirectDrawSurface7* dst =
          make(across ? DWORD(c.width) : 1, across ? 1 : DWORD(c.width), xrgb8888());
      fill(src, [&](int x, int y) { return c.source[std::size_t(across ? x : y)]; });
      ASSERT_EQ(dst->Blt(nullptr, src, nullptr, DDBLT_WAIT, nullptr), DD_OK);
      EXPECT_EQ(read_pixels(dst), c.expected)
          << n << " to " << c.width << (across ? " across" : " down");
    }
  }
}

// The source holds 1 + x + 4 * y except the key at (1, 1). The 2 by 2 rectangle from (1, 1) holds
// the key, 7, 10 and 11, and the 4 by 4 destination rectangle from (1, 2) doubles each one in both
// directions.
TEST_F(DirectDrawTest, AStretchedKeyedBlitOfARectangleLandsInItsRectangle) {
  DirectDrawSurface7* src = make(4, 4, rgb565());
  DirectDrawSurface7* dst = make(6, 6, rgb565());
  fill(src, [](int x, int y) { return std::uint32_t(x == 1 && y == 1 ? 0xF81F : 1 + x + 4 * y); });
  fill(dst, [](int, int) { return 0u; });
  DDCOLORKEY key{0xF81F, 0xF81F};
  ASSERT_EQ(src->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
  RECT from = rect(1, 1, 3, 3), to = rect(1, 2, 5, 6);
  ASSERT_EQ(dst->Blt(&to, src, &from, DDBLT_WAIT | DDBLT_KEYSRC, nullptr), DD_OK);
  const std::vector<std::uint32_t> expected = {
      0, 0,  0,  0,  0,  0, //
      0, 0,  0,  0,  0,  0, //
      0, 0,  0,  7,  7,  0, // the keyed pixel (1,1) is doubled into four skipped ones
      0, 0,  0,  7,  7,  0, //
      0, 10, 10, 11, 11, 0, //
      0, 10, 10, 11, 11, 0, //
  };
  EXPECT_EQ(read_pixels(dst), expected);
}

// Each rectangle lies outside its surface, is reversed or is empty; every one must be refused as a
// bad rectangle and leave the destination exactly as filled.
TEST_F(DirectDrawTest, BadRectanglesFailAndChangeNothing) {
  DirectDrawSurface7* src = make(4, 4, xrgb8888());
  DirectDrawSurface7* dst = make(8, 8, xrgb8888());
  fill(src, [](int, int) { return 0xFFFFFFu; });
  fill(dst, [](int x, int y) { return std::uint32_t(x + 8 * y); });
  const std::vector<std::uint32_t> before = read_pixels(dst);
  const struct {
    const char* what;
    RECT source;
    RECT dest;
  } cases[] = {
      {"source past the right edge", rect(1, 0, 5, 4), rect(0, 0, 4, 4)},
      {"source above the top", rect(0, -1, 4, 3), rect(0, 0, 4, 4)},
      {"source reversed", rect(3, 0, 1, 4), rect(0, 0, 2, 4)},
      {"source empty", rect(2, 0, 2, 4), rect(0, 0, 2, 4)},
      {"destination past the bottom", rect(0, 0, 4, 4), rect(0, 6, 4, 10)},
      {"destination left of the edge", rect(0, 0, 4, 4), rect(-2, 0, 2, 4)},
      {"destination reversed", rect(0, 0, 4, 4), rect(4, 4, 0, 0)},
  };
  for (const auto& c : cases) {
    RECT s = c.source, d = c.dest;
    EXPECT_EQ(dst->Blt(&d, src, &s, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT) << c.what;
    EXPECT_EQ(read_pixels(dst), before) << c.what;
  }
}

// An 800 by 600 desktop, so a 20 by 10 blit to (790, 595) overhangs the primary by 10 columns and
// 5 rows and is refused until a clipper bounds it.
TEST_F(DirectDrawTest, AClipperCutsABlitThatOverhangsThePrimary) {
  headless::set_desktop_mode(desktop::mode_xrgb8888(800, 600, 60));
  DirectDrawSurface7* primary = windowed_primary();
  DirectDrawSurface7* src = make(20, 10, xrgb8888());
  fill(src, [](int x, int y) { return std::uint32_t(0x10000 + x + 100 * y); });
  RECT to = rect(790, 595, 810, 605);
  EXPECT_EQ(primary->Blt(&to, src, nullptr, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT);

  DirectDrawClipper* clipper = nullptr;
  // QueryInterface with a null output pointer is refused as a bad parameter.
  ASSERT_EQ(dd_->QueryInterface(IID_IDirectDraw, nullptr), DDERR_INVALIDPARAMS);
  DirectDraw* dd1 = nullptr;
  ASSERT_EQ(dd_->QueryInterface(IID_IDirectDraw, reinterpret_cast<void**>(&dd1)), DD_OK);
  ASSERT_EQ(dd1->CreateClipper(0, &clipper, nullptr), DD_OK);
  ASSERT_EQ(clipper->SetHWnd(0, test_window()), DD_OK);
  ASSERT_EQ(primary->SetClipper(clipper), DD_OK);
  // The primary keeps the clipper alive.
  EXPECT_EQ(clipper->Release(), 1u);
  dd1->Release();

  // Source and destination rectangles are both 20 by 10, so there is no stretching; only the part
  // inside the 800 by 600 screen is drawn.
  ASSERT_EQ(primary->Blt(&to, src, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  int width = 0;
  const std::vector<std::uint32_t> screen = read_pixels(primary, &width);
  auto at = [&](int x, int y) { return screen[std::size_t(y * width + x)]; };
  EXPECT_EQ(at(790, 595), 0x10000u);
  // Screen pixel (799, 599) comes from source pixel (9, 4): 0x10000 + 9 + 100 * 4.
  EXPECT_EQ(at(799, 599), 0x10000u + 9 + 400);
  // The pixels just left of and above the rectangle stay 0, so nothing was drawn outside it.
  EXPECT_EQ(at(789, 595), 0u);
  EXPECT_EQ(at(790, 594), 0u);
}

// A 320 by 200 16-bit exclusive mode gives a front buffer with one back buffer, whose size and
// format follow that mode.
TEST_F(DirectDrawTest, AFlipSwapsFrontAndBackAndNeedsExclusiveMode) {
  ASSERT_EQ(dd_->SetCooperativeLevel(test_window(), DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE), DD_OK);
  DirectDraw* dd1 = nullptr;
  ASSERT_EQ(dd_->QueryInterface(IID_IDirectDraw, reinterpret_cast<void**>(&dd1)), DD_OK);
  ASSERT_EQ(dd1->SetDisplayMode(320, 200, 16), DD_OK);
  DirectDrawSurface7* front =
      make(primary_desc(DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX, 1));
  DDSCAPS2 caps{DDSCAPS_BACKBUFFER, 0, 0, 0};
  DirectDrawSurface7* back = nullptr;
  ASSERT_EQ(front->GetAttachedSurface(&caps, &back), DD_OK);
  DDSCAPS2 other{DDSCAPS_TEXTURE, 0, 0, 0};
  DirectDrawSurface7* none = nullptr;
  // Asking for an attached surface with caps that no attached surface has returns not found.
  EXPECT_EQ(front->GetAttachedSurface(&other, &none), DDERR_NOTFOUND);

  DDSURFACEDESC2 d{};
  d.dwSize = sizeof d;
  ASSERT_EQ(back->GetSurfaceDesc(&d), DD_OK);
  EXPECT_EQ(d.dwWidth, 320u);
  EXPECT_EQ(d.ddpfPixelFormat.dwRBitMask, 0xF800u);
  EXPECT_TRUE(d.ddsCaps.dwCaps & DDSCAPS_BACKBUFFER);

  fill(front, [](int, int) { return 0x1111u; });
  fill(back, [](int, int) { return 0x2222u; });
  // Only the front of the chain can flip; the back buffer is refused.
  EXPECT_EQ(back->Flip(nullptr, DDFLIP_WAIT), DDERR_NOTFLIPPABLE);
  ASSERT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
  // After the flip each buffer holds what the other had.
  EXPECT_EQ(read_pixels(front)[0], 0x2222u);
  EXPECT_EQ(read_pixels(back)[0], 0x1111u);
  DDSURFACEDESC2 locked{};
  locked.dwSize = sizeof locked;
  ASSERT_EQ(back->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DD_OK);
  // A flip is refused while its back buffer is locked.
  EXPECT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DDERR_SURFACEBUSY);
  ASSERT_EQ(back->Unlock(nullptr), DD_OK);

  ASSERT_EQ(dd1->SetCooperativeLevel(test_window(), DDSCL_NORMAL), DD_OK);
  // Once the device is back at the normal level, flipping needs exclusive mode again.
  EXPECT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DDERR_NOEXCLUSIVEMODE);
  // GetAttachedSurface added a reference, so releasing it leaves 1.
  EXPECT_EQ(back->Release(), 1u);
  dd1->Release();
}

TEST_F(DirectDrawTest, AnInjectedFaultFailsExactlyTheOneCall) {
  DirectDrawSurface7* src = make(4, 4, xrgb8888());
  DirectDrawSurface7* dst = make(4, 4, xrgb8888());
  fill(src, [](int, int) { return 5u; });
  // The count 2 picks the second Blt: the first succeeds, the second fails and leaves the
  // destination untouched, and the third succeeds again.
  faults::inject("ddraw.Blt", 2, std::uint32_t(DDERR_GENERIC));
  EXPECT_EQ(dst->Blt(nullptr, src, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  fill(dst, [](int, int) { return 0u; });
  EXPECT_EQ(dst->Blt(nullptr, src, nullptr, DDBLT_WAIT, nullptr), DDERR_GENERIC);
  EXPECT_EQ(read_pixels(dst)[0], 0u);
  EXPECT_EQ(dst->Blt(nullptr, src, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  EXPECT_EQ(read_pixels(dst)[0], 5u);

  // Counted for one kind of surface only.
  faults::inject("ddraw.CreateSurface:VIDEOMEMORY", 1, std::uint32_t(DDERR_OUTOFVIDEOMEMORY));
  EXPECT_EQ(try_make(offscreen(8, 8, nullptr, DDSCAPS_SYSTEMMEMORY)), DD_OK);
  EXPECT_EQ(try_make(offscreen(8, 8, nullptr, DDSCAPS_VIDEOMEMORY)), DDERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(try_make(offscreen(8, 8, nullptr, DDSCAPS_VIDEOMEMORY)), DD_OK);
}

// Every failure branch the display's start-up has can be reached.
TEST_F(DirectDrawTest, EachCallTheDisplayChecksCanBeFailed) {
  // A front buffer and exclusive mode are set up first so that the flip, attached-surface and
  // exclusive-mode calls reach the point where the injected failure applies.
  DirectDraw* dd1 = nullptr;
  ASSERT_EQ(dd_->QueryInterface(IID_IDirectDraw, reinterpret_cast<void**>(&dd1)), DD_OK);
  ASSERT_EQ(dd1->SetCooperativeLevel(test_window(), DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE), DD_OK);
  DirectDrawSurface7* front =
      make(primary_desc(DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX, 1));
  const auto create1 =
      proc_cast<DirectDrawCreateProc>(find_export(ddraw_exports(), "DirectDrawCreate"));
  const auto create7 =
      proc_cast<DirectDrawCreateExProc>(find_export(ddraw_exports(), "DirectDrawCreateEx"));
  const struct {
    const char* fault;
    std::function<HRESULT()> call;
  } cases[] = {
      {"ddraw.DirectDrawCreate",
       [&] {
         DirectDraw* d = nullptr;
         return create1(nullptr, &d, nullptr);
       }},
      {"ddraw.DirectDrawCreateEx",
       [&] {
         void* d = nullptr;
         return create7(nullptr, &d, IID_IDirectDraw7, nullptr);
       }},
      {"ddraw.QueryInterface",
       [&] {
         void* d = nullptr;
         return dd_->QueryInterface(IID_IDirectDraw, &d);
       }},
      {"ddraw.SetCooperativeLevel:EXCLUSIVE",
       [&] { return dd1->SetCooperativeLevel(test_window(), DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE); }},
      {"ddraw.SetDisplayMode", [&] { return dd1->SetDisplayMode(640, 480, 16); }},
      {"ddraw.CreateSurface:PRIMARYSURFACE",
       [&] {
         // A primary already exists here, yet the expected result is the injected failure rather
         // than the refusal for a second primary.
         DDSURFACEDESC2 d =
             primary_desc(DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX, 1);
         DirectDrawSurface7* s = nullptr;
         return dd_->CreateSurface(&d, &s, nullptr);
       }},
      {"ddraw.CreateSurface:3DDEVICE",
       [&] {
         DDSURFACEDESC2 d = offscreen(8, 8, nullptr, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE);
         DirectDrawSurface7* s = nullptr;
         return dd_->CreateSurface(&d, &s, nullptr);
       }},
      {"ddraw.GetAttachedSurface",
       [&] {
         DDSCAPS2 caps{DDSCAPS_BACKBUFFER, 0, 0, 0};
         DirectDrawSurface7* s = nullptr;
         return front->GetAttachedSurface(&caps, &s);
       }},
      {"ddraw.CreateClipper",
       [&] {
         DirectDrawClipper* c = nullptr;
         return dd1->CreateClipper(0, &c, nullptr);
       }},
      {"ddraw.GetMonitorFrequency",
       [&] {
         DWORD hz = 0;
         return dd1->GetMonitorFrequency(&hz);
       }},
      {"ddraw.GetAvailableVidMem",
       [&] {
         DDSCAPS2 caps{DDSCAPS_VIDEOMEMORY, 0, 0, 0};
         DWORD total = 0, free = 0;
         return dd_->GetAvailableVidMem(&caps, &total, &free);
       }},
      {"ddraw.GetDeviceIdentifier",
       [&] {
         DDDEVICEIDENTIFIER2 id{};
         return dd_->GetDeviceIdentifier(&id, 0);
       }},
      {"ddraw.CreatePalette",
       [&] {
         PALETTEENTRY entries[256] = {};
         DirectDrawPalette* p = nullptr;
         return dd_->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries, &p, nullptr);
       }},
      {"ddraw.Flip", [&] { return front->Flip(nullptr, DDFLIP_WAIT); }},
  };
  // The live count must be the same after all the failed calls, so no call left a half-made object
  // behind.
  const auto live = headless::ddraw_live_objects().total();
  for (const auto& c : cases) {
    // Each failure hits the first matching call and is cleared before the next case, so one case
    // cannot affect another.
    faults::inject(c.fault, 1, std::uint32_t(DDERR_GENERIC));
    EXPECT_EQ(c.call(), DDERR_GENERIC) << c.fault;
    faults::clear();
  }
  EXPECT_EQ(headless::ddraw_live_objects().total(), live);
  dd1->Release();
}

TEST_F(DirectDrawTest, ALostSurfaceStaysLostUntilANewDeviceIsMade) {
  DirectDrawSurface7* src = make(4, 4, xrgb8888());
  DirectDrawSurface7* dst = make(4, 4, xrgb8888());
  // The single injected loss makes this Blt fail; the calls after it are expected to fail the same
  // way without any further injected failure.
  faults::inject("ddraw.Blt", 1, std::uint32_t(DDERR_SURFACELOST));
  EXPECT_EQ(dst->Blt(nullptr, src, nullptr, DDBLT_WAIT, nullptr), DDERR_SURFACELOST);
  DDSURFACEDESC2 d{};
  d.dwSize = sizeof d;
  HDC dc = nullptr;
  EXPECT_EQ(dst->Blt(nullptr, src, nullptr, DDBLT_WAIT, nullptr), DDERR_SURFACELOST);
  // The source of the failed blit is reported lost too, for locks and DCs alike.
  EXPECT_EQ(src->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DDERR_SURFACELOST);
  EXPECT_EQ(src->GetDC(&dc), DDERR_SURFACELOST);
  // Only reading the description still works on a lost surface.
  EXPECT_EQ(dst->GetSurfaceDesc(&d), DD_OK);

  // A surface from a newly created device is not lost and locks normally.
  DirectDraw7* fresh = create();
  DirectDrawSurface7* again = nullptr;
  ASSERT_EQ(try_make(offscreen(4, 4), &again, fresh), DD_OK);
  EXPECT_EQ(again->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
  EXPECT_EQ(again->Unlock(nullptr), DD_OK);
  fresh->Release();
}

// Cuts the budget to 1 MiB, 1048576 bytes, and checks that GetAvailableVidMem reports it all as
// free.
TEST_F(DirectDrawTest, VideoMemorySurfacesCountAgainstTheBudget) {
  headless::set_video_memory_budget(1 << 20);
  DDSCAPS2 caps{DDSCAPS_VIDEOMEMORY, 0, 0, 0};
  DWORD total = 0, free = 0;
  ASSERT_EQ(dd_->GetAvailableVidMem(&caps, &total, &free), DD_OK);
  EXPECT_EQ(total, DWORD(1 << 20));
  EXPECT_EQ(free, DWORD(1 << 20));

  // 256 x 256 in 32 bits is a little over a quarter of it.
  std::vector<DirectDrawSurface7*> made;
  for (int i = 0; i < 3; ++i)
    made.push_back(make(offscreen(256, 256, nullptr, DDSCAPS_VIDEOMEMORY)));
  // One 256 by 256 32-bit surface needs 262144 bytes of pixels, a quarter of the budget; the use
  // per surface must be larger, so three fit and a fourth cannot.
  const std::uint64_t one = headless::video_memory_in_use() / 3;
  EXPECT_GT(one, 256u * 256u * 4u);
  ASSERT_EQ(dd_->GetAvailableVidMem(&caps, &total, &free), DD_OK);
  // Free memory is the budget less what the three surfaces use.
  EXPECT_EQ(free, DWORD((1 << 20) - 3 * one));
  EXPECT_EQ(try_make(offscreen(256, 256, nullptr, DDSCAPS_VIDEOMEMORY)), DDERR_OUTOFVIDEOMEMORY);
  // System-memory surfaces are not charged to the budget.
  EXPECT_EQ(try_make(offscreen(256, 256, nullptr, DDSCAPS_SYSTEMMEMORY)), DD_OK);

  // Removed from held_ before being released here so TearDown does not release it twice; its
  // memory then makes room for another surface.
  held_.erase(std::find(held_.begin(), held_.end(), made[0]));
  made[0]->Release();
  EXPECT_EQ(try_make(offscreen(256, 256, nullptr, DDSCAPS_VIDEOMEMORY)), DD_OK);
}

// The surface is made without try_make so it is not in held_ and can be released to zero here.
TEST_F(DirectDrawTest, ACallOnAnObjectReleasedToZeroIsCountedAndRefused) {
  DDSURFACEDESC2 d = offscreen(4, 4);
  DirectDrawSurface7* s = nullptr;
  ASSERT_EQ(dd_->CreateSurface(&d, &s, nullptr), DD_OK);
  const int surfaces = headless::ddraw_live_objects().surfaces;
  EXPECT_EQ(s->Release(), 0u);
  EXPECT_EQ(headless::ddraw_live_objects().surfaces, surfaces - 1);
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof desc;
  EXPECT_EQ(s->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DDERR_INVALIDOBJECT);
  EXPECT_EQ(s->Release(), 0u);
  // Both the Lock and the second Release reached a released object, giving 2; the counter is reset
  // so TearDown's check of it passes.
  EXPECT_EQ(headless::ddraw_calls_on_released_objects(), 2);
  headless::reset_ddraw_calls_on_released_objects();
}

// Each entry differs in all four bytes, so a copy that dropped or moved any field, the alpha flags
// included, would fail the memcmp.
TEST_F(DirectDrawTest, PalettesHoldTwoHundredFiftySixEntriesWithTheirAlpha) {
  PALETTEENTRY entries[256];
  for (int i = 0; i < 256; ++i)
    entries[i] = PALETTEENTRY{std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i / 2),
                              std::uint8_t(i ^ 0x5A)};
  DirectDrawPalette* p = nullptr;
  // Without DDPCAPS_8BIT the palette is refused.
  EXPECT_EQ(dd_->CreatePalette(DDPCAPS_ALLOW256, entries, &p, nullptr), DDERR_INVALIDPARAMS);
  ASSERT_EQ(
      dd_->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256 | DDPCAPS_ALPHA, entries, &p, nullptr),
      DD_OK);
  PALETTEENTRY got[256] = {};
  ASSERT_EQ(p->GetEntries(0, 0, 256, got), DD_OK);
  EXPECT_EQ(std::memcmp(got, entries, sizeof entries), 0);
  // Start 250 with count 6 reads up to entry 255, so got[5] is entry 255; a count of 7 or a total
  // of 257 runs past the end and is refused.
  ASSERT_EQ(p->GetEntries(0, 250, 6, got), DD_OK);
  EXPECT_EQ(got[5].peFlags, entries[255].peFlags);
  EXPECT_EQ(p->GetEntries(0, 250, 7, got), DDERR_INVALIDPARAMS);
  EXPECT_EQ(p->GetEntries(0, 0, 257, got), DDERR_INVALIDPARAMS);

  DDPIXELFORMAT pal8 = pixel_format(DDPF_RGB | DDPF_PALETTEINDEXED8, 8, 0, 0, 0);
  DirectDrawSurface7* texture = make(offscreen(16, 16, &pal8, DDSCAPS_TEXTURE));
  DirectDrawSurface7* plain = make(16, 16, rgb565());
  // Only a palette-indexed surface accepts a palette.
  EXPECT_EQ(plain->SetPalette(p), DDERR_NOTPALETTIZED);
  ASSERT_EQ(texture->SetPalette(p), DD_OK);
  // The texture keeps the palette alive.
  EXPECT_EQ(p->Release(), 1u);
  EXPECT_EQ(headless::ddraw_live_objects().palettes, 1);
}

TEST_F(DirectDrawTest, TheMonitorsRateIsAskedOfTheDesktopAndNoneIsAFailure) {
  DirectDraw* dd1 = nullptr;
  ASSERT_EQ(dd_->QueryInterface(IID_IDirectDraw, reinterpret_cast<void**>(&dd1)), DD_OK);
  // A rate of 0 means the desktop reports none, which must come back as unsupported rather than
  // success.
  for (int hz : {0, 59, 75, 120}) {
    headless::set_desktop_mode(desktop::mode_xrgb8888(800, 600, hz));
    DWORD got = 12345;
    EXPECT_EQ(dd1->GetMonitorFrequency(&got), hz ? DD_OK : DDERR_UNSUPPORTED) << hz;
    if (hz) {
      EXPECT_EQ(got, DWORD(hz));
    }
  }
  // FlipToGDISurface succeeds at the normal cooperative level.
  EXPECT_EQ(dd1->FlipToGDISurface(), DD_OK);
  dd1->Release();
}

TEST_F(DirectDrawTest, TheDeviceIdentifierIsWhatTheTestSets) {
  DDDEVICEIDENTIFIER2 id{};
  ASSERT_EQ(dd_->GetDeviceIdentifier(&id, 0), DD_OK);
  // The default identifier has a non-empty description.
  EXPECT_STRNE(id.szDescription, "");
  DDDEVICEIDENTIFIER2 set{};
  std::strcpy(set.szDriver, "ati2dvag.dll");
  std::strcpy(set.szDescription, "RADEON 9800");
  set.guidDeviceIdentifier.Data1 = 0x1234;
  // The identifier set by the test replaces the default until reset; the reset at the end keeps
  // later tests on the default.
  headless::set_device_identifier(set);
  ASSERT_EQ(dd_->GetDeviceIdentifier(&id, 0), DD_OK);
  EXPECT_STREQ(id.szDescription, "RADEON 9800");
  EXPECT_STREQ(id.szDriver, "ati2dvag.dll");
  EXPECT_EQ(id.guidDeviceIdentifier.Data1, 0x1234u);
  headless::reset_device_identifier();
}

TEST_F(DirectDrawTest, TheCallLogNamesObjectMethodArgumentsResultAndThread) {
  // Starts from an empty log and records only between the two record_ddraw_calls calls, so exactly
  // four calls land in it.
  headless::clear_ddraw_calls();
  headless::record_ddraw_calls(true);
  DirectDrawSurface7* s = make(offscreen(16, 8, nullptr, DDSCAPS_VIDEOMEMORY));
  DDSURFACEDESC2 d{};
  d.dwSize = sizeof d;
  s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr);
  s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr);
  s->Unlock(nullptr);
  headless::record_ddraw_calls(false);
  const std::vector<headless::DDrawCall> calls = headless::ddraw_calls();
  ASSERT_EQ(calls.size(), 4u);
  // rfind at position 0 tests that the object name begins with the given word.
  EXPECT_EQ(calls[0].object.rfind("DirectDraw ", 0), 0u);
  EXPECT_EQ(calls[0].method, "CreateSurface");
  EXPECT_NE(calls[0].arguments.find("16x8"), std::string::npos);
  EXPECT_NE(calls[0].arguments.find("VIDEOMEMORY"), std::string::npos);
  EXPECT_EQ(calls[1].object.rfind("surface ", 0), 0u);
  EXPECT_EQ(calls[1].method, "Lock");
  EXPECT_EQ(calls[1].result, DD_OK);
  // The second Lock's failure is logged with its result like any other call.
  EXPECT_EQ(calls[2].result, DDERR_SURFACEBUSY);
  EXPECT_EQ(calls[3].method, "Unlock");
  // The logged thread is the one the test runs on.
  EXPECT_EQ(calls[3].thread, std::this_thread::get_id());
  headless::clear_ddraw_calls();
}

} // namespace

/*
 * Drives the headless Direct3D 7 device and checks what it draws. The fixture opens DirectDraw
 * through its exported create function, queries Direct3D from it, makes a 3D-capable offscreen
 * target and a HAL device on it, and keeps every surface it makes so release_all can free them
 * newest first; TearDown then expects no live DirectDraw or Direct3D objects. Tests draw
 * pre-transformed vertices, read the target back as 8-bit ARGB and compare pixels.
 * capability_frames replays a capability test's frames into failure and warning strings, which
 * profile tests match against named profiles that each break one branch.
 */
#include <gtest/gtest.h>

#include "platform/d3d.h"
#include "platform/ddraw.h"
#include "platform/files.h"
#include "platform/headless/d3d_control.h"
#include "platform/headless/ddraw_control.h"
#include "platform/headless/desktop_control.h"
#include "platform/headless/faults.h"
#include "platform/headless/modules_control.h"
#include "platform/modules.h"
#include "support/BuiltProgram.h"
#include "support/ChildProcess.h"
#include "support/DirectDraw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <cstring>
#include <ctime>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace platform;
using namespace platform::ddraw;
using namespace platform::d3d;
using namespace testsupport;

namespace {

using headless::D3DProfile;

// Shift 16, 8 or 0 picks red, green or blue; the result is 0..255.
int channel_of(std::uint32_t argb, int shift) { return int((argb >> shift) & 0xFF); }

// Squared distance over red, green and blue only, alpha ignored. The threshold 768 used below is 3
// × 16², for example 16 off in every channel; 0x7F007F against 0x80007F gives 1.
int distance2(std::uint32_t a, std::uint32_t b) {
  int d = 0;
  for (int s : {16, 8, 0}) {
    const int c = channel_of(a, s) - channel_of(b, s);
    d += c * c;
  }
  return d;
}

// A mask's channel moved so that its top bit lands on bit `top` (23, 15, 7).
std::uint32_t aligned(std::uint32_t pixel, std::uint32_t mask, int top) {
  // An empty mask has no top bit and the search below would run past bit 0, so it answers 0 first.
  if (!mask) return 0;
  int high = 31;
  while (!(mask & (1u << high))) --high;
  const std::uint32_t v = pixel & mask;
  // Example: the 565 red mask 0xF800 has its top bit at 15; for top 23 the masked value moves left
  // by 8, so 0xF800 becomes 0xF80000 with the three low bits zero. A mask whose top bit lies above
  // top moves right instead.
  return high < top ? v << (top - high) : v >> (high - top);
}

// An empty string means none. A failure ends capability_frames at once; a later warning overwrites
// an earlier one, so only the last is kept.
struct Verdict {
  std::string failure;
  std::string warning;
};

class Direct3DTest : public ::testing::Test {
protected:
  // The headless desktop mode, export table, device profile, rasterising and recording switches
  // and fault table are reset here so a test does not inherit what an earlier one set.
  void SetUp() override {
    headless::reset_desktop_mode();
    headless::restore_exports();
    headless::reset_d3d_profile();
    headless::set_d3d_rasterising(true);
    headless::record_d3d_calls(false);
    headless::clear_d3d_calls();
    faults::clear();
  }

  void TearDown() override {
    // Faults are cleared first so the Release calls run without injected faults; the checks after
    // release_all require that every object was freed and that nothing was called on a released
    // one.
    faults::clear();
    release_all();
    headless::reset_d3d_profile();
    EXPECT_EQ(headless::d3d_live_objects().total(), 0);
    EXPECT_EQ(headless::ddraw_live_objects().total(), 0);
    EXPECT_EQ(headless::ddraw_calls_on_released_objects(), 0);
  }

  // Releases the device, then Direct3D, then the surfaces newest first, then DirectDraw, and nulls
  // the pointers and clears held_ so a second call, as TearDown makes after tests that call it
  // themselves, releases nothing twice.
  void release_all() {
    if (device_) device_->Release();
    if (d3d_) d3d_->Release();
    for (auto it = held_.rbegin(); it != held_.rend(); ++it) (*it)->Release();
    held_.clear();
    if (dd_) dd_->Release();
    device_ = nullptr;
    d3d_ = nullptr;
    dd_ = nullptr;
  }

  void open(DDPIXELFORMAT* target_format = nullptr, DWORD size = 100) {
    // DirectDrawCreateEx is found by name in the DirectDraw export table and called through that
    // pointer.
    const auto create_ex =
        proc_cast<DirectDrawCreateExProc>(find_export(ddraw_exports(), "DirectDrawCreateEx"));
    ASSERT_EQ(create_ex(nullptr, reinterpret_cast<void**>(&dd_), IID_IDirectDraw7, nullptr),
              DD_OK);
    ASSERT_EQ(dd_->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&d3d_)), DD_OK);
    // target_format is passed through to offscreen; size gives a square target, 100 by default,
    // which is the row stride several tests write as 100. The 3D-device cap is needed:
    // CreateDevice refuses a plain offscreen surface.
    target_ = make(offscreen(size, size, target_format,
                             DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE));
    ASSERT_NE(target_, nullptr);
    ASSERT_EQ(d3d_->CreateDevice(IID_IDirect3DHALDevice, target_, &device_), DD_OK);
  }

  // Only created surfaces are kept in held_, which release_all frees; a failure gives null and
  // keeps nothing.
  DirectDrawSurface7* make(DDSURFACEDESC2 d) {
    DirectDrawSurface7* s = nullptr;
    if (dd_->CreateSurface(&d, &s, nullptr) != DD_OK) return nullptr;
    held_.push_back(s);
    return s;
  }

  // code picks the format: 1 is 32-bit ARGB with 8-bit alpha, 2 is 16-bit ARGB with 4 bits per
  // channel, 4 is 565 RGB, and any other value, 8 in these tests, is 8-bit palette-indexed. The
  // codes match the bits of a profile's formats mask, as the creation and caps tests show.
  DirectDrawSurface7* texture(int code, DWORD w = 64, DWORD h = 64) {
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    d.dwWidth = w;
    d.dwHeight = h;
    d.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
    d.ddsCaps.dwCaps2 = DDSCAPS2_D3DTEXTUREMANAGE;
    switch (code) {
      case 1: d.ddpfPixelFormat = pixel_format(DDPF_RGB | DDPF_ALPHAPIXELS, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000); break;
      case 2: d.ddpfPixelFormat = pixel_format(DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0x0F00, 0x00F0, 0x000F, 0xF000); break;
      case 4: d.ddpfPixelFormat = pixel_format(DDPF_RGB, 16, 0xF800, 0x07E0, 0x001F); break;
      default: d.ddpfPixelFormat = pixel_format(DDPF_RGB | DDPF_PALETTEINDEXED8, 8, 0, 0, 0); break;
    }
    return make(d);
  }

  // Fills the whole texture with one texel value.
  static void fill(DirectDrawSurface7* tex, std::uint32_t value) {
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    ASSERT_EQ(tex->Lock(nullptr, &d, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr), DD_OK);
    auto* base = static_cast<std::uint8_t*>(d.lpSurface);
    // Rows step by lPitch, which can exceed width × bytes, and each texel takes the first bytes of
    // value as it lies in memory.
    const int bytes = int(d.ddpfPixelFormat.dwRGBBitCount / 8);
    for (DWORD y = 0; y < d.dwHeight; ++y)
      for (DWORD x = 0; x < d.dwWidth; ++x)
        std::memcpy(base + y * d.lPitch + x * bytes, &value, bytes);
    tex->Unlock(nullptr);
  }

  static void fill_stripes(DirectDrawSurface7* tex, std::uint32_t even, std::uint32_t odd) {
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    ASSERT_EQ(tex->Lock(nullptr, &d, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr), DD_OK);
    auto* base = static_cast<std::uint8_t*>(d.lpSurface);
    const int bytes = int(d.ddpfPixelFormat.dwRGBBitCount / 8);
    for (DWORD y = 0; y < d.dwHeight; ++y)
      for (DWORD x = 0; x < d.dwWidth; ++x)
        std::memcpy(base + y * d.lPitch + x * bytes, (x & 1) ? &odd : &even, bytes);
    tex->Unlock(nullptr);
  }

  // The strip the capability test draws for one 64 × 64 tile at (x, y).
  static std::vector<D3DTLVERTEX> tile(float x, float y, D3DCOLOR color, float w = 64,
                                       float h = 64) {
    // Corners move back half a pixel so the pixel centres x to x+w−1 fall inside; texture
    // coordinates run to w/64 and h/64, so a 64-pixel tile maps the texture once. Example:
    // tile(10, 20, c, 8, 8) spans 9.5,19.5 to 17.5,27.5 with coordinates up to 0.125.
    const float l = x - 0.5f, t = y - 0.5f;
    // Order top-left, bottom-left, top-right, bottom-right makes a strip of two triangles covering
    // the rectangle.
    return {{l, t, 0, 1, color, 0, 0, 0},
            {l, t + h, 0, 1, color, 0, 0, h / 64},
            {l + w, t, 0, 1, color, 0, w / 64, 0},
            {l + w, t + h, 0, 1, color, 0, w / 64, h / 64}};
  }

  HRESULT draw(D3DPRIMITIVETYPE type, std::vector<D3DTLVERTEX> v) {
    // The vector is taken by value so callers can pass a braced list; D3DDP_WAIT is passed as the
    // flags.
    return device_->DrawPrimitive(type, D3DFVF_TLVERTEX, v.data(), DWORD(v.size()), D3DDP_WAIT);
  }

  void states(DWORD src, DWORD dst, bool blend = true) {
    device_->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, blend);
    device_->SetRenderState(D3DRENDERSTATE_SRCBLEND, src);
    device_->SetRenderState(D3DRENDERSTATE_DESTBLEND, dst);
    // Culling is turned off so both triangles of a tile draw whatever their winding.
    device_->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
  }

  // The target read back as the capability test reads it: 0xFF000000 | the
  // channels moved to 8 bits, low bits zero.
  std::vector<std::uint32_t> read_target(int* bits = nullptr) {
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    std::vector<std::uint32_t> out;
    EXPECT_EQ(target_->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    const DDPIXELFORMAT& pf = d.ddpfPixelFormat;
    if (bits) *bits = int(pf.dwRGBBitCount);
    // Other depths leave out empty; capability_frames reads the depth through bits and stops
    // before indexing any pixel.
    if (pf.dwRGBBitCount == 32 || pf.dwRGBBitCount == 16) {
      for (DWORD y = 0; y < d.dwHeight; ++y) {
        const auto* row = static_cast<std::uint8_t*>(d.lpSurface) + y * d.lPitch;
        for (DWORD x = 0; x < d.dwWidth; ++x) {
          const std::uint32_t p = pf.dwRGBBitCount == 32
                                      ? reinterpret_cast<const std::uint32_t*>(row)[x]
                                      : reinterpret_cast<const std::uint16_t*>(row)[x];
          // Each channel's top bit is moved to bit 23, 15 or 7 and the rest masked off. Example:
          // 565 white 0xFFFF reads red 0xF80000, green 0x00FC00 (top bit 10 moved left 5), blue
          // 0x0000F8, so 0xFFF8FCF8.
          out.push_back(0xFF000000u | (aligned(p, pf.dwRBitMask, 23) & 0xFF0000) |
                        (aligned(p, pf.dwGBitMask, 15) & 0xFF00) |
                        (aligned(p, pf.dwBBitMask, 7) & 0xFF));
        }
      }
    }
    target_->Unlock(nullptr);
    return out;
  }

  int target_width() {
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    target_->GetSurfaceDesc(&d);
    // Callers index read-back pixels as y × width + x, since read_target emits exactly dwWidth
    // pixels per row.
    return int(d.dwWidth);
  }

  // The capability test's frames, drawn the way it draws them.
  Verdict capability_frames() {
    Verdict v;
    int mask = 0;
    EXPECT_EQ(device_->EnumTextureFormats(
                  [](DDPIXELFORMAT* pf, void* ctx) -> HRESULT {
                    int code = 0;
                    if (pf->dwFlags == (DDPF_RGB | DDPF_ALPHAPIXELS) && pf->dwRGBBitCount == 32 &&
                        pf->dwRGBAlphaBitMask == 0xFF000000 && pf->dwRBitMask == 0xFF0000 &&
                        pf->dwGBitMask == 0xFF00 && pf->dwBBitMask == 0xFF)
                      code = 1;
                    if (pf->dwFlags == (DDPF_RGB | DDPF_ALPHAPIXELS) && pf->dwRGBBitCount == 16 &&
                        pf->dwRGBAlphaBitMask == 0xF000 && pf->dwRBitMask == 0xF00 &&
                        pf->dwGBitMask == 0xF0 && pf->dwBBitMask == 0xF)
                      code = 2;
                    *static_cast<int*>(ctx) |= code;
                    return D3DENUMRET_OK;
                  },
                  &mask),
              D3D_OK);
    // Without the 32-bit format a warning is recorded; without both formats the failure is set too
    // and no frame is drawn, so that verdict carries both strings.
    if (!(mask & 1)) {
      v.warning = "A8R8G8B8 texture format not supported.";
      if (!(mask & 2)) {
        v.failure = "A4R4G4B4 and A8R8G8B8 texture formats not supported.";
        return v;
      }
    }
    const bool argb32 = (mask & 1) != 0;
    DirectDrawSurface7* tex = texture(argb32 ? 1 : 2);
    auto texel = [&](std::uint32_t p) {
      // For the 16-bit texture each 8-bit channel keeps its top 4 bits: 0x80FF0000 becomes 0x8F00.
      return argb32 ? p
                    : ((p >> 16) & 0xF000) | ((p >> 12) & 0xF00) | ((p >> 8) & 0xF0) |
                          ((p >> 4) & 0xF);
    };
    // Each frame clears to black, draws the first texel colour then the second with their vertex
    // colours under src/dst blending, and expects the given RGB. Example, first frame: opaque
    // blue, then red at alpha 0x80 over it, gives about half of each, 0x7F007F. In the last frame
    // the texture is opaque and only the vertex alpha 0x80 can make the red translucent, through
    // the MODULATE alpha operation.
    struct Frame {
      DWORD src, dst;
      std::uint32_t first, first_vertex, second, second_vertex, expected;
      bool modulate;
      const char* failure;
      const char* warning;
    } frames[] = {
        {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0xFF0000FF, 0xFFFFFFFF, 0x80FF0000, 0xFFFFFFFF,
         0x7F007F, false, "Alpha blend Not Supported", "Alpha blend test not uniform."},
        {D3DBLEND_ONE, D3DBLEND_ONE, 0xFF404040, 0xFFFFFFFF, 0xFF404040, 0xFFFFFFFF, 0x808080,
         false, "Additive blend not supported.", "Additive blend test not uniform."},
        {D3DBLEND_SRCALPHA, D3DBLEND_ONE, 0xFF404040, 0xFFFFFFFF, 0x80808080, 0xFFFFFFFF,
         0x808080, false, "AlphaAdd blend not supported.", "AlphaAdd blend test not uniform."},
        {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0xFF0000FF, 0xFFFFFFFF, 0xFFFF0000,
         0x80FFFFFF, 0x7F007F, true, "AlphaModulated blend not supported.",
         "AlphaModulated blend test not uniform."},
    };
    // A 24-bit or any other non-16/32 depth sets the failure and returns false, and the caller
    // then returns the verdict; read_target gave an empty vector there, so no pixel is read.
    auto copy = [&](std::vector<std::uint32_t>* px) {
      int bits = 0;
      *px = read_target(&bits);
      if (bits == 24) v.failure = "Can't test 24-bit mode.";
      else if (bits != 16 && bits != 32) v.failure = "Invalid Color Depth";
      return v.failure.empty();
    };
    const int w = target_width();
    for (const Frame& f : frames) {
      device_->BeginScene();
      EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
      states(f.src, f.dst);
      // The operation stays set for the clip frame after the loop, whose vertex colour is opaque
      // white.
      if (f.modulate) device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
      for (auto [colour, vertex] : {std::pair{f.first, f.first_vertex},
                                    std::pair{f.second, f.second_vertex}}) {
        fill(tex, texel(colour));
        device_->SetTexture(0, tex);
        EXPECT_EQ(draw(D3DPT_TRIANGLESTRIP, tile(0, 0, vertex)), D3D_OK);
        device_->SetTexture(0, nullptr);
      }
      device_->EndScene();
      std::vector<std::uint32_t> px;
      if (!copy(&px)) return v;
      bool mismatch = false, uniform = true;
      // Only the top-left 10 × 10 pixels are compared. A pixel farther than 768 from expected
      // fails the frame and ends the run; pixels that merely differ from the first one only warn,
      // and the next frame still runs.
      for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
          const std::uint32_t p = px[std::size_t(y * w + x)];
          mismatch |= distance2(p, f.expected) > 768;
          uniform &= p == px[0];
        }
      if (mismatch) {
        v.failure = f.failure;
        return v;
      }
      if (!uniform) v.warning = f.warning;
    }
    // Clip frame: the tile starts at (−2, −2), so two columns and rows fall off the target. With
    // one texel per pixel, pixel x shows texel x + 2, of the same parity, so over the 62 × 62 that
    // remain odd columns must be white and even ones black.
    device_->BeginScene();
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    states(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    fill_stripes(tex, texel(0xFF000000), texel(0xFFFFFFFF));
    device_->SetTexture(0, tex);
    draw(D3DPT_TRIANGLESTRIP, tile(-2, -2, 0xFFFFFFFF));
    device_->SetTexture(0, nullptr);
    device_->EndScene();
    std::vector<std::uint32_t> px;
    if (!copy(&px)) return v;
    for (int y = 0; y < 62; ++y)
      for (int x = 0; x < 62; ++x)
        if (distance2(px[std::size_t(y * w + x)], (x & 1) ? 0xFFFFFF : 0) > 768)
          v.warning = "Clip problem detected.";
    return v;
  }

  DirectDraw7* dd_ = nullptr;
  Direct3D7* d3d_ = nullptr;
  Direct3DDevice7* device_ = nullptr;
  // target_ is also in held_ and is freed from there, not on its own.
  DirectDrawSurface7* target_ = nullptr;
  // Surfaces made through make, in creation order.
  std::vector<DirectDrawSurface7*> held_;
};

// name becomes the test name suffix; target is the render target's pixel format.
struct BlendCase {
  const char* name;
  DDPIXELFORMAT target;
};

class Direct3DBlendTest : public Direct3DTest, public ::testing::WithParamInterface<BlendCase> {};

// Each case clears to black, then draws a full 64 × 64 tile twice with an A8R8G8B8 texture filled
// first with first and then with second, white vertex colour, under the case's blend. Example:
// opaque blue then red at alpha 0x80 gives 0x80007F within 1; ZERO/ONE keeps the cleared black.
TEST_P(Direct3DBlendTest, HalfRedOverBlueAndSaturatingAdds) {
  DDPIXELFORMAT pf = GetParam().target;
  open(&pf);
  DirectDrawSurface7* tex = texture(1);
  struct Case {
    DWORD src, dst;
    std::uint32_t first, second;
    std::uint32_t expected;
    int tolerance; // per channel, after reading back
  } cases[] = {
      {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0xFF0000FF, 0x80FF0000, 0x80007F, 1},
      {D3DBLEND_ONE, D3DBLEND_ONE, 0xFFC0C0C0, 0xFF808080, 0xFFFFFF, 0},
      {D3DBLEND_SRCALPHA, D3DBLEND_ONE, 0xFF404040, 0x80808080, 0x808080, 1},
      {D3DBLEND_ONE, D3DBLEND_ZERO, 0xFF123456, 0x00ABCDEF, 0xABCDEF, 0},
      {D3DBLEND_ZERO, D3DBLEND_ONE, 0xFF123456, 0xFFABCDEF, 0x000000, 0},
  };
  const bool sixteen = pf.dwRGBBitCount == 16;
  for (const Case& c : cases) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    states(c.src, c.dst);
    for (std::uint32_t colour : {c.first, c.second}) {
      fill(tex, colour);
      device_->SetTexture(0, tex);
      ASSERT_EQ(draw(D3DPT_TRIANGLESTRIP, tile(0, 0, 0xFFFFFFFF)), D3D_OK);
    }
    device_->SetTexture(0, nullptr);
    const std::vector<std::uint32_t> px = read_target();
    const int w = target_width();
    for (int y : {0, 31, 63})
      for (int x : {0, 40, 63}) {
        const std::uint32_t p = px[std::size_t(y * w + x)];
        for (int s : {16, 8, 0}) {
          // 16-bit targets keep 5 or 6 bits: the value read is truncated.
          const int want = channel_of(c.expected, s);
          const int got = channel_of(p, s);
          // Example: want 0x7F in a 5-bit channel reads back 0x78, 7 below, within tolerance 1
          // plus 8.
          const int slack = c.tolerance + (sixteen ? 8 : 0);
          EXPECT_LE(std::abs(got - want), slack) << c.src << "/" << c.dst << " " << std::hex << p;
          if (sixteen) {
            // Truncation only lowers a value, so on 16 bits the reading may not exceed the
            // expected one.
            EXPECT_LE(got, want);
          }
        }
      }
    // Outside the 64 × 64 tile nothing was drawn.
    EXPECT_EQ(px[std::size_t(64 * w + 64)], 0xFF000000u);
    // Pixel (64, 10) is the first column right of the tile on a row it covers.
    EXPECT_EQ(px[std::size_t(10 * w + 64)], 0xFF000000u);
  }
}

// Runs the blend cases against a 32-bit and two 16-bit target formats.
INSTANTIATE_TEST_SUITE_P(Targets, Direct3DBlendTest,
                         ::testing::Values(BlendCase{"xrgb8888", xrgb8888()},
                                           BlendCase{"rgb565", rgb565()},
                                           BlendCase{"rgb555", rgb555()}),
                         [](const auto& info) { return std::string(info.param.name); });

// Empty strings mean the verdict must carry no failure or no warning.
struct ProfileCase {
  const char* profile;
  const char* failure;
  const char* warning;
};

class Direct3DProfileTest : public Direct3DTest,
                            public ::testing::WithParamInterface<ProfileCase> {};

TEST_P(Direct3DProfileTest, CapabilityFramesMeetTheBranchTheProfileBreaks) {
  const ProfileCase& c = GetParam();
  D3DProfile profile;
  // The profile is applied before open so the device is created under it.
  ASSERT_TRUE(headless::find_d3d_profile(c.profile, &profile));
  headless::apply_d3d_profile(profile);
  open();
  const Verdict v = capability_frames();
  EXPECT_EQ(v.failure, c.failure);
  EXPECT_EQ(v.warning, c.warning);
}

// Each named profile breaks one branch of capability_frames; only no-alpha-formats yields both
// strings, because the warning is set before the failure.
INSTANTIATE_TEST_SUITE_P(
    Profiles, Direct3DProfileTest,
    ::testing::Values(
        ProfileCase{"default", "", ""},
        ProfileCase{"texture-alpha-ignored", "Alpha blend Not Supported", ""},
        ProfileCase{"additive-broken", "Additive blend not supported.", ""},
        ProfileCase{"alpha-add-broken", "AlphaAdd blend not supported.", ""},
        ProfileCase{"alpha-modulate-ignored", "AlphaModulated blend not supported.", ""},
        ProfileCase{"stray-alpha", "", "Alpha blend test not uniform."},
        ProfileCase{"stray-additive", "", "Additive blend test not uniform."},
        ProfileCase{"stray-alpha-add", "", "AlphaAdd blend test not uniform."},
        ProfileCase{"stray-alpha-modulated", "", "AlphaModulated blend test not uniform."},
        ProfileCase{"left-clip-off", "", "Clip problem detected."},
        ProfileCase{"desktop-24", "Can't test 24-bit mode.", ""},
        ProfileCase{"desktop-8", "Invalid Color Depth", ""},
        ProfileCase{"no-a8r8g8b8", "", "A8R8G8B8 texture format not supported."},
        ProfileCase{"no-alpha-formats", "A4R4G4B4 and A8R8G8B8 texture formats not supported.",
                    "A8R8G8B8 texture format not supported."}),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores in parameter names, so dashes
      // become underscores.
      std::string n = info.param.profile;
      for (char& ch : n)
        if (ch == '-') ch = '_';
      return n;
    });

// Covers a 64-pixel square from (5.5, 7.5) with an 8 × 8 mesh; ONE/ONE blending with colour
// 0x010101 makes a pixel drawn twice read 2 and a missed one 0, so each pixel inside must read
// exactly 1 and each outside 0.
TEST_F(Direct3DTest, JitteredMeshCoversEverySquarePixelExactlyOnce) {
  open();
  states(D3DBLEND_ONE, D3DBLEND_ONE);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  constexpr int n = 8;
  constexpr float side = 64;
  std::mt19937 rng(1234);
  // Quarter-pixel jitter puts many edges exactly through pixel centres.
  std::uniform_int_distribution<int> jitter(-10, 10);
  float gx[n + 1][n + 1], gy[n + 1][n + 1];
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      // Only inner grid points move, by a multiple of 0.25 within ±2.5, so the outer edges stay at
      // 5.5, 69.5, 7.5 and 71.5, whose pixel centres are columns 6..69 and rows 8..71.
      gx[j][i] = 5.5f + side * i / n + ((i > 0 && i < n) ? jitter(rng) * 0.25f : 0);
      gy[j][i] = 7.5f + side * j / n + ((j > 0 && j < n) ? jitter(rng) * 0.25f : 0);
    }
  for (int j = 0; j < n; ++j) {
    std::vector<D3DTLVERTEX> strip, list;
    for (int i = 0; i <= n; ++i) {
      strip.push_back({gx[j][i], gy[j][i], 0, 1, 0xFF010101, 0, 0, 0});
      strip.push_back({gx[j + 1][i], gy[j + 1][i], 0, 1, 0xFF010101, 0, 0, 0});
    }
    // Odd rows go as strips and even rows as lists, so edges shared between the two kinds of draw
    // are checked as well.
    if (j % 2) {
      ASSERT_EQ(draw(D3DPT_TRIANGLESTRIP, strip), D3D_OK);
    } else {
      // The same triangles as a list, in another vertex order.
      for (std::size_t k = 0; k + 2 < strip.size(); ++k) {
        // Order k+2, k, k+1 rotates the strip's triangle and keeps its winding; with culling off
        // either winding draws.
        list.push_back(strip[k + 2]);
        list.push_back(strip[k]);
        list.push_back(strip[k + 1]);
      }
      ASSERT_EQ(draw(D3DPT_TRIANGLELIST, list), D3D_OK);
    }
  }
  const std::vector<std::uint32_t> px = read_target();
  const int w = target_width();
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) {
      const bool inside = x >= 6 && x < 6 + side && y >= 8 && y < 8 + side;
      // The low byte holds the blue count of draws over that pixel.
      ASSERT_EQ(px[std::size_t(y * w + x)] & 0xFF, inside ? 1u : 0u) << x << "," << y;
    }
}

TEST_F(Direct3DTest, TextureFormatsExpandToEightBitChannels) {
  open();
  struct Case {
    int code;
    std::uint32_t texel;
    std::uint32_t argb;
  } cases[] = {
      {1, 0x80C04020, 0x80C04020},
      {2, 0x8C42, 0x88CC4422},
      {4, 0x8410, 0xFF848284},
      {4, 0xFFFF, 0xFFFFFFFF},
      {8, 3, 0x80112233},
  };
  // Expansion repeats top bits into the low ones: A4R4G4B4 0x8C42 gives 0x88CC4422, and 565 0x8410
  // gives red 0x84, green 0x82, blue 0x84, unlike read_target, which leaves low bits zero. The
  // palette case takes alpha from entry 3's flags byte.
  for (const Case& c : cases) {
    DirectDrawSurface7* tex = texture(c.code, 8, 8);
    ASSERT_NE(tex, nullptr);
    if (c.code == 8) {
      PALETTEENTRY entries[256] = {};
      entries[3] = PALETTEENTRY{0x11, 0x22, 0x33, 0x80};
      DirectDrawPalette* pal = nullptr;
      ASSERT_EQ(dd_->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256 | DDPCAPS_ALPHA, entries, &pal,
                                   nullptr),
                DD_OK);
      tex->SetPalette(pal);
      pal->Release();
    }
    fill(tex, c.texel);
    device_->SetTexture(0, tex);
    // Colour as it is, then alpha as a grey level over black.
    states(D3DBLEND_ONE, D3DBLEND_ZERO, false);
    draw(D3DPT_TRIANGLESTRIP, tile(0, 0, 0xFFFFFFFF, 8, 8));
    states(D3DBLEND_SRCALPHA, D3DBLEND_ZERO);
    draw(D3DPT_TRIANGLESTRIP, tile(10, 0, 0xFFFFFFFF, 8, 8));
    device_->SetTexture(0, nullptr);
    const std::vector<std::uint32_t> px = read_target();
    // Pixel (3, 3) lies in the first 8 × 8 tile; 100 is the default target width.
    EXPECT_EQ(px[3 * 100 + 3] & 0xFFFFFF, c.argb & 0xFFFFFF) << c.code;
    const int a = int(c.argb >> 24);
    // Each channel scaled by alpha with rounding, (c × a + 127) / 255: 0xC0 at alpha 0x80 gives
    // 96.
    auto m = [&](int s) { return (channel_of(c.argb, s) * a + 127) / 255; };
    const std::uint32_t faded = std::uint32_t(m(16) << 16 | m(8) << 8 | m(0));
    // Pixel (13, 3) lies in the second tile, drawn at x 10; a squared distance up to 3 allows
    // rounding in the fade.
    EXPECT_LE(distance2(px[3 * 100 + 13], faded), 3) << c.code << std::hex << " " << px[313];
  }
}

// A 2 × 1 texture, black then white, is stretched over 8 pixels with u from 0 to 1.
TEST_F(Direct3DTest, LinearFilteringBlendsNeighboursAndPointKeepsTexels) {
  open();
  DirectDrawSurface7* tex = texture(1, 2, 1);
  fill_stripes(tex, 0xFF000000, 0xFFFFFFFF);
  device_->SetTexture(0, tex);
  states(D3DBLEND_ONE, D3DBLEND_ZERO, false);
  for (DWORD filter : {D3DTFG_POINT, D3DTFG_LINEAR}) {
    device_->SetTextureStageState(0, D3DTSS_MAGFILTER, filter);
    // Eight pixels over the two texels.
    draw(D3DPT_TRIANGLESTRIP, {{-0.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0, 0, 0},
                               {-0.5f, 0.5f, 0, 1, 0xFFFFFFFF, 0, 0, 1},
                               {7.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0, 1, 0},
                               {7.5f, 0.5f, 0, 1, 0xFFFFFFFF, 0, 1, 1}});
    const std::vector<std::uint32_t> px = read_target();
    std::vector<int> row;
    for (int x = 0; x < 8; ++x) row.push_back(channel_of(px[std::size_t(x)], 0));
    // Pixel centre x + 0.5 maps to u = (x + 0.5) / 8, so the first four pixels take the black
    // texel and the rest the white one.
    if (filter == D3DTFG_POINT) {
      EXPECT_EQ(row, (std::vector<int>{0, 0, 0, 0, 255, 255, 255, 255}));
    } else {
      // Clamped at both ends, rising in between.
      EXPECT_EQ(row[0], 0);
      EXPECT_EQ(row[7], 255);
      for (int x = 1; x < 8; ++x) EXPECT_GE(row[std::size_t(x)], row[std::size_t(x - 1)]);
      EXPECT_GT(row[4], 0);
      EXPECT_LT(row[3], 255);
      // Linear filtering samples at u × 2 − 0.5 texels: pixel 3 sits 0.375 of the way from black
      // to white, about 96.
      EXPECT_NEAR(row[3], 96, 2);
    }
  }
  device_->SetTexture(0, nullptr);
}

// A line strip lights each pixel its segments cross except the final vertex's pixel. Reversed
// direction keeps the rule: (6, 3) to (2, 3) lights 6 down to 3, and a start off the left edge is
// clipped to column 0.
TEST_F(Direct3DTest, LineStripLightsItsPixelsButNotTheLast) {
  open();
  states(D3DBLEND_ONE, D3DBLEND_ZERO, false);
  struct Case {
    std::vector<std::pair<float, float>> points;
    std::vector<std::pair<int, int>> lit;
  } cases[] = {
      // The renderer's line: a half-pixel tail lights the end point.
      {{{0, 0}, {10, 0}, {10.5f, 0.5f}},
       {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}, {10, 0}}},
      {{{3, 2}, {3, 6}}, {{3, 2}, {3, 3}, {3, 4}, {3, 5}}},
      {{{6, 3}, {2, 3}}, {{6, 3}, {5, 3}, {4, 3}, {3, 3}}},
      {{{1, 1}, {4, 4}}, {{1, 1}, {2, 2}, {3, 3}}},
      {{{-5, 1}, {2, 1}}, {{0, 1}, {1, 1}}},
  };
  for (const Case& c : cases) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    std::vector<D3DTLVERTEX> v;
    for (auto [x, y] : c.points) v.push_back({x, y, 0, 1, 0xFFFFFFFF, 0, 0, 0});
    ASSERT_EQ(draw(D3DPT_LINESTRIP, v), D3D_OK);
    const std::vector<std::uint32_t> px = read_target();
    std::vector<std::pair<int, int>> lit;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x)
        if (px[std::size_t(y * 100 + x)] != 0xFF000000u) lit.push_back({x, y});
    // Both lists are sorted so the order pixels are found in does not matter.
    std::sort(lit.begin(), lit.end());
    std::vector<std::pair<int, int>> want = c.lit;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(lit, want);
  }
}

TEST_F(Direct3DTest, DegenerateAndHugeCoordinatesNeverDrawOutsideTheViewport) {
  open();
  states(D3DBLEND_ONE, D3DBLEND_ZERO, false);
  // Viewport at (10, 20), 30 wide and 40 high, so pixels x 10..39 and y 20..59.
  D3DVIEWPORT7 vp{10, 20, 30, 40, 0, 1};
  ASSERT_EQ(device_->SetViewport(&vp), D3D_OK);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const float big = 3e38f;
  auto v = [](float x, float y) { return D3DTLVERTEX{x, y, 0, 1, 0xFFFFFFFF, 0, 0, 0}; };
  // Vertices with NaN or infinity are accepted with D3D_OK but must leave the target black.
  EXPECT_EQ(draw(D3DPT_TRIANGLELIST, {v(0, 0), v(nan, 50), v(50, 50)}), D3D_OK);
  EXPECT_EQ(draw(D3DPT_TRIANGLELIST, {v(0, 0), v(inf, 50), v(50, 50)}), D3D_OK);
  EXPECT_EQ(draw(D3DPT_LINESTRIP, {v(nan, 0), v(50, 50)}), D3D_OK);
  std::vector<std::uint32_t> px = read_target();
  for (std::uint32_t p : px) ASSERT_EQ(p, 0xFF000000u);
  // Huge finite coordinates cover the whole viewport and must be cut to it exactly.
  EXPECT_EQ(draw(D3DPT_TRIANGLELIST, {v(-big, -big), v(big, -big), v(0, big)}), D3D_OK);
  EXPECT_EQ(draw(D3DPT_LINESTRIP, {v(-big, 5), v(big, 30)}), D3D_OK);
  px = read_target();
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) {
      const bool inside = x >= 10 && x < 40 && y >= 20 && y < 60;
      ASSERT_EQ(px[std::size_t(y * 100 + x)], inside ? 0xFFFFFFFFu : 0xFF000000u) << x << "," << y;
    }
  D3DVIEWPORT7 outside{90, 0, 20, 10, 0, 1};
  // A viewport reaching x 110 on the 100-wide target is refused.
  EXPECT_EQ(device_->SetViewport(&outside), DDERR_INVALIDPARAMS);
}

// D3DCULL_CCW removes counter-clockwise triangles and D3DCULL_CW clockwise ones; a pixel inside
// each shape tells whether it was drawn.
TEST_F(Direct3DTest, CullingFollowsTheStateAndStripsAlternateTheirWinding) {
  open();
  // Blending is off so a drawn pixel reads white.
  device_->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
  auto v = [](float x, float y) { return D3DTLVERTEX{x, y, 0, 1, 0xFFFFFFFF, 0, 0, 0}; };
  struct Case {
    DWORD cull;
    bool clockwise_drawn, counter_drawn;
  } cases[] = {{D3DCULL_CCW, true, false}, {D3DCULL_CW, false, true}, {D3DCULL_NONE, true, true}};
  for (const Case& c : cases) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device_->SetRenderState(D3DRENDERSTATE_CULLMODE, c.cull);
    // With y down, (0,0) (10,0) (0,10) runs clockwise.
    draw(D3DPT_TRIANGLELIST, {v(0, 0), v(10, 0), v(0, 10)});
    draw(D3DPT_TRIANGLELIST, {v(20, 0), v(20, 10), v(30, 0)});
    // A strip's triangles all face the same way.
    draw(D3DPT_TRIANGLESTRIP, {v(40, 0), v(50, 0), v(40, 10), v(50, 10)});
    const std::vector<std::uint32_t> px = read_target();
    EXPECT_EQ(px[2 * 100 + 2] != 0xFF000000u, c.clockwise_drawn) << c.cull;
    EXPECT_EQ(px[2 * 100 + 22] != 0xFF000000u, c.counter_drawn) << c.cull;
    EXPECT_EQ(px[2 * 100 + 42] != 0xFF000000u, c.clockwise_drawn) << c.cull;
    // Pixel (48, 8) lies only in the strip's second triangle, whose raw vertex order runs against
    // the first's, so it checks the alternation.
    EXPECT_EQ(px[8 * 100 + 48] != 0xFF000000u, c.clockwise_drawn) << c.cull;
  }
}

TEST_F(Direct3DTest, DrawingIsImmediateAndABusyTargetOrTextureRefuses) {
  open();
  states(D3DBLEND_ONE, D3DBLEND_ZERO, false);
  DirectDrawSurface7* tex = texture(1, 8, 8);
  fill(tex, 0xFF00FF00);
  DDSURFACEDESC2 d{};
  d.dwSize = sizeof d;
  // While the target is locked, drawing and clearing report DDERR_SURFACEBUSY; the same holds for
  // a locked bound texture.
  ASSERT_EQ(target_->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
  EXPECT_EQ(draw(D3DPT_TRIANGLESTRIP, tile(0, 0, 0xFFFFFFFF, 8, 8)), DDERR_SURFACEBUSY);
  EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0), DDERR_SURFACEBUSY);
  target_->Unlock(nullptr);
  device_->SetTexture(0, tex);
  ASSERT_EQ(tex->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
  EXPECT_EQ(draw(D3DPT_TRIANGLESTRIP, tile(0, 0, 0xFFFFFFFF, 8, 8)), DDERR_SURFACEBUSY);
  tex->Unlock(nullptr);
  // Drawn before the call returns: a copy made right after sees it.
  device_->BeginScene();
  ASSERT_EQ(draw(D3DPT_TRIANGLESTRIP, tile(0, 0, 0xFFFFFFFF, 8, 8)), D3D_OK);
  // The copy is taken inside the scene, before EndScene, so it sees only what the draw had already
  // written.
  DirectDrawSurface7* copy = make(offscreen(100, 100));
  ASSERT_EQ(copy->Blt(nullptr, target_, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  device_->EndScene();
  ASSERT_EQ(copy->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
  // The 8 × 8 tile drew the texture's green at (0, 0).
  EXPECT_EQ(static_cast<std::uint32_t*>(d.lpSurface)[0] & 0xFFFFFF, 0x00FF00u);
  copy->Unlock(nullptr);
  device_->SetTexture(0, nullptr);
  // A texture written again is drawn with its new texels.
  fill(tex, 0xFFFF0000);
  device_->SetTexture(0, tex);
  draw(D3DPT_TRIANGLESTRIP, tile(0, 0, 0xFFFFFFFF, 8, 8));
  device_->SetTexture(0, nullptr);
  EXPECT_EQ(read_target()[0], 0xFFFF0000u);
}

// Each call must return its code and leave the target black: wrong vertex format, point or line
// lists or unknown type 9, a list count not a multiple of 3, too few vertices for a strip, fan or
// line, and null vertices.
TEST_F(Direct3DTest, InvalidCallsAnswerTheirCodesAndDrawNothing) {
  open();
  auto v = [](float x, float y) { return D3DTLVERTEX{x, y, 0, 1, 0xFFFFFFFF, 0, 0, 0}; };
  std::vector<D3DTLVERTEX> four = {v(0, 0), v(50, 0), v(0, 50), v(50, 50)};
  struct Case {
    D3DPRIMITIVETYPE type;
    DWORD fvf;
    DWORD count;
    bool null_vertices;
    HRESULT expected;
  } cases[] = {
      {D3DPT_TRIANGLESTRIP, D3DFVF_XYZRHW | D3DFVF_DIFFUSE, 4, false, D3DERR_INVALIDVERTEXTYPE},
      {D3DPT_POINTLIST, D3DFVF_TLVERTEX, 4, false, D3DERR_INVALIDPRIMITIVETYPE},
      {D3DPT_LINELIST, D3DFVF_TLVERTEX, 4, false, D3DERR_INVALIDPRIMITIVETYPE},
      {D3DPRIMITIVETYPE(9), D3DFVF_TLVERTEX, 4, false, D3DERR_INVALIDPRIMITIVETYPE},
      {D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, 4, false, DDERR_INVALIDPARAMS},
      {D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, 2, false, DDERR_INVALIDPARAMS},
      {D3DPT_TRIANGLEFAN, D3DFVF_TLVERTEX, 0, false, DDERR_INVALIDPARAMS},
      {D3DPT_LINESTRIP, D3DFVF_TLVERTEX, 1, false, DDERR_INVALIDPARAMS},
      {D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, 4, true, DDERR_INVALIDPARAMS},
  };
  for (const Case& c : cases)
    EXPECT_EQ(device_->DrawPrimitive(c.type, c.fvf, c.null_vertices ? nullptr : four.data(),
                                     c.count, 0),
              c.expected)
        << c.type << " " << c.count;
  for (std::uint32_t p : read_target()) ASSERT_EQ(p, 0xFF000000u);
  // No depth buffer was made, so clearing it fails; scenes cannot nest and EndScene needs an open
  // scene.
  EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_ZBUFFER_NOTPRESENT);
  EXPECT_EQ(device_->EndScene(), D3DERR_SCENE_NOT_IN_SCENE);
  EXPECT_EQ(device_->BeginScene(), D3D_OK);
  EXPECT_EQ(device_->BeginScene(), D3DERR_SCENE_IN_SCENE);
  EXPECT_EQ(device_->EndScene(), D3D_OK);
  // Only 3D surfaces are targets, only textures are textures.
  DirectDrawSurface7* plain = make(offscreen(16, 16));
  Direct3DDevice7* other = nullptr;
  EXPECT_EQ(d3d_->CreateDevice(IID_IDirect3DHALDevice, plain, &other), DDERR_INVALIDCAPS);
  // An interface id that is not a device fails with E_NOINTERFACE and leaves other null.
  EXPECT_EQ(d3d_->CreateDevice(IID_IDirectDraw7, target_, &other), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(device_->SetRenderTarget(plain, 0), DDERR_INVALIDCAPS);
  EXPECT_EQ(device_->SetTexture(0, plain), DDERR_INVALIDCAPS);
}

// The profile allows 8..256 per side, aspect up to 2 and format bits 1 and 4: 512 is too wide, 4
// too narrow, 256 × 64 has aspect 4, and codes 2 and 8 name formats not offered.
TEST_F(Direct3DTest, TexturesOutsideTheCapsOrFormatsFailAtCreation) {
  D3DProfile p;
  p.max_texture = 256;
  p.min_texture = 8;
  p.max_aspect = 2;
  p.formats = 1 | 4;
  headless::apply_d3d_profile(p);
  open();
  struct Case {
    int code;
    DWORD w, h;
    bool made;
  } cases[] = {{1, 256, 256, true}, {1, 512, 256, false}, {1, 4, 8, false}, {4, 256, 128, true},
               {4, 256, 64, false}, {2, 64, 64, false}, {8, 64, 64, false}};
  for (const Case& c : cases)
    EXPECT_EQ(texture(c.code, c.w, c.h) != nullptr, c.made) << c.code << " " << c.w << "x" << c.h;
}

// Each profile's texture limits and alpha-palette flag come back through GetCaps, and
// EnumTextureFormats offers exactly the formats in its mask, in bit order, byte for byte as table
// lists them.
TEST_F(Direct3DTest, CapsAndFormatsAnswerTheProfile) {
  struct Case {
    DWORD max, min, aspect;
    bool alpha_palette;
    int formats;
  } cases[] = {{0, 0, 1, true, 1 | 2 | 4 | 8}, {256, 1, 2, false, 2},   {1024, 1, 8, true, 4 | 8},
               {2048, 1, 0, true, 1 | 8},      {1024, 0, 1, false, 0}};
  for (const Case& c : cases) {
    D3DProfile p;
    p.max_texture = c.max;
    p.min_texture = c.min;
    p.max_aspect = c.aspect;
    p.alpha_palette = c.alpha_palette;
    p.formats = c.formats;
    headless::apply_d3d_profile(p);
    open();
    D3DDEVICEDESC7 desc{};
    ASSERT_EQ(device_->GetCaps(&desc), D3D_OK);
    EXPECT_EQ(desc.dwMaxTextureWidth, c.max);
    EXPECT_EQ(desc.dwMaxTextureHeight, c.max);
    EXPECT_EQ(desc.dwMinTextureWidth, c.min);
    EXPECT_EQ(desc.dwMaxTextureAspectRatio, c.aspect);
    EXPECT_EQ((desc.dpcTriCaps.dwTextureCaps & D3DPTEXTURECAPS_ALPHAPALETTE) != 0,
              c.alpha_palette);
    std::vector<DDPIXELFORMAT> offered;
    device_->EnumTextureFormats(
        [](DDPIXELFORMAT* pf, void* ctx) -> HRESULT {
          static_cast<std::vector<DDPIXELFORMAT>*>(ctx)->push_back(*pf);
          return D3DENUMRET_OK;
        },
        &offered);
    const DDPIXELFORMAT table[] = {
        pixel_format(0x41, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000),
        pixel_format(0x41, 16, 0x0F00, 0x00F0, 0x000F, 0xF000),
        pixel_format(0x40, 16, 0xF800, 0x07E0, 0x001F, 0),
        pixel_format(0x60, 8, 0, 0, 0, 0)};
    // k walks offered while bit walks the mask, so a format out of order or one too many fails.
    std::size_t k = 0;
    for (int bit = 0; bit < 4; ++bit) {
      if (!(c.formats & (1 << bit))) continue;
      ASSERT_LT(k, offered.size());
      EXPECT_EQ(std::memcmp(&offered[k], &table[bit], sizeof(DDPIXELFORMAT)), 0) << bit;
      ++k;
    }
    EXPECT_EQ(k, offered.size());
    // Freed between cases so the next open runs under the next profile.
    release_all();
  }
}

// Returning D3DENUMRET_CANCEL from the first call stops the enumeration.
TEST_F(Direct3DTest, EnumerationStopsWhenTheCallbackCancels) {
  open();
  int calls = 0;
  device_->EnumTextureFormats(
      [](DDPIXELFORMAT*, void* ctx) -> HRESULT {
        ++*static_cast<int*>(ctx);
        return D3DENUMRET_CANCEL;
      },
      &calls);
  EXPECT_EQ(calls, 1);
}

// Recording starts before open, so CreateDevice is the first line; the DirectDraw calls that make
// the texture add no lines. Rasterising is off, so the calls are listed but draw nothing.
TEST_F(Direct3DTest, TheRecorderListsStatesBindingsAndVertices) {
  headless::record_d3d_calls(true);
  open();
  DirectDrawSurface7* tex = texture(1, 8, 8);
  headless::set_d3d_rasterising(false);
  device_->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
  device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device_->SetTexture(0, tex);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
  draw(D3DPT_TRIANGLESTRIP, tile(10, 20, 0x80FFFFFF, 8, 8));
  device_->SetRenderState(D3DRENDERSTATE_LIGHTING, 1);
  device_->SetTexture(0, nullptr);
  headless::record_d3d_calls(false);
  std::vector<std::string> lines;
  for (const headless::D3DCall& c : headless::d3d_calls())
    lines.push_back(c.object + " " + c.method + " " + c.arguments);
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0].rfind("Direct3D ", 0), 0u);
  EXPECT_NE(lines[0].find("CreateDevice"), std::string::npos);
  EXPECT_NE(lines[1].find("SetRenderState SRCBLEND, 5"), std::string::npos);
  EXPECT_NE(lines[2].find("SetTextureStageState 0, ALPHAOP, 4"), std::string::npos);
  EXPECT_NE(lines[3].find("SetTexture 0, surface"), std::string::npos);
  EXPECT_NE(lines[4].find("Clear 0, 0x1, #ffffffff"), std::string::npos);
  // Each vertex prints as position, colour and texture coordinates: tile(10, 20, …, 8, 8) starts
  // at 9.5,19.5 and runs to 0.125.
  EXPECT_NE(lines[5].find("DrawPrimitive TRIANGLESTRIP, 0x1c4, 4, 1 (outside a scene): "
                          "(9.5,19.5 #80ffffff 0,0) (9.5,27.5 #80ffffff 0,0.125) "
                          "(17.5,19.5 #80ffffff 0.125,0) (17.5,27.5 #80ffffff 0.125,0.125)"),
            std::string::npos)
      << lines[5];
  EXPECT_NE(lines[6].find("SetRenderState LIGHTING, 1"), std::string::npos);
  EXPECT_NE(lines[7].find("SetTexture 0, null"), std::string::npos);
  // With rasterising off nothing reached the target.
  headless::set_d3d_rasterising(true);
  for (std::uint32_t p : read_target()) ASSERT_EQ(p, 0xFF000000u);
}

// For each named fault-table key, one injected DDERR_GENERIC must come back from that call, and
// the table is cleared before the next.
TEST_F(Direct3DTest, MethodFaultsComeFromTheFaultTable) {
  open();
  DirectDrawSurface7* tex = texture(1, 8, 8);
  const HRESULT code = DDERR_GENERIC;
  using Call = std::function<HRESULT()>;
  std::vector<D3DTLVERTEX> quad = tile(0, 0, 0xFFFFFFFF, 8, 8);
  D3DDEVICEDESC7 desc{};
  const std::pair<const char*, Call> calls[] = {
      {"d3d.GetCaps", [&] { return device_->GetCaps(&desc); }},
      {"d3d.EnumTextureFormats",
       [&] {
         return device_->EnumTextureFormats(
             [](DDPIXELFORMAT*, void*) -> HRESULT { return D3DENUMRET_OK; }, nullptr);
       }},
      {"d3d.Clear", [&] { return device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1, 0); }},
      {"d3d.SetRenderTarget", [&] { return device_->SetRenderTarget(target_, 0); }},
      {"d3d.SetRenderState",
       [&] { return device_->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE); }},
      {"d3d.SetTextureStageState",
       [&] { return device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE); }},
      {"d3d.SetTexture", [&] { return device_->SetTexture(0, tex); }},
      {"d3d.DrawPrimitive", [&] { return draw(D3DPT_TRIANGLESTRIP, quad); }},
      {"d3d.CreateDevice",
       [&] {
         Direct3DDevice7* d = nullptr;
         return d3d_->CreateDevice(IID_IDirect3DHALDevice, target_, &d);
       }},
      {"ddraw.QueryInterface:IID_IDirect3D7",
       [&] {
         Direct3D7* d = nullptr;
         return dd_->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&d));
       }},
      {"ddraw.Lock:TEXTURE",
       [&] {
         DDSURFACEDESC2 d{};
         d.dwSize = sizeof d;
         return tex->Lock(nullptr, &d, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr);
       }},
  };
  for (const auto& [name, call] : calls) {
    faults::inject(name, 1, std::uint32_t(code));
    EXPECT_EQ(call(), code) << name;
    faults::clear();
  }
  device_->SetTexture(0, nullptr);
  // The texture fault hit only textures.
  faults::inject("ddraw.Lock:TEXTURE", 1, std::uint32_t(code));
  DDSURFACEDESC2 d{};
  d.dwSize = sizeof d;
  EXPECT_EQ(target_->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
  target_->Unlock(nullptr);
}

// States the device does not act on, such as z, dither, lighting and the unknown 160, return
// D3D_OK, as do stage 1 and address settings; stage 8 is refused. The flat vertex colour still
// draws unchanged.
TEST_F(Direct3DTest, StatesNoCallerSetsAreAcceptedAndLeftAlone) {
  open();
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  states(D3DBLEND_ONE, D3DBLEND_ZERO, false);
  for (auto [state, value] : {std::pair{D3DRENDERSTATE_ZENABLE, 1u},
                              std::pair{D3DRENDERSTATE_DITHERENABLE, 1u},
                              std::pair{D3DRENDERSTATE_LIGHTING, 1u},
                              std::pair{D3DRENDERSTATETYPE(160), 7u}})
    EXPECT_EQ(device_->SetRenderState(state, value), D3D_OK);
  EXPECT_EQ(device_->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP), D3D_OK);
  EXPECT_EQ(device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE), D3D_OK);
  EXPECT_EQ(device_->SetTextureStageState(8, D3DTSS_COLOROP, D3DTOP_DISABLE), DDERR_INVALIDPARAMS);
  draw(D3DPT_TRIANGLESTRIP, tile(0, 0, 0xFF336699, 4, 4));
  EXPECT_EQ(read_target()[0], 0xFF336699u);
}

// Loads d3d8.dll through the modules layer; Direct3DCreate8 gives null for a wrong SDK version and
// one live object for the right one.
TEST_F(Direct3DTest, ProbeAndDirectDrawAnswerOneIdentity) {
  open();
  const modules::Handle module = modules::load_library("d3d8.dll");
  ASSERT_NE(module, nullptr);
  auto create8 =
      proc_cast<Direct3DCreate8Proc>(modules::get_proc_address(module, "Direct3DCreate8"));
  ASSERT_NE(create8, nullptr);
  EXPECT_EQ(create8(221), nullptr);
  Direct3D8* d3d8 = create8(D3D_SDK_VERSION_8);
  ASSERT_NE(d3d8, nullptr);
  EXPECT_EQ(headless::d3d_live_objects().direct3d8, 1);
  D3DADAPTER_IDENTIFIER8 id{};
  ASSERT_EQ(d3d8->GetAdapterIdentifier(0, D3DENUM_NO_WHQL_LEVEL, &id), D3D_OK);
  // Only adapter 0 exists.
  EXPECT_EQ(d3d8->GetAdapterIdentifier(1, 0, &id), DDERR_INVALIDPARAMS);
  d3d8->Release();
  EXPECT_TRUE(modules::free_library(module));
  // id is a local struct filled by the call, so it is read after the module is freed.
  EXPECT_STREQ(id.Description, "Software 3D Device");
  DDDEVICEIDENTIFIER2 dd_id{};
  ASSERT_EQ(dd_->GetDeviceIdentifier(&dd_id, 0), DD_OK);
  // DirectDraw's device identifier must name the same driver, description and device GUID as the
  // probe.
  EXPECT_STREQ(dd_id.szDriver, id.Driver);
  EXPECT_STREQ(dd_id.szDescription, id.Description);
  EXPECT_EQ(std::memcmp(&dd_id.guidDeviceIdentifier, &id.DeviceIdentifier, sizeof(GUID)), 0);
  // The default driver has no folder: it lies in the system folder, and is
  // new enough.
  const std::string driver = id.Driver;
  ASSERT_FALSE(driver.empty());
  EXPECT_EQ(driver.find('/'), std::string::npos);
  const std::uint64_t written =
      files::last_write_time((system_directory() + "/" + driver).c_str());
  ASSERT_NE(written, 0u);
  // The file time is turned into Unix seconds and broken down in UTC with POSIX gmtime_r.
  const std::time_t t = std::time_t(files::unix_from_file_time(written));
  std::tm utc{};
  gmtime_r(&t, &utc);
  EXPECT_GE(utc.tm_year + 1900, 2002);
}

// Each profile breaks part of the identity: the probe library missing, its adapter query failing,
// both probe and DirectDraw identity gone, or an unknown driver whose file is dated 2001.
// driver_year 0 skips the date check.
TEST_F(Direct3DTest, IdentityProfilesBreakTheProbeOrTheFallback) {
  struct Case {
    const char* profile;
    bool module;
    bool probe_ok;
    bool identifier_ok;
    int driver_year; // 0: not checked
  } cases[] = {{"no-probe", false, false, true, 0},
               {"probe-fails", true, false, true, 0},
               {"no-identity", false, false, false, 0},
               {"old-unknown-driver", true, true, true, 2001}};
  for (const Case& c : cases) {
    D3DProfile p;
    ASSERT_TRUE(headless::find_d3d_profile(c.profile, &p));
    headless::apply_d3d_profile(p);
    open();
    const modules::Handle module = modules::load_library("d3d8.dll");
    EXPECT_EQ(module != nullptr, c.module) << c.profile;
    auto create8 = module ? proc_cast<Direct3DCreate8Proc>(
                                modules::get_proc_address(module, "Direct3DCreate8"))
                          : nullptr;
    EXPECT_EQ(create8 != nullptr, c.module);
    if (create8) {
      Direct3D8* d3d8 = create8(D3D_SDK_VERSION_8);
      D3DADAPTER_IDENTIFIER8 id{};
      EXPECT_EQ(d3d8->GetAdapterIdentifier(0, D3DENUM_NO_WHQL_LEVEL, &id) == D3D_OK, c.probe_ok);
      d3d8->Release();
      if (c.driver_year) {
        EXPECT_STREQ(id.Description, "Unknown 3D Device");
        const std::uint64_t written =
            files::last_write_time((system_directory() + "/" + id.Driver).c_str());
        const std::time_t t = std::time_t(files::unix_from_file_time(written));
        std::tm utc{};
        gmtime_r(&t, &utc);
        EXPECT_EQ(utc.tm_year + 1900, c.driver_year);
      }
    }
    if (module) {
      EXPECT_TRUE(modules::free_library(module));
    }
    DDDEVICEIDENTIFIER2 dd_id{};
    EXPECT_EQ(dd_->GetDeviceIdentifier(&dd_id, 0) == DD_OK, c.identifier_ok) << c.profile;
    // Released between cases so the next profile applies to a fresh open.
    release_all();
  }
}

TEST_F(Direct3DTest, VideoMemoryProfiles) {
  struct Case {
    const char* profile;
    bool ok;
    DWORD total;
  } cases[] = {{"small-video-memory", true, 2u << 20}, {"video-memory-fails", false, 0}};
  for (const Case& c : cases) {
    D3DProfile p;
    ASSERT_TRUE(headless::find_d3d_profile(c.profile, &p));
    headless::apply_d3d_profile(p);
    open();
    // Under video-memory-fails the query itself must fail; otherwise only the total is compared.
    DDSCAPS2 caps{DDSCAPS_VIDEOMEMORY, 0, 0, 0};
    DWORD total = 0, free = 0;
    EXPECT_EQ(dd_->GetAvailableVidMem(&caps, &total, &free) == DD_OK, c.ok) << c.profile;
    if (c.ok) {
      EXPECT_EQ(total, c.total);
    }
    release_all();
  }
}

// Runs the built D3D_PROFILE_PROBE program with GORVATH_3D_PROFILE set; its one output line must
// name the profile, description and outcome, and an unknown name falls back to default.
TEST_F(Direct3DTest, TheEnvironmentChoosesAProfileForTheWholeRun) {
  struct Case {
    const char* asked;
    const char* printed;
  } cases[] = {{"stray-alpha", "stray-alpha|Software 3D Device|ok"},
               {"old-unknown-driver", "old-unknown-driver|Unknown 3D Device|ok"},
               {"no-identity", "no-identity||failed"},
               {"no such profile", "default|Software 3D Device|ok"}};
  for (const Case& c : cases) {
    const testsupport::ChildResult r = testsupport::run_child(
        testsupport::built_program(D3D_PROFILE_PROBE), {}, {{"GORVATH_3D_PROFILE", c.asked}});
    EXPECT_EQ(r.exit_code, 0) << c.asked;
    EXPECT_EQ(r.output, std::string(c.printed) + "\n");
  }
}

// The catalogue holds 20 names; each must be found and give a profile of that name, and an unknown
// name must not be found.
TEST_F(Direct3DTest, EveryCatalogueProfileIsFoundByName) {
  const std::vector<std::string> names = headless::d3d_profile_names();
  EXPECT_EQ(names.size(), 20u);
  for (const std::string& n : names) {
    D3DProfile p;
    EXPECT_TRUE(headless::find_d3d_profile(n, &p));
    EXPECT_EQ(p.name, n);
  }
  D3DProfile p;
  EXPECT_FALSE(headless::find_d3d_profile("no such profile", &p));
}

} // namespace

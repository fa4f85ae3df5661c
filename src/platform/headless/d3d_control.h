#pragma once
// Test controls of the Direct3D stand-in: device profiles, the call recorder,
// the rasterising switch and live objects.
//
// A profile is what the device reports and how it behaves: caps, offered
// texture formats, the adapter's identity, and at most one deliberate fault
// in its drawing, so that a capability test meets each of its branches. The
// default profile is a correct device. GORVATH_3D_PROFILE names a profile
// for a whole run.
//
// Faults (platform/headless/faults.h): "d3d.<Method>" for CreateDevice,
// SetRenderTarget, GetCaps, EnumTextureFormats, Clear, SetRenderState,
// SetTextureStageState, SetTexture, DrawPrimitive, BeginScene, EndScene,
// SetViewport and GetAdapterIdentifier; DirectDraw's own fault points cover
// "ddraw.QueryInterface:IID_IDirect3D7", "ddraw.CreatePalette" and
// "ddraw.Lock:TEXTURE".
#include "platform/d3d.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform::headless {

struct D3DProfile {
  std::string name = "default";

  // Caps. A maximum of 0 reports none (the device still takes up to 2048).
  std::uint32_t max_texture = 2048;
  std::uint32_t min_texture = 1;
  std::uint32_t max_aspect = 0; // 0: any ratio
  bool alpha_palette = true;
  // Texture format codes offered: 1 A8R8G8B8, 2 A4R4G4B4, 4 R5G6B5, 8 PAL8.
  int formats = 1 | 2 | 4 | 8;

  // Drawing faults.
  bool texture_alpha_ignored = false;
  bool dest_one_as_zero = false;     // DESTBLEND ONE drawn as ZERO
  bool src_alpha_one_as_one = false; // SRCALPHA with ONE drawn as ONE with ONE
  bool alpha_modulate_ignored = false;
  // The scene (1 = the first since the device was made) whose end leaves
  // one pixel a step off its colour, within any sane tolerance; 0: none.
  int stray_pixel_scene = 0;
  // Primitives that reach left of x = -1 land one column to the right.
  bool left_clip_off_by_one = false;

  // Desktop depth the profile sets when applied (24 or 8); 0 leaves it.
  int desktop_bits = 0;

  // Identity, answered by "d3d8.dll" and by GetDeviceIdentifier.
  ddraw::GUID guid = {0x6f72a3c1, 0x5d2e, 0x4b7a, {0x9c, 0x41, 0x0e, 0x52, 0x3a, 0x7d, 0x18, 0xb6}};
  std::string description = "Software 3D Device";
  // Empty: the running executable, found in the system folder (its own).
  std::string driver;
  // Non-zero: applying writes the driver file with a write time in that
  // year into a folder of its own, which becomes the system folder.
  int driver_year = 0;

  enum class Probe { present, absent, failing } probe = Probe::present;
  bool identifier_fails = false;
  // Video memory: a budget in bytes (0 leaves it), or the query failing.
  std::uint64_t video_memory = 0;
  bool video_memory_fails = false;
};

// The catalogue: "default", "texture-alpha-ignored", "additive-broken",
// "alpha-add-broken", "alpha-modulate-ignored", "stray-alpha",
// "stray-additive", "stray-alpha-add", "stray-alpha-modulated",
// "left-clip-off", "desktop-24", "desktop-8", "no-a8r8g8b8",
// "no-alpha-formats", "old-unknown-driver", "no-probe", "probe-fails",
// "no-identity", "small-video-memory", "video-memory-fails".
std::vector<std::string> d3d_profile_names();
// False for a name not in the catalogue.
bool find_d3d_profile(const std::string& name, D3DProfile* profile);
// Takes effect for devices and probes made afterwards, and at once for the
// desktop, video memory, identity and system folder it sets.
void apply_d3d_profile(const D3DProfile& profile);
// The default profile, the desktop as it was and the ddraw identity back.
void reset_d3d_profile();
const D3DProfile& d3d_profile();

// The folder returned as the system folder.
void set_system_directory(const std::string& folder);

struct D3DLiveObjects {
  int direct3d = 0;
  int devices = 0;
  int direct3d8 = 0;

  int total() const { return direct3d + devices + direct3d8; }
};
D3DLiveObjects d3d_live_objects();

struct D3DCall {
  std::string object; // "Direct3D 1", "device 2", "Direct3D8 1"
  std::string method;
  std::string arguments;
  HRESULT result = 0;
};

// Records every call from now on (off at start).
void record_d3d_calls(bool on);
std::vector<D3DCall> d3d_calls();
void clear_d3d_calls();

// With rasterising off, calls are checked and recorded but draw nothing.
void set_d3d_rasterising(bool on);

} // namespace platform::headless

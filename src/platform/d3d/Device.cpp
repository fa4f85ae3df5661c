/*
 * Emulates a Direct3D 7 object and its HAL device in software over DirectDraw surfaces. It also
 * holds the process-wide live counts, call recorder and rasterising switch that the headless
 * controls at the end read and set. Each interface method other than AddRef and Release does the
 * same steps in order. It takes the device lock and asks for an injected fault. It then runs its
 * checks, each gated on a zero result, so the first failure wins. It changes state only on success
 * and logs the call with its result when recording is on. The device keeps render, stage-0 and
 * viewport state, which pipeline() turns into a Pipeline when DrawPrimitive hands vertices to
 * draw(). Direct3D holds a reference on its DirectDraw, and a device holds references on its
 * target and stage-0 texture until it is destroyed.
 */
#include "platform/d3d/Device.h"

#include "platform/ddraw/Objects.h"
#include "platform/ddraw/Surface.h"
#include "platform/fault_points.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <vector>

namespace platform::d3d {

using ddraw::device_mutex;
using ddraw::Guard;
using ddraw::Surface;

namespace {

// Indexed by LiveKind. live rises and falls with objects, while made only rises and numbers the
// labels. calls is appended by record() from methods that hold the device lock, and the readers at
// the end take the same lock.
struct Shared {
  std::array<std::atomic<int>, 3> live{};
  std::array<int, 3> made{};
  std::atomic<bool> recording{false};
  std::atomic<bool> rasterising{true};
  std::vector<headless::D3DCall> calls;
};

// A function-local static, built on first use.
Shared& shared() {
  static Shared s;
  return s;
}

// In LiveKind order, so a kind's value indexes its name.
const char* const k_kind_names[] = {"Direct3D", "device", "Direct3D8"};

// Names only the states the log cares about; nullptr makes named() fall back to the number.
const char* render_state_name(DWORD s) {
  switch (s) {
    case D3DRENDERSTATE_ZENABLE: return "ZENABLE";
    case D3DRENDERSTATE_ZWRITEENABLE: return "ZWRITEENABLE";
    case D3DRENDERSTATE_SRCBLEND: return "SRCBLEND";
    case D3DRENDERSTATE_DESTBLEND: return "DESTBLEND";
    case D3DRENDERSTATE_CULLMODE: return "CULLMODE";
    case D3DRENDERSTATE_DITHERENABLE: return "DITHERENABLE";
    case D3DRENDERSTATE_ALPHABLENDENABLE: return "ALPHABLENDENABLE";
    case D3DRENDERSTATE_SPECULARENABLE: return "SPECULARENABLE";
    case D3DRENDERSTATE_LIGHTING: return "LIGHTING";
    default: return nullptr;
  }
}

const char* stage_state_name(DWORD s) {
  switch (s) {
    case D3DTSS_COLOROP: return "COLOROP";
    case D3DTSS_ALPHAOP: return "ALPHAOP";
    case D3DTSS_ADDRESSU: return "ADDRESSU";
    case D3DTSS_ADDRESSV: return "ADDRESSV";
    case D3DTSS_MAGFILTER: return "MAGFILTER";
    case D3DTSS_MINFILTER: return "MINFILTER";
    case D3DTSS_MIPFILTER: return "MIPFILTER";
    default: return nullptr;
  }
}

const char* primitive_name(DWORD t) {
  switch (t) {
    case D3DPT_POINTLIST: return "POINTLIST";
    case D3DPT_LINELIST: return "LINELIST";
    case D3DPT_LINESTRIP: return "LINESTRIP";
    case D3DPT_TRIANGLELIST: return "TRIANGLELIST";
    case D3DPT_TRIANGLESTRIP: return "TRIANGLESTRIP";
    case D3DPT_TRIANGLEFAN: return "TRIANGLEFAN";
    default: return nullptr;
  }
}

// For example, an unnamed state 27 logs as "27".
std::string named(const char* name, DWORD value) {
  return name ? std::string(name) : std::to_string(value);
}

std::string vertex_text(const D3DTLVERTEX& v) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "(%g,%g #%08x %g,%g)", double(v.sx), double(v.sy), v.color,
                double(v.tu), double(v.tv));
  return buf;
}

// The fallback lets each side pick its default: pipeline() uses one for the source and zero for
// the destination.
Factor factor(DWORD blend, Factor otherwise) {
  switch (blend) {
    case D3DBLEND_ZERO: return Factor::zero;
    case D3DBLEND_ONE: return Factor::one;
    case D3DBLEND_SRCALPHA: return Factor::src_alpha;
    case D3DBLEND_INVSRCALPHA: return Factor::inv_src_alpha;
    // Factors no caller sets are not emulated.
    default: return otherwise;
  }
}

// The texture formats of the codes 1, 2, 4 and 8, exactly as offered.
DDPIXELFORMAT format_of_code(int code) {
  // Any other code leaves only dwSize set.
  DDPIXELFORMAT pf{};
  pf.dwSize = sizeof pf;
  switch (code) {
    case 1:
      pf.dwFlags = ddraw::DDPF_RGB | ddraw::DDPF_ALPHAPIXELS;
      pf.dwRGBBitCount = 32;
      pf.dwRBitMask = 0x00FF0000;
      pf.dwGBitMask = 0x0000FF00;
      pf.dwBBitMask = 0x000000FF;
      pf.dwRGBAlphaBitMask = 0xFF000000;
      break;
    case 2:
      pf.dwFlags = ddraw::DDPF_RGB | ddraw::DDPF_ALPHAPIXELS;
      pf.dwRGBBitCount = 16;
      pf.dwRBitMask = 0x0F00;
      pf.dwGBitMask = 0x00F0;
      pf.dwBBitMask = 0x000F;
      pf.dwRGBAlphaBitMask = 0xF000;
      break;
    case 4:
      pf.dwFlags = ddraw::DDPF_RGB;
      pf.dwRGBBitCount = 16;
      pf.dwRBitMask = 0xF800;
      pf.dwGBitMask = 0x07E0;
      pf.dwBBitMask = 0x001F;
      break;
    case 8:
      pf.dwFlags = ddraw::DDPF_RGB | ddraw::DDPF_PALETTEINDEXED8;
      pf.dwRGBBitCount = 8;
      break;
    default:
      break;
  }
  return pf;
}

// The texture format code of a surface format, 0 for none of the four.
int code_of(const ddraw::Format& f) {
  // A surface matches a code only if bit count, flags and all four masks agree. For example,
  // 16-bit 5-6-5 with no alpha flag is code 4, but the same masks with DDPF_ALPHAPIXELS set match
  // nothing and give 0.
  for (int code : {1, 2, 4, 8}) {
    const DDPIXELFORMAT pf = format_of_code(code);
    if (DWORD(f.bits) == pf.dwRGBBitCount && f.flags == pf.dwFlags && f.red == pf.dwRBitMask &&
        f.green == pf.dwGBitMask && f.blue == pf.dwBBitMask && f.alpha == pf.dwRGBAlphaBitMask)
      return code;
  }
  return 0;
}

// Sizes a device takes whatever its caps report.
constexpr DWORD k_largest_texture = 2048;

} // namespace

// made never falls, so labels stay distinct even after earlier objects are gone.
void count_made(LiveKind kind) {
  Shared& s = shared();
  ++s.live[std::size_t(kind)];
  ++s.made[std::size_t(kind)];
}

void count_gone(LiveKind kind) { --shared().live[std::size_t(kind)]; }

// Callers count first, so the first object of each kind is labelled with 1.
std::string label_for(LiveKind kind) {
  return std::string(k_kind_names[std::size_t(kind)]) + " " +
         std::to_string(shared().made[std::size_t(kind)]);
}

bool recording() { return shared().recording.load(std::memory_order_relaxed); }

void record(const std::string& object, const char* method, std::string arguments,
            HRESULT result) {
  headless::D3DCall c;
  c.object = object;
  c.method = method;
  c.arguments = std::move(arguments);
  c.result = result;
  shared().calls.push_back(std::move(c));
}

bool rasterising() { return shared().rasterising.load(std::memory_order_relaxed); }

// A zero result means no fault, which lets each method chain its own checks on !hr.
HRESULT injected(const char* method) {
  if (!faults::armed()) return 0;
  return HRESULT(faults::take((std::string("d3d.") + method).c_str()));
}

// Checks run format, largest size, smallest size, then aspect. A max_texture of 0 means 2048, and
// a larger one is capped at 2048. With max_aspect 8, 256x16 fails because 256 > 16*8 = 128, while
// 128x16 passes.
HRESULT check_texture(DWORD width, DWORD height, const ddraw::Format& format) {
  const headless::D3DProfile& p = profile();
  const int code = code_of(format);
  if (!code || !(p.formats & code)) return DDERR_INVALIDPIXELFORMAT;
  const DWORD most = p.max_texture ? std::min(p.max_texture, k_largest_texture) : k_largest_texture;
  if (width > most || height > most) return DDERR_TOOBIGSIZE;
  if (width < p.min_texture || height < p.min_texture) return DDERR_INVALIDPARAMS;
  if (p.max_aspect) {
    const DWORD longer = std::max(width, height), shorter = std::min(width, height);
    if (longer > shorter * p.max_aspect) return DDERR_INVALIDPARAMS;
  }
  return DD_OK;
}

bool identifier_fails() { return profile().identifier_fails; }
bool video_memory_fails() { return profile().video_memory_fails; }

// --- Direct3D ----------------------------------------------------------------

Direct3D7* make_direct3d(ddraw::DirectDraw7* owner) { return new Direct3D(owner); }

// The new object is counted before its label is taken, so the label carries its own number.
Direct3D::Direct3D(ddraw::DirectDraw7* owner) : owner_(owner) {
  // Direct3D keeps its DirectDraw alive, as the one object it is part of.
  owner_->AddRef();
  count_made(LiveKind::direct3d);
  label_ = label_for(LiveKind::direct3d);
}

Direct3D::~Direct3D() {
  owner_->Release();
  count_gone(LiveKind::direct3d);
}

DWORD Direct3D::AddRef() {
  Guard g(device_mutex());
  return ++refs_;
}

// The destructor is private, so reaching zero here is the only way an object ends.
DWORD Direct3D::Release() {
  Guard g(device_mutex());
  const DWORD left = --refs_;
  if (!left) delete this;
  return left;
}

HRESULT Direct3D::CreateDevice(ddraw::IID iid, DirectDrawSurface7* target,
                               Direct3DDevice7** device) {
  Guard g(device_mutex());
  HRESULT hr = injected("CreateDevice");
  Surface* s = target ? Surface::from(target) : nullptr;
  if (!hr && (!device || !s)) hr = DDERR_INVALIDPARAMS;
  // The out pointer is cleared as soon as it exists, so every failure leaves it null.
  if (device) *device = nullptr;
  // A dead surface reports its own refusal code rather than a generic one.
  if (!hr && s->dead()) hr = s->refused();
  if (!hr && iid != ddraw::IID_IDirect3DHALDevice) hr = E_NOINTERFACE;
  if (!hr && !(s->caps() & ddraw::DDSCAPS_3DDEVICE)) hr = DDERR_INVALIDCAPS;
  std::string made;
  if (!hr) {
    // The new device starts with the one reference handed to the caller.
    auto* d = new Device(s);
    *device = d;
    made = " -> " + label_for(LiveKind::device);
  }
  // The log carries the interface id as a number, and the new device's label only on success.
  if (recording())
    record(label_, "CreateDevice",
           std::to_string(int(iid)) + ", " + (s ? s->label() : std::string("null")) + made, hr);
  return hr;
}

// --- the device ----------------------------------------------------------------

Device::Device(Surface* target) : profile_(profile()), target_(target) {
  // profile_ is a copy taken at construction, so applying another profile later does not change
  // devices that already exist.
  target_->AddRef();
  count_made(LiveKind::device);
  label_ = label_for(LiveKind::device);
  // The viewport covers the whole target with depth 0 to 1; SetRenderTarget resets it the same
  // way.
  viewport_ = D3DVIEWPORT7{0, 0, DWORD(target_->storage().width),
                           DWORD(target_->storage().height), 0.0f, 1.0f};
}

Device::~Device() {
  if (texture_) texture_->Release();
  target_->Release();
  count_gone(LiveKind::device);
}

void Device::log(const char* method, std::string arguments, HRESULT result) const {
  if (recording()) record(label_, method, std::move(arguments), result);
}

DWORD Device::AddRef() {
  Guard g(device_mutex());
  return ++refs_;
}

DWORD Device::Release() {
  Guard g(device_mutex());
  const DWORD left = --refs_;
  if (!left) delete this;
  return left;
}

HRESULT Device::GetCaps(D3DDEVICEDESC7* desc) {
  Guard g(device_mutex());
  HRESULT hr = injected("GetCaps");
  if (!hr && !desc) hr = DDERR_INVALIDPARAMS;
  if (!hr) {
    *desc = D3DDEVICEDESC7{};
    desc->dwDevCaps = D3DDEVCAPS_DRAWPRIMTLVERTEX | D3DDEVCAPS_HWRASTERIZATION;
    D3DPRIMCAPS caps{};
    caps.dwSize = sizeof caps;
    // The blend caps list exactly the four factors that factor() emulates.
    caps.dwSrcBlendCaps = caps.dwDestBlendCaps = D3DPBLENDCAPS_ZERO | D3DPBLENDCAPS_ONE |
                                                 D3DPBLENDCAPS_SRCALPHA |
                                                 D3DPBLENDCAPS_INVSRCALPHA;
    // The alpha-palette capability is offered only when the profile enables it.
    caps.dwTextureCaps = D3DPTEXTURECAPS_ALPHA | (profile_.alpha_palette
                                                      ? D3DPTEXTURECAPS_ALPHAPALETTE
                                                      : 0);
    caps.dwTextureFilterCaps = D3DPTFILTERCAPS_NEAREST | D3DPTFILTERCAPS_LINEAR;
    caps.dwTextureAddressCaps = D3DPTADDRESSCAPS_CLAMP;
    desc->dpcLineCaps = desc->dpcTriCaps = caps;
    desc->dwDeviceRenderBitDepth = 16 | 32;
    desc->dwMinTextureWidth = desc->dwMinTextureHeight = profile_.min_texture;
    desc->dwMaxTextureWidth = desc->dwMaxTextureHeight = profile_.max_texture;
    desc->dwMaxTextureAspectRatio = profile_.max_aspect;
    desc->deviceGUID = profile_.guid;
  }
  log("GetCaps", "", hr);
  return hr;
}

HRESULT Device::EnumTextureFormats(D3DEnumPixelFormatsCallback callback, void* context) {
  Guard g(device_mutex());
  HRESULT hr = injected("EnumTextureFormats");
  if (!hr && !callback) hr = DDERR_INVALIDPARAMS;
  std::string offered;
  if (!hr) {
    // Formats are offered in the order 1, 2, 4, 8, filtered by the profile's bit set. The log
    // lists each one offered, including the one at which the callback cancelled. For example,
    // formats 4|8 log "4 8".
    for (int code : {1, 2, 4, 8}) {
      if (!(profile_.formats & code)) continue;
      offered += (offered.empty() ? "" : " ") + std::to_string(code);
      DDPIXELFORMAT pf = format_of_code(code);
      if (callback(&pf, context) == D3DENUMRET_CANCEL) break;
    }
  }
  log("EnumTextureFormats", offered, hr);
  return hr;
}

HRESULT Device::SetViewport(D3DVIEWPORT7* vp) {
  Guard g(device_mutex());
  HRESULT hr = injected("SetViewport");
  if (!hr && !vp) hr = DDERR_INVALIDPARAMS;
  if (!hr) {
    // The sums are 64-bit so a huge offset cannot wrap past the check. On a 640-wide target, X 600
    // with width 100 gives 700 > 640 and is refused, and so is a width of 0.
    const std::uint64_t right = std::uint64_t(vp->dwX) + vp->dwWidth;
    const std::uint64_t bottom = std::uint64_t(vp->dwY) + vp->dwHeight;
    if (!vp->dwWidth || !vp->dwHeight || right > std::uint64_t(target_->storage().width) ||
        bottom > std::uint64_t(target_->storage().height))
      hr = DDERR_INVALIDPARAMS;
  }
  // The stored viewport changes only when every check passed.
  if (!hr) viewport_ = *vp;
  if (recording()) {
    char buf[96] = "null";
    if (vp)
      std::snprintf(buf, sizeof buf, "%u, %u, %u, %u", vp->dwX, vp->dwY, vp->dwWidth,
                    vp->dwHeight);
    log("SetViewport", buf, hr);
  }
  return hr;
}

// Copies the target's storage layout into t and returns drawable()'s verdict on it.
bool Device::target_pixels(RenderTarget* t) const {
  ddraw::Storage& st = target_->storage_to_write();
  t->bits = st.bytes.get();
  t->pitch = st.pitch;
  t->width = st.width;
  t->height = st.height;
  t->bits_per_pixel = st.format.bits;
  t->red = st.format.red;
  t->green = st.format.green;
  t->blue = st.format.blue;
  return drawable(*t);
}

HRESULT Device::Clear(DWORD count, D3DRECT* rects, DWORD flags, D3DCOLOR color, float,
                      DWORD) {
  Guard g(device_mutex());
  HRESULT hr = injected("Clear");
  // A count with no rectangles, or no flags at all, is refused.
  if (!hr && ((count && !rects) || !flags)) hr = DDERR_INVALIDPARAMS;
  // There is no depth or stencil buffer.
  if (!hr && (flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL))) hr = D3DERR_ZBUFFER_NOTPRESENT;
  if (!hr && target_->lost()) hr = DDERR_SURFACELOST;
  if (!hr && target_->busy()) hr = DDERR_SURFACEBUSY;
  // Pixels are touched only for a target clear while rasterising; otherwise the call is still
  // checked and logged.
  if (!hr && (flags & D3DCLEAR_TARGET) && rasterising()) {
    RenderTarget t;
    target_pixels(&t);
    // Each rectangle is cut to the viewport. With a viewport of 0,0,320,240, the rectangle
    // 300,200,400,300 becomes 300,200,320,240, and an empty count fills the viewport itself.
    const LONG vl = LONG(viewport_.dwX), vt = LONG(viewport_.dwY);
    const LONG vr = vl + LONG(viewport_.dwWidth), vb = vt + LONG(viewport_.dwHeight);
    if (!count) {
      fill_box(t, vl, vt, vr, vb, color);
    } else {
      for (DWORD i = 0; i < count; ++i)
        fill_box(t, std::max(rects[i].x1, vl), std::max(rects[i].y1, vt),
                 std::min(rects[i].x2, vr), std::min(rects[i].y2, vb), color);
    }
    target_->changed();
  }
  if (recording()) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%u, 0x%x, #%08x", count, flags, color);
    log("Clear", buf, hr);
  }
  return hr;
}

HRESULT Device::SetRenderTarget(DirectDrawSurface7* target, DWORD flags) {
  Guard g(device_mutex());
  HRESULT hr = injected("SetRenderTarget");
  Surface* s = target ? Surface::from(target) : nullptr;
  if (!hr && !s) hr = DDERR_INVALIDPARAMS;
  if (!hr && s->dead()) hr = s->refused();
  if (!hr && !(s->caps() & ddraw::DDSCAPS_3DDEVICE)) hr = DDERR_INVALIDCAPS;
  if (!hr) {
    // The new target is referenced before the old one is released, so setting the current target
    // again never drops its count to zero.
    s->AddRef();
    target_->Release();
    target_ = s;
    viewport_ = D3DVIEWPORT7{0, 0, DWORD(s->storage().width), DWORD(s->storage().height), 0.0f,
                             1.0f};
  }
  log("SetRenderTarget", (s ? s->label() : std::string("null")) + ", " + std::to_string(flags),
      hr);
  return hr;
}

HRESULT Device::BeginScene() {
  Guard g(device_mutex());
  HRESULT hr = injected("BeginScene");
  // A nested BeginScene is refused. scenes_ counts successful begins from 1, which is what
  // stray_pixel_scene is compared with.
  if (!hr && in_scene_) hr = D3DERR_SCENE_IN_SCENE;
  if (!hr) {
    in_scene_ = true;
    ++scenes_;
  }
  log("BeginScene", "", hr);
  return hr;
}

// Changes the one pixel at column 4, row 4, and does nothing on targets smaller than 5x5. Depths
// other than 32 are written as 16-bit pixels.
void Device::leave_stray_pixel() {
  RenderTarget t;
  if (!target_pixels(&t) || t.width < 5 || t.height < 5) return;
  std::uint8_t* row = t.bits + 4 * std::ptrdiff_t(t.pitch);
  // One step of the blue channel, towards the middle of its range.
  std::uint32_t low = t.blue & ~(t.blue << 1);
  // A full 8-bit blue channel moves by 8 rather than 1.
  if (t.bits_per_pixel == 32 && t.blue == 0xFF) low = 8;
  auto nudge = [&](std::uint32_t p) {
    // With blue mask 0x1F, a blue of 20 is above 15 and becomes 19, and a blue of 3 becomes 4.
    const bool high = (p & t.blue) > t.blue / 2;
    return high ? p - low : p + low;
  };
  if (t.bits_per_pixel == 32) {
    auto* p = reinterpret_cast<std::uint32_t*>(row) + 4;
    *p = nudge(*p);
  } else {
    auto* p = reinterpret_cast<std::uint16_t*>(row) + 4;
    *p = std::uint16_t(nudge(*p));
  }
}

HRESULT Device::EndScene() {
  Guard g(device_mutex());
  HRESULT hr = injected("EndScene");
  if (!hr && !in_scene_) hr = D3DERR_SCENE_NOT_IN_SCENE;
  if (!hr) {
    in_scene_ = false;
    // scenes_ only rises, so the stray pixel lands at most once per device, and a
    // stray_pixel_scene of 0 never matches. A busy target is skipped instead of failing EndScene.
    if (scenes_ == profile_.stray_pixel_scene && rasterising() && !target_->busy()) {
      leave_stray_pixel();
      target_->changed();
    }
  }
  log("EndScene", "", hr);
  return hr;
}

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  Guard g(device_mutex());
  HRESULT hr = injected("SetRenderState");
  const char* name = render_state_name(state);
  if (!hr) {
    // Values are stored raw; pipeline() maps them when a draw needs them.
    switch (state) {
      case D3DRENDERSTATE_ALPHABLENDENABLE:
        blend_ = value != 0;
        break;
      case D3DRENDERSTATE_SRCBLEND:
        src_blend_ = value;
        break;
      case D3DRENDERSTATE_DESTBLEND:
        dest_blend_ = value;
        break;
      case D3DRENDERSTATE_CULLMODE:
        cull_ = value;
        break;
      default:
        // Depth, dithering, specular and lighting stay off whatever is
        // asked: accepted and recorded only.
        break;
    }
  }
  // Unknown states are accepted and logged by number.
  log("SetRenderState", named(name, state) + ", " + std::to_string(value), hr);
  return hr;
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  Guard g(device_mutex());
  HRESULT hr = injected("SetTextureStageState");
  // Stages 0 to 7 are accepted, but only stage 0 keeps any state.
  if (!hr && stage > 7) hr = DDERR_INVALIDPARAMS;
  if (!hr && stage == 0) {
    switch (type) {
      case D3DTSS_ALPHAOP:
        alpha_op_ = value;
        break;
      case D3DTSS_MINFILTER:
        min_filter_ = value;
        break;
      case D3DTSS_MAGFILTER:
        mag_filter_ = value;
        break;
      default:
        // Addressing always clamps and there are no mip levels.
        break;
    }
  }
  log("SetTextureStageState",
      std::to_string(stage) + ", " + named(stage_state_name(type), type) + ", " +
          std::to_string(value),
      hr);
  return hr;
}

HRESULT Device::SetTexture(DWORD stage, DirectDrawSurface7* texture) {
  Guard g(device_mutex());
  HRESULT hr = injected("SetTexture");
  Surface* s = texture ? Surface::from(texture) : nullptr;
  if (!hr && stage > 7) hr = DDERR_INVALIDPARAMS;
  if (!hr && s && s->dead()) hr = s->refused();
  if (!hr && s && !(s->caps() & ddraw::DDSCAPS_TEXTURE)) hr = DDERR_INVALIDCAPS;
  // A null texture clears stage 0. The new texture is referenced before the old one is released,
  // so rebinding the same surface is harmless.
  if (!hr && stage == 0) {
    if (s) s->AddRef();
    if (texture_) texture_->Release();
    texture_ = s;
  }
  log("SetTexture", std::to_string(stage) + ", " + (s ? s->label() : std::string("null")), hr);
  return hr;
}

Pipeline Device::pipeline(const Texels* texels) const {
  Pipeline p;
  p.blend = blend_;
  // Unmapped blend values fall back to a source of one and a destination of zero.
  p.src = factor(src_blend_, Factor::one);
  p.dst = factor(dest_blend_, Factor::zero);
  // The quirks are tested in this order. With both set, source alpha with destination one first
  // becomes source alpha with zero, so the second quirk no longer applies.
  if (profile_.dest_one_as_zero && p.dst == Factor::one) p.dst = Factor::zero;
  if (profile_.src_alpha_one_as_one && p.src == Factor::src_alpha && p.dst == Factor::one)
    p.src = Factor::one;
  p.alpha_modulate = alpha_op_ == D3DTOP_MODULATE && !profile_.alpha_modulate_ignored;
  p.linear_min = min_filter_ == D3DTFN_LINEAR;
  p.linear_mag = mag_filter_ == D3DTFG_LINEAR;
  p.texture = texels;
  // The clip rectangle is the viewport, from its left and top edges to their sums with width and
  // height.
  p.clip_left = int(viewport_.dwX);
  p.clip_top = int(viewport_.dwY);
  p.clip_right = int(viewport_.dwX + viewport_.dwWidth);
  p.clip_bottom = int(viewport_.dwY + viewport_.dwHeight);
  return p;
}

HRESULT Device::draw(D3DPRIMITIVETYPE type, const D3DTLVERTEX* v, DWORD count,
                     std::string* note) {
  RenderTarget t;
  // An undrawable target still succeeds, but draws nothing, marks nothing changed, and says so in
  // the log.
  if (!target_pixels(&t)) {
    *note = " (target not drawn)";
    return D3D_OK;
  }
  // With no texture bound, texels stays null and the primitives are drawn untextured.
  const Texels* texels =
      texture_ ? textures_.get(texture_, profile_.texture_alpha_ignored) : nullptr;
  const Pipeline p = pipeline(texels);
  double shift = 0;
  // If any vertex lies left of x = -1, every vertex moves one pixel right.
  if (profile_.left_clip_off_by_one) {
    for (DWORD i = 0; i < count; ++i)
      if (v[i].sx < -1.0f) shift = 1.0;
  }
  auto vertex = [&](DWORD i) {
    return RasterVertex{double(v[i].sx) + shift, double(v[i].sy), double(v[i].tu),
                        double(v[i].tv), v[i].color};
  };
  auto triangle = [&](DWORD i0, DWORD i1, DWORD i2, bool flipped) {
    const RasterVertex a = vertex(i0), b = vertex(i1), c = vertex(i2);
    if (cull_ == D3DCULL_CW || cull_ == D3DCULL_CCW) {
      // Twice the signed area. For a(0,0), b(10,0), c(0,10) it is 100, which is clockwise on a
      // y-down screen, so D3DCULL_CW drops that triangle. Other cull modes draw every triangle.
      double area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
      // Every second triangle in a strip has reversed winding, so its sign is turned back before
      // the test.
      if (flipped) area = -area;
      // With y down, a positive area runs clockwise.
      if ((cull_ == D3DCULL_CCW && area < 0) || (cull_ == D3DCULL_CW && area > 0)) return;
    }
    fill_triangle(t, p, a, b, c);
  };
  switch (type) {
    case D3DPT_TRIANGLELIST:
      // A list takes vertices in threes, for example 6 vertices make (0,1,2) and (3,4,5).
      for (DWORD i = 0; i + 2 < count; i += 3) triangle(i, i + 1, i + 2, false);
      break;
    case D3DPT_TRIANGLESTRIP:
      // A strip of 4 vertices makes (0,1,2), then (1,2,3) marked flipped.
      for (DWORD i = 0; i + 2 < count; ++i) triangle(i, i + 1, i + 2, (i & 1) != 0);
      break;
    case D3DPT_TRIANGLEFAN:
      // A fan of 5 vertices makes (0,1,2), (0,2,3) and (0,3,4).
      for (DWORD i = 1; i + 1 < count; ++i) triangle(0, i, i + 1, false);
      break;
    case D3DPT_LINESTRIP:
      // Each pair of neighbouring vertices makes one line segment.
      for (DWORD i = 0; i + 1 < count; ++i) draw_line(t, p, vertex(i), vertex(i + 1));
      break;
    default:
      break;
  }
  target_->changed();
  return D3D_OK;
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, DWORD fvf, void* vertices, DWORD count,
                              DWORD flags) {
  Guard g(device_mutex());
  HRESULT hr = injected("DrawPrimitive");
  const auto* v = static_cast<const D3DTLVERTEX*>(vertices);
  if (!hr && fvf != D3DFVF_TLVERTEX) hr = D3DERR_INVALIDVERTEXTYPE;
  if (!hr && type != D3DPT_TRIANGLELIST && type != D3DPT_TRIANGLESTRIP &&
      type != D3DPT_TRIANGLEFAN && type != D3DPT_LINESTRIP)
    hr = D3DERR_INVALIDPRIMITIVETYPE;
  if (!hr) {
    // A list must have a multiple of three vertices, and lines need at least 2 where triangles
    // need 3. A list of 4 is refused.
    const bool list_ok = type != D3DPT_TRIANGLELIST || count % 3 == 0;
    const DWORD least = type == D3DPT_LINESTRIP ? 2 : 3;
    if (!v || count < least || count > D3DMAXNUMVERTICES || !list_ok) hr = DDERR_INVALIDPARAMS;
  }
  if (!hr && (target_->lost() || (texture_ && texture_->lost()))) hr = DDERR_SURFACELOST;
  if (!hr && (target_->busy() || (texture_ && texture_->busy()))) hr = DDERR_SURFACEBUSY;
  // Drawing outside a scene is not an error; it still draws, and the log notes it.
  std::string note = in_scene_ ? "" : " (outside a scene)";
  if (!hr && rasterising()) hr = draw(type, v, count, &note);
  if (recording()) {
    std::string args = named(primitive_name(type), type) + ", " + ddraw::hex(fvf) + ", " +
                       std::to_string(count) + ", " + std::to_string(flags) + note;
    // Vertices are listed only when the pointer is set and the count is within range, so a refused
    // oversized count is never read.
    if (v && count <= D3DMAXNUMVERTICES) {
      args += ":";
      for (DWORD i = 0; i < count; ++i) args += " " + vertex_text(v[i]);
    }
    log("DrawPrimitive", std::move(args), hr);
  }
  return hr;
}

} // namespace platform::d3d

namespace platform::headless {

D3DLiveObjects d3d_live_objects() {
  d3d::Shared& s = d3d::shared();
  // A snapshot in LiveKind order, with each count read on its own.
  return D3DLiveObjects{s.live[0].load(), s.live[1].load(), s.live[2].load()};
}

// The flag is atomic, so no lock is taken.
void record_d3d_calls(bool on) { d3d::shared().recording = on; }

std::vector<D3DCall> d3d_calls() {
  ddraw::Guard g(ddraw::device_mutex());
  // A copy taken under the lock that the recording methods hold while appending.
  return d3d::shared().calls;
}

void clear_d3d_calls() {
  ddraw::Guard g(ddraw::device_mutex());
  d3d::shared().calls.clear();
}

// With this off, Clear, EndScene and DrawPrimitive still check and log their calls but write no
// pixels.
void set_d3d_rasterising(bool on) { d3d::shared().rasterising = on; }

} // namespace platform::headless

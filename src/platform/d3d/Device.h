#pragma once
// Direct3D 7 and its device, and what they share: the profile in force, the
// recorder, fault points and live counts. Every call runs under DirectDraw's
// lock, since it reads and writes surfaces.
#include "platform/d3d.h"
#include "platform/d3d/Raster.h"
#include "platform/d3d/Textures.h"
#include "platform/headless/d3d_control.h"

#include <string>

namespace platform::ddraw {
class Surface;
struct Format;
} // namespace platform::ddraw

namespace platform::d3d {

// The profile in force; the first use reads GORVATH_3D_PROFILE.
const headless::D3DProfile& profile();

enum class LiveKind { direct3d, device, direct3d8 };
void count_made(LiveKind kind);
void count_gone(LiveKind kind);
// "device 3": the kind's name and the number of its kind made so far.
std::string label_for(LiveKind kind);

bool recording();
void record(const std::string& object, const char* method, std::string arguments,
            HRESULT result);
bool rasterising();
// The fault armed for "d3d.<method>", or 0.
HRESULT injected(const char* method);

// What DirectDraw asks of Direct3D.
Direct3D7* make_direct3d(ddraw::DirectDraw7* owner);
// Whether a texture of that size and format may be made.
HRESULT check_texture(DWORD width, DWORD height, const ddraw::Format& format);
bool identifier_fails();
bool video_memory_fails();
// Applies the profile once, before DirectDraw answers identity or memory.
void ensure_profile();

class Direct3D final : public Direct3D7 {
public:
  explicit Direct3D(ddraw::DirectDraw7* owner);

  DWORD AddRef() override;
  DWORD Release() override;
  HRESULT CreateDevice(ddraw::IID iid, DirectDrawSurface7* target,
                       Direct3DDevice7** device) override;

private:
  ~Direct3D();

  ddraw::DirectDraw7* owner_;
  DWORD refs_ = 1;
  std::string label_;
};

class Device final : public Direct3DDevice7 {
public:
  explicit Device(ddraw::Surface* target);

  DWORD AddRef() override;
  DWORD Release() override;
  HRESULT GetCaps(D3DDEVICEDESC7* desc) override;
  HRESULT EnumTextureFormats(D3DEnumPixelFormatsCallback callback, void* context) override;
  HRESULT SetViewport(D3DVIEWPORT7* viewport) override;
  HRESULT Clear(DWORD count, D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                DWORD stencil) override;
  HRESULT SetRenderTarget(DirectDrawSurface7* target, DWORD flags) override;
  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
  HRESULT SetTexture(DWORD stage, DirectDrawSurface7* texture) override;
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, DWORD fvf, void* vertices, DWORD count,
                        DWORD flags) override;

private:
  ~Device();

  HRESULT draw(D3DPRIMITIVETYPE type, const D3DTLVERTEX* v, DWORD count, std::string* note);
  bool target_pixels(RenderTarget* target) const;
  Pipeline pipeline(const Texels* texels) const;
  void leave_stray_pixel();
  void log(const char* method, std::string arguments, HRESULT result) const;

  DWORD refs_ = 1;
  std::string label_;
  headless::D3DProfile profile_;
  ddraw::Surface* target_;
  ddraw::Surface* texture_ = nullptr;
  D3DVIEWPORT7 viewport_{};
  bool in_scene_ = false;
  int scenes_ = 0;
  // Render states.
  bool blend_ = false;
  DWORD src_blend_ = D3DBLEND_ONE;
  DWORD dest_blend_ = D3DBLEND_ZERO;
  DWORD cull_ = D3DCULL_CCW;
  // Stage 0.
  DWORD alpha_op_ = D3DTOP_SELECTARG1;
  DWORD min_filter_ = D3DTFN_POINT;
  DWORD mag_filter_ = D3DTFG_POINT;
  TextureCache textures_;
};

} // namespace platform::d3d

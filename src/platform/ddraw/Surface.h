#pragma once
// A surface, seen through both views. The 3D device renders into and samples
// from surfaces through the accessors at the end.
#include "platform/ddraw/Display.h"
#include "platform/ddraw/Objects.h"

#include <memory>
#include <vector>

namespace platform::ddraw {

class Clipper;
class Palette;

class Surface final : public Object, public DirectDrawSurface, public DirectDrawSurface7 {
public:
  // A surface as described, or a primary with its back buffers.
  static HRESULT create(const std::shared_ptr<DeviceState>& device, const DDSURFACEDESC2& desc,
                        Surface** surface);

  static Surface* from(DirectDrawSurface* s) { return static_cast<Surface*>(s); }
  static Surface* from(DirectDrawSurface7* s) { return static_cast<Surface*>(s); }

  DWORD AddRef() override;
  DWORD Release() override;
  HRESULT QueryInterface(IID iid, void** object) override;
  HRESULT SetColorKey(DWORD flags, DDCOLORKEY* key) override;
  HRESULT SetClipper(DirectDrawClipper* clipper) override;
  HRESULT GetDC(HDC* dc) override;
  HRESULT ReleaseDC(HDC dc) override;
  HRESULT SetPalette(DirectDrawPalette* palette) override;

  HRESULT Lock(RECT* rect, DDSURFACEDESC* desc, DWORD flags, void* event) override;
  HRESULT Unlock(void* pointer) override;
  HRESULT GetSurfaceDesc(DDSURFACEDESC* desc) override;
  HRESULT Blt(RECT* dest_rect, DirectDrawSurface* source, RECT* source_rect, DWORD flags,
              DDBLTFX* fx) override;
  HRESULT Flip(DirectDrawSurface* target, DWORD flags) override;
  HRESULT GetAttachedSurface(DDSCAPS* caps, DirectDrawSurface** surface) override;

  HRESULT Lock(RECT* rect, DDSURFACEDESC2* desc, DWORD flags, void* event) override;
  HRESULT Unlock(RECT* rect) override;
  HRESULT GetSurfaceDesc(DDSURFACEDESC2* desc) override;
  HRESULT Blt(RECT* dest_rect, DirectDrawSurface7* source, RECT* source_rect, DWORD flags,
              DDBLTFX* fx) override;
  HRESULT Flip(DirectDrawSurface7* target, DWORD flags) override;
  HRESULT GetAttachedSurface(DDSCAPS2* caps, DirectDrawSurface7** surface) override;

  DWORD caps() const { return caps_; }
  DWORD caps2() const { return caps2_; }
  const Format& format() const { return storage_->format; }
  const Storage& storage() const { return *storage_; }
  // The memory, to be written now (the screen keeps what it showed of it).
  Storage& storage_to_write();
  Palette* palette() const { return palette_; }
  // Counts what may have changed its pixels: locks for writing, blits onto
  // it, DCs, flips and 3D drawing.
  std::uint64_t changes() const { return changes_; }
  void changed() { ++changes_; }
  // Locked, or its DC out.
  bool busy() const { return locked_ || dc_out_; }
  bool lost() const { return device_->lost; }

private:
  Surface(std::shared_ptr<DeviceState> device, DWORD caps, DWORD caps2,
          std::shared_ptr<Storage> storage);
  void retire() override;

  // A fault armed for this method and this surface's capabilities; a lost
  // surface's code loses the device's surfaces.
  HRESULT fault(const char* method);
  bool front() const;
  HRESULT lock(const RECT* rect, DDSURFACEDESC2* desc, DWORD flags);
  HRESULT unlock();
  void describe(DDSURFACEDESC2* desc) const;
  HRESULT blt(RECT* dest_rect, Surface* source, RECT* source_rect, DWORD flags);
  HRESULT flip(Surface* target);
  HRESULT attached(DWORD caps, Surface** surface);

  std::shared_ptr<DeviceState> device_;
  DWORD caps_;
  DWORD caps2_;
  std::shared_ptr<Storage> storage_;
  std::uint64_t video_bytes_ = 0;
  bool locked_ = false;
  bool locked_to_write_ = false;
  bool dc_out_ = false;
  std::uint64_t changes_ = 0;
  gdi::DeviceContext dc_;
  bool keyed_ = false;
  DWORD key_ = 0;
  Clipper* clipper_ = nullptr;
  Palette* palette_ = nullptr;
  // A flip chain's front holds a reference to each back buffer.
  std::vector<Surface*> backs_;
  Surface* front_of_ = nullptr;
};

} // namespace platform::ddraw

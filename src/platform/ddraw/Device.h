/*
 * One object serves both the first and the seventh DirectDraw views, so one reference count and
 * one DeviceState back both, and QueryInterface hands out either view. Calls that only the seventh
 * view has are declared after those that exist in both.
 */
#pragma once
// The DirectDraw device, seen through both views.
#include "platform/ddraw/Display.h"
#include "platform/ddraw/Objects.h"

#include <memory>

namespace platform::ddraw {

class Device final : public Object, public DirectDraw, public DirectDraw7 {
public:
  Device();

  DWORD AddRef() override;
  DWORD Release() override;
  HRESULT QueryInterface(IID iid, void** object) override;
  HRESULT SetCooperativeLevel(HWND window, DWORD flags) override;

  HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bits_per_pixel) override;
  HRESULT RestoreDisplayMode() override;
  HRESULT CreateSurface(DDSURFACEDESC* desc, DirectDrawSurface** surface, void* outer) override;
  HRESULT CreateClipper(DWORD flags, DirectDrawClipper** clipper, void* outer) override;
  HRESULT GetMonitorFrequency(DWORD* hz) override;
  HRESULT GetAvailableVidMem(DDSCAPS* caps, DWORD* total, DWORD* free) override;
  HRESULT FlipToGDISurface() override;

  HRESULT CreateSurface(DDSURFACEDESC2* desc, DirectDrawSurface7** surface, void* outer) override;
  HRESULT CreatePalette(DWORD flags, PALETTEENTRY* entries, DirectDrawPalette** palette,
                        void* outer) override;
  HRESULT GetAvailableVidMem(DDSCAPS2* caps, DWORD* total, DWORD* free) override;
  HRESULT GetDeviceIdentifier(DDDEVICEIDENTIFIER2* identifier, DWORD flags) override;

private:
  void retire() override;
  // Shared by both CreateSurface overloads, which hand it a second-version descriptor.
  HRESULT create_surface(DDSURFACEDESC2* desc, class Surface** surface, void* outer);
  // Shared by both GetAvailableVidMem overloads.
  HRESULT video_memory(const DWORD* caps, DWORD* total, DWORD* free);

  // Shared with surfaces, and its address is the identity Display uses for exclusive and mode
  // ownership.
  std::shared_ptr<DeviceState> state_;
};

} // namespace platform::ddraw

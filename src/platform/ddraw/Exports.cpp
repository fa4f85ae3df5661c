// "ddraw.dll": its two entry points.
#include "platform/ddraw/Device.h"
#include "platform/driver.h"

namespace platform::ddraw {

namespace {

// Refusals come in this order: bad pointers first, then a named driver, then no display at all.
HRESULT check_create(GUID* driver, void* out, void* outer) {
  if (!out || outer) return DDERR_INVALIDPARAMS;
  // One display, the default one.
  if (driver) return DDERR_INVALIDDIRECTDRAWGUID;
  if (!current_driver().display) return DDERR_NODIRECTDRAWHW;
  return DD_OK;
}

HRESULT direct_draw_create(GUID* driver, DirectDraw** device, void* outer) {
  Guard g(device_mutex());
  // The out pointer is nulled before any refusal, including an injected one, so a caller never
  // sees a stale value.
  if (device) *device = nullptr;
  if (HRESULT hr = injected("DirectDrawCreate")) return hr;
  if (HRESULT hr = check_create(driver, device, outer)) return hr;
  *device = new Device;
  return DD_OK;
}

HRESULT direct_draw_create_ex(GUID* driver, void** device, IID iid, void* outer) {
  Guard g(device_mutex());
  if (device) *device = nullptr;
  if (HRESULT hr = injected("DirectDrawCreateEx")) return hr;
  if (HRESULT hr = check_create(driver, device, outer)) return hr;
  // Only IDirectDraw7 is handed out here, as the Device's DirectDraw7 part.
  if (iid != IID_IDirectDraw7) return DDERR_INVALIDPARAMS;
  *device = static_cast<DirectDraw7*>(new Device);
  return DD_OK;
}

const Export ddraw_entries[] = {
    {"DirectDrawCreate", reinterpret_cast<Proc>(&direct_draw_create)},
    {"DirectDrawCreateEx", reinterpret_cast<Proc>(&direct_draw_create_ex)},
};

const ExportTable ddraw_table = {"ddraw.dll", ddraw_entries, std::size(ddraw_entries)};

} // namespace

const ExportTable& ddraw_exports() { return ddraw_table; }

} // namespace platform::ddraw

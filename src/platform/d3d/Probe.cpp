// "d3d8.dll": Direct3D 8, far enough to name the adapter.
#include "platform/d3d/Device.h"

#include "platform/ddraw/Objects.h"

#include <cstring>

namespace platform::d3d {

namespace {

// Counted and labelled like the other objects. Its reference count changes under the device lock,
// and it deletes itself at zero.
class Direct3D8Object final : public Direct3D8 {
public:
  Direct3D8Object() {
    count_made(LiveKind::direct3d8);
    label_ = label_for(LiveKind::direct3d8);
  }

  DWORD AddRef() override {
    ddraw::Guard g(ddraw::device_mutex());
    return ++refs_;
  }

  DWORD Release() override {
    ddraw::Guard g(ddraw::device_mutex());
    const DWORD left = --refs_;
    if (!left) delete this;
    return left;
  }

  HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags,
                               D3DADAPTER_IDENTIFIER8* id) override {
    ddraw::Guard g(ddraw::device_mutex());
    const headless::D3DProfile& p = profile();
    HRESULT hr = injected("GetAdapterIdentifier");
    // A failing probe answers with a generic error, after the fault check and before the parameter
    // check.
    if (!hr && p.probe == headless::D3DProfile::Probe::failing) hr = DDERR_GENERIC;
    // The one adapter.
    if (!hr && (!id || adapter != 0)) hr = DDERR_INVALIDPARAMS;
    if (!hr) {
      *id = D3DADAPTER_IDENTIFIER8{};
      // The struct is zeroed first and each copy stops one byte short, so truncated names stay
      // terminated.
      std::strncpy(id->Driver, p.driver.c_str(), sizeof id->Driver - 1);
      std::strncpy(id->Description, p.description.c_str(), sizeof id->Description - 1);
      id->DeviceIdentifier = p.guid;
    }
    if (recording())
      record(label_, "GetAdapterIdentifier",
             std::to_string(adapter) + ", " + std::to_string(flags), hr);
    return hr;
  }

private:
  ~Direct3D8Object() { count_gone(LiveKind::direct3d8); }

  DWORD refs_ = 1;
  std::string label_;
};

Direct3D8* direct3d_create8(UINT sdk_version) {
  ddraw::Guard g(ddraw::device_mutex());
  // A wrong version returns null without creating anything. Otherwise the profile is applied
  // before the object exists.
  if (sdk_version != D3D_SDK_VERSION_8) return nullptr;
  ensure_profile();
  return new Direct3D8Object;
}

// Maps the exported entry name to the creator above.
const Export d3d8_entries[] = {
    {"Direct3DCreate8", reinterpret_cast<Proc>(&direct3d_create8)},
};

const ExportTable d3d8_table = {"d3d8.dll", d3d8_entries, std::size(d3d8_entries)};

} // namespace

const ExportTable& d3d8_exports() { return d3d8_table; }

} // namespace platform::d3d

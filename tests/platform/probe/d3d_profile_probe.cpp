// Prints the 3D device profile in force, which GORVATH_3D_PROFILE chooses for
// the whole run: "name|description|GetDeviceIdentifier result".
#include "platform/backend.h"
#include "platform/ddraw.h"
#include "platform/headless/d3d_control.h"

#include <cstdio>

int main() {
  using namespace platform;
  set_backend(Backend::headless);
  const auto create =
      proc_cast<ddraw::DirectDrawCreateExProc>(find_export(ddraw::ddraw_exports(), "DirectDrawCreateEx"));
  ddraw::DirectDraw7* dd = nullptr;
  if (create(nullptr, reinterpret_cast<void**>(&dd), ddraw::IID_IDirectDraw7, nullptr) != DD_OK)
    return 1;
  ddraw::DDDEVICEIDENTIFIER2 id{};
  const HRESULT hr = dd->GetDeviceIdentifier(&id, 0);
  dd->Release();
  const headless::D3DProfile& p = headless::d3d_profile();
  std::printf("%s|%s|%s\n", p.name.c_str(), id.szDescription, hr == DD_OK ? "ok" : "failed");
  return 0;
}

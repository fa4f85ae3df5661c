/*
 * Clipper calls lock the shared device mutex, refuse calls on a dead object, and record the window
 * only on success.
 */
#include "platform/ddraw/Clipper.h"

#include <sstream>

namespace platform::ddraw {

DWORD Clipper::AddRef() {
  Guard g(device_mutex());
  return add_ref();
}

DWORD Clipper::Release() {
  Guard g(device_mutex());
  return release();
}

HRESULT Clipper::SetHWnd(DWORD flags, HWND window) {
  Guard g(device_mutex());
  if (dead()) return refused();
  HRESULT hr = injected("SetHWnd");
  // Nonzero flags are rejected; on any failure the stored window stays as it was.
  if (!hr && flags != 0) hr = DDERR_INVALIDPARAMS;
  if (!hr) window_ = window;
  if (logging()) {
    std::ostringstream args;
    args << flags << ", " << (window ? "window" : "null");
    log_call(*this, "SetHWnd", args.str(), hr);
  }
  return hr;
}

} // namespace platform::ddraw

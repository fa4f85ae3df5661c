#pragma once
// A clipper: the window whose client area a primary's blits are cut to.
#include "platform/ddraw/Objects.h"

namespace platform::ddraw {

class Clipper final : public Object, public DirectDrawClipper {
public:
  Clipper() : Object(Kind::clipper) {}

  static Clipper* from(DirectDrawClipper* c) { return static_cast<Clipper*>(c); }

  DWORD AddRef() override;
  DWORD Release() override;
  HRESULT SetHWnd(DWORD flags, HWND window) override;

  HWND window() const { return window_; }

private:
  void retire() override {}

  HWND window_ = nullptr;
};

} // namespace platform::ddraw

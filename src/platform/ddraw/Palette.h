#pragma once
// A palette of 256 entries for 8-bit palettised surfaces.
#include "platform/ddraw/Objects.h"

#include <array>

namespace platform::ddraw {

class Palette final : public Object, public DirectDrawPalette {
public:
  Palette(DWORD flags, const PALETTEENTRY* entries);

  static Palette* from(DirectDrawPalette* p) { return static_cast<Palette*>(p); }

  DWORD AddRef() override;
  DWORD Release() override;
  HRESULT GetEntries(DWORD flags, DWORD base, DWORD count, PALETTEENTRY* entries) override;

  // With DDPCAPS_ALPHA the entries' peFlags are their alpha.
  DWORD caps() const { return caps_; }
  const std::array<PALETTEENTRY, 256>& entries() const { return entries_; }

private:
  void retire() override {}

  DWORD caps_;
  std::array<PALETTEENTRY, 256> entries_;
};

} // namespace platform::ddraw

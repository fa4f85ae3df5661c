/*
 * Implements the palette object: a fixed copy of 256 entries taken at construction, read back
 * through GetEntries under the device lock.
 */
#include "platform/ddraw/Palette.h"

#include <algorithm>
#include <sstream>

namespace platform::ddraw {

Palette::Palette(DWORD flags, const PALETTEENTRY* entries) : Object(Kind::palette), caps_(flags) {
  // Reads exactly 256 entries from the caller.
  std::copy(entries, entries + entries_.size(), entries_.begin());
}

DWORD Palette::AddRef() {
  Guard g(device_mutex());
  return add_ref();
}

DWORD Palette::Release() {
  Guard g(device_mutex());
  return release();
}

HRESULT Palette::GetEntries(DWORD flags, DWORD base, DWORD count, PALETTEENTRY* entries) {
  Guard g(device_mutex());
  if (dead()) return refused();
  HRESULT hr = injected("GetEntries");
  // count is checked against the room left after base, so base 250 with count 10 is refused
  // without base + count ever being formed.
  if (!hr && (flags != 0 || !entries || base > entries_.size() || count > entries_.size() - base))
    hr = DDERR_INVALIDPARAMS;
  if (!hr) std::copy(entries_.begin() + base, entries_.begin() + base + count, entries);
  if (logging()) {
    std::ostringstream args;
    args << flags << ", " << base << ", " << count;
    log_call(*this, "GetEntries", args.str(), hr);
  }
  return hr;
}

} // namespace platform::ddraw

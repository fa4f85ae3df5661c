#pragma once
// Test controls of GDI: live screen DCs and fonts, and which face a font got.
//
// Faults: "gdi.open_face" with the font file's path fails opening that face
// (platform/headless/faults.h, inject_under with "/" fails them all).
#include "platform/gdi.h"

#include <string>

namespace platform::headless {

struct GdiLiveObjects {
  int dcs = 0; // screen and window DCs not released
  int fonts = 0;

  int total() const { return dcs + fonts; }
};

GdiLiveObjects gdi_live_objects();

// The family and file of the face behind a font, and its em height in
// pixels; empty or 0 for a font without a usable face.
std::string font_family(gdi::HFONT font);
std::string font_file(gdi::HFONT font);
int font_pixel_height(gdi::HFONT font);

} // namespace platform::headless

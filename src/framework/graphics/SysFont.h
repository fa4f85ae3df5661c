#pragma once

#include <cstdint>
#include <string>

#include "framework/graphics/Font.h"
#include "platform/gdi.h"

namespace Kit {

class AppBase;

// A font of the system: a face at a point size, measured with GDI and drawn
// with GDI onto surface images. Strings are windows-1251 bytes.
class SysFont : public Font {
public:
  // The character set is a GDI charset code, passed through.
  SysFont(AppBase* app, const std::string& faceName, int32_t pointSize, int32_t charSet = 0,
          bool bold = false, bool italic = false, bool underline = false);
  // A handle of its own, made from the other's description.
  SysFont(const SysFont& other);
  SysFont& operator=(const SysFont&) = delete;
  ~SysFont() override;

  // The widest line; '&' is an ordinary character.
  int32_t StringWidth(const std::string& text) override;
  // Draws only onto a surface image, through its surface; the colour's alpha
  // is not used.
  void DrawString(Graphics* g, int32_t x, int32_t y, const std::string& text, const Color& color,
                  const Rect& clipRect) override;
  Font* Duplicate() override;

  platform::gdi::HFONT mHFont; // owned
  AppBase* mApp;               // must outlive the font
};

} // namespace Kit

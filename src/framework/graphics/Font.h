#pragma once

#include <cstdint>
#include <string>

#include "framework/graphics/Color.h"
#include "framework/graphics/Rect.h"

namespace Kit {

class Graphics;

// The abstract text face: vertical metrics, width measurement and drawing.
// Strings are bytes, one character each.
class Font {
public:
  Font() = default;
  Font(const Font&) = default;
  Font& operator=(const Font&) = default;
  virtual ~Font() = default;

  virtual int32_t GetAscent() { return mAscent; }
  virtual int32_t GetAscentPadding() { return mAscentPadding; }
  virtual int32_t GetDescent() { return mHeight - mAscent; }
  virtual int32_t GetHeight() { return mHeight; }
  virtual int32_t GetLineSpacingOffset() { return mLineSpacingOffset; }
  virtual int32_t GetLineSpacing() { return mHeight + mLineSpacingOffset; }

  virtual int32_t StringWidth(const std::string& text);
  virtual int32_t CharWidth(char c);
  // The base ignores the previous character.
  virtual int32_t CharWidthKerned(char c, char prevChar);
  // x and y are untranslated (y names the baseline row); the font draws
  // through the context's image calls, which translate. The clip rect is in
  // destination coordinates.
  virtual void DrawString(Graphics* g, int32_t x, int32_t y, const std::string& text,
                          const Color& color, const Rect& clipRect);
  // A heap copy the caller owns.
  virtual Font* Duplicate() = 0;

  int32_t mAscent = 0;        // from the top of a line to the baseline
  int32_t mAscentPadding = 0; // room above the ascent that layout may leave out
  int32_t mHeight = 0;
  int32_t mLineSpacingOffset = 0; // added to the height between baselines
};

} // namespace Kit

#pragma once
// A font whose every character is the same width. It only overrides the
// string width, so character widths come through the base font's chain; one
// optional kerning pair narrows a character after a given one. Drawing a
// string logs a "Text" line into the destination when that is a recording
// image, so text shows up among the other drawing calls.
#include <string>

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "support/RecordingImage.h"

namespace test {

class FixedWidthFont : public Kit::Font {
public:
  // Ascent 8 with padding 1, height 12, line spacing 14, descent 4.
  explicit FixedWidthFont(int32_t charWidth = 10) : mCharWidth(charWidth) {
    mAscent = 8;
    mAscentPadding = 1;
    mHeight = 12;
    mLineSpacingOffset = 2;
  }

  int32_t StringWidth(const std::string& text) override {
    return mCharWidth * static_cast<int32_t>(text.size());
  }
  int32_t CharWidthKerned(char c, char prevChar) override {
    const int32_t width = Font::CharWidthKerned(c, prevChar);
    return (mKernAfter != 0 && prevChar == mKernAfter && c == mKernChar) ? width - mKernBy : width;
  }
  void DrawString(Kit::Graphics* g, int32_t x, int32_t y, const std::string& text,
                  const Kit::Color& color, const Kit::Rect& clipRect) override {
    mLastClip = clipRect;
    if (auto* image = dynamic_cast<RecordingImage*>(g->mDestImage))
      image->Log("Text \"" + text + "\" at " + std::to_string(x) + "," + std::to_string(y) + " " +
                 Str(color));
  }
  Kit::Font* Duplicate() override { return new FixedWidthFont(*this); }

  int32_t mCharWidth;
  char mKernAfter = 0;
  char mKernChar = 0;
  int32_t mKernBy = 0;
  Kit::Rect mLastClip;
};

} // namespace test

// Text drawing and line layout of the drawing context.
#include <algorithm>
#include <cstdint>
#include <string>

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"

namespace Kit {

namespace {

// A colour code is '^', six hexadecimal digits and one more character.
constexpr int32_t kColorCodeLength = 8;

// Any other character counts as 0, so a bad code still switches the colour.
int32_t HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

int32_t HexByte(const std::string& text, size_t at) {
  return HexDigit(text[at]) * 16 + HexDigit(text[at + 1]);
}

} // namespace

void Graphics::DrawString(const std::string& text, int32_t x, int32_t y) {
  if (mFont == nullptr) return;
  mFont->DrawString(this, x, y, text, mColor, mClipRect);
}

int32_t Graphics::WriteString(const std::string& text, int32_t x, int32_t y, int32_t width,
                              int32_t justification, bool draw, int32_t offset, int32_t length) {
  if (mFont == nullptr) return 0;
  if (draw && (justification == 0 || justification == 1)) {
    const int32_t written = WriteString(text, x, y, width, -1, false, offset, length);
    if (justification == 0)
      x += (width - written) / 2;
    else
      x += width - written;
  }

  const int64_t size = static_cast<int64_t>(text.size());
  const int64_t begin = std::max<int64_t>(offset, 0);
  const int64_t end = (length < 0 || int64_t{offset} + length > size) ? size : offset + length;

  std::string piece;
  int32_t written = 0;
  for (int64_t i = begin; i < end;) {
    const char c = text[i];
    if (c != '^' || !mWriteColoredString) {
      piece += c;
      i += 1;
      continue;
    }
    // Too near the end for a code: neither the '^' nor anything after it is
    // written, not even a "^^".
    if (i > end - kColorCodeLength) break;
    if (text[i + 1] == '^') {
      piece += '^';
      i += 2;
      continue;
    }
    if (draw) {
      mFont->DrawString(this, x + written, y, piece, mColor, mClipRect);
      mColor.mRed = HexByte(text, i + 1);
      mColor.mGreen = HexByte(text, i + 3);
      mColor.mBlue = HexByte(text, i + 5);
    }
    written += mFont->StringWidth(piece);
    piece.clear();
    i += kColorCodeLength;
  }
  if (draw) mFont->DrawString(this, x + written, y, piece, mColor, mClipRect);
  return written + mFont->StringWidth(piece);
}

int32_t Graphics::WriteWordWrapped(const Rect& rect, const std::string& text, int32_t lineSpacing,
                                   int32_t justification, int32_t* maxWidth) {
  if (mFont == nullptr) {
    if (maxWidth != nullptr) *maxWidth = 0;
    return 0;
  }
  const Color savedColor = mColor;
  int32_t lineY = mFont->GetAscent() - mFont->GetAscentPadding();
  if (lineSpacing == -1) lineSpacing = mFont->GetLineSpacing();

  const size_t size = text.size();
  size_t lineStart = 0;
  const size_t noBreak = std::string::npos;
  size_t lastBreak = noBreak;
  int64_t lineWidth = 0; // room for a line feed's forced break at any width
  char prevChar = 0;
  int32_t widest = 0;

  auto writeLine = [&](size_t start, size_t count) {
    const int32_t written =
        WriteString(text, rect.mX, rect.mY + lineY, rect.mWidth, justification, true,
                    static_cast<int32_t>(start), static_cast<int32_t>(count));
    widest = std::max(widest, written);
    lineY += lineSpacing;
    lastBreak = noBreak;
    lineWidth = 0;
    prevChar = 0;
  };

  size_t i = 0;
  while (i < size) {
    char c = text[i];
    if (c == '^' && mWriteColoredString && i + 1 < size) {
      if (text[i + 1] != '^') {
        i += kColorCodeLength; // a code has no width
        continue;
      }
      i += 1; // "^^" measures as one '^'
    } else if (c == ' ') {
      lastBreak = i;
    } else if (c == '\n') {
      lastBreak = i;
      lineWidth = int64_t{rect.mWidth} + 1;
    }
    lineWidth += mFont->CharWidthKerned(c, prevChar);
    prevChar = c;
    if (lineWidth <= rect.mWidth) {
      i += 1;
      continue;
    }

    if (lastBreak != noBreak) {
      const size_t breakAt = lastBreak;
      writeLine(lineStart, breakAt - lineStart);
      i = breakAt + 1;
      // Blanks after a wrap are dropped; those after a line feed are written.
      if (text[breakAt] != '\n') {
        while (i < size && text[i] == ' ') i += 1;
      }
    } else {
      // A line holds at least one character, however wide.
      if (i == lineStart) i += 1;
      writeLine(lineStart, i - lineStart);
    }
    lineStart = i;
  }
  if (lineStart < size) writeLine(lineStart, size - lineStart);

  mColor = savedColor;
  if (maxWidth != nullptr) *maxWidth = widest;
  return lineY - lineSpacing + mFont->GetDescent();
}

int32_t Graphics::GetWordWrappedHeight(int32_t width, const std::string& text, int32_t lineSpacing,
                                       int32_t* maxWidth) {
  // Over no image, with the default switches: colour codes are always read.
  Graphics scratch(nullptr);
  scratch.mFont = mFont;
  return scratch.WriteWordWrapped(Rect(0, 0, width, 0), text, lineSpacing, -1, maxWidth);
}

} // namespace Kit

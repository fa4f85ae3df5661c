/*
 * Num and the Str overloads turn numbers, rectangles, colours and modes into fixed text.
 * RecordingImage overrides Kit::Image's drawing calls so that each one appends a line to mCalls
 * through Log, which outside code may call too. Source images appear by name through NameOf.
 * TryFillPolygon, DrawRect and FillSpans also call the base after logging, so lines from those
 * base calls follow their own line in mCalls.
 */
#pragma once
// An image that draws nothing and logs every drawing call it receives, one
// line per call, so tests can compare what a drawing context handed on.
// DrawRect and FillSpans log themselves and then run the base outline and
// span fills, whose FillRect calls are logged too.
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "framework/graphics/Image.h"

namespace test {

// Four decimals at most, and no "-0", so that float noise does not show.
inline std::string Num(double value) {
  // 0.12345 becomes 1234.5, rounds to 1235 and gives 0.1235. %g keeps six significant digits, so
  // 12345.6789 prints as 12345.7.
  double rounded = std::round(value * 10000.0) / 10000.0;
  // -0.00001 rounds to -0, which compares equal to 0.0 and is replaced by positive zero, so it
  // prints as "0".
  if (rounded == 0.0) rounded = 0.0;
  char text[32];
  std::snprintf(text, sizeof text, "%g", rounded);
  return text;
}

inline std::string Str(const Kit::Rect& r) {
  return std::to_string(r.mX) + "," + std::to_string(r.mY) + "," + std::to_string(r.mWidth) + "," +
         std::to_string(r.mHeight);
}

inline std::string Str(const Kit::Color& c) {
  return "c=" + std::to_string(c.mRed) + "," + std::to_string(c.mGreen) + "," +
         std::to_string(c.mBlue) + "," + std::to_string(c.mAlpha);
}

// The mode's integer value: a mode of value 0 logs "m0".
inline std::string Str(Kit::DrawMode mode) { return "m" + std::to_string(static_cast<int>(mode)); }

class RecordingImage : public Kit::Image {
public:
  // Sets the base image's size. The defaults are 0×0 and the name "img".
  explicit RecordingImage(int32_t width = 0, int32_t height = 0, std::string name = "img")
      : mName(std::move(name)) {
    mWidth = width;
    mHeight = height;
  }

  // Public, so a font or a test can add its own lines in call order.
  void Log(const std::string& line) { mCalls.push_back(line); }

  // The name of a source image in the log.
  static std::string NameOf(const Kit::Image* image) {
    // A null image or one that is not recording logs as "?".
    const auto* recording = dynamic_cast<const RecordingImage*>(image);
    return recording != nullptr ? recording->mName : "?";
  }

  bool TryFillPolygon(const Kit::Point*, int32_t count, const Kit::Rect& clipRect,
                      const Kit::Color& color, Kit::DrawMode mode, int32_t tx, int32_t ty,
                      bool) override {
    Log("TryFillPolygon n=" + std::to_string(count) + " clip " + Str(clipRect) + " " + Str(color) +
        " " + Str(mode) + " at " + std::to_string(tx) + "," + std::to_string(ty));
    // The points are neither logged nor handed on: the base call gets nullptr and false, and its
    // result is returned.
    return Image::TryFillPolygon(nullptr, count, clipRect, color, mode, tx, ty, false);
  }
  void FillRect(const Kit::Rect& rect, const Kit::Color& color, Kit::DrawMode mode) override {
    Log("FillRect " + Str(rect) + " " + Str(color) + " " + Str(mode));
  }
  void DrawRect(const Kit::Rect& rect, const Kit::Color& color, Kit::DrawMode mode) override {
    Log("DrawRect " + Str(rect) + " " + Str(color) + " " + Str(mode));
    Image::DrawRect(rect, color, mode);
  }
  // Logs only. Nothing is cleared.
  void ClearRect(const Kit::Rect& rect) override { Log("ClearRect " + Str(rect)); }
  void DrawLine(double x1, double y1, double x2, double y2, const Kit::Color& color,
                Kit::DrawMode mode) override {
    // Coordinates go through Num, so float noise in line ends does not change the text.
    Log("DrawLine " + Num(x1) + "," + Num(y1) + " " + Num(x2) + "," + Num(y2) + " " + Str(color) +
        " " + Str(mode));
  }
  void FillSpans(const Kit::Span* spans, int32_t count, const Kit::Color& color,
                 Kit::DrawMode mode) override {
    Log("FillSpans n=" + std::to_string(count) + " " + Str(color) + " " + Str(mode));
    Image::FillSpans(spans, count, color, mode);
  }
  void Blit(Kit::Image* image, int32_t x, int32_t y, const Kit::Rect& srcRect,
            const Kit::Color& color, Kit::DrawMode mode) override {
    // Integer positions are printed exactly, and the source image by its name.
    Log("Blit " + NameOf(image) + " at " + std::to_string(x) + "," + std::to_string(y) + " from " +
        Str(srcRect) + " " + Str(color) + " " + Str(mode));
  }
  void BlitAtFloat(Kit::Image* image, float x, float y, const Kit::Rect& srcRect,
                   const Kit::Rect& clipRect, const Kit::Color& color,
                   Kit::DrawMode mode) override {
    Log("BlitAtFloat " + NameOf(image) + " at " + Num(x) + "," + Num(y) + " from " + Str(srcRect) +
        " clip " + Str(clipRect) + " " + Str(color) + " " + Str(mode));
  }
  void BlitRotated(Kit::Image* image, float x, float y, const Kit::Rect& srcRect,
                   const Kit::Rect& clipRect, const Kit::Color& color, Kit::DrawMode mode,
                   double angle, float centerX, float centerY) override {
    Log("BlitRotated " + NameOf(image) + " at " + Num(x) + "," + Num(y) + " from " + Str(srcRect) +
        " clip " + Str(clipRect) + " " + Str(color) + " " + Str(mode) + " angle " + Num(angle) +
        " centre " + Num(centerX) + "," + Num(centerY));
  }
  void BlitStretched(Kit::Image* image, const Kit::Rect& destRect, const Kit::Rect& srcRect,
                     const Kit::Rect& clipRect, const Kit::Color& color, Kit::DrawMode mode,
                     bool fastStretch) override {
    // The bool prints as 0 or 1, for example "fast1".
    Log("BlitStretched " + NameOf(image) + " to " + Str(destRect) + " from " + Str(srcRect) +
        " clip " + Str(clipRect) + " " + Str(color) + " " + Str(mode) + " fast" +
        std::to_string(fastStretch));
  }
  void BlitMatrix(Kit::Image* image, float x, float y, const Kit::Matrix3& matrix,
                  const Kit::Rect& clipRect, const Kit::Color& color, Kit::DrawMode mode,
                  const Kit::Rect& srcRect, bool linearBlend) override {
    // Only the first two rows are logged, row by row. Rows 1 0 5 and 0 1 7 give "[1 0 5 0 1 7]".
    std::string cells;
    for (int row = 0; row < 2; ++row) {
      for (int col = 0; col < 3; ++col)
        cells += (cells.empty() ? "" : " ") + Num(matrix.m[row][col]);
    }
    Log("BlitMatrix " + NameOf(image) + " at " + Num(x) + "," + Num(y) + " [" + cells + "] clip " +
        Str(clipRect) + " " + Str(color) + " " + Str(mode) + " from " + Str(srcRect) + " linear" +
        std::to_string(linearBlend));
  }
  void BlitTriangles(Kit::Image* image, const Kit::TriangleVertex*, int32_t count,
                     const Kit::Rect& clipRect, const Kit::Color& color, Kit::DrawMode mode,
                     float tx, float ty, bool linearBlend) override {
    // The vertices are not logged, only their count and the offset.
    Log("BlitTriangles " + NameOf(image) + " n=" + std::to_string(count) + " clip " +
        Str(clipRect) + " " + Str(color) + " " + Str(mode) + " at " + Num(tx) + "," + Num(ty) +
        " linear" + std::to_string(linearBlend));
  }
  void BlitMirrored(Kit::Image* image, int32_t x, int32_t y, const Kit::Rect& srcRect,
                    const Kit::Color& color, Kit::DrawMode mode) override {
    Log("BlitMirrored " + NameOf(image) + " at " + std::to_string(x) + "," + std::to_string(y) +
        " from " + Str(srcRect) + " " + Str(color) + " " + Str(mode));
  }
  void BlitStretchedMirrored(Kit::Image* image, const Kit::Rect& destRect, const Kit::Rect& srcRect,
                             const Kit::Rect& clipRect, const Kit::Color& color, Kit::DrawMode mode,
                             bool fastStretch) override {
    Log("BlitStretchedMirrored " + NameOf(image) + " to " + Str(destRect) + " from " +
        Str(srcRect) + " clip " + Str(clipRect) + " " + Str(color) + " " + Str(mode) + " fast" +
        std::to_string(fastStretch));
  }

  // Other images' Blit lines show this name when this image is the source.
  std::string mName;
  std::vector<std::string> mCalls;
};

} // namespace test

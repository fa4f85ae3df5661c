/*
 * Keeps a process-wide count of live images and gives the base image its cel-grid geometry and a
 * deep-copied animation. Each constructor adds one to the count and the destructor takes one away.
 * DrawRect builds an outline from four FillRect calls and FillSpans turns each span into a one-row
 * FillRect, so an image that overrides FillRect gets both; the other operations draw nothing here.
 */
#include "framework/graphics/Image.h"

#include <atomic>

#include "framework/graphics/AnimInfo.h"

namespace Kit {

namespace {
// The loading thread makes images beside the main loop.
std::atomic<int32_t> gLiveImages{0};
} // namespace

// Relaxed order is enough: the counter publishes no other data, and atomic adds keep the total
// exact across threads.
Image::Image() { gLiveImages.fetch_add(1, std::memory_order_relaxed); }

// The animation is copied deeply so that each image deletes only its own.
Image::Image(const Image& other)
    : mWidth(other.mWidth),
      mHeight(other.mHeight),
      mNumRows(other.mNumRows),
      mNumCols(other.mNumCols),
      mAnimInfo(other.mAnimInfo != nullptr ? new AnimInfo(*other.mAnimInfo) : nullptr) {
  gLiveImages.fetch_add(1, std::memory_order_relaxed);
}

Image::~Image() {
  delete mAnimInfo;
  gLiveImages.fetch_sub(1, std::memory_order_relaxed);
}

int32_t Image::GetLiveCount() { return gLiveImages.load(std::memory_order_relaxed); }

// For example 256 pixels over 4 columns gives 64; a grid with no columns gives 0 instead of
// dividing by zero.
int32_t Image::GetCelWidth() const { return mNumCols > 0 ? mWidth / mNumCols : 0; }

int32_t Image::GetCelHeight() const { return mNumRows > 0 ? mHeight / mNumRows : 0; }

Rect Image::GetCelRect(int32_t cel) const {
  const int32_t width = GetCelWidth();
  const int32_t height = GetCelHeight();
  if (mNumCols <= 0) return Rect(0, 0, width, height);
  // Cel 5 of a 4-column grid of 64 x 32 cels is column 1, row 1: the rect (64, 32, 64, 32).
  return Rect(width * (cel % mNumCols), height * (cel / mNumCols), width, height);
}

// The source must not be null; the old animation is freed before its copy replaces it.
void Image::CopyAttributes(const Image* source) {
  mNumCols = source->mNumCols;
  mNumRows = source->mNumRows;
  delete mAnimInfo;
  mAnimInfo = source->mAnimInfo != nullptr ? new AnimInfo(*source->mAnimInfo) : nullptr;
}

bool Image::TryFillPolygon(const Point*, int32_t, const Rect&, const Color&, DrawMode, int32_t,
                           int32_t, bool) {
  return false;
}

void Image::FillRect(const Rect&, const Color&, DrawMode) {}

void Image::DrawRect(const Rect& rect, const Color& color, DrawMode drawMode) {
  const int32_t x = rect.mX, y = rect.mY, w = rect.mWidth, h = rect.mHeight;
  // For (10, 20, 5, 3) the top and bottom rows span x 10..15 at y 20 and 23, and the sides cover
  // rows 21..22 at x 10 and 15, so no corner is filled twice.
  FillRect(Rect(x, y, w + 1, 1), color, drawMode);
  FillRect(Rect(x, y + h, w + 1, 1), color, drawMode);
  FillRect(Rect(x, y + 1, 1, h - 1), color, drawMode);
  FillRect(Rect(x + w, y + 1, 1, h - 1), color, drawMode);
}

void Image::ClearRect(const Rect&) {}

void Image::DrawLine(double, double, double, double, const Color&, DrawMode) {}

void Image::FillSpans(const Span* spans, int32_t count, const Color& color, DrawMode drawMode) {
  for (int32_t i = 0; i < count; ++i)
    FillRect(Rect(spans[i].mX, spans[i].mY, spans[i].mWidth, 1), color, drawMode);
}

void Image::Blit(Image*, int32_t, int32_t, const Rect&, const Color&, DrawMode) {}

void Image::BlitAtFloat(Image*, float, float, const Rect&, const Rect&, const Color&, DrawMode) {}

void Image::BlitRotated(Image*, float, float, const Rect&, const Rect&, const Color&, DrawMode,
                        double, float, float) {}

void Image::BlitStretched(Image*, const Rect&, const Rect&, const Rect&, const Color&, DrawMode,
                          bool) {}

void Image::BlitMatrix(Image*, float, float, const Matrix3&, const Rect&, const Color&, DrawMode,
                       const Rect&, bool) {}

void Image::BlitTriangles(Image*, const TriangleVertex*, int32_t, const Rect&, const Color&,
                          DrawMode, float, float, bool) {}

void Image::BlitMirrored(Image*, int32_t, int32_t, const Rect&, const Color&, DrawMode) {}

void Image::BlitStretchedMirrored(Image*, const Rect&, const Rect&, const Rect&, const Color&,
                                  DrawMode, bool) {}

} // namespace Kit

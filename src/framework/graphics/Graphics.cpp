/*
 * A drawing context over one destination image: it keeps a translation, a clip rectangle in
 * destination coordinates, a colour and a draw mode. Each call translates its local coordinates,
 * clips against mClipRect and hands the pixel work to the destination image. PushState and
 * PopState save and restore the GraphicsState part on a stack, and a copy starts from the same
 * state; DrawImageBox uses copies to draw under narrower clips without changing the caller's.
 * DrawImageTransformAtFloat picks among matrix, rotated, stretched and plain blits from the
 * transform's flags.
 */
#include "framework/graphics/Graphics.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "framework/graphics/DDImage.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/Transform.h"

namespace Kit {

namespace {

// Stands in for a null destination: no pixels, and drawing operations that do
// nothing, so every call is clipped away.
Image* EmptyImage() {
  // One shared empty image serves every context built without a destination.
  static Image empty;
  return &empty;
}

// Toward zero, held inside the int32 range so that a far-off position stays
// far off instead of wrapping round.
int32_t TruncToInt(double value) {
  // NaN gives 0, and out-of-range values stop at the limits: 3e9 gives INT32_MAX.
  if (std::isnan(value)) return 0;
  if (value <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  if (value >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value);
}

} // namespace

Graphics::Graphics(Image* destImage) {
  // The clip starts as the whole destination.
  mDestImage = destImage != nullptr ? destImage : EmptyImage();
  mClipRect = Rect(0, 0, mDestImage->mWidth, mDestImage->mHeight);
}

// Only the GraphicsState base is copied; DrawImageBox relies on a copy drawing with this context's
// translation and clip.
Graphics::Graphics(const Graphics& other) : GraphicsState(other) {}

Graphics::~Graphics() = default;

// The caller owns the returned copy.
Graphics* Graphics::Create() const { return new Graphics(*this); }

// PopState on an empty stack does nothing, so an unmatched pop is ignored.
void Graphics::PushState() { mStateStack.push_back(*this); }

void Graphics::PopState() {
  if (mStateStack.empty()) return;
  // Assigns only the GraphicsState base, leaving the stack itself as it is.
  static_cast<GraphicsState&>(*this) = mStateStack.back();
  mStateStack.pop_back();
}

int32_t Graphics::TranslatedX(int32_t x) const {
  // Added in double so the sum cannot overflow before TruncToInt clamps it: mTransX 2.7 with x 10
  // gives 12.
  return TruncToInt(static_cast<double>(x) + mTransX);
}

int32_t Graphics::TranslatedY(int32_t y) const {
  return TruncToInt(static_cast<double>(y) + mTransY);
}

// Images take the current colour as tint only while mColorizeImages is set; otherwise they get
// Color::White.
const Color& Graphics::ImageTint() const { return mColorizeImages ? mColor : Color::White; }

void Graphics::Translate(int32_t dx, int32_t dy) {
  // Translations accumulate as floats; only the translated point is truncated.
  mTransX += static_cast<float>(dx);
  mTransY += static_cast<float>(dy);
}

void Graphics::ClipRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  // The new rectangle is translated and intersected with the old clip, so clips only shrink until
  // PopState restores an earlier one.
  mClipRect = mClipRect.Intersection(Rect(TranslatedX(x), TranslatedY(y), width, height));
}

void Graphics::FillRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  // A fully transparent colour draws nothing, so the call is skipped.
  if (mColor.mAlpha == 0) return;
  // An empty overlap still goes to the destination, which draws nothing for it.
  const Rect rect = Rect(TranslatedX(x), TranslatedY(y), width, height).Intersection(mClipRect);
  mDestImage->FillRect(rect, mColor, mDrawMode);
}

void Graphics::DrawRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  if (mColor.mAlpha == 0) return;
  const int32_t destX = TranslatedX(x), destY = TranslatedY(y);
  // The outline covers width + 1 columns and height + 1 rows: (0, 0, 10, 5) touches x 0..10 and y
  // 0..5. If all of it lies inside the clip, the destination draws it in one call.
  const Rect box(destX, destY, width + 1, height + 1);
  if (box.Intersection(mClipRect) == box) {
    mDestImage->DrawRect(Rect(destX, destY, width, height), mColor, mDrawMode);
    return;
  }
  // Otherwise four one-pixel fills, each clipped on its own. Top and bottom span width + 1; the
  // sides skip the corner rows, hence y + 1 and height - 1.
  FillRect(x, y, width + 1, 1);
  FillRect(x, y + height, width + 1, 1);
  FillRect(x, y + 1, 1, height - 1);
  FillRect(x + width, y + 1, 1, height - 1);
}

void Graphics::DrawLine(int32_t startX, int32_t startY, int32_t endX, int32_t endY) {
  // Worked in double from the translated points; the clip covers left..right - 1 and top..bottom -
  // 1 inclusive.
  double x1 = static_cast<double>(startX) + mTransX, y1 = static_cast<double>(startY) + mTransY;
  double x2 = static_cast<double>(endX) + mTransX, y2 = static_cast<double>(endY) + mTransY;
  const double left = mClipRect.mX, top = mClipRect.mY;
  const double right = static_cast<double>(mClipRect.mX) + mClipRect.mWidth;
  const double bottom = static_cast<double>(mClipRect.mY) + mClipRect.mHeight;

  // Ordered left to right so that only x1 can lie left of the clip and only x2 right of it.
  if (x1 > x2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  if (x1 < left) {
    if (x2 < left) return;
    // x2 - x1 is positive here because x1 < left <= x2. A line from (-10, 0) to (10, 20) with left
    // 0 moves its start to (0, 10).
    y1 += (y2 - y1) / (x2 - x1) * (left - x1);
    x1 = left;
  }
  // An end point past the right edge lands on the last column.
  if (x2 >= right) {
    if (x1 >= right) return;
    // The end is pulled back along the line to x = right - 1, not to right, so the last column is
    // the clip's own.
    y2 += (y2 - y1) / (x2 - x1) * ((right - 1) - x2);
    x2 = right - 1;
  }
  // Reordered top to bottom for the vertical clip. The horizontal result stays valid, since points
  // moved along the line stay within the x range already clipped.
  if (y1 > y2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  if (y1 < top) {
    if (y2 < top) return;
    x1 += (x2 - x1) / (y2 - y1) * (top - y1);
    y1 = top;
  }
  if (y2 >= bottom) {
    if (y1 >= bottom) return;
    x2 += (x2 - x1) / (y2 - y1) * ((bottom - 1) - y2);
    y2 = bottom - 1;
  }
  // The end points go on as doubles; the destination rasterises between them.
  mDestImage->DrawLine(x1, y1, x2, y2, mColor, mDrawMode);
}

void Graphics::DrawImage(Image* image, int32_t x, int32_t y) {
  if (image == nullptr) return;
  const int32_t destX = TranslatedX(x), destY = TranslatedY(y);
  // The source offset is how far clipping moved the corner: drawing at x -5 with the clip starting
  // at 0 reads the image from column 5.
  const Rect dest = Rect(destX, destY, image->mWidth, image->mHeight).Intersection(mClipRect);
  if (dest.mWidth <= 0 || dest.mHeight <= 0) return;
  mDestImage->Blit(image, dest.mX, dest.mY,
                   Rect(dest.mX - destX, dest.mY - destY, dest.mWidth, dest.mHeight), ImageTint(),
                   mDrawMode);
}

void Graphics::DrawImagePart(Image* image, int32_t x, int32_t y, const Rect& srcRect) {
  if (image == nullptr) return;
  // The kernels read the source without bounds checks: a rect reaching out of
  // the image on any side draws nothing.
  if (srcRect.mX < 0 || srcRect.mY < 0 || int64_t{srcRect.mX} + srcRect.mWidth > image->mWidth ||
      int64_t{srcRect.mY} + srcRect.mHeight > image->mHeight)
    return;
  const int32_t destX = TranslatedX(x), destY = TranslatedY(y);
  // The destination box is clipped as in DrawImage, then the clip's shift is added to srcRect's
  // origin.
  const Rect dest = Rect(destX, destY, srcRect.mWidth, srcRect.mHeight).Intersection(mClipRect);
  if (dest.mWidth <= 0 || dest.mHeight <= 0) return;
  mDestImage->Blit(
      image, dest.mX, dest.mY,
      Rect(srcRect.mX + dest.mX - destX, srcRect.mY + dest.mY - destY, dest.mWidth, dest.mHeight),
      ImageTint(), mDrawMode);
}

void Graphics::DrawImageStretched(Image* image, int32_t x, int32_t y, int32_t width,
                                  int32_t height) {
  if (image == nullptr) return;
  // Clipping is left to BlitStretched, which gets the clip rectangle; the source is the whole
  // image.
  mDestImage->BlitStretched(image, Rect(TranslatedX(x), TranslatedY(y), width, height),
                            Rect(0, 0, image->mWidth, image->mHeight), mClipRect, ImageTint(),
                            mDrawMode, mFastStretch);
}

void Graphics::DrawImagePartStretched(Image* image, const Rect& destRect, const Rect& srcRect) {
  if (image == nullptr) return;
  mDestImage->BlitStretched(
      image,
      Rect(TranslatedX(destRect.mX), TranslatedY(destRect.mY), destRect.mWidth, destRect.mHeight),
      srcRect, mClipRect, ImageTint(), mDrawMode, mFastStretch);
}

void Graphics::DrawImageAtFloat(Image* image, float x, float y) {
  if (image == nullptr) return;
  // The whole image at a fractional position, through the same path as a part.
  DrawImagePartAtFloat(image, x, y, Rect(0, 0, image->mWidth, image->mHeight));
}

void Graphics::DrawImagePartAtFloat(Image* image, float x, float y, const Rect& srcRect) {
  if (image == nullptr) return;
  // The translation is added in float, so the position keeps its fraction.
  mDestImage->BlitAtFloat(image, x + mTransX, y + mTransY, srcRect, mClipRect, ImageTint(),
                          mDrawMode);
}

void Graphics::DrawImageRotatedAround(Image* image, float x, float y, double angle,
                                      float rotCenterX, float rotCenterY, const Rect* srcRect) {
  if (image == nullptr) return;
  // A null srcRect means the whole image.
  const Rect source = srcRect != nullptr ? *srcRect : Rect(0, 0, image->mWidth, image->mHeight);
  mDestImage->BlitRotated(image, x + mTransX, y + mTransY, source, mClipRect, ImageTint(),
                          mDrawMode, angle, rotCenterX, rotCenterY);
}

void Graphics::DrawImageRotatedAroundInt(Image* image, int32_t x, int32_t y, double angle,
                                         int32_t rotCenterX, int32_t rotCenterY,
                                         const Rect* srcRect) {
  DrawImageRotatedAround(image, static_cast<float>(x), static_cast<float>(y), angle,
                         static_cast<float>(rotCenterX), static_cast<float>(rotCenterY), srcRect);
}

void Graphics::DrawImageRotatedAtFloat(Image* image, float x, float y, double angle,
                                       const Rect* srcRect) {
  if (image == nullptr) return;
  const int32_t width = srcRect != nullptr ? srcRect->mWidth : image->mWidth;
  const int32_t height = srcRect != nullptr ? srcRect->mHeight : image->mHeight;
  // Turns about the part's centre using integer halves, which drop the odd pixel: a 5-wide part
  // turns around x 2.
  DrawImageRotatedAround(image, x, y, angle, static_cast<float>(width / 2),
                         static_cast<float>(height / 2), srcRect);
}

void Graphics::DrawImageRotated(Image* image, int32_t x, int32_t y, double angle,
                                const Rect* srcRect) {
  DrawImageRotatedAtFloat(image, static_cast<float>(x), static_cast<float>(y), angle, srcRect);
}

void Graphics::DrawImageMatrix(Image* image, const Matrix3& matrix, const Rect& srcRect, float x,
                               float y) {
  if (image == nullptr) return;
  // The destination applies the matrix at the translated position, filtering by mLinearBlend.
  mDestImage->BlitMatrix(image, x + mTransX, y + mTransY, matrix, mClipRect, ImageTint(), mDrawMode,
                         srcRect, mLinearBlend);
}

// Draws the source as a nine-part box: corners at their own size, edges and centre tiled. Corners
// take a third of each side and the middle the rest, so a 10-wide source gives cw 3 and mw 4.
void Graphics::DrawImageBox(const Rect& srcRect, const Rect& destRect, Image* image) {
  // The tile counts divide by the middle's size, which is at least 1 pixel
  // for any source of at least 1 x 1.
  if (image == nullptr || srcRect.mWidth < 1 || srcRect.mHeight < 1) return;
  const int32_t sx = srcRect.mX, sy = srcRect.mY;
  const int32_t dx = destRect.mX, dy = destRect.mY, dw = destRect.mWidth, dh = destRect.mHeight;
  const int32_t cw = srcRect.mWidth / 3, ch = srcRect.mHeight / 3;
  const int32_t mw = srcRect.mWidth - 2 * cw, mh = srcRect.mHeight - 2 * ch;

  DrawImagePart(image, dx, dy, Rect(sx, sy, cw, ch));
  DrawImagePart(image, dx + dw - cw, dy, Rect(sx + cw + mw, sy, cw, ch));
  DrawImagePart(image, dx, dy + dh - ch, Rect(sx, sy + ch + mh, cw, ch));
  DrawImagePart(image, dx + dw - cw, dy + dh - ch, Rect(sx + cw + mw, sy + ch + mh, cw, ch));

  // Too narrow or too low a box gives no tiles: the corners then overlap.
  const int32_t cols = (dw - 2 * cw + mw - 1) / mw;
  const int32_t rows = (dh - 2 * ch + mh - 1) / mh;

  // Each run of tiles is clipped so that its last tile never covers a corner.
  {
    // Each run draws through a copy whose clip is narrowed, so the caller's clip is unchanged
    // afterwards. The clip is given in local coordinates, like the positions.
    Graphics edges(*this);
    edges.ClipRect(dx + cw, dy, dw - 2 * cw, dh);
    for (int32_t k = 0; k < cols; ++k) {
      edges.DrawImagePart(image, dx + cw + k * mw, dy, Rect(sx + cw, sy, mw, ch));
      edges.DrawImagePart(image, dx + cw + k * mw, dy + dh - ch,
                          Rect(sx + cw, sy + ch + mh, mw, ch));
    }
  }
  {
    Graphics edges(*this);
    edges.ClipRect(dx, dy + ch, dw, dh - 2 * ch);
    for (int32_t k = 0; k < rows; ++k) {
      edges.DrawImagePart(image, dx, dy + ch + k * mh, Rect(sx, sy + ch, cw, mh));
      edges.DrawImagePart(image, dx + dw - cw, dy + ch + k * mh,
                          Rect(sx + cw + mw, sy + ch, cw, mh));
    }
  }
  {
    // The centre grid is clipped to the inner box, so partial tiles on the right and bottom are
    // cut.
    Graphics centre(*this);
    centre.ClipRect(dx + cw, dy + ch, dw - 2 * cw, dh - 2 * ch);
    for (int32_t k = 0; k < cols; ++k) {
      for (int32_t j = 0; j < rows; ++j)
        centre.DrawImagePart(image, dx + cw + k * mw, dy + ch + j * mh,
                             Rect(sx + cw, sy + ch, mw, mh));
    }
  }
}

void Graphics::DrawImageBoxWhole(const Rect& destRect, Image* image) {
  if (image == nullptr) return;
  // The whole image serves as the box source.
  DrawImageBox(Rect(0, 0, image->mWidth, image->mHeight), destRect, image);
}

void Graphics::DrawImageTransformAtFloat(Image* image, const Transform& transform,
                                         const Rect& srcRect, float x, float y, bool useFloat) {
  // Positions refer to the centre of srcRect: the half sizes are subtracted so that the part is
  // centred on x, y plus the transform's translation.
  const double halfWidth = srcRect.mWidth * 0.5;
  const float halfHeight = static_cast<float>(srcRect.mHeight * 0.5);
  // The renderer turns and scales with sub-pixel precision itself, so a
  // float position on its surface goes through the matrix.
  const auto* surfaceImage = dynamic_cast<const DDImage*>(mDestImage);
  if (transform.mComplex || (useFloat && surfaceImage != nullptr && surfaceImage->Is3DCase())) {
    Transform built = transform;
    DrawImageMatrix(image, built.GetMatrix(), srcRect, x, y);
  } else if (transform.mRotated) {
    // The pivot is the part's middle shifted by the first translation. The second translation, and
    // 0.5 for rounding, set where the pivot lands.
    const float centerX = static_cast<float>(halfWidth - transform.mTransX1);
    const float centerY = halfHeight - transform.mTransY1;
    const float posX = x + transform.mTransX2 - centerX + 0.5f;
    const float posY = y + transform.mTransY2 - centerY + 0.5f;
    if (useFloat) {
      DrawImageRotatedAround(image, posX, posY, transform.mRot, centerX, centerY, &srcRect);
    } else {
      DrawImageRotatedAroundInt(image, TruncToInt(posX), TruncToInt(posY), transform.mRot,
                                TruncToInt(centerX), TruncToInt(centerY), &srcRect);
    }
  } else if (transform.mScaled) {
    // Scaled about the centre: a 20-wide part at scale 2 with x 100 and no translation covers
    // 80..120.
    const double halfDestWidth = halfWidth * transform.mScaleX;
    const float halfDestHeight = halfHeight * transform.mScaleY;
    const Rect destRect(TruncToInt(x + transform.mTransX2 - halfDestWidth),
                        TruncToInt(y + transform.mTransY2 - halfDestHeight),
                        TruncToInt(2 * halfDestWidth), TruncToInt(2 * halfDestHeight));
    DrawImagePartStretched(image, destRect, srcRect);
  } else {
    // Both translations add and the half size is subtracted. The 0.5 makes truncation round to
    // nearest for positive positions: 3.6 becomes 4.
    const float posX =
        static_cast<float>(transform.mTransX2 + transform.mTransX1 + x - halfWidth + 0.5);
    const float posY = transform.mTransY2 + transform.mTransY1 + y - halfHeight + 0.5f;
    if (useFloat)
      DrawImagePartAtFloat(image, posX, posY, srcRect);
    else
      DrawImagePart(image, TruncToInt(posX), TruncToInt(posY), srcRect);
  }
}

void Graphics::DrawImageTransform(Image* image, const Transform& transform, const Rect& srcRect,
                                  float x, float y) {
  // useFloat is false, so only a complex transform goes through the matrix and every other case
  // lands on whole pixels.
  DrawImageTransformAtFloat(image, transform, srcRect, x, y, false);
}

} // namespace Kit

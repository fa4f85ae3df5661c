#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/graphics/Color.h"
#include "framework/graphics/DrawMode.h"
#include "framework/graphics/Matrix3.h"
#include "framework/graphics/Rect.h"

namespace Kit {

class Font;
class Image;
class Transform;

// The drawing state, copied whole by value; copies share the destination and
// the font.
class GraphicsState {
public:
  Image* mDestImage = nullptr; // never null in a drawing context
  float mTransX = 0.0f;
  float mTransY = 0.0f;
  Rect mClipRect; // in destination coordinates
  Color mColor;
  Font* mFont = nullptr; // not owned
  DrawMode mDrawMode = DrawMode::Normal;
  bool mColorizeImages = false; // image calls are tinted with mColor
  bool mFastStretch = false;
  bool mWriteColoredString = true; // text layout reads colour codes
  bool mLinearBlend = false;
};

// The drawing context: translates and clips every call and hands it to one
// operation of the destination image. Integer positions add the translation
// in double precision and truncate toward zero; float positions add it as
// float.
class Graphics : public GraphicsState {
public:
  // A null destination draws nothing: it stands for an empty image.
  explicit Graphics(Image* destImage);
  // The state only; the copy starts with an empty stack.
  Graphics(const Graphics& other);
  Graphics& operator=(const Graphics&) = delete;
  virtual ~Graphics();

  // A heap copy the caller owns.
  Graphics* Create() const;

  void PushState();
  // Restores every field of the last pushed state; nothing on an empty stack.
  void PopState();

  void SetFont(Font* font) { mFont = font; }
  Font* GetFont() const { return mFont; }
  void SetColor(const Color& color) { mColor = color; }
  void SetDrawMode(DrawMode drawMode) { mDrawMode = drawMode; }
  DrawMode GetDrawMode() const { return mDrawMode; }
  void SetColorizeImages(bool colorizeImages) { mColorizeImages = colorizeImages; }
  void SetFastStretch(bool fastStretch) { mFastStretch = fastStretch; }
  void SetLinearBlend(bool linearBlend) { mLinearBlend = linearBlend; }

  // Moves later drawing; the clip stays where it is.
  void Translate(int32_t dx, int32_t dy);
  // Shrinks the clip to its overlap with the translated rect; PopState is the
  // way back.
  void ClipRect(int32_t x, int32_t y, int32_t width, int32_t height);

  void FillRect(int32_t x, int32_t y, int32_t width, int32_t height);
  // The outline of the (w + 1) x (h + 1) box from (x, y) to (x + w, y + h).
  void DrawRect(int32_t x, int32_t y, int32_t width, int32_t height);
  void DrawLine(int32_t startX, int32_t startY, int32_t endX, int32_t endY);

  // Image calls pass the colour as tint when colorizing, else white. A null
  // image draws nothing.
  void DrawImage(Image* image, int32_t x, int32_t y);
  // Nothing when the source rect leaves the image.
  void DrawImagePart(Image* image, int32_t x, int32_t y, const Rect& srcRect);
  void DrawImageStretched(Image* image, int32_t x, int32_t y, int32_t width, int32_t height);
  void DrawImagePartStretched(Image* image, const Rect& destRect, const Rect& srcRect);
  void DrawImageAtFloat(Image* image, float x, float y);
  void DrawImagePartAtFloat(Image* image, float x, float y, const Rect& srcRect);
  // The centre is relative to the source rect's top-left corner; a null
  // source rect means the whole image.
  void DrawImageRotatedAround(Image* image, float x, float y, double angle, float rotCenterX,
                              float rotCenterY, const Rect* srcRect = nullptr);
  void DrawImageRotatedAroundInt(Image* image, int32_t x, int32_t y, double angle,
                                 int32_t rotCenterX, int32_t rotCenterY,
                                 const Rect* srcRect = nullptr);
  // Turns about the middle pixel of the source rect (halves truncated).
  void DrawImageRotatedAtFloat(Image* image, float x, float y, double angle,
                               const Rect* srcRect = nullptr);
  void DrawImageRotated(Image* image, int32_t x, int32_t y, double angle,
                        const Rect* srcRect = nullptr);
  // The matrix acts on source coordinates measured from the centre of the
  // source rect; (x, y) is where that centre lands.
  void DrawImageMatrix(Image* image, const Matrix3& matrix, const Rect& srcRect, float x, float y);
  // Nine parts: corners as they are, edges and centre tiled at their natural
  // size. Nothing for a source smaller than one pixel.
  void DrawImageBox(const Rect& srcRect, const Rect& destRect, Image* image);
  void DrawImageBoxWhole(const Rect& destRect, Image* image);

  // Draws the source rect so that its centre lands at (x, y) after the
  // transform, through the cheapest blit the transform allows.
  void DrawImageTransformAtFloat(Image* image, const Transform& transform, const Rect& srcRect,
                                 float x, float y, bool useFloat);
  void DrawImageTransform(Image* image, const Transform& transform, const Rect& srcRect, float x,
                          float y);

  // Text needs a font; without one nothing is drawn and every size is 0.
  // y names the baseline row.
  void DrawString(const std::string& text, int32_t x, int32_t y);
  // One line of text[offset .. offset + length) (length < 0: to the end).
  // justification 0 centres it within width, 1 aligns it right, anything else
  // writes it from x. Colour codes "^RRGGBB^" switch the colour and stay in
  // effect afterwards; "^^" writes one '^'. Returns the written width; with
  // draw off only measures.
  int32_t WriteString(const std::string& text, int32_t x, int32_t y, int32_t width,
                      int32_t justification, bool draw = true, int32_t offset = 0,
                      int32_t length = -1);
  // Breaks the text at blanks and line feeds into lines that fit the rect's
  // width and writes them; the rect's height is not used. lineSpacing -1 takes
  // the font's. Colour codes act only within the call. Returns the height of
  // the block; maxWidth (may be null) gets the widest line.
  int32_t WriteWordWrapped(const Rect& rect, const std::string& text, int32_t lineSpacing = -1,
                           int32_t justification = -1, int32_t* maxWidth = nullptr);
  // The same layout, measured without drawing anything.
  int32_t GetWordWrappedHeight(int32_t width, const std::string& text, int32_t lineSpacing = -1,
                               int32_t* maxWidth = nullptr);

private:
  int32_t TranslatedX(int32_t x) const;
  int32_t TranslatedY(int32_t y) const;
  const Color& ImageTint() const;

  std::vector<GraphicsState> mStateStack;
};

} // namespace Kit

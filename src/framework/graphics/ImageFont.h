#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "framework/graphics/Color.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Rect.h"

namespace platform {
class CriticalSection;
}

namespace Kit {

class AppBase;
class FontData;
class FontLayer;
class Graphics;
class Image;

// One layer of the font data as one image font uses it: the glyph picture at
// the font's size, borrowed from the layer or scaled for this entry.
class ActiveFontLayer {
public:
  ActiveFontLayer() = default;
  // An owned image is copied, so each entry deletes only its own.
  ActiveFontLayer(const ActiveFontLayer& other);
  ActiveFontLayer& operator=(const ActiveFontLayer& other);
  virtual ~ActiveFontLayer();

  FontLayer* mBaseFontLayer = nullptr; // the font data's
  Image* mScaledImage = nullptr;
  bool mOwnsImage = false;
  Rect mScaledCharImageRects[256]; // where each glyph lies in mScaledImage
};

// A bitmap font: a point size, a scale and tags choose layers of a shared
// font data, and a string is drawn as one glyph picture per character per
// chosen layer, tinted by the layer's colours, in draw order.
class ImageFont : public Font {
public:
  // Loads a descriptor file; a failed load leaves the font data uninitialised
  // and the font measuring 0 and drawing nothing.
  ImageFont(AppBase* app, const std::string& descriptorFileName);
  // One layer over the image (not owned), glyph widths from a text file.
  ImageFont(Image* image, const std::string& widthsFileName);
  // Shares the font data.
  ImageFont(const ImageFont& other);
  ImageFont& operator=(const ImageFont&) = delete;
  ~ImageFont() override;

  int32_t StringWidth(const std::string& text) override;
  int32_t CharWidth(char c) override;
  // A pair's adjustment belongs to the first character of the pair.
  int32_t CharWidthKerned(char c, char prevChar) override;
  // The clip rect is not used: the context clips.
  void DrawString(Graphics* g, int32_t x, int32_t y, const std::string& text, const Color& color,
                  const Rect& clipRect) override;
  Font* Duplicate() override;

  virtual void BuildActiveLayers();
  // drawnAreas (may be null) gets one untranslated rect per glyph picture
  // placed, width (may be null) the advance of the whole string.
  virtual void DrawStringWithRects(Graphics* g, int32_t x, int32_t y, const std::string& text,
                                   const Color& color, const Rect& clipRect,
                                   std::vector<Rect>* drawnAreas, int32_t* width);
  virtual void SetPointSize(int32_t pointSize);
  virtual int32_t GetPointSize();
  virtual void SetScale(double scale);
  virtual int32_t GetDefaultPointSize();
  // Tags are kept upper case; false when already there.
  virtual bool AddTag(const std::string& tag);
  virtual bool RemoveTag(const std::string& tag);
  // Compares with the stored upper-case tags as given.
  virtual bool HasTag(const std::string& tag);
  // The define's text form; "" when there is none.
  virtual std::string GetDefine(const std::string& name);
  // Rebuilds the active layers after a change of size, scale or tags.
  virtual void EnsureActiveLayers();

  FontData* mFontData; // shared; its count is the number of image fonts holding it
  int32_t mPointSize = 0;
  std::vector<std::string> mTagVector;
  bool mActiveListValid = false;
  std::list<ActiveFontLayer> mActiveLayerList; // in the font data's layer order
  double mScale = 1.0;
};

// The commands of the string being drawn, shared by every image font and
// guarded by FontDrawLock: drawing a string allocates nothing.
struct GlyphCommand {
  Image* mImage = nullptr;
  int32_t mX = 0;
  int32_t mY = 0;
  Rect mSrcRect;
  int32_t mDrawMode = -1; // -1 keeps the context's
  Color mColor{0, 0, 0, 255};
  GlyphCommand* mNext = nullptr;
};

constexpr int32_t kGlyphCommandPoolSize = 4096;
extern GlyphCommand GlyphCommandPool[kGlyphCommandPoolSize];
// First and last command of each draw-order bucket.
extern GlyphCommand* GlyphOrderHeads[256];
extern GlyphCommand* GlyphOrderTails[256];
// Never destroyed, so it outlives every image font with static storage.
platform::CriticalSection& FontDrawLock();

} // namespace Kit

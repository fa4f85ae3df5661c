/*
 * Draws and measures text from layered glyph images, with copies of a font sharing one
 * reference-counted font data. The active layers are the data's layers that fit the point size and
 * tags; each gets a strip of glyph pictures, either borrowed from the layer or rescaled into a new
 * image, and together they set the font's metrics. Size, scale and tag changes only mark the list
 * stale, and it is rebuilt before the next measure or draw. Drawing fills a shared pool of glyph
 * commands under one process-wide lock, chains them into 256 order buckets and then plays the
 * buckets in ascending order through the context.
 */
#include "framework/graphics/ImageFont.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "framework/app/AppBase.h"
#include "framework/app/StringUtils.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/FontData.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/sync.h"

namespace Kit {

// Shared by every font and used only under FontDrawLock; its size caps how many layer pieces one
// draw call can hold.
GlyphCommand GlyphCommandPool[kGlyphCommandPoolSize];
// One chain per order bucket; keeping the tail lets a piece be appended, so pieces of equal order
// keep their text order.
GlyphCommand* GlyphOrderHeads[256];
GlyphCommand* GlyphOrderTails[256];

platform::CriticalSection& FontDrawLock() {
  // Created on first use (thread-safe for a local static) and never destroyed, so it stays usable
  // during static destruction.
  static platform::CriticalSection* lock = new platform::CriticalSection();
  return *lock;
}

namespace {

// Truncation toward zero that stops at the int32 limits instead of
// overflowing on absurd sizes.
int32_t Trunc(double value) {
  // NaN fails both comparisons and gives 0; -3e9 gives INT32_MIN, 3e9 gives INT32_MAX, and 2.7 and
  // -2.7 give 2 and -2.
  if (!(value > -2147483648.0)) return value != value ? 0 : INT32_MIN;
  if (value >= 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(value);
}

int32_t Clamp32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Scaled glyph pictures of one font beyond this many pixels in all are not
// made: such a layer draws nothing at that size instead of exhausting memory.
constexpr int64_t kMaxScaledPixels = int64_t{1} << 24;

// The application images of a font data are made for. A font from an image
// and a widths file has none of its own.
AppBase* ImageApp(const FontLayer* layer) {
  // The layer's own application comes first, the global one only when the font data has none.
  AppBase* app = layer != nullptr ? layer->mFontData->mApp : nullptr;
  return app != nullptr ? app : gApplication;
}

// A surface image holding a copy of the whole image, as the application
// copies images; null without an application and display.
Image* CopyOwnedImage(const FontLayer* layer, Image* image) {
  AppBase* app = ImageApp(layer);
  // Only a memory image has bits to copy; any other image gives null.
  auto* source = dynamic_cast<MemoryImage*>(image);
  if (app == nullptr || app->mDDInterface == nullptr || source == nullptr) return nullptr;
  auto* copy = new DDImage(app->mDDInterface);
  copy->SetBits(source->GetBits(), source->GetWidth(), source->GetHeight(), true);
  return copy;
}

bool Contains(const std::vector<std::string>& tags, const std::string& tag) {
  return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

int32_t ClampChannel(int32_t value) { return std::clamp(value, 0, 255); }

} // namespace

ActiveFontLayer::ActiveFontLayer(const ActiveFontLayer& other)
    : mBaseFontLayer(other.mBaseFontLayer),
      mScaledImage(other.mScaledImage),
      mOwnsImage(other.mOwnsImage) {
  std::copy(std::begin(other.mScaledCharImageRects), std::end(other.mScaledCharImageRects),
            mScaledCharImageRects);
  // A borrowed image is shared, but an owned one is copied so that each entry deletes only its
  // own.
  if (mOwnsImage && mScaledImage != nullptr)
    mScaledImage = CopyOwnedImage(mBaseFontLayer, other.mScaledImage);
}

// As the copy, so that two entries never own one image.
ActiveFontLayer& ActiveFontLayer::operator=(const ActiveFontLayer& other) {
  if (this == &other) return *this;
  // The old values end up in the temporary and are freed by its destructor when this returns.
  ActiveFontLayer copy(other);
  std::swap(mBaseFontLayer, copy.mBaseFontLayer);
  std::swap(mScaledImage, copy.mScaledImage);
  std::swap(mOwnsImage, copy.mOwnsImage);
  std::swap(mScaledCharImageRects, copy.mScaledCharImageRects);
  return *this;
}

ActiveFontLayer::~ActiveFontLayer() {
  if (mOwnsImage) delete mScaledImage;
}

ImageFont::ImageFont(AppBase* app, const std::string& descriptorFileName)
    : mFontData(new FontData()) {
  // The count starts at 1 for this font; copies add to it and the destructor deletes the data when
  // it drops to 0.
  mFontData->mRefCount = 1;
  mFontData->Load(app, descriptorFileName);
  mPointSize = mFontData->mDefaultPointSize;
  BuildActiveLayers();
  mActiveListValid = true;
}

ImageFont::ImageFont(Image* image, const std::string& widthsFileName)
    : mFontData(new FontData()) {
  mFontData->mRefCount = 1;
  mFontData->InitFromImageAndWidths(image, widthsFileName);
  mPointSize = mFontData->mDefaultPointSize;
  BuildActiveLayers();
  mActiveListValid = true;
}

ImageFont::ImageFont(const ImageFont& other)
    : Font(other),
      mFontData(other.mFontData),
      mPointSize(other.mPointSize),
      mTagVector(other.mTagVector),
      mActiveListValid(other.mActiveListValid),
      mScale(other.mScale) {
  ++mFontData->mRefCount;
  // A stale list is not copied; it is built on first use instead.
  if (mActiveListValid) mActiveLayerList = other.mActiveLayerList;
}

ImageFont::~ImageFont() {
  // The entries point into the font data's layers and may own images, so they go before the data
  // can be deleted.
  mActiveLayerList.clear(); // before the layers they point into
  if (--mFontData->mRefCount <= 0) delete mFontData;
}

Font* ImageFont::Duplicate() { return new ImageFont(*this); }

void ImageFont::SetPointSize(int32_t pointSize) {
  mPointSize = pointSize;
  mActiveListValid = false;
}

int32_t ImageFont::GetPointSize() { return mPointSize; }

void ImageFont::SetScale(double scale) {
  mActiveListValid = false;
  mScale = scale;
}

int32_t ImageFont::GetDefaultPointSize() { return mFontData->mDefaultPointSize; }

// Tags are stored upper-case; a tag already present is refused with false and leaves the list
// valid.
bool ImageFont::AddTag(const std::string& tag) {
  const std::string upper = Upper(tag);
  if (Contains(mTagVector, upper)) return false;
  mTagVector.push_back(upper);
  mActiveListValid = false;
  return true;
}

bool ImageFont::RemoveTag(const std::string& tag) {
  auto found = std::find(mTagVector.begin(), mTagVector.end(), Upper(tag));
  if (found == mTagVector.end()) return false;
  mTagVector.erase(found);
  mActiveListValid = false;
  return true;
}

// Compares the tag exactly as given with the stored upper-case tags.
bool ImageFont::HasTag(const std::string& tag) { return Contains(mTagVector, tag); }

std::string ImageFont::GetDefine(const std::string& name) {
  const DataElement* value = mFontData->FindDefine(name);
  // An unknown name gives an empty string.
  return value != nullptr ? DescParser::DataToString(value) : std::string();
}

void ImageFont::EnsureActiveLayers() {
  if (mActiveListValid) return;
  BuildActiveLayers();
  mActiveListValid = true;
}

void ImageFont::BuildActiveLayers() {
  // Uninitialized data leaves the previous list and metrics untouched.
  if (!mFontData->mInitialized) return;
  mActiveLayerList.clear();
  mAscent = 0;
  mAscentPadding = 0;
  mHeight = 0;
  mLineSpacingOffset = 0;

  const int32_t P = mPointSize;
  const double S = mScale;
  bool first = true;
  int64_t scaledPixels = 0;
  for (FontLayer& layer : mFontData->mFontLayerList) {
    // A layer applies when the size lies in its range (a maximum of -1 has no limit), all its
    // required tags are set and none of the font's tags is excluded by it.
    if (P < layer.mMinPointSize) continue;
    if (layer.mMaxPointSize != -1 && P > layer.mMaxPointSize) continue;
    bool tagsFit = true;
    for (const std::string& tag : layer.mRequiredTags) tagsFit = tagsFit && Contains(mTagVector, tag);
    for (const std::string& tag : mTagVector) tagsFit = tagsFit && !Contains(layer.mExcludedTags, tag);
    if (!tagsFit) continue;

    mActiveLayerList.emplace_back();
    ActiveFontLayer& entry = mActiveLayerList.back();
    entry.mBaseFontLayer = &layer;
    const int32_t e = layer.mPointSize;
    double G = 1.0;
    double H = S;
    // A layer of size 0 fits any size, so at scale 1 it, like a layer of exactly this size, lends
    // its own image and rects unscaled.
    if (S == 1.0 && (e == 0 || e == P)) {
      entry.mScaledImage = layer.mImage.GetImage();
      entry.mOwnsImage = false;
      for (int k = 0; k < 256; ++k) entry.mScaledCharImageRects[k] = layer.mCharData[k].mImageRect;
    } else {
      // The factor is H / G: the scale alone for a layer of size 0, else P * S / e. A 12-point
      // layer drawn at 18 points and scale 1 gets 1.5, so a 10 x 14 glyph becomes 15 x 21.
      if (e != 0) {
        G = e;
        H = P * S;
      }
      int64_t totalWidth = 0;
      int32_t maxHeight = 0;
      for (int k = 0; k < 256; ++k) {
        const Rect& from = layer.mCharData[k].mImageRect;
        // A negative size or scale gives no picture rather than a negative one.
        const int32_t w = std::max(0, Trunc((from.mWidth * H) * (1 / G)));
        const int32_t h = std::max(0, Trunc((from.mHeight * H) * (1 / G)));
        // Glyphs sit side by side in a one-row strip; each x is the width of all glyphs before it.
        entry.mScaledCharImageRects[k] = Rect(Clamp32(totalWidth), 0, w, h);
        totalWidth += w;
        maxHeight = std::max(maxHeight, h);
      }
      AppBase* app = ImageApp(&layer);
      // Dividing instead of multiplying cannot overflow: with 10,000,000 of the 16,777,216 pixels
      // spent and a height of 100, up to 67,772 columns fit. A layer that fails keeps its rects,
      // so it still counts in widths.
      const bool fits = maxHeight == 0 || totalWidth <= (kMaxScaledPixels - scaledPixels) / maxHeight;
      if (app != nullptr && app->mDDInterface != nullptr && fits) {
        scaledPixels += totalWidth * maxHeight;
        auto* image = new MemoryImage(app);
        entry.mScaledImage = image;
        entry.mOwnsImage = true;
        image->Create(static_cast<int32_t>(totalWidth), maxHeight);
        // Each glyph is stretched from its source rect into its strip slot; without a source image
        // the strip stays blank.
        if (Image* source = layer.mImage.GetImage()) {
          Graphics g(image);
          for (int k = 0; k < 256; ++k)
            g.DrawImagePartStretched(source, entry.mScaledCharImageRects[k],
                                     layer.mCharData[k].mImageRect);
        }
        image->ConvertToPalette();
      }
    }

    // Metrics scale by the same factor; ascent and height take the largest over the layers,
    // padding the smallest, line-spacing offset the largest, and the first layer seeds the last
    // two.
    auto s = [&](int32_t v) { return Trunc((v * H) * (1 / G)); };
    mAscent = std::max(mAscent, s(layer.mAscent));
    mHeight = std::max(mHeight, s(layer.mHeight));
    mAscentPadding = first ? s(layer.mAscentPadding) : std::min(mAscentPadding, s(layer.mAscentPadding));
    mLineSpacingOffset =
        first ? s(layer.mLineSpacingOffset) : std::max(mLineSpacingOffset, s(layer.mLineSpacingOffset));
    first = false;
  }
}

// Each active layer gives the scaled advance plus the kerning from the previous character's offset
// row and the layer spacing; the widest sum wins, and no active layer gives 0. With e 12, size 24,
// width 8, offset -2 and spacing 1: a 16, k -2, result 14.
int32_t ImageFont::CharWidthKerned(char c, char prevChar) {
  EnsureActiveLayers();
  const uint8_t* map = mFontData->mCharMap;
  const uint8_t ch = map[static_cast<uint8_t>(c)];
  const uint8_t prev = prevChar != 0 ? map[static_cast<uint8_t>(prevChar)] : 0;
  const double size = mPointSize * mScale;
  bool any = false;
  int64_t widest = 0;
  for (const ActiveFontLayer& entry : mActiveLayerList) {
    const FontLayer& layer = *entry.mBaseFontLayer;
    const int32_t e = layer.mPointSize;
    const int32_t width = layer.mCharData[ch].mWidth;
    const int32_t kerning =
        int32_t{layer.mCharData[prev].mKerningOffsets[ch]} + layer.mSpacing;
    int32_t a, k;
    if (e != 0) {
      a = Trunc(width * size / e);
      k = Trunc(kerning * size / e);
    } else {
      a = Trunc(width * mScale);
      k = Trunc(kerning * mScale);
    }
    // A previous character that is 0 or maps to 0 gets no kerning.
    if (prev == 0) k = 0;
    const int64_t sum = int64_t{a} + k;
    widest = any ? std::max(widest, sum) : sum;
    any = true;
  }
  return Clamp32(widest);
}

int32_t ImageFont::CharWidth(char c) { return CharWidthKerned(c, 0); }

// Each character is kerned against its neighbour before it; the total is clamped to int32.
int32_t ImageFont::StringWidth(const std::string& text) {
  int64_t width = 0;
  char prev = 0;
  for (char c : text) {
    width += CharWidthKerned(c, prev);
    prev = c;
  }
  return Clamp32(width);
}

void ImageFont::DrawString(Graphics* g, int32_t x, int32_t y, const std::string& text,
                           const Color& color, const Rect& clipRect) {
  DrawStringWithRects(g, x, y, text, color, clipRect, nullptr, nullptr);
}

void ImageFont::DrawStringWithRects(Graphics* g, int32_t x, int32_t y, const std::string& text,
                                    const Color& color, const Rect&, std::vector<Rect>* drawnAreas,
                                    int32_t* width) {
  // The pool and bucket arrays are globals, so both filling and playing them happen under the
  // lock, and every call starts from empty buckets.
  platform::CriticalSectionGuard lock(FontDrawLock());
  std::fill(std::begin(GlyphOrderHeads), std::end(GlyphOrderHeads), nullptr);
  std::fill(std::begin(GlyphOrderTails), std::end(GlyphOrderTails), nullptr);
  if (drawnAreas != nullptr) drawnAreas->clear();
  if (!mFontData->mInitialized) {
    if (width != nullptr) *width = 0;
    return;
  }

  EnsureActiveLayers();
  const bool colorizeImages = g->mColorizeImages;
  // Forced on so that every piece is tinted by its command colour; the caller's setting is
  // restored at the end.
  g->mColorizeImages = true;

  const uint8_t* map = mFontData->mCharMap;
  int64_t pen = x;
  int32_t commandCount = 0;
  bool poolFull = false;
  for (std::size_t i = 0; i < text.size() && !poolFull; ++i) {
    const uint8_t c = map[static_cast<uint8_t>(text[i])];
    // The last character has no follower and so gets no kerning.
    const uint8_t n = i + 1 < text.size() ? map[static_cast<uint8_t>(text[i + 1])] : 0;
    int64_t next = pen;
    for (const ActiveFontLayer& entry : mActiveLayerList) {
      // A full pool stops the whole string: later characters are neither drawn nor counted in the
      // width.
      if (commandCount == kGlyphCommandPoolSize) {
        poolFull = true;
        break;
      }
      const FontLayer& layer = *entry.mBaseFontLayer;
      const LayerChar& glyph = layer.mCharData[c];
      const int32_t e = layer.mPointSize;
      const double f = e != 0 ? mScale * (static_cast<double>(mPointSize) / e) : mScale;
      auto scaled = [f](int64_t v) {
        // A factor of exactly 1 avoids a round trip through double.
        return f == 1.0 ? Clamp32(v) : Trunc(static_cast<double>(v) * f);
      };

      const int64_t destX = pen + scaled(int64_t{layer.mOffsetX} + glyph.mOffsetX);
      // y is the baseline, so the glyph top lies the scaled ascent, less the offsets, above it.
      const int64_t destY =
          y - int64_t{scaled(int64_t{layer.mAscent} - glyph.mOffsetY - layer.mOffsetY)};
      const int32_t advance = scaled(glyph.mWidth);
      const int32_t kern =
          n != 0 ? scaled(int64_t{glyph.mKerningOffsets[n]} + layer.mSpacing) : 0;

      // The colour contract of the drawing calls is 0..255.
      auto channel = [](int32_t mult, int32_t given, int32_t add) {
        // Mult 255, given 128, add 10 gives 138; mult 128, given 255 gives 128.
        const int64_t value = int64_t{mult} * given / 255 + add;
        return ClampChannel(Clamp32(value));
      };
      const Color tint(channel(layer.mColorMult.mRed, color.mRed, layer.mColorAdd.mRed),
                       channel(layer.mColorMult.mGreen, color.mGreen, layer.mColorAdd.mGreen),
                       channel(layer.mColorMult.mBlue, color.mBlue, layer.mColorAdd.mBlue),
                       channel(layer.mColorMult.mAlpha, color.mAlpha, layer.mColorAdd.mAlpha));

      const int64_t order = int64_t{layer.mBaseOrder} + glyph.mOrder;
      // Orders -128..127 map to buckets 0..255 and others are clamped; base 2 with glyph -5 gives
      // bucket 125.
      const int32_t bucket = static_cast<int32_t>(std::clamp<int64_t>(order + 128, 0, 255));

      GlyphCommand& command = GlyphCommandPool[commandCount++];
      command.mImage = entry.mScaledImage;
      command.mX = Clamp32(destX);
      command.mY = Clamp32(destY);
      command.mSrcRect = entry.mScaledCharImageRects[c];
      command.mDrawMode = layer.mDrawMode;
      command.mColor = tint;
      command.mNext = nullptr;
      if (GlyphOrderHeads[bucket] == nullptr)
        GlyphOrderHeads[bucket] = &command;
      else
        GlyphOrderTails[bucket]->mNext = &command;
      GlyphOrderTails[bucket] = &command;

      // Areas are recorded for every piece, with or without an image.
      if (drawnAreas != nullptr)
        drawnAreas->emplace_back(command.mX, command.mY, command.mSrcRect.mWidth,
                                 command.mSrcRect.mHeight);
      // The pen moves by the largest advance plus kerning over the layers.
      next = std::max(next, pen + advance + kern);
    }
    pen = next;
  }
  if (width != nullptr) *width = Clamp32(pen - x);

  const Color savedColor = g->mColor;
  // Buckets play from low to high order, so higher orders land on top; within a bucket the text
  // order holds.
  for (GlyphCommand* head : GlyphOrderHeads) {
    for (GlyphCommand* command = head; command != nullptr; command = command->mNext) {
      const DrawMode savedMode = g->mDrawMode;
      // A mode of -1 keeps the context's own mode.
      if (command->mDrawMode != -1) g->mDrawMode = static_cast<DrawMode>(command->mDrawMode);
      g->mColor = command->mColor;
      // DrawImagePart adds the context's translation and clip, and with colorizing on it tints
      // with the colour just set.
      if (command->mImage != nullptr)
        g->DrawImagePart(command->mImage, command->mX, command->mY, command->mSrcRect);
      g->mDrawMode = savedMode;
    }
  }
  g->mColor = savedColor;
  g->mColorizeImages = colorizeImages;
}

} // namespace Kit

#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "framework/graphics/Color.h"
#include "framework/graphics/DescParser.h"
#include "framework/graphics/Rect.h"
#include "framework/graphics/SharedImage.h"

namespace Kit {

class AppBase;
class Image;
class FontData;

// One character of a layer.
class LayerChar {
public:
  Rect mImageRect; // empty when the character has no picture
  int32_t mOffsetX = 0;
  int32_t mOffsetY = 0;
  int8_t mKerningOffsets[256] = {}; // advance change, by the following character
  int32_t mWidth = 0;               // the advance
  int32_t mOrder = 0;
};

// A set of glyphs cut from one image, with their metrics, colours and order.
// Copying a layer raises a shared image's count; a plain image is not owned
// by the copy.
class FontLayer {
public:
  explicit FontLayer(FontData* fontData) : mFontData(fontData) {}

  FontData* mFontData;
  std::vector<std::string> mRequiredTags; // upper case
  std::vector<std::string> mExcludedTags; // upper case
  LayerChar mCharData[256];
  Color mColorMult{255, 255, 255, 255};
  Color mColorAdd{0, 0, 0, 0};
  SharedImageRef mImage;
  int32_t mDrawMode = -1; // -1 keeps the drawing context's mode
  int32_t mOffsetX = 0;
  int32_t mOffsetY = 0;
  int32_t mSpacing = 0;
  int32_t mMinPointSize = -1;
  int32_t mMaxPointSize = -1; // -1: no limit
  int32_t mPointSize = 0;     // 0: never scaled by point size
  int32_t mAscent = 0;
  int32_t mAscentPadding = 0;
  int32_t mHeight = 0;
  int32_t mLineSpacingOffset = 0;
  int32_t mBaseOrder = 0;
};

// The loaded description of one bitmap font, shared by the image fonts that
// show it. Loaded once; read only afterwards.
class FontData : public DescParser {
public:
  FontData();

  using DescParser::HandleCommand;

  // Always true; mInitialized tells whether the descriptor loaded.
  bool Load(AppBase* app, const std::string& fileName);
  // One layer named "" over a plain image (not owned) whose glyphs stand side
  // by side, from a text file of the space advance, the ascent, then pairs of
  // a character and its width. False when already initialised or the file
  // cannot be opened.
  bool InitFromImageAndWidths(Image* image, const std::string& widthsFileName);
  // Builds the message naming the file, the line and the command and shows it
  // as the application's fatal error; always false.
  bool Error(const std::string& text) override;
  bool HandleCommand(ListDataElement* params) override;

  bool GetLayer(DataElement* element, FontLayer*& layer);
  bool GetString(DataElement* element, std::string& out);
  bool GetStringList(DataElement* element, std::vector<std::string>& out);
  bool GetIntList(DataElement* element, std::vector<int>& out);
  bool GetDoubleList(DataElement* element, std::vector<double>& out);
  bool GetValue(DataElement* element, ListDataElement& out);
  static bool IsValueStart(const std::string& text);

  bool mInitialized = false;
  int32_t mRefCount = 0;
  AppBase* mApp = nullptr;
  int32_t mDefaultPointSize = 0;
  uint8_t mCharMap[256];
  std::list<FontLayer> mFontLayerList; // creation order; addresses stay put
  std::map<std::string, FontLayer*> mFontLayerMap; // upper-case names
  std::string mSourceFile;
  std::string mFontErrorHeader;
};

} // namespace Kit

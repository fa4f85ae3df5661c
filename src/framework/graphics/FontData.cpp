/*
 * Builds a bitmap font's layers, character map and default point size, either from a descriptor
 * file or from one image plus a text file of widths. Load records the application and the file,
 * then runs the descriptor, and each command line arrives in HandleCommand. HandleCommand resolves
 * its arguments through the Get helpers, which look up defines, and writes into the FontLayer the
 * command names. Layers live in a list and are found through an upper-case name map, so pointers
 * taken earlier stay valid as more layers are added. Errors go through Error, which puts the file
 * header and the current line into the message. Once mInitialized is set, neither Load nor
 * InitFromImageAndWidths runs again.
 */
#include "framework/graphics/FontData.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <memory>

#include "framework/app/AppBase.h"
#include "framework/app/StringUtils.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/crt.h"

namespace Kit {

namespace {

// Null for a list, so callers can treat "not a single value" as a plain failure without testing
// mIsList themselves.
SingleDataElement* AsSingle(DataElement* element) {
  return element->mIsList ? nullptr : static_cast<SingleDataElement*>(element);
}

// Raw text only: no define lookup, no quotes.
bool GetInt(DataElement* element, int& out) {
  SingleDataElement* single = AsSingle(element);
  return single != nullptr && StringToInt(single->mString, &out);
}

bool GetName(DataElement* element, std::string& out) {
  SingleDataElement* single = AsSingle(element);
  if (single == nullptr) return false;
  // Upper-cased so names match GetLayer's upper-cased lookup: a layer created as "Main" is later
  // found when written as "main".
  out = Upper(single->mString);
  return true;
}

// Truncates toward zero; out-of-range values stop at the int32 limits instead
// of overflowing the conversion.
int32_t ToChannel(double value) {
  // Channels are written as fractions: 0.5 scales to 127.5 and truncates to 127, and 1.0 gives
  // 255. No clamping to 0..255 happens here, so 2.0 gives 510.
  const double scaled = value * 255;
  // A double outside the int32 range cannot be cast directly, so the limits are tested before the
  // cast.
  if (scaled >= 2147483647.0) return INT32_MAX;
  if (scaled <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(scaled);
}

// Reads exactly v[0]..v[3]; HandleCommand checks for four values before calling this.
Color ColorFromDoubles(const std::vector<double>& v) {
  return Color(ToChannel(v[0]), ToChannel(v[1]), ToChannel(v[2]), ToChannel(v[3]));
}

} // namespace

FontData::FontData() {
  // Descriptors write lists of characters bare: (a, b) and (AV) are text.
  mUndefinedWordsAreText = true;
  // Starts as the identity map. SETCHARMAP, or the capital/small fallback in
  // InitFromImageAndWidths, changes individual entries.
  for (int i = 0; i < 256; ++i) mCharMap[i] = static_cast<uint8_t>(i);
}

// Returns false only when already initialised; a descriptor that fails still returns true, so
// callers must test mInitialized.
bool FontData::Load(AppBase* app, const std::string& fileName) {
  if (mInitialized) return false;
  mApp = app;
  // Cleared so that an Error raised before any command line is read carries no stale line text.
  mCurrentLine.clear();
  // Every error message starts with this header naming the file; Error appends the text and, when
  // known, the line.
  mFontErrorHeader = "Font Descriptor Error in " + fileName + "\r\n";
  mSourceFile = fileName;
  // The descriptor's result alone decides mInitialized.
  mInitialized = LoadDescriptor(fileName);
  return true;
}

namespace {

// Reads the text of a widths file the way a formatted read of "%d" and " %c"
// would; numbers too large for an int stop at its limits.
class WidthsReader {
public:
  // Holds a reference, so the text must outlive the reader. mPos moves only past whitespace and
  // past reads that succeed.
  explicit WidthsReader(const std::string& text) : mText(text) {}

  bool ReadInt(int& out) {
    SkipSpace();
    std::size_t at = mPos;
    bool negative = false;
    // A sign with no digits after it fails, leaving mPos just past the skipped whitespace and
    // before the sign.
    if (at < mText.size() && (mText[at] == '-' || mText[at] == '+')) negative = mText[at++] == '-';
    int64_t value = 0;
    const std::size_t digits = at;
    while (at < mText.size() && mText[at] >= '0' && mText[at] <= '9') {
      // Accumulation stops at 2147483648, so the int64 cannot overflow. That one extra value lets
      // "-2147483648" come out exact, while "99999999999" stops at 2147483648 and clamps to
      // 2147483647.
      value = std::min<int64_t>(value * 10 + (mText[at] - '0'), int64_t{INT32_MAX} + 1);
      ++at;
    }
    if (at == digits) return false;
    mPos = at;
    value = negative ? -value : value;
    out = static_cast<int>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
    return true;
  }

  // Any non-space byte is a key, digits included: "a 5 b 7" gives 'a' with 5 and 'b' with 7. A
  // space can never be read as a key, which is why its width comes first in the file.
  bool ReadChar(uint8_t& out) {
    SkipSpace();
    if (mPos >= mText.size()) return false;
    out = static_cast<uint8_t>(mText[mPos++]);
    return true;
  }

private:
  void SkipSpace() {
    while (mPos < mText.size() && std::isspace(static_cast<unsigned char>(mText[mPos]))) ++mPos;
  }

  const std::string& mText;
  std::size_t mPos = 0;
};

} // namespace

bool FontData::InitFromImageAndWidths(Image* image, const std::string& widthsFileName) {
  if (mInitialized) return false;
  // The layer is created and mapped under "" before the file is read. A missing file therefore
  // leaves the layer in place with mInitialized still false.
  mFontLayerList.emplace_back(this);
  FontLayer* layer = &mFontLayerList.back();
  mFontLayerMap[""] = layer;
  layer->mImage = image;
  const int32_t imageWidth = image->GetWidth();
  const int32_t imageHeight = image->GetHeight();
  layer->mHeight = imageHeight;
  // Until the file gives an ascent, the baseline is the bottom of the image.
  layer->mAscent = imageHeight;

  std::string text;
  if (!platform::crt::read_text_file(widthsFileName, text)) return false;
  mSourceFile = widthsFileName;

  WidthsReader reader(text);
  int spaceWidth = 0;
  int ascent = 0;
  // If either header number is missing, the glyph list is skipped, yet the font still ends up
  // initialised with every width 0.
  if (reader.ReadInt(spaceWidth) && reader.ReadInt(ascent)) {
    layer->mCharData[uint8_t{' '}].mWidth = spaceWidth;
    layer->mAscent = ascent;
    // Glyphs sit side by side with no gaps, each starting where the previous advance ended. x is
    // 64-bit, so many large widths cannot overflow it.
    int64_t x = 0;
    uint8_t c;
    int width;
    // A width that cannot be read, or a negative one, ends the list.
    while (reader.ReadChar(c) && reader.ReadInt(width) && width >= 0) {
      LayerChar& glyph = layer->mCharData[c];
      // A glyph running past the right edge is cut there; its advance stays.
      const int64_t left = std::min<int64_t>(x, imageWidth);
      const int64_t visible = std::min<int64_t>(width, imageWidth - left);
      // left and visible both lie within 0..imageWidth, so the narrowing casts lose nothing.
      glyph.mImageRect = Rect(static_cast<int32_t>(left), 0, static_cast<int32_t>(visible),
                              imageHeight);
      glyph.mWidth = width;
      x += width;
    }
  }

  // A letter present in only one case borrows the other: if 'a' has width 8 and 'A' width 0,
  // mCharMap['A'] becomes 'a'. A zero width counts as absent.
  for (int capital = 'A'; capital <= 'Z'; ++capital) {
    const int small = capital - 'A' + 'a';
    const int32_t capitalWidth = layer->mCharData[capital].mWidth;
    const int32_t smallWidth = layer->mCharData[small].mWidth;
    if (capitalWidth == 0 && smallWidth != 0) mCharMap[capital] = static_cast<uint8_t>(small);
    if (smallWidth == 0 && capitalWidth != 0) mCharMap[small] = static_cast<uint8_t>(capital);
  }
  mInitialized = true;
  return true;
}

bool FontData::Error(const std::string& text) {
  std::string message = mFontErrorHeader + text;
  // The line number and line text come from the parser's current position; the line text follows a
  // blank line.
  if (!mCurrentLine.empty())
    message += " on Line " + StrFormat("%d:\r\n\r\n", mCurrentLineNum) + mCurrentLine;
  // Stored in mError even when no application is there to show it.
  mError = message;
  // Without an application (the image-and-widths form) nobody is told.
  if (mApp != nullptr) mApp->ShowFatalError(message);
  // Always false, so callers can write return Error(...).
  return false;
}

// A list argument fails without a message, while an unknown name reports "Undefined Layer"; in
// both cases layer is left untouched.
bool FontData::GetLayer(DataElement* element, FontLayer*& layer) {
  SingleDataElement* single = AsSingle(element);
  if (single == nullptr) return false;
  auto found = mFontLayerMap.find(Upper(single->mString));
  if (found == mFontLayerMap.end()) return Error("Undefined Layer");
  layer = found->second;
  return true;
}

// A word naming a define yields that define's text, otherwise the word itself, with quotes
// stripped either way. A define holding a list fails and leaves out empty.
bool FontData::GetString(DataElement* element, std::string& out) {
  out.clear();
  SingleDataElement* single = AsSingle(element);
  if (single == nullptr) return false;
  if (DataElement* define = FindDefine(single->mString)) {
    SingleDataElement* value = AsSingle(define);
    if (value == nullptr) return false;
    out = StripQuotes(value->mString);
    return true;
  }
  out = StripQuotes(single->mString);
  return true;
}

// A list literal is resolved through GetValues; a bare word must name a define holding a list,
// which is used as stored. Any nested list fails and clears out, so (a, (b)) is rejected, not
// flattened.
bool FontData::GetStringList(DataElement* element, std::vector<std::string>& out) {
  out.clear();
  ListDataElement resolved;
  const ListDataElement* list = nullptr;
  if (element->mIsList) {
    if (!GetValues(static_cast<ListDataElement*>(element), &resolved)) return false;
    list = &resolved;
  } else {
    const std::string& name = static_cast<SingleDataElement*>(element)->mString;
    DataElement* define = FindDefine(name);
    // Only this path reports; a define that holds a single value fails silently.
    if (define == nullptr) return Error("Unable to Dereference \"" + name + "\"");
    if (!define->mIsList) return false;
    list = static_cast<ListDataElement*>(define);
  }
  for (DataElement* item : list->mElementVector) {
    if (item->mIsList) {
      out.clear();
      return false;
    }
    out.push_back(static_cast<SingleDataElement*>(item)->mString);
  }
  return true;
}

// Stops at the first text StringToInt rejects and returns false, with the values parsed so far
// left in out.
bool FontData::GetIntList(DataElement* element, std::vector<int>& out) {
  out.clear();
  std::vector<std::string> strings;
  if (!GetStringList(element, strings)) return false;
  for (const std::string& text : strings) {
    int value;
    if (!StringToInt(text, &value)) return false;
    out.push_back(value);
  }
  return true;
}

// Same as GetIntList but through StringToDouble; a false return leaves the numbers parsed so far
// in out.
bool FontData::GetDoubleList(DataElement* element, std::vector<double>& out) {
  out.clear();
  std::vector<std::string> strings;
  if (!GetStringList(element, strings)) return false;
  for (const std::string& text : strings) {
    double value;
    if (!StringToDouble(text, &value)) return false;
    out.push_back(value);
  }
  return true;
}

// Unlike GetStringList, elements may themselves be lists, as image maps and offset tables need. A
// word must name a list define, which is assigned to out.
bool FontData::GetValue(DataElement* element, ListDataElement& out) {
  if (element->mIsList) return GetValues(static_cast<ListDataElement*>(element), &out);
  DataElement* define = FindDefine(static_cast<SingleDataElement*>(element)->mString);
  if (define == nullptr || !define->mIsList) return false;
  out = *static_cast<ListDataElement*>(define);
  return true;
}

// A name starting with a digit, quote or sign would read as a literal value, so DEFINE refuses it.
// An empty name is not a value start.
bool FontData::IsValueStart(const std::string& text) {
  if (text.empty()) return false;
  const char c = text[0];
  return (c >= '0' && c <= '9') || c == '"' || c == '\'' || c == '+' || c == '-';
}

// args[0] is cast to a single element unchecked, so it must be the command word. The outcome flags
// are checked in a fixed order at the end, so a command reports at most one message.
bool FontData::HandleCommand(ListDataElement* params) {
  std::vector<DataElement*>& args = params->mElementVector;
  const std::string command = Upper(static_cast<SingleDataElement*>(args[0])->mString);
  bool invalid = false;
  bool mismatch = false;
  bool known = true;
  // Set by the commands that fail with a report of their own.
  bool failed = false;

  // args includes the command word, so count(3) means two parameters. A failure reports at once
  // and sets failed, which suppresses the later messages.
  auto count = [&](std::size_t wanted) {
    if (args.size() == wanted) return true;
    Error("Invalid Number of Parameters");
    failed = true;
    return false;
  };
  auto oneByte = [](const std::string& text) { return text.size() == 1; };
  // Turns one byte of a string into a table index; callers check the string's length first.
  auto index = [](const std::string& text, std::size_t i = 0) {
    return static_cast<uint8_t>(text[i]);
  };
  FontLayer* layer = nullptr;
  // The commands that set one number of a layer.
  auto layerInt = [&](int32_t FontLayer::*field) {
    // If count fails it only sets failed, and the end check then returns false.
    if (!count(3)) return;
    int value;
    if (!GetLayer(args[1], layer) || !GetInt(args[2], value))
      invalid = true;
    else
      layer->*field = value;
  };
  auto addLayer = [&](const std::string& name, const FontLayer& from) {
    // The copy joins the list before the name is checked, so a duplicate name still adds the
    // layer, unnamed, after reporting.
    mFontLayerList.push_back(from);
    FontLayer* added = &mFontLayerList.back();
    // The name stays with the first layer; the new one is kept without it.
    if (!mFontLayerMap.emplace(name, added).second) Error("Layer Already Exists");
  };

  if (command == "DEFINE") {
    if (!count(3)) return false;
    std::string name;
    if (!GetName(args[1], name) || IsValueStart(name)) {
      invalid = true;
    } else {
      // Redefining deletes the old value first, because the map owns its elements. If the new list
      // then fails to resolve, the name is left undefined.
      auto existing = mDefineMap.find(name);
      if (existing != mDefineMap.end()) {
        delete existing->second;
        mDefineMap.erase(existing);
      }
      if (args[2]->mIsList) {
        auto values = std::make_unique<ListDataElement>();
        // On failure the unique_ptr frees the partly filled list.
        if (!GetValues(static_cast<ListDataElement*>(args[2]), values.get())) return false;
        mDefineMap[name] = values.release();
      } else if (DataElement* define = FindDefine(static_cast<SingleDataElement*>(args[2])->mString)) {
        mDefineMap[name] = define->Duplicate();
      } else {
        mDefineMap[name] = args[2]->Duplicate();
      }
    }
  } else if (command == "CREATEHORZSPANRECTLIST") {
    // Splits one row into spans: rect (10, 20, 0, 30) with widths (5, 7) gives ((10,20,5,30),
    // (15,20,7,30)). rect[2] is never read. The result is a list define that LAYERSETIMAGEMAP can
    // take.
    if (!count(4)) return false;
    std::string name;
    std::vector<int> rect, widths;
    if (!GetName(args[1], name) || !GetIntList(args[2], rect) || rect.size() != 4 ||
        !GetIntList(args[3], widths)) {
      invalid = true;
    } else {
      auto rects = std::make_unique<ListDataElement>();
      int x = rect[0];
      for (int width : widths) {
        auto* item = new ListDataElement();
        rects->mElementVector.push_back(item);
        for (int value : {x, rect[1], width, rect[3]})
          item->mElementVector.push_back(new SingleDataElement(StrFormat("%d", value)));
        x += width;
      }
      // operator[] inserts a null slot for a new name, and deleting null does nothing, so one step
      // replaces or creates.
      auto& slot = mDefineMap[name];
      delete slot;
      slot = rects.release();
    }
  } else if (command == "SETDEFAULTPOINTSIZE") {
    if (!count(2)) return false;
    int size;
    if (!GetInt(args[1], size))
      invalid = true;
    else
      mDefaultPointSize = size;
  } else if (command == "SETCHARMAP") {
    if (!count(3)) return false;
    std::vector<std::string> from, to;
    if (!GetStringList(args[1], from) || !GetStringList(args[2], to)) {
      invalid = true;
    } else if (from.size() != to.size()) {
      mismatch = true;
    } else {
      // Valid pairs are applied even when another pair is not one byte each; the error is reported
      // only after the loop.
      for (std::size_t i = 0; i < from.size(); ++i) {
        if (oneByte(from[i]) && oneByte(to[i]))
          mCharMap[index(from[i])] = index(to[i]);
        else
          invalid = true;
      }
    }
  } else if (command == "CREATELAYER") {
    if (!count(2)) return false;
    std::string name;
    if (!GetName(args[1], name))
      invalid = true;
    else
      addLayer(name, FontLayer(this));
  } else if (command == "CREATELAYERFROM") {
    // The new layer copies every setting of the source as it is now, tags and glyph data included;
    // later changes to the source do not follow.
    if (!count(3)) return false;
    std::string name;
    if (!GetName(args[1], name) || !GetLayer(args[2], layer))
      invalid = true;
    else
      addLayer(name, *layer);
  } else if (command == "LAYERREQUIRETAGS" || command == "LAYEREXCLUDETAGS") {
    if (!count(3)) return false;
    std::vector<std::string> tags;
    if (!GetLayer(args[1], layer) || !GetStringList(args[2], tags)) {
      invalid = true;
    } else {
      auto& target = command == "LAYERREQUIRETAGS" ? layer->mRequiredTags : layer->mExcludedTags;
      // Tags accumulate over repeated commands and are stored upper case.
      for (const std::string& tag : tags) target.push_back(Upper(tag));
    }
  } else if (command == "LAYERPOINTRANGE") {
    if (!count(4)) return false;
    int minimum, maximum;
    if (!GetLayer(args[1], layer) || !GetInt(args[2], minimum) || !GetInt(args[3], maximum)) {
      invalid = true;
    } else {
      layer->mMinPointSize = minimum;
      layer->mMaxPointSize = maximum;
    }
  } else if (command == "LAYERSETPOINTSIZE") {
    layerInt(&FontLayer::mPointSize);
  } else if (command == "LAYERSETIMAGE") {
    if (!count(3)) return false;
    std::string file;
    if (!GetLayer(args[1], layer) || !GetString(args[2], file)) {
      invalid = true;
    } else {
      // The image path is taken relative to the descriptor's own directory.
      const std::string path = GetFullPath(file, GetFileDir(mSourceFile));
      bool isNew = false;
      SharedImageRef image;
      // Without an application there is nowhere to load from.
      if (mApp != nullptr) image = mApp->GetSharedImage(path, "", &isNew);
      if (image.GetImage() == nullptr) return Error("Failed to Load Image");
      // Only an image this call loaded first is converted to a palette; an image already shared is
      // left as its earlier users got it.
      if (isNew)
        if (auto* memoryImage = dynamic_cast<MemoryImage*>(image.GetImage()))
          memoryImage->ConvertToPalette();
      layer->mImage = image;
    }
  } else if (command == "LAYERSETDRAWMODE") {
    if (!count(3)) return false;
    int mode;
    // Only 0 and 1 are accepted, so the default of -1 can only come from creating the layer.
    if (!GetLayer(args[1], layer) || !GetInt(args[2], mode) || (mode != 0 && mode != 1))
      invalid = true;
    else
      layer->mDrawMode = mode;
  } else if (command == "LAYERSETCOLORMULT" || command == "LAYERSETCOLORADD") {
    if (!count(3)) return false;
    std::vector<double> values;
    // Exactly four numbers, each scaled by ToChannel: (1, 0.5, 0, 1) gives 255, 127, 0, 255.
    if (!GetLayer(args[1], layer) || !GetDoubleList(args[2], values) || values.size() != 4)
      invalid = true;
    else
      (command == "LAYERSETCOLORMULT" ? layer->mColorMult : layer->mColorAdd) =
          ColorFromDoubles(values);
  } else if (command == "LAYERSETASCENT") {
    layerInt(&FontLayer::mAscent);
  } else if (command == "LAYERSETASCENTPADDING") {
    layerInt(&FontLayer::mAscentPadding);
  } else if (command == "LAYERSETLINESPACINGOFFSET") {
    layerInt(&FontLayer::mLineSpacingOffset);
  } else if (command == "LAYERSETOFFSET") {
    if (!count(3)) return false;
    std::vector<int> offset;
    if (!GetLayer(args[1], layer) || !GetIntList(args[2], offset) || offset.size() != 2) {
      invalid = true;
    } else {
      layer->mOffsetX = offset[0];
      layer->mOffsetY = offset[1];
    }
  } else if (command == "LAYERSETCHARWIDTHS" || command == "LAYERSETCHARORDERS") {
    if (!count(4)) return false;
    std::vector<std::string> chars;
    std::vector<int> values;
    if (!GetLayer(args[1], layer) || !GetStringList(args[2], chars) ||
        !GetIntList(args[3], values)) {
      invalid = true;
    } else if (chars.size() != values.size()) {
      mismatch = true;
    } else {
      // The command name chooses whether advance widths or orders are filled. Entries longer than
      // one byte are skipped and flagged, while the rest are still applied.
      const bool widths = command == "LAYERSETCHARWIDTHS";
      for (std::size_t i = 0; i < chars.size(); ++i) {
        if (!oneByte(chars[i])) {
          invalid = true;
          continue;
        }
        LayerChar& c = layer->mCharData[index(chars[i])];
        (widths ? c.mWidth : c.mOrder) = values[i];
      }
    }
  } else if (command == "LAYERSETSPACING") {
    layerInt(&FontLayer::mSpacing);
  } else if (command == "LAYERSETIMAGEMAP") {
    if (!count(4)) return false;
    std::vector<std::string> chars;
    ListDataElement rects;
    if (!GetLayer(args[1], layer) || !GetStringList(args[2], chars) || !GetValue(args[3], rects)) {
      invalid = true;
    } else if (chars.size() != rects.mElementVector.size()) {
      mismatch = true;
    } else {
      // Rectangles are checked against the layer's image, so LAYERSETIMAGE must come before this
      // command.
      Image* image = layer->mImage.GetImage();
      if (image == nullptr) return Error("Layer image not set");
      for (std::size_t i = 0; i < chars.size(); ++i) {
        std::vector<int> r;
        if (!oneByte(chars[i]) || !GetIntList(rects.mElementVector[i], r) || r.size() != 4) {
          invalid = true;
          continue;
        }
        // Widened so that huge numbers cannot wrap past the check.
        if (r[0] < 0 || r[1] < 0 || int64_t{r[0]} + r[2] > image->GetWidth() ||
            int64_t{r[1]} + r[3] > image->GetHeight())
          return Error("Image rectangle out of bounds");
        // A rectangle out of bounds stops the loop, but the glyphs before it keep their
        // rectangles.
        layer->mCharData[index(chars[i])].mImageRect = Rect(r[0], r[1], r[2], r[3]);
      }
      // The layer height becomes the greatest glyph height plus vertical offset over all 256
      // characters; a 12-high glyph with mOffsetY 3 gives 15. Offsets set later by
      // LAYERSETCHAROFFSETS do not recompute it.
      int32_t height = 0;
      for (const LayerChar& c : layer->mCharData)
        height = std::max(height, c.mImageRect.mHeight + c.mOffsetY);
      layer->mHeight = height;
    }
  } else if (command == "LAYERSETCHAROFFSETS") {
    if (!count(4)) return false;
    std::vector<std::string> chars;
    ListDataElement offsets;
    if (!GetLayer(args[1], layer) || !GetStringList(args[2], chars) ||
        !GetValue(args[3], offsets)) {
      invalid = true;
    } else if (chars.size() != offsets.mElementVector.size()) {
      mismatch = true;
    } else {
      for (std::size_t i = 0; i < chars.size(); ++i) {
        std::vector<int> offset;
        if (!oneByte(chars[i]) || !GetIntList(offsets.mElementVector[i], offset) ||
            offset.size() != 2) {
          invalid = true;
          continue;
        }
        LayerChar& c = layer->mCharData[index(chars[i])];
        // Per-character draw offsets; only LAYERSETIMAGEMAP's height calculation reads them here.
        c.mOffsetX = offset[0];
        c.mOffsetY = offset[1];
      }
    }
  } else if (command == "LAYERSETKERNINGPAIRS") {
    if (!count(4)) return false;
    std::vector<std::string> pairs;
    std::vector<int> offsets;
    if (!GetLayer(args[1], layer) || !GetStringList(args[2], pairs) ||
        !GetIntList(args[3], offsets)) {
      invalid = true;
    } else if (pairs.size() != offsets.size()) {
      mismatch = true;
    } else {
      for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (pairs[i].size() != 2) {
          invalid = true;
          continue;
        }
        // Stored on the first character and indexed by the second: "AV" with -2 sets
        // mCharData['A'].mKerningOffsets['V']. Only the low byte is kept, so 200 becomes -56.
        layer->mCharData[index(pairs[i], 0)].mKerningOffsets[index(pairs[i], 1)] =
            static_cast<int8_t>(offsets[i] & 0xFF);
      }
    }
  } else if (command == "LAYERSETBASEORDER") {
    layerInt(&FontLayer::mBaseOrder);
  } else {
    known = false;
  }

  // failed comes first because its message has already been shown.
  if (failed) return false;
  if (!known) return Error("Unknown Command");
  if (invalid) return Error("Invalid Paramater Type");
  if (mismatch) return Error("List Size Mismatch");
  return true;
}

} // namespace Kit

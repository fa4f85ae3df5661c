/*
 * Reads XML resource manifests into three id-keyed maps of images, sounds and fonts, then loads
 * and frees their contents by group. ParseManifest checks the ResourceManifest root tag.
 * ParseResourcesSection walks each Resources section, and ParseSectionElement hands each tag to a
 * per-kind parser, which registers an entry through ParseCommonResource. LoadResources resets the
 * error, points the three cursors at the start of their maps and calls LoadNextResource until it
 * returns false. Each LoadNext* resumes from its cursor. Fail keeps only the first error, and the
 * Throw getters attach any manifest damage to a not-found id.
 */
#include "framework/app/ResourceManager.h"

#include <strings.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "framework/app/AppBase.h"
#include "framework/app/LookupRecorder.h"
#include "framework/app/StringUtils.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/FontData.h"
#include "framework/graphics/ImageFont.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/imagelib/ImageLib.h"
#include "framework/sound/SoundManager.h"
#include "framework/xml/XMLParser.h"

namespace Kit {

namespace {

bool Has(const XMLElement& e, const char* name) { return e.attributes.count(name) != 0; }

// Points into the element's own map, so the result is valid only while the element lives. Null
// tells an absent attribute from an empty one, which ParseSetDefaults treats differently.
const std::string* Attribute(const XMLElement& e, const char* name) {
  auto it = e.attributes.find(name);
  return it == e.attributes.end() ? nullptr : &it->second;
}

// The leading decimal integer, 0 when there is none.
int32_t LeadingInt(const std::string& text) {
  // strtol skips leading spaces, takes a sign and stops at the first non-digit, so "12px" gives 12
  // and "abc" gives 0; the long is then narrowed to 32 bits.
  return int32_t(std::strtol(text.c_str(), nullptr, 10));
}

// A number at the start, then one after each comma; empty text gives one 0.
std::vector<int32_t> IntList(const std::string& text) {
  // Every comma adds one entry, so "10,20,,x" gives 10, 20, 0, 0: the list always has one more
  // entry than the text has commas.
  std::vector<int32_t> out{LeadingInt(text)};
  for (std::size_t comma = text.find(','); comma != std::string::npos;
       comma = text.find(',', comma + 1))
    out.push_back(LeadingInt(text.substr(comma + 1)));
  return out;
}

// The cast is unchecked, so the caller must pass the map that holds T entries; an unknown id gives
// null.
template <class T>
T* Entry(ResourceManager::ResMap& map, const std::string& id) {
  auto it = map.find(id);
  return it == map.end() ? nullptr : static_cast<T*>(it->second);
}

} // namespace

// Group names compare without regard to ASCII case, so mLoadedGroups treats "Menu" and "menu" as
// one group.
bool ResourceManager::NoCaseLess::operator()(const std::string& a, const std::string& b) const {
  return strcasecmp(a.c_str(), b.c_str()) < 0;
}

// Only the image reference is dropped; the entry stays in the map, and LoadNextImage loads it
// again once its image is empty.
void ResourceManager::ImageRes::DeleteResource() { mImage.Release(); }

ResourceManager::FontRes::~FontRes() { DeleteResource(); }

// Both pointers are nulled, so the destructor's second call does nothing, and LoadNextFont sees
// mFont null and reloads the entry.
void ResourceManager::FontRes::DeleteResource() {
  delete mFont;
  mFont = nullptr;
  delete mImage;
  mImage = nullptr;
}

// The cursors start at end, so the LoadNext* calls find nothing until StartLoadResources points
// them at the maps' starts.
ResourceManager::ResourceManager(AppBase* app)
    : mCurImageIt(mImageMap.end()),
      mCurSoundIt(mSoundMap.end()),
      mCurFontIt(mFontMap.end()),
      mApp(app) {}

// Each entry's contents are released before the entry itself is deleted; for a font the
// destructor's repeat call finds null pointers.
ResourceManager::~ResourceManager() {
  for (ResMap* map : {&mImageMap, &mSoundMap, &mFontMap}) {
    for (auto& [id, res] : *map) {
      res->DeleteResource();
      delete res;
    }
    map->clear();
  }
  delete mXMLParser;
}

bool ResourceManager::Fail(const std::string& message) {
  if (mHasFailed) return false;
  mHasFailed = true;
  mError = message;
  if (mXMLParser) {
    if (mXMLParser->GetCurrentLineNum() > 0)
      mError += " on Line " + std::to_string(mXMLParser->GetCurrentLineNum());
    if (!mXMLParser->GetFileName().empty())
      mError += " in File '" + mXMLParser->GetFileName() + "'";
  }
  return false;
}

// A fresh parser replaces any earlier one. An open failure is only recorded, and parsing goes on
// to ParseResourcesSection, which also deletes the parser.
bool ResourceManager::ParseManifest(const std::string& fileName) {
  delete mXMLParser;
  mXMLParser = new XMLParser();
  if (!mXMLParser->OpenFile(fileName)) Fail("Resource file not found: " + fileName);

  // Only the first start tag is judged, and the loop ends on it either way; elements of other
  // kinds before it are skipped.
  bool hasRoot = false;
  while (!mXMLParser->HasFailed()) {
    XMLElement element;
    if (!mXMLParser->NextElement(&element)) {
      Fail(mXMLParser->GetErrorText());
      break;
    }
    if (element.kind == XMLElement::KindStart) {
      if (element.value == "ResourceManifest")
        hasRoot = true;
      else
        Fail("Expecting ResourceManifest tag");
      break;
    }
  }
  // The root is also missing when the parser stops before any start tag; if an error is already
  // stored, this Fail changes nothing.
  if (!hasRoot) Fail("Expecting ResourceManifest tag");
  return ParseResourcesSection();
}

bool ResourceManager::ParseResourcesSection() {
  // Each Resources start tag sets the group from its id, and ParseSectionElement then reads up to
  // that section's end tag. A NextElement that gives nothing ends the loop without Fail; the
  // parser's own failure state is checked afterwards.
  while (!mXMLParser->HasFailed()) {
    XMLElement element;
    if (!mXMLParser->NextElement(&element)) break;
    if (element.kind == XMLElement::KindStart) {
      if (element.value != "Resources") {
        Fail("Invalid Section '" + element.value + "'");
        break;
      }
      const std::string* id = Attribute(element, "id");
      if (!id || id->empty()) {
        Fail("No id specified.");
        break;
      }
      // This is the group being parsed. StartLoadResources later reuses the same field for the
      // group being loaded.
      mCurResGroup = *id;
      if (!ParseSectionElement()) break;
    } else if (element.kind == XMLElement::KindText) {
      Fail("Element Not Expected '" + element.value + "'");
      break;
    }
  }
  if (mXMLParser->HasFailed()) Fail(mXMLParser->GetErrorText());
  // A file cut short between two tags still parses; what it lost is told
  // when one of its ids is asked for.
  if (mManifestError.empty())
    mManifestError = mHasFailed ? mError : mXMLParser->DescribeProblem();
  // The parser is gone once the manifest is read, so errors raised while loading carry no line or
  // file.
  delete mXMLParser;
  mXMLParser = nullptr;
  return !mHasFailed;
}

// Reads resource tags, each followed by its end tag, until the section's own end tag, which
// returns true. Text is an error, and element kinds other than start, end and text are skipped. A
// false return without Fail means the parser ran out mid-section.
bool ResourceManager::ParseSectionElement() {
  for (;;) {
    XMLElement element;
    if (!mXMLParser->NextElement(&element)) return false;
    if (element.kind == XMLElement::KindEnd) return true;
    if (element.kind == XMLElement::KindText)
      return Fail("Element Not Expected '" + element.value + "'");
    if (element.kind != XMLElement::KindStart) continue;

    bool parsed;
    if (element.value == "Image")
      parsed = ParseImageResource(element);
    else if (element.value == "Sound")
      parsed = ParseSoundResource(element);
    else if (element.value == "Font")
      parsed = ParseFontResource(element);
    else if (element.value == "SetDefaults")
      parsed = ParseSetDefaults(element);
    else
      return Fail("Invalid Section '" + element.value + "'");
    if (!parsed) return false;

    // Nothing may come between a resource tag and its end tag: any element other than an end tag
    // fails.
    XMLElement end;
    if (!mXMLParser->NextElement(&end)) return false;
    if (end.kind != XMLElement::KindEnd) return Fail("Unexpected element found.");
  }
}

// The defaults carry over to every later resource in this manager, in later manifests too, since
// nothing resets them. Path "img\" becomes "img/", so a resource path "a.png" is stored as
// "img/a.png".
bool ResourceManager::ParseSetDefaults(const XMLElement& element) {
  // An empty path clears the default rather than making every path absolute.
  if (const std::string* path = Attribute(element, "path"))
    mDefaultPath = path->empty() ? std::string() : RemoveTrailingSlash(*path) + "/";
  // With prefix "IMAGE_", id "LOGO" is stored under the key "IMAGE_LOGO".
  if (const std::string* prefix = Attribute(element, "idprefix"))
    mDefaultIdPrefix = RemoveTrailingSlash(*prefix);
  return true;
}

// A path starting with '!' takes no default path, and only exactly "!program" marks the entry as
// one the LoadNext* loops skip. Without an id, the key is the file name without extension, so
// "img/logo.png" gives "logo", after the prefix. Keys compare with case. On success the map holds
// res, and the caller must release its own ownership. On a duplicate key the map is unchanged, and
// the caller's unique_ptr frees res.
bool ResourceManager::ParseCommonResource(const XMLElement& element, BaseRes* res, ResMap& map) {
  const std::string* path = Attribute(element, "path");
  if (!path || path->empty()) return Fail("No path specified.");
  if ((*path)[0] == '!') {
    res->mPath = *path;
    res->mFromProgram = *path == "!program";
  } else {
    res->mPath = mDefaultPath + *path;
  }
  const std::string* id = Attribute(element, "id");
  const std::string key = mDefaultIdPrefix + (id ? *id : GetFileName(res->mPath, true));
  res->mResGroup = mCurResGroup;
  res->mXMLAttributes = element.attributes;
  if (!map.emplace(key, res).second) return Fail("Resource already defined.");
  return true;
}

bool ResourceManager::ParseImageResource(const XMLElement& element) {
  // Held in a unique_ptr so that a failed registration frees it.
  auto res = std::make_unique<ImageRes>();
  if (!ParseCommonResource(element, res.get(), mImageMap)) return false;
  ImageRes* r = res.release(); // the map owns it now

  r->mPalletize = !Has(element, "nopal");
  r->mA4R4G4B4 = Has(element, "a4r4g4b4");
  r->mA8R8G8B8 = Has(element, "a8r8g8b8");
  r->mDDSurface = Has(element, "ddsurface");
  // With no app the image counts as not accelerated, so "nobits3d" has no effect and "nobits2d"
  // purges.
  const bool accelerated = mApp && mApp->Is3DAccelerated();
  r->mPurgeBits = Has(element, "nobits") || (Has(element, "nobits3d") && accelerated) ||
                  (Has(element, "nobits2d") && !accelerated);
  r->mMinimizeSubdivisions = Has(element, "minsubdivide");
  r->mAutoFindAlpha = !Has(element, "noalpha");
  if (const std::string* v = Attribute(element, "alphaimage")) r->mAlphaImage = mDefaultPath + *v;
  // The color is read as hex, e.g. "FF00FF"; text that does not parse keeps the default 0xFFFFFF.
  if (const std::string* v = Attribute(element, "alphacolor")) {
    unsigned color = 0;
    if (std::sscanf(v->c_str(), "%x", &color) == 1) r->mAlphaColor = color;
  }
  if (const std::string* v = Attribute(element, "variant")) r->mVariant = *v;
  if (const std::string* v = Attribute(element, "alphagrid"))
    r->mAlphaGridImage = mDefaultPath + *v;
  // Cel sizes and the alpha grid divide by these.
  if (const std::string* v = Attribute(element, "rows")) r->mRows = std::max(1, LeadingInt(*v));
  if (const std::string* v = Attribute(element, "cols")) r->mCols = std::max(1, LeadingInt(*v));

  AnimInfo& anim = r->mAnimInfo;
  // Names match without case. An unknown name fails after the entry is already in the map, so the
  // entry stays registered.
  if (const std::string* v = Attribute(element, "anim")) {
    static const struct {
      const char* name;
      AnimType type;
    } kTypes[] = {{"none", AnimType::None},
                  {"once", AnimType::Once},
                  {"pingpong", AnimType::PingPong},
                  {"loop", AnimType::Loop}};
    const auto* found = std::find_if(std::begin(kTypes), std::end(kTypes), [&](const auto& t) {
      return strcasecmp(t.name, v->c_str()) == 0;
    });
    if (found == std::end(kTypes)) return Fail("Invalid animation type.");
    anim.mAnimType = found->type;
  }
  // The delays are read only for an animated image. The begin and end delays go only to Compute,
  // which gets the larger of rows and cols, e.g. 8 for a 1×8 strip.
  if (anim.mAnimType != AnimType::None) {
    int32_t beginDelay = 0, endDelay = 0;
    if (const std::string* v = Attribute(element, "framedelay")) anim.mFrameDelay = LeadingInt(*v);
    if (const std::string* v = Attribute(element, "begindelay")) beginDelay = LeadingInt(*v);
    if (const std::string* v = Attribute(element, "enddelay")) endDelay = LeadingInt(*v);
    if (const std::string* v = Attribute(element, "perframedelay"))
      anim.mPerFrameDelay = IntList(*v);
    if (const std::string* v = Attribute(element, "framemap")) anim.mFrameMap = IntList(*v);
    anim.Compute(std::max(r->mRows, r->mCols), beginDelay, endDelay);
  }
  return true;
}

bool ResourceManager::ParseSoundResource(const XMLElement& element) {
  auto res = std::make_unique<SoundRes>();
  if (!ParseCommonResource(element, res.get(), mSoundMap)) return false;
  SoundRes* r = res.release();
  // A volume that does not parse stays -1, which DoLoadSound takes as not given.
  if (const std::string* v = Attribute(element, "volume"))
    std::sscanf(v->c_str(), "%lf", &r->mVolume);
  if (const std::string* v = Attribute(element, "pan")) std::sscanf(v->c_str(), "%d", &r->mPanning);
  return true;
}

bool ResourceManager::ParseFontResource(const XMLElement& element) {
  auto res = std::make_unique<FontRes>();
  if (!ParseCommonResource(element, res.get(), mFontMap)) return false;
  FontRes* r = res.release();
  if (const std::string* v = Attribute(element, "image")) r->mImagePath = *v;
  if (const std::string* v = Attribute(element, "tags")) r->mTags = *v;
  return true;
}

// Loaded entries are skipped by the LoadNext* checks, not by cursor position, so restarting the
// cursors at the beginning is harmless.
void ResourceManager::StartLoadResources(const std::string& group) {
  mCurResGroup = group;
  mCurImageIt = mImageMap.begin();
  mCurSoundIt = mSoundMap.begin();
  mCurFontIt = mFontMap.begin();
}

// Only this load's first error is kept, and mManifestError is left alone. The group counts as
// loaded only when nothing failed.
bool ResourceManager::LoadResources(const std::string& group) {
  mError.clear();
  mHasFailed = false;
  StartLoadResources(group);
  while (LoadNextResource()) {
  }
  if (mHasFailed) return false;
  mLoadedGroups.insert(group);
  return true;
}

bool ResourceManager::LoadNextResource() {
  // Short-circuiting loads at most one resource per call: images until their cursor reaches the
  // end, then sounds, then fonts.
  return LoadNextImage() || LoadNextSound() || LoadNextFont();
}

bool ResourceManager::LoadNextImage() {
  if (mHasFailed) return false;
  // The cursor stays on the entry it loads. The next call looks at that entry again and skips it
  // as loaded. After a failure, the mHasFailed check stops every loop.
  for (; mCurImageIt != mImageMap.end(); ++mCurImageIt) {
    auto* res = static_cast<ImageRes*>(mCurImageIt->second);
    if ((!mCurResGroup.empty() && res->mResGroup != mCurResGroup) || res->mImage.GetImage() ||
        res->mFromProgram)
      continue;
    return DoLoadImage(res);
  }
  return false;
}

bool ResourceManager::LoadNextSound() {
  if (mHasFailed) return false;
  for (; mCurSoundIt != mSoundMap.end(); ++mCurSoundIt) {
    auto* res = static_cast<SoundRes*>(mCurSoundIt->second);
    if ((!mCurResGroup.empty() && res->mResGroup != mCurResGroup) || res->mLoaded ||
        res->mFromProgram)
      continue;
    return DoLoadSound(res);
  }
  return false;
}

bool ResourceManager::LoadNextFont() {
  if (mHasFailed) return false;
  for (; mCurFontIt != mFontMap.end(); ++mCurFontIt) {
    auto* res = static_cast<FontRes*>(mCurFontIt->second);
    if ((!mCurResGroup.empty() && res->mResGroup != mCurResGroup) || res->mFont ||
        res->mFromProgram)
      continue;
    return DoLoadFont(res);
  }
  return false;
}

// Ids come from the sound manager's free slots, so they never collide with
// sounds loaded by file name.
bool ResourceManager::DoLoadSound(SoundRes* res) {
  // With no app or sound manager the load fails. An entry without an id asks for a free one with
  // its path, and a negative id is the failure. An entry that kept its id reloads into the same
  // slot.
  SoundManager* sounds = mApp ? mApp->mSoundManager : nullptr;
  int id = res->mSoundId;
  bool loaded = false;
  if (sounds) {
    if (id < 0) {
      id = sounds->GetFreeSoundId(res->mPath);
      loaded = id >= 0;
    } else {
      loaded = sounds->LoadSound(unsigned(id), res->mPath);
    }
  }
  if (!loaded) return Fail(StrFormat("Failed to load sound: %s", res->mPath.c_str()));
  // sounds is non-null here, since loaded can only be true with it. A volume of 0 is applied; only
  // negative means not given.
  if (res->mVolume >= 0) sounds->SetBaseVolume(unsigned(id), res->mVolume);
  if (res->mPanning != 0) sounds->SetBasePan(unsigned(id), res->mPanning);
  res->mSoundId = id;
  res->mLoaded = true;
  return true;
}

bool ResourceManager::DoLoadImage(ImageRes* res) {
  // ImageLib reads this global while loading. It is set for this one load and put back to
  // 0xFFFFFF, the same default as mAlphaColor.
  ImageLib::AlphaImageColor = int32_t(res->mAlphaColor);
  bool isNew = false;
  // isNew gates the alpha images, so a shared image already in use by another entry is not masked
  // a second time.
  SharedImageRef ref = mApp->GetSharedImage(res->mPath, res->mVariant, &isNew);
  ImageLib::AlphaImageColor = 0xFFFFFF;

  auto* image = dynamic_cast<MemoryImage*>(ref.GetImage());
  if (!image) {
    // A file that is there but cannot be read says why.
    const std::string why = ImageLib::LastReadFailure();
    return Fail("Failed to load image: " + res->mPath + (why.empty() ? "" : " (" + why + ")"));
  }
  if (isNew) {
    if (!res->mAlphaImage.empty() && !ApplyAlphaImage(res, image)) return false;
    if (!res->mAlphaGridImage.empty() && !ApplyGridAlphaImage(res, image)) return false;
  }

  // Transparency is recomputed after the alpha edits have changed the bits.
  image->UpdateTransparency();
  res->mImage = ref;
  image->mReleaseBitsWanted = res->mPurgeBits;
  auto* display = dynamic_cast<DDImage*>(image);
  // Only an image without alpha gets a surface request, and its bits are then released.
  if (res->mDDSurface) {
    image->UpdateTransparency();
    if (!image->mHasAlpha) {
      if (display) display->mSurfaceRequested = true;
      image->mReleaseBitsWanted = true;
    }
  }
  // An image that already has a surface gets the palette later; any other is converted now.
  if (res->mPalletize) {
    if (display && display->mSurface)
      image->mPaletteWanted = true;
    else
      image->ConvertToPalette();
  }
  if (res->mA4R4G4B4) image->mTextureFlags |= 0x4;
  if (res->mA8R8G8B8) image->mTextureFlags |= 0x8;
  if (res->mMinimizeSubdivisions) image->mTextureFlags |= 0x1;
  // The image gets its own copy of the animation info, replacing any it had.
  if (res->mAnimInfo.mAnimType != AnimType::None) {
    delete image->mAnimInfo;
    image->mAnimInfo = new AnimInfo(res->mAnimInfo);
  }
  image->mNumRows = res->mRows;
  image->mNumCols = res->mCols;
  // Bits are released last, after palette conversion and the alpha work that needs them.
  if (image->mReleaseBitsWanted) image->ReleaseBits();
  return true;
}

// Sizes must match exactly. The low 8 bits of each alpha-image pixel become the pixel's top byte
// while its low 24 bits stay, so a gray 0x808080 gives alpha 0x80.
bool ResourceManager::ApplyAlphaImage(ImageRes* res, MemoryImage* image) {
  std::unique_ptr<ImageLib::Image> alpha = ImageLib::LoadImage(res->mAlphaImage, true);
  if (!alpha) return Fail(StrFormat("Failed to load image: %s", res->mAlphaImage.c_str()));
  if (alpha->mWidth != image->mWidth || alpha->mHeight != image->mHeight)
    return Fail(StrFormat("AlphaImage size mismatch between %s and %s", res->mPath.c_str(),
                          res->mAlphaImage.c_str()));
  uint32_t* bits = image->GetBits();
  const std::size_t count = std::size_t(image->mWidth) * std::size_t(image->mHeight);
  for (std::size_t i = 0; i < count; ++i)
    bits[i] = (bits[i] & 0x00FFFFFF) | ((alpha->mBits[i] & 0xFF) << 24);
  image->BitsChanged();
  return true;
}

// The grid is one cel in size and is copied into every cel. A 256×64 image with 4 cols and 1 row
// has 64×64 cels. Integer division leaves any remainder untouched, e.g. the last 2 columns of a
// 250-wide image split into 4 cols.
bool ResourceManager::ApplyGridAlphaImage(ImageRes* res, MemoryImage* image) {
  std::unique_ptr<ImageLib::Image> grid = ImageLib::LoadImage(res->mAlphaGridImage, true);
  if (!grid) return Fail(StrFormat("Failed to load image: %s", res->mAlphaGridImage.c_str()));
  const int32_t celWidth = image->mWidth / res->mCols;
  const int32_t celHeight = image->mHeight / res->mRows;
  if (grid->mWidth != celWidth || grid->mHeight != celHeight)
    return Fail(StrFormat("GridAlphaImage size mismatch between %s and %s", res->mPath.c_str(),
                          res->mAlphaGridImage.c_str()));
  uint32_t* bits = image->GetBits();
  for (int32_t row = 0; row < res->mRows; ++row) {
    for (int32_t col = 0; col < res->mCols; ++col) {
      for (int32_t y = 0; y < celHeight; ++y) {
        // Row r, cel line y, column c starts at pixel (r*celHeight + y) * width + c*celWidth.
        uint32_t* line = bits + std::size_t(row * celHeight + y) * std::size_t(image->mWidth) +
                         std::size_t(col * celWidth);
        const uint32_t* from = grid->mBits + std::size_t(y) * std::size_t(celWidth);
        for (int32_t x = 0; x < celWidth; ++x)
          line[x] = (line[x] & 0x00FFFFFF) | ((from[x] & 0xFF) << 24);
      }
    }
  }
  image->BitsChanged();
  return true;
}

// A path "!ref:ID" with no image copies the font of an already loaded entry ID. Fonts load in id
// order, so in a single pass the referenced id must sort before this one. Without an image, the
// font is built from the path. With an image, the entry owns the picture it loads.
bool ResourceManager::DoLoadFont(FontRes* res) {
  static const std::string kRef = "!ref:";
  Font* font = nullptr;
  if (res->mImagePath.empty() && res->mPath.compare(0, kRef.size(), kRef) == 0) {
    const std::string refId = res->mPath.substr(kRef.size());
    auto* ref = Entry<FontRes>(mFontMap, refId);
    if (!ref || !ref->mFont) return Fail("Ref font not found: " + refId);
    font = ref->mFont->Duplicate();
  } else if (res->mImagePath.empty()) {
    font = new ImageFont(mApp, res->mPath);
  } else {
    res->mImage = mApp ? mApp->GetImage(res->mImagePath, true) : nullptr;
    if (!res->mImage) return Fail(StrFormat("Failed to load image: %s", res->mImagePath.c_str()));
    font = new ImageFont(res->mImage, res->mPath);
  }

  auto* imageFont = dynamic_cast<ImageFont*>(font);
  // An ImageFont whose data did not initialize is discarded together with its picture.
  if (imageFont && !(imageFont->mFontData && imageFont->mFontData->mInitialized)) {
    delete font;
    // The next attempt reads the picture again.
    delete res->mImage;
    res->mImage = nullptr;
    return Fail(StrFormat("Failed to load font: %s", res->mPath.c_str()));
  }
  if (imageFont) {
    // Only the first 1023 characters count. Tags split on commas and whitespace, and empty pieces
    // are skipped, so "bold, small" adds "bold" and "small".
    const std::string tags = res->mTags.substr(0, 1023);
    std::size_t start = 0;
    while ((start = tags.find_first_not_of(", \r\n\t", start)) != std::string::npos) {
      const std::size_t end = tags.find_first_of(", \r\n\t", start);
      imageFont->AddTag(tags.substr(start, end - start));
      start = end;
    }
  }
  res->mFont = font;
  return true;
}

// registered means the id has an entry that is not loaded. The manifest error is added only for
// ids no entry holds, with its leading spaces cut. Fail stores the message only when no error came
// before, but the exception always carries it.
void ResourceManager::ThrowNotFound(const char* kind, const std::string& id, bool registered) {
  // The message names this id, whatever failed before; an id no manifest
  // declares may be one the damage of a manifest left out.
  std::string message = StrFormat("%s resource not found: %s", kind, id.c_str());
  if (!registered && !mManifestError.empty()) {
    const std::size_t from = mManifestError.find_first_not_of(' ');
    message += "; the resource manifest was not read whole: " +
               mManifestError.substr(from == std::string::npos ? 0 : from);
  }
  Fail(message);
  throw ResourceManagerException(message);
}

// Every lookup, hit or miss, is recorded with LookupRecorder before the result is returned or
// thrown.
SharedImageRef ResourceManager::GetImageThrow(const std::string& id) {
  auto* res = Entry<ImageRes>(mImageMap, id);
  LookupRecorder::Record(LookupRecorder::Kind::Image, id, res && res->mImage.GetImage());
  if (res && res->mImage.GetImage()) return res->mImage;
  ThrowNotFound("Image", id, res != nullptr);
}

int ResourceManager::GetSoundThrow(const std::string& id) {
  auto* res = Entry<SoundRes>(mSoundMap, id);
  LookupRecorder::Record(LookupRecorder::Kind::Sound, id, res && res->mLoaded);
  if (res && res->mLoaded) return res->mSoundId;
  ThrowNotFound("Sound", id, res != nullptr);
}

Font* ResourceManager::GetFontThrow(const std::string& id) {
  auto* res = Entry<FontRes>(mFontMap, id);
  LookupRecorder::Record(LookupRecorder::Kind::Font, id, res && res->mFont);
  if (res && res->mFont) return res->mFont;
  ThrowNotFound("Font", id, res != nullptr);
}

// An entry whose image is not loaded also gives its empty reference.
SharedImageRef ResourceManager::GetImage(const std::string& id) {
  auto* res = Entry<ImageRes>(mImageMap, id);
  LookupRecorder::Record(LookupRecorder::Kind::Image, id, res && res->mImage.GetImage());
  return res ? res->mImage : SharedImageRef();
}

// Entries stay in the map, and only their contents are freed. An empty group means every entry.
void ResourceManager::DeleteMap(ResMap& map, const std::string& group) {
  for (auto& [id, res] : map) {
    if (group.empty() || res->mResGroup == group) res->DeleteResource();
  }
}

void ResourceManager::DeleteResources(const std::string& group) {
  DeleteMap(mImageMap, group);
  DeleteMap(mSoundMap, group);
  DeleteMap(mFontMap, group);
  // With an empty group every group's contents are freed, but only the empty name is removed from
  // the set.
  mLoadedGroups.erase(group);
}

} // namespace Kit

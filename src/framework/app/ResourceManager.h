#pragma once
#include <cstdint>
#include <exception>
#include <map>
#include <set>
#include <string>

#include "framework/graphics/AnimInfo.h"
#include "framework/graphics/SharedImage.h"

namespace Kit {

class AppBase;
class Font;
class Image;
class MemoryImage;
class XMLElement;
class XMLParser;

// Thrown by the resource getters for an id that is not loaded.
class ResourceManagerException : public std::exception {
public:
  explicit ResourceManagerException(const std::string& what) : mWhat(what) {}
  const char* what() const noexcept override { return mWhat.c_str(); }

  std::string mWhat;
};

// Images, sounds and fonts by id from XML manifests, loaded and released by
// group. Loading goes one resource per call so that a loading screen can draw
// between calls: images first, then sounds, then fonts, each in id order.
// The first error is kept, with the manifest's line and file while parsing,
// until the next LoadResources.
class ResourceManager {
public:
  class BaseRes {
  public:
    virtual ~BaseRes() = default;
    virtual void DeleteResource() {}

    std::string mResGroup;
    std::string mPath;
    std::map<std::string, std::string> mXMLAttributes;
    bool mFromProgram = false; // registered, supplied by the program, never loaded
  };

  class ImageRes : public BaseRes {
  public:
    void DeleteResource() override;

    SharedImageRef mImage;
    std::string mAlphaImage;
    std::string mAlphaGridImage;
    std::string mVariant;
    bool mAutoFindAlpha = true;
    bool mPalletize = true;
    bool mA4R4G4B4 = false;
    bool mA8R8G8B8 = false;
    bool mDDSurface = false;
    bool mPurgeBits = false;
    bool mMinimizeSubdivisions = false;
    int32_t mRows = 1; // at least 1
    int32_t mCols = 1; // at least 1
    uint32_t mAlphaColor = 0xFFFFFF;
    AnimInfo mAnimInfo;
  };

  class SoundRes : public BaseRes {
  public:
    // The id stays with the entry, so reloading a group takes no new slot.
    void DeleteResource() override { mLoaded = false; }

    int32_t mSoundId = -1; // the sound manager's, once given
    double mVolume = -1.0; // -1: not given
    int32_t mPanning = 0;
    bool mLoaded = false;
  };

  class FontRes : public BaseRes {
  public:
    ~FontRes() override;
    void DeleteResource() override;

    Font* mFont = nullptr;   // owned
    Image* mImage = nullptr; // owned: the picture of a font made from an image
    std::string mImagePath;
    std::string mTags;
  };

  using ResMap = std::map<std::string, BaseRes*>;

  explicit ResourceManager(AppBase* app);
  virtual ~ResourceManager();
  ResourceManager(const ResourceManager&) = delete;
  ResourceManager& operator=(const ResourceManager&) = delete;

  // Adds one manifest's resources; several manifests may go into one manager.
  bool ParseManifest(const std::string& fileName);

  virtual void DeleteResources(const std::string& group);
  virtual void DeleteMap(ResMap& map, const std::string& group);
  virtual bool DoLoadImage(ImageRes* res);
  virtual bool DoLoadFont(FontRes* res);
  virtual bool LoadNextImage();
  virtual bool LoadNextSound();
  virtual bool LoadNextFont();
  // False when nothing was left to load or the load failed.
  virtual bool LoadNextResource();
  // An empty group means every resource.
  virtual void StartLoadResources(const std::string& group);
  virtual bool LoadResources(const std::string& group);
  virtual SharedImageRef GetImageThrow(const std::string& id);
  virtual int GetSoundThrow(const std::string& id);
  virtual Font* GetFontThrow(const std::string& id);

  // Never throws: empty for an unknown or unloaded id.
  SharedImageRef GetImage(const std::string& id);
  bool Fail(const std::string& message);
  bool HadError() const { return mHasFailed; }
  const std::string& GetErrorText() const { return mError; }
  // The first error of a manifest that was not read whole, with its line and
  // file; kept past LoadResources, so that an id the damage left out is
  // named with it. Empty while every manifest read whole.
  const std::string& GetManifestError() const { return mManifestError; }

  struct NoCaseLess {
    bool operator()(const std::string& a, const std::string& b) const;
  };

  std::set<std::string, NoCaseLess> mLoadedGroups;
  ResMap mImageMap;
  ResMap mSoundMap;
  ResMap mFontMap;
  ResMap::iterator mCurImageIt;
  ResMap::iterator mCurSoundIt;
  ResMap::iterator mCurFontIt;
  XMLParser* mXMLParser = nullptr; // while a manifest is parsed
  std::string mError;
  std::string mManifestError;
  bool mHasFailed = false;
  AppBase* mApp;
  std::string mCurResGroup;
  std::string mDefaultPath;
  std::string mDefaultIdPrefix;

protected:
  bool ParseResourcesSection();
  bool ParseSectionElement();
  bool ParseCommonResource(const XMLElement& element, BaseRes* res, ResMap& map);
  bool ParseImageResource(const XMLElement& element);
  bool ParseSoundResource(const XMLElement& element);
  bool ParseFontResource(const XMLElement& element);
  bool ParseSetDefaults(const XMLElement& element);
  bool ApplyAlphaImage(ImageRes* res, MemoryImage* image);
  bool ApplyGridAlphaImage(ImageRes* res, MemoryImage* image);
  bool DoLoadSound(SoundRes* res);
  // Records and throws that the id is not loaded.
  [[noreturn]] void ThrowNotFound(const char* kind, const std::string& id, bool registered);
};

} // namespace Kit

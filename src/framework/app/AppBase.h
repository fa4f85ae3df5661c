#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "framework/graphics/SharedImage.h"
#include "platform/modules.h"

namespace Kit {

class DDInterface;
class MemoryImage;
class WidgetManager;

// The application object; exactly one exists per process.
class AppBase {
public:
  AppBase();
  virtual ~AppBase();
  AppBase(const AppBase&) = delete;
  AppBase& operator=(const AppBase&) = delete;

  // The display's 3D flag; false while there is no display.
  bool Is3DAccelerated() const;

  // The cursor number (0 arrow, 1 hand, 2 drag, 3 I-beam, 11 none).
  virtual void SetCursorType(int32_t cursorNum) { mCursorNum = cursorNum; }
  int32_t GetCursorType() const { return mCursorNum; }

  // The symbolic name of a DirectX result, or the code in lower-case hex.
  std::string DXErrorName(int32_t result) const;

  // The image set, walked when the display is lost or re-created. Images
  // register from construction to destruction, on any thread.
  void RegisterImage(MemoryImage* image);
  // Also drops the image's 3D textures.
  void UnregisterImage(MemoryImage* image);
  void RemoveImageTextures(MemoryImage* image);
  // After the display was re-created: pending palette conversions and bit
  // releases are applied again.
  virtual void RestoreAllImages();
  // Before the display goes: caches in its pixel format are dropped.
  virtual void FreeAllImagesDisplayPixels();
  virtual void FreeAllImagesCaches();

  // Finds or makes the record of (file name, variant) under the display's lock
  // and hands out one counted handle on it. isNew (may be null) tells whether
  // the record was made by this call. A new record has no image yet. Needs the
  // display.
  virtual SharedImageRef GetSharedImage(const std::string& fileName, const std::string& variant,
                                        bool* isNew);
  // When some record may have lost its last handle: deletes the image of every
  // record without handles and drops those records, under the display's lock.
  void CleanSharedImages();

  // A modal "FATAL ERROR" box with the text; the caller decides what follows.
  virtual void ShowFatalError(const std::string& text);

  // Called by the display after a 3D test that found no complete cached result.
  virtual void Test3DNotCachedHook() {}

  // Writes a text value under HKEY_LOCAL_MACHINE "SOFTWARE\" + mRegKey; the part
  // of the name before its last backslash is a sub-key, made when missing.
  // Nothing is written without a registry key, nor while a demo plays (the
  // answer then passes through SyncDemoBool). The registry keeps changes in
  // memory and writes its file at most once per pump pass, so a burst of
  // writes costs one file write. True when written.
  bool RegistryWriteString(const std::string& valueName, const std::string& text);
  // Where a value that decides a run passes through the demo stream; with no
  // demo recording or playing, the value is left as it is.
  void SyncDemoString(std::string& value);
  void SyncDemoBool(bool& value);

  DDInterface* mDDInterface = nullptr; // owned
  WidgetManager* mWidgetManager = nullptr;

  // Entry i is min(i, 255): the additive kernels index it with a sum of two
  // channels.
  uint8_t mSaturationTable[512];
  bool mMinimized = false;
  int32_t mCursorNum = 0;

  int32_t mWidth = 640;
  int32_t mHeight = 480;
  int32_t mFullScreenBits = 16; // colour depth asked of a full-screen display
  bool mVSyncBroken = false;
  bool mAutoEnable3D = false;  // the display's 3D test may switch 3D on by itself
  bool mTest3D = false;        // 3D was chosen: from the registry or during this run
  int32_t mMinVidMemory3D = 6; // megabytes
  int32_t mRecommendedVidMemory3D = 14;
  bool mInSystemPopup = false;
  bool mRecordingDemo = false;
  bool mPlayingDemo = false;
  std::string mRegKey; // under "SOFTWARE\"

  std::set<MemoryImage*> mMemoryImageSet; // under the display's lock
  // Keyed by (file name, variant); records stay at stable addresses, which the
  // handles rely on. Under the display's lock.
  std::map<std::pair<std::string, std::string>, SharedImage> mSharedImageMap;
  bool mCleanupSharedImages = false; // some record may have no handles left
};

// The one application, set by its constructor before any image exists.
extern AppBase* gApplication;

// "ddraw.dll", loaded by the application's constructor for the whole run;
// null when the system has none.
extern platform::modules::Handle gDDrawModule;

} // namespace Kit

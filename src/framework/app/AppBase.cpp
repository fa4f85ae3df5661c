/*
 * Holds the application object's lifetime and its general services: library loading, product
 * version, string properties, the image registry, shared images and system message boxes. The
 * constructor publishes the object as the global application and the crash handler's application,
 * then loads run-time libraries, builds the managers and seeds the timing ticks. The destructor
 * runs guarded shutdown steps and waits for the cursor thread before it deletes the objects it
 * owns. The registered-image set and the shared-image map are guarded by the display's critical
 * section, which is held only once a display exists.
 */
#include "framework/app/AppBase.h"

#include "framework/app/CrashHandler.h"
#include "framework/app/DebugOverlay.h"
#include "framework/app/ResourceManager.h"
#include "framework/app/StringUtils.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/ScopedCriticalSection.h"
#include "framework/imagelib/ImageLib.h"
#include "framework/sound/MusicInterface.h"
#include "framework/sound/SoundManager.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/crt.h"
#include "platform/dxresult.h"
#include "platform/file_version.h"
#include "platform/modules.h"
#include "platform/sync.h"
#include "platform/time.h"
#include "platform/window.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

namespace Kit {

// Set by the constructor; the destructor clears it only while it still points at that object.
AppBase* gApplication = nullptr;
// Loaded only while still null, so an earlier load is reused; the destructor leaves it loaded.
platform::modules::Handle gDDrawModule = nullptr;

platform::modules::Handle gDSoundModule = nullptr;

namespace {

// The other run-time libraries the application holds from construction to
// destruction, and the optional last-input query.
platform::modules::Handle gVersionModule = nullptr;
// Stays null when the export is missing; cleared at destruction.
platform::Proc gGetLastInputInfo = nullptr;

} // namespace

AppBase::AppBase() {
  gApplication = this;
  CrashHandler::mApp = this;
  if (gDDrawModule == nullptr) gDDrawModule = platform::modules::load_library("ddraw.dll");
  gVersionModule = platform::modules::load_library("version.dll");
  gDSoundModule = platform::modules::load_library("dsound.dll");
  if (platform::modules::Handle user32 = platform::modules::load_library("user32.dll")) {
    gGetLastInputInfo = platform::modules::get_proc_address(user32, "GetLastInputInfo");
    platform::modules::free_library(user32);
  }
  // Needs the version library loaded above, or GetProductVersion returns "".
  mProductVersion = GetProductVersion(platform::process::executable_path());
  mTimeLoaded = platform::time::tick_count();
  mLastDrawTick = platform::time::tick_count();
  // Making the next draw tick equal to the last one makes the first redraw due at once.
  mNextDrawTick = mLastDrawTick;
  // Defaults for the framework dialogs; SetStringProperty replaces any of them.
  mStringProperties["DIALOG_BUTTON_OK"] = "OK";
  mStringProperties["DIALOG_BUTTON_CANCEL"] = "CANCEL";
  mStringProperties["UPDATE_CHECK_TITLE"] = "Update Check";
  mStringProperties["UPDATE_CHECK_BODY"] =
      "Checking if there are any updates available for this product ...";
  mStringProperties["UP_TO_DATE_TITLE"] = "Up to Date";
  mStringProperties["UP_TO_DATE_BODY"] =
      "There are no updates available for this product at this time.";
  mStringProperties["NEW_VERSION_TITLE"] = "New Version";
  mStringProperties["NEW_VERSION_BODY"] =
      "There is an update available for this product.  "
      "Would you like to visit the web site to download it?";
  // Built from the prefix at construction, so with the default prefix it is "kitapp.dmo". A prefix
  // changed later does not update it here.
  mDemoFileName = mDemoPrefix + ".dmo";
  mWidgetManager = new WidgetManager(this);
  mResourceManager = new ResourceManager(this);
  // Any sum of two 0..255 channels stays below 512. For example, 100 maps to 100 and 300 clamps to
  // 255.
  for (int i = 0; i < 512; ++i) mSaturationTable[i] = static_cast<uint8_t>(i < 256 ? i : 255);
}

AppBase::~AppBase() {
  namespace win = platform::window;
  // Each step catches and logs what it throws, so a failing step does not stop the ones after it.
  ShutdownStep("shut down", [this] { Shutdown(); });
  // An application that ended its own run (mShutdown set by it) went past the
  // wait in Shutdown: the cursor thread reads the display and stores into
  // this object, so it ends before anything goes.
  while (mCursorThreadRunning) platform::time::sleep_ms(10);
  // This runs while the dialogs, widgets and display still exist.
  ShutdownStep("write the demo", [this] { WriteDemoFile(); });
  ShutdownStep("ask about 3D", [this] { AskAboutHardwareAcceleration(); });
  ShutdownStep("close the dialogs", [this] {
    while (!mDialogMap.empty()) KillDialog(mDialogMap.begin()->first);
  });
  // These widgets were queued for the main loop but never reached its deletion pass.
  for (auto& [depth, widget] : mSafeDeleteList) delete widget;
  mSafeDeleteList.clear();
  // The user-data slot is zeroed first, so messages sent during destroy_window find 0 there.
  if (mInvisHWnd != nullptr) {
    win::set_window_long_ptr(mInvisHWnd, win::gwlp_userdata, 0);
    win::destroy_window(mInvisHWnd);
    mInvisHWnd = nullptr;
  }
  delete mWidgetManager;
  mWidgetManager = nullptr;
  delete mResourceManager;
  mResourceManager = nullptr;
  delete mStatsOverlay;
  mStatsOverlay = nullptr;
  delete mDemoTimeOverlay;
  mDemoTimeOverlay = nullptr;
  // Shared images are built on the display, so they are deleted before mDDInterface is.
  for (auto& entry : mSharedImageMap) delete entry.second.mImage;
  mSharedImageMap.clear();
  delete mDDInterface;
  mDDInterface = nullptr;
  delete mMusicInterface;
  mMusicInterface = nullptr;
  delete mSoundManager;
  mSoundManager = nullptr;
  if (mHWnd != nullptr) {
    win::set_window_long_ptr(mHWnd, win::gwlp_userdata, 0);
    win::destroy_window(mHWnd);
    mHWnd = nullptr;
  }
  while (mLoadingThreadStarted && !mLoadingThreadCompleted) platform::time::sleep_ms(20);
  for (platform::cursor::Cursor* builtIn : {&mHandCursor, &mDraggingCursor}) {
    if (*builtIn != nullptr) platform::cursor::destroy_cursor(*builtIn);
    *builtIn = nullptr;
  }
  // A check like this keeps a newer application's registration from being wiped.
  if (gApplication == this) gApplication = nullptr;
  if (CrashHandler::mApp == this) CrashHandler::mApp = nullptr;
  if (mMutex != nullptr) platform::process::close_mutex(mMutex);
  mMutex = nullptr;
  if (mFolderMutex != nullptr) platform::process::close_mutex(mFolderMutex);
  mFolderMutex = nullptr;
  if (gVersionModule != nullptr) platform::modules::free_library(gVersionModule);
  if (gDSoundModule != nullptr) platform::modules::free_library(gDSoundModule);
  gVersionModule = nullptr;
  gDSoundModule = nullptr;
  gGetLastInputInfo = nullptr;
}

// std::exit runs static destructors but not those of objects on the stack.
void AppBase::DoExit(int code) { std::exit(code); }

std::string AppBase::DXErrorName(int32_t result) const {
  if (const char* name = platform::dx_result_name(result)) return name;
  char hex[16];
  // An unnamed code prints as unsigned hex, for example -1 becomes "ffffffff". Eight digits fit
  // the 16-byte buffer.
  std::snprintf(hex, sizeof hex, "%x", static_cast<uint32_t>(result));
  return hex;
}

bool AppBase::Is3DAccelerated() const { return mDDInterface != nullptr && mDDInterface->mIs3D; }

std::string AppBase::GetStringProperty(const std::string& key,
                                       const std::string& defaultValue) const {
  auto found = mStringProperties.find(key);
  return found != mStringProperties.end() ? found->second : defaultValue;
}

void AppBase::SetStringProperty(const std::string& key, const std::string& value) {
  mStringProperties[key] = value;
}

// The version functions are resolved at run time, and any failure along the way returns "". The
// first call gives the block's size and the second fills it. The two string-table keys are tried
// in order, and the first value found wins.
std::string AppBase::GetProductVersion(const std::string& path) {
  using namespace platform::file_version;
  if (gVersionModule == nullptr) return std::string();
  auto sizeOf = reinterpret_cast<GetFileVersionInfoSizeProc>(
      platform::modules::get_proc_address(gVersionModule, "GetFileVersionInfoSizeA"));
  auto infoOf = reinterpret_cast<GetFileVersionInfoProc>(
      platform::modules::get_proc_address(gVersionModule, "GetFileVersionInfoA"));
  auto query = reinterpret_cast<VerQueryValueProc>(
      platform::modules::get_proc_address(gVersionModule, "VerQueryValueA"));
  if (sizeOf == nullptr || infoOf == nullptr || query == nullptr) return std::string();
  uint32_t handle = 0;
  const uint32_t size = sizeOf(path.c_str(), &handle);
  if (size == 0) return std::string();
  std::vector<char> block(size);
  if (infoOf(path.c_str(), handle, size, block.data()) == 0) return std::string();
  for (const char* key : {"\\StringFileInfo\\040904B0\\ProductVersion",
                          "\\StringFileInfo\\040904E4\\ProductVersion"}) {
    void* value = nullptr;
    uint32_t length = 0;
    if (query(block.data(), key, &value, &length) != 0 && value != nullptr)
      return std::string(static_cast<const char*>(value));
  }
  return std::string();
}

// Called after a system box, so the time spent in it is not counted as frames to catch up.
void AppBase::RestartFrameTiming() {
  mLastTimeCheck = platform::time::tick_count();
  mUpdateFTimeAcc = 0;
}

// ---- images

namespace {

// The display's lock guards the image set. Before there is a display no
// other thread can draw, so the set is used without it.
class ImageSetLock {
public:
  // With a null display no lock is taken. Copying is forbidden so that each enter is paired with
  // exactly one leave.
  explicit ImageSetLock(DDInterface* display)
      : mSection(display != nullptr ? &display->mCritSect : nullptr) {
    if (mSection != nullptr) mSection->enter();
  }
  ~ImageSetLock() {
    if (mSection != nullptr) mSection->leave();
  }
  ImageSetLock(const ImageSetLock&) = delete;
  ImageSetLock& operator=(const ImageSetLock&) = delete;

private:
  platform::CriticalSection* mSection;
};

} // namespace

void AppBase::RegisterImage(MemoryImage* image) {
  ImageSetLock lock(mDDInterface);
  mMemoryImageSet.insert(image);
}

void AppBase::UnregisterImage(MemoryImage* image) {
  {
    ImageSetLock lock(mDDInterface);
    mMemoryImageSet.erase(image);
  }
  // The textures are removed after the set's lock is released.
  RemoveImageTextures(image);
}

void AppBase::RemoveImageTextures(MemoryImage* image) {
  if (mDDInterface != nullptr) mDDInterface->RemoveTextures(image);
}

// The walks hold the lock as registration does, so that an image made or
// destroyed on another thread meanwhile cannot break the iteration.
void AppBase::RestoreAllImages() {
  ImageSetLock lock(mDDInterface);
  for (MemoryImage* image : mMemoryImageSet) image->Restore();
}

void AppBase::FreeAllImagesDisplayPixels() {
  ImageSetLock lock(mDDInterface);
  for (MemoryImage* image : mMemoryImageSet) image->FreeDisplayPixels();
}

void AppBase::FreeAllImagesCaches() {
  ImageSetLock lock(mDDInterface);
  for (MemoryImage* image : mMemoryImageSet) image->FreeAllCaches();
}

// Returns null and writes a debug line when loading fails; otherwise the caller owns the new
// DDImage.
DDImage* AppBase::GetImage(const std::string& fileName, bool commitBits) {
  std::unique_ptr<ImageLib::Image> loaded = ImageLib::LoadImage(fileName, true);
  if (loaded == nullptr) {
    platform::process::debug_output("Failed to load image: " + fileName + "\r\n");
    return nullptr;
  }
  DDImage* image = new DDImage(mDDInterface);
  // Taken over, not copied: every image of a loaded group passes here, and a
  // copy would touch as many fresh pages again.
  uint32_t* bits = loaded->mBits;
  // Nulling the pointer means the loaded image, destroyed on return, no longer refers to the
  // pixels the DDImage now holds.
  loaded->mBits = nullptr;
  image->TakeBits(bits, loaded->mWidth, loaded->mHeight, commitBits);
  return image;
}

// Names are upper-cased, so "a.png" and "A.PNG" share one record. The display's lock is taken
// unconditionally, so mDDInterface must be non-null. Only the call whose try_emplace inserted the
// record loads its image.
SharedImageRef AppBase::GetSharedImage(const std::string& fileName, const std::string& variant,
                                       bool* isNew) {
  const std::string upperName = Upper(fileName);
  const std::string upperVariant = Upper(variant);
  SharedImageRef ref;
  bool inserted;
  SharedImage* record;
  {
    ScopedCriticalSection lock(&mDDInterface->mCritSect);
    auto found = mSharedImageMap.try_emplace(std::make_pair(upperName, upperVariant));
    inserted = found.second;
    record = &found.first->second;
    ref = record;
  }
  if (isNew != nullptr) *isNew = inserted;
  // Loaded outside the lock, which the cursor thread needs meanwhile.
  if (inserted) {
    // For example, "!buffer" gets an empty surface image and no file is read.
    if (!fileName.empty() && fileName[0] == '!')
      record->mImage = new DDImage(mDDInterface);
    else
      record->mImage = GetImage(fileName, false);
  }
  return ref;
}

void AppBase::CleanSharedImages() {
  ScopedCriticalSection lock(&mDDInterface->mCritSect);
  // This does nothing unless some record was flagged as possibly unreferenced. The flag is cleared
  // after a full pass.
  if (!mCleanupSharedImages) return;
  for (auto it = mSharedImageMap.begin(); it != mSharedImageMap.end();) {
    if (it->second.mRefCount == 0) {
      delete it->second.mImage;
      // erase returns the next iterator, so the walk goes on without skipping a record.
      it = mSharedImageMap.erase(it);
    } else {
      ++it;
    }
  }
  mCleanupSharedImages = false;
}

// Drawing the source at (-x, -y) moves the rectangle's corner to the copy's origin. For a rect of
// (10, 20, 30, 40), the copy is 30×40 and source pixel (10, 20) lands at (0, 0).
DDImage* AppBase::CopyImageRect(Image* image, const Rect& rect) {
  DDImage* copy = new DDImage(mDDInterface);
  copy->Create(rect.mWidth, rect.mHeight);
  Graphics g(copy);
  g.DrawImage(image, -rect.mX, -rect.mY);
  copy->CopyAttributes(image);
  return copy;
}

DDImage* AppBase::CopyImage(Image* image) {
  return CopyImageRect(image, Rect(0, 0, image->GetWidth(), image->GetHeight()));
}

// ---- system message boxes

void AppBase::BeginSystemPopup() {
  // The flip happens only in full screen with a DirectDraw object, so the box is visible over the
  // display. Only then is mInSystemPopup set.
  if (!mIsPhysWindowed && mDDInterface != nullptr && mDDInterface->mDD != nullptr) {
    mDDInterface->mDD->FlipToGDISurface();
    mInSystemPopup = true;
  }
}

void AppBase::EndSystemPopup() {
  if (!mIsPhysWindowed) mInSystemPopup = false;
  RestartFrameTiming();
  ClearKeyStates();
  // The box took the button-ups.
  if (mWidgetManager->mDownButtons != 0 || mWidgetManager->mActualDownButtons != 0) {
    mWidgetManager->ReleaseMouseButtons();
    platform::window::release_capture();
  }
}

int AppBase::MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
  // In screen-saver mode nothing is shown; the text goes to the log and OK is returned.
  if (mIsScreenSaver) {
    LogScreenSaverError(text);
    return platform::window::idok;
  }
  BeginSystemPopup();
  const int answer = platform::window::message_box(mHWnd, text.c_str(), caption.c_str(), flags);
  EndSystemPopup();
  return answer;
}

void AppBase::ShowFatalError(const std::string& text) {
  if (mIsScreenSaver) {
    LogScreenSaverError(text);
    return;
  }
  BeginSystemPopup();
  if (!mShutdown)
    platform::window::message_box(mHWnd, text.c_str(), "FATAL ERROR",
                                  platform::window::mb_iconerror);
  else // nobody sees it now; the caller still ends the process
    platform::process::debug_output("FATAL ERROR: " + text + "\r\n");
  EndSystemPopup();
}

void AppBase::LogScreenSaverError(const std::string& text) {
  // The flag is cleared only after a successful open, so a failed first open still truncates on
  // the next try.
  static bool firstWrite = true;
  std::FILE* file = platform::crt::fopen("ScrError.txt", firstWrite ? "w" : "a+");
  if (file == nullptr) return;
  firstWrite = false;
  const std::time_t now = std::time(nullptr);
  // This default stays in place when localtime fails.
  char clock[16] = "00:00:00";
  if (const std::tm* local = std::localtime(&now))
    std::strftime(clock, sizeof clock, "%H:%M:%S", local);
  std::fprintf(file, "%s %s %u\n", text.c_str(), clock, platform::time::tick_count());
  std::fclose(file);
}

} // namespace Kit

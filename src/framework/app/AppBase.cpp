#include "framework/app/AppBase.h"

#include "framework/app/StringUtils.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/ScopedCriticalSection.h"
#include "platform/dxresult.h"
#include "platform/registry.h"
#include "platform/window.h"

#include <cstdio>

namespace Kit {

AppBase* gApplication = nullptr;
platform::modules::Handle gDDrawModule = nullptr;

AppBase::AppBase() {
  gApplication = this;
  if (gDDrawModule == nullptr) gDDrawModule = platform::modules::load_library("ddraw.dll");
  for (int i = 0; i < 512; ++i) mSaturationTable[i] = static_cast<uint8_t>(i < 256 ? i : 255);
}

AppBase::~AppBase() {
  for (auto& entry : mSharedImageMap) delete entry.second.mImage;
  mSharedImageMap.clear();
  delete mDDInterface;
  mDDInterface = nullptr;
  if (gApplication == this) gApplication = nullptr;
}

std::string AppBase::DXErrorName(int32_t result) const {
  if (const char* name = platform::dx_result_name(result)) return name;
  char hex[16];
  std::snprintf(hex, sizeof hex, "%x", static_cast<uint32_t>(result));
  return hex;
}

void AppBase::ShowFatalError(const std::string& text) {
  platform::window::message_box(nullptr, text.c_str(), "FATAL ERROR",
                                platform::window::mb_iconerror);
}

bool AppBase::Is3DAccelerated() const { return mDDInterface != nullptr && mDDInterface->mIs3D; }

namespace {

// The display's lock guards the image set. Before there is a display no
// other thread can draw, so the set is used without it.
class ImageSetLock {
public:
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

SharedImageRef AppBase::GetSharedImage(const std::string& fileName, const std::string& variant,
                                       bool* isNew) {
  SharedImageRef ref;
  bool inserted;
  {
    ScopedCriticalSection lock(&mDDInterface->mCritSect);
    auto found = mSharedImageMap.try_emplace(std::make_pair(fileName, variant));
    inserted = found.second;
    ref = &found.first->second;
  }
  if (isNew != nullptr) *isNew = inserted;
  return ref;
}

void AppBase::CleanSharedImages() {
  ScopedCriticalSection lock(&mDDInterface->mCritSect);
  if (!mCleanupSharedImages) return;
  for (auto it = mSharedImageMap.begin(); it != mSharedImageMap.end();) {
    if (it->second.mRefCount == 0) {
      delete it->second.mImage;
      it = mSharedImageMap.erase(it);
    } else {
      ++it;
    }
  }
  mCleanupSharedImages = false;
}

bool AppBase::RegistryWriteString(const std::string& valueName, const std::string& text) {
  bool written = false;
  if (!mPlayingDemo && !mRegKey.empty()) {
    namespace reg = platform::registry;
    std::string keyPath = "SOFTWARE\\" + RemoveTrailingSlash(mRegKey);
    std::string name = valueName;
    const size_t slash = valueName.rfind('\\');
    if (slash != std::string::npos) {
      keyPath += "\\" + valueName.substr(0, slash);
      name = valueName.substr(slash + 1);
    }
    reg::Key key = 0;
    if (reg::create_key(reg::hkey_local_machine, keyPath.c_str(), "", 0, reg::key_write, &key,
                        nullptr) == reg::error_success) {
      // The terminating zero is part of a text value.
      written = reg::set_value(key, name.c_str(), reg::reg_sz, text.c_str(),
                               static_cast<uint32_t>(text.size() + 1)) == reg::error_success;
      reg::close_key(key);
    }
  }
  SyncDemoBool(written);
  return written;
}

// Demos are not recorded or played yet: values pass unchanged.
void AppBase::SyncDemoString(std::string&) {}
void AppBase::SyncDemoBool(bool&) {}

} // namespace Kit

#include "framework/app/AppBase.h"

#include "framework/graphics/DDInterface.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/ScopedCriticalSection.h"

namespace Kit {

AppBase* gApplication = nullptr;

AppBase::AppBase() {
  gApplication = this;
  for (int i = 0; i < 512; ++i) mSaturationTable[i] = static_cast<uint8_t>(i < 256 ? i : 255);
}

AppBase::~AppBase() {
  for (auto& entry : mSharedImageMap) delete entry.second.mImage;
  mSharedImageMap.clear();
  delete mDDInterface;
  mDDInterface = nullptr;
  if (gApplication == this) gApplication = nullptr;
}

bool AppBase::Is3DAccelerated() const { return mDDInterface != nullptr && mDDInterface->mIs3D; }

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

} // namespace Kit

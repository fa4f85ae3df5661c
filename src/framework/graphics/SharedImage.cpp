#include "framework/graphics/SharedImage.h"

#include "framework/app/AppBase.h"
#include "framework/graphics/Image.h"

namespace Kit {

SharedImageRef::SharedImageRef(const SharedImageRef& other)
    : mSharedImage(other.mSharedImage), mUnsharedImage(other.mUnsharedImage) {
  if (mSharedImage != nullptr) mSharedImage->mRefCount += 1;
}

SharedImageRef::SharedImageRef(SharedImage* sharedImage) : mSharedImage(sharedImage) {
  if (mSharedImage != nullptr) mSharedImage->mRefCount += 1;
}

SharedImageRef& SharedImageRef::operator=(const SharedImageRef& other) {
  if (this == &other) return *this;
  // Count the new record before letting go of the old: when both are the same
  // record its count never touches 0.
  SharedImage* taken = other.mSharedImage;
  if (taken != nullptr) taken->mRefCount += 1;
  Release();
  mSharedImage = taken;
  return *this;
}

SharedImageRef& SharedImageRef::operator=(SharedImage* sharedImage) {
  if (sharedImage != nullptr) sharedImage->mRefCount += 1;
  Release();
  mSharedImage = sharedImage;
  return *this;
}

SharedImageRef& SharedImageRef::operator=(Image* image) {
  // Handing a handle the plain image it already owns must not delete it.
  if (image == mUnsharedImage) mUnsharedImage = nullptr;
  Release();
  mUnsharedImage = image;
  return *this;
}

void SharedImageRef::Release() {
  if (mOwnsUnshared) delete mUnsharedImage;
  mUnsharedImage = nullptr;
  if (mSharedImage != nullptr) {
    mSharedImage->mRefCount -= 1;
    if (mSharedImage->mRefCount == 0 && gApplication != nullptr)
      gApplication->mCleanupSharedImages = true;
  }
  mSharedImage = nullptr;
}

Image* SharedImageRef::GetImage() const {
  if (mUnsharedImage != nullptr) return mUnsharedImage;
  if (mSharedImage != nullptr) return mSharedImage->mImage;
  return nullptr;
}

Image* SharedImageRef::GetSharedImage() const {
  return mSharedImage != nullptr ? mSharedImage->mImage : nullptr;
}

} // namespace Kit

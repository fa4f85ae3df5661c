#pragma once

#include <cstdint>

namespace Kit {

class Image;

// A record of the application's shared-image map: the image loaded for one
// (file name, variant), owned by the record, and the number of handles on it.
struct SharedImage {
  Image* mImage = nullptr;
  int32_t mRefCount = 0;
};

// A counted handle on a shared-image record, or a plain image outside the map
// (optionally owned). Releasing the last handle of a record leaves the image
// loaded and asks the application to clean up unreferenced images later.
// Counts are plain integers: handles are used from one thread at a time.
class SharedImageRef {
public:
  SharedImageRef() = default;
  // A copy never owns the plain image.
  SharedImageRef(const SharedImageRef& other);
  explicit SharedImageRef(SharedImage* sharedImage);
  ~SharedImageRef() { Release(); }

  // Takes the other's record only; the plain image is not taken over.
  SharedImageRef& operator=(const SharedImageRef& other);
  SharedImageRef& operator=(SharedImage* sharedImage);
  // Keeps the owning flag as it was.
  SharedImageRef& operator=(Image* image);

  // Deletes an owned plain image and lets go of the record; safe to repeat.
  void Release();

  // The plain image when set, else the record's.
  Image* GetImage() const;
  Image* GetSharedImage() const;

  SharedImage* mSharedImage = nullptr;
  Image* mUnsharedImage = nullptr;
  bool mOwnsUnshared = false;
};

} // namespace Kit

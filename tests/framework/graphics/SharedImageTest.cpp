// Shared image handles: counts on the application's records, the cleanup
// flag, the cleanup pass that deletes only records nobody holds, and handles
// on plain images.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "framework/app/AppBase.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/SharedImage.h"

namespace {

using Kit::AppBase;
using Kit::DDInterface;
using Kit::Image;
using Kit::SharedImage;
using Kit::SharedImageRef;

// Counts its deletions, and notes whether another thread could have taken
// the display's lock at that moment.
class ProbeImage : public Image {
public:
  ProbeImage(int* deaths, DDInterface* display = nullptr) : mDeaths(deaths), mDisplay(display) {}
  ~ProbeImage() override {
    *mDeaths += 1;
    if (mDisplay == nullptr) return;
    std::atomic<bool> taken{false};
    std::thread other([&] {
      if (mDisplay->mCritSect.try_enter()) {
        taken = true;
        mDisplay->mCritSect.leave();
      }
    });
    other.join();
    if (taken) sLockFreeDeletions += 1;
  }

  static int sLockFreeDeletions;

private:
  int* mDeaths;
  DDInterface* mDisplay;
};

int ProbeImage::sLockFreeDeletions = 0;

class SharedImages : public ::testing::Test {
protected:
  SharedImages() { app.mDDInterface = new DDInterface(&app); }

  // A record that holds a probe image, and one handle on it.
  SharedImageRef Loaded(const std::string& name) {
    SharedImageRef ref = app.GetSharedImage(name, "", nullptr);
    ref.mSharedImage->mImage = new ProbeImage(&deaths, app.mDDInterface);
    return ref;
  }

  AppBase app;
  int deaths = 0;
};

TEST_F(SharedImages, EachHandleCountsOnceAndTheLastReleaseAsksForCleanup) {
  bool isNew = false;
  SharedImageRef first = app.GetSharedImage("ball.png", "", &isNew);
  EXPECT_TRUE(isNew);
  ASSERT_NE(nullptr, first.mSharedImage);
  SharedImage* record = first.mSharedImage;
  EXPECT_EQ(1, record->mRefCount);
  EXPECT_EQ(nullptr, first.GetImage()); // nothing loads it yet

  {
    const SharedImageRef copy(first);
    EXPECT_EQ(record, copy.mSharedImage);
    EXPECT_EQ(2, record->mRefCount);
    SharedImageRef again = app.GetSharedImage("ball.png", "", &isNew);
    EXPECT_FALSE(isNew);
    EXPECT_EQ(record, again.mSharedImage);
    EXPECT_EQ(3, record->mRefCount);
  }
  EXPECT_EQ(1, record->mRefCount);
  EXPECT_FALSE(app.mCleanupSharedImages);

  first.Release();
  EXPECT_EQ(0, record->mRefCount);
  EXPECT_EQ(nullptr, first.mSharedImage);
  EXPECT_TRUE(app.mCleanupSharedImages);
  first.Release(); // a second release finds nothing to let go of
  EXPECT_EQ(0, record->mRefCount);
  EXPECT_EQ(1u, app.mSharedImageMap.size());
}

TEST_F(SharedImages, TheVariantIsPartOfTheKey) {
  bool isNew = false;
  const SharedImageRef plain = app.GetSharedImage("ball.png", "", &isNew);
  const SharedImageRef tinted = app.GetSharedImage("ball.png", "red", &isNew);
  EXPECT_TRUE(isNew);
  EXPECT_NE(plain.mSharedImage, tinted.mSharedImage);
  EXPECT_EQ(2u, app.mSharedImageMap.size());
}

TEST_F(SharedImages, AnUnheldImageStaysUntilTheCleanupAndCanBeTakenAgain) {
  SharedImageRef ref = Loaded("ball.png");
  Image* image = ref.GetImage();
  ref.Release();
  ASSERT_TRUE(app.mCleanupSharedImages);

  bool isNew = true;
  SharedImageRef again = app.GetSharedImage("ball.png", "", &isNew);
  EXPECT_FALSE(isNew);
  EXPECT_EQ(image, again.GetImage());
  app.CleanSharedImages(); // held again: survives
  EXPECT_EQ(0, deaths);
  EXPECT_FALSE(app.mCleanupSharedImages);
  EXPECT_EQ(image, again.GetImage());

  again.Release();
  app.CleanSharedImages();
  EXPECT_EQ(1, deaths);
  EXPECT_TRUE(app.mSharedImageMap.empty());
  const SharedImageRef fresh = app.GetSharedImage("ball.png", "", &isNew);
  EXPECT_TRUE(isNew);
  EXPECT_EQ(nullptr, fresh.GetImage());
}

TEST_F(SharedImages, CleanupDeletesOnlyUnheldRecordsUnderTheDisplayLock) {
  ProbeImage::sLockFreeDeletions = 0;
  const SharedImageRef held = Loaded("held.png");
  SharedImageRef dropped = Loaded("dropped.png");
  SharedImageRef failed = app.GetSharedImage("missing.png", "", nullptr); // a failed load
  dropped.Release();
  failed.Release();

  app.CleanSharedImages();
  EXPECT_EQ(1, deaths);
  EXPECT_EQ(0, ProbeImage::sLockFreeDeletions);
  ASSERT_EQ(1u, app.mSharedImageMap.size());
  EXPECT_EQ(held.mSharedImage, &app.mSharedImageMap.begin()->second);
  EXPECT_FALSE(app.mCleanupSharedImages);
}

TEST_F(SharedImages, CleanupDoesNothingUntilAskedFor) {
  app.mSharedImageMap[{"idle.png", ""}].mImage = new ProbeImage(&deaths);
  app.CleanSharedImages();
  EXPECT_EQ(0, deaths);
  EXPECT_EQ(1u, app.mSharedImageMap.size());
  app.mCleanupSharedImages = true;
  app.CleanSharedImages();
  EXPECT_EQ(1, deaths);
}

TEST_F(SharedImages, AssignmentLetsGoOfTheOldRecordAndTakesOnlyTheOthersRecord) {
  SharedImageRef target = app.GetSharedImage("old.png", "", nullptr);
  SharedImage* old = target.mSharedImage;
  SharedImageRef source = app.GetSharedImage("new.png", "", nullptr);
  ProbeImage plain(&deaths);
  source.mUnsharedImage = &plain;

  target = source;
  EXPECT_EQ(0, old->mRefCount);
  EXPECT_TRUE(app.mCleanupSharedImages);
  EXPECT_EQ(source.mSharedImage, target.mSharedImage);
  EXPECT_EQ(2, source.mSharedImage->mRefCount);
  EXPECT_EQ(nullptr, target.mUnsharedImage);
  source.mUnsharedImage = nullptr;

  SharedImage record;
  target = &record;
  EXPECT_EQ(1, record.mRefCount);
  EXPECT_EQ(1, source.mSharedImage->mRefCount);
  {
    const SharedImageRef fromRecord(&record);
    EXPECT_EQ(2, record.mRefCount);
  }
  target.Release();
  EXPECT_EQ(0, record.mRefCount);
}

// A handle given its own record back keeps it, with the same count, and never
// lets the count touch 0.
TEST_F(SharedImages, AssigningAHandleItsOwnRecordKeepsIt) {
  SharedImageRef ref = app.GetSharedImage("ball.png", "", nullptr);
  SharedImage* record = ref.mSharedImage;
  ProbeImage plain(&deaths);

  SharedImageRef& alias = ref;
  ref = alias;
  EXPECT_EQ(record, ref.mSharedImage);
  EXPECT_EQ(1, record->mRefCount);
  EXPECT_FALSE(app.mCleanupSharedImages);

  ref = record;
  EXPECT_EQ(record, ref.mSharedImage);
  EXPECT_EQ(1, record->mRefCount);
  EXPECT_FALSE(app.mCleanupSharedImages);

  SharedImageRef other(ref);
  ref = other;
  EXPECT_EQ(2, record->mRefCount);
  EXPECT_FALSE(app.mCleanupSharedImages);

  // Self-assignment keeps a plain image too.
  ref = &plain;
  ref = alias;
  EXPECT_EQ(&plain, ref.GetImage());
}

TEST_F(SharedImages, PlainImagesWinOverRecordsAndOnlyTheOwnerDeletesThem) {
  SharedImageRef ref = Loaded("ball.png");
  Image* shared = ref.GetSharedImage();
  auto* plain = new ProbeImage(&deaths);
  ref.mUnsharedImage = plain;
  EXPECT_EQ(plain, ref.GetImage());
  EXPECT_EQ(shared, ref.GetSharedImage());

  ref.mOwnsUnshared = true;
  {
    const SharedImageRef copy(ref);
    EXPECT_EQ(plain, copy.GetImage());
    EXPECT_FALSE(copy.mOwnsUnshared);
  }
  EXPECT_EQ(0, deaths);

  // A plain image replaces the record and keeps the owning flag: the owner
  // deletes the old image now and the new one when released.
  auto* next = new ProbeImage(&deaths);
  ref = next;
  EXPECT_EQ(1, deaths);
  EXPECT_TRUE(ref.mOwnsUnshared);
  EXPECT_EQ(nullptr, ref.mSharedImage);
  EXPECT_EQ(next, ref.GetImage());
  EXPECT_EQ(nullptr, ref.GetSharedImage());

  // Handing the owner the image it holds does not delete it.
  ref = static_cast<Image*>(next);
  EXPECT_EQ(1, deaths);
  EXPECT_EQ(next, ref.GetImage());

  ref.Release();
  EXPECT_EQ(2, deaths);
  EXPECT_EQ(nullptr, ref.GetImage());
  EXPECT_TRUE(ref.mOwnsUnshared); // the flag outlives the release
  ref.Release();
  EXPECT_EQ(2, deaths);
}

} // namespace

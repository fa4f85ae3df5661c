// The application object's graphics core: the global pointer, the saturation
// table, the initial settings, the 3D query, and shared images taken and
// cleaned under the display's lock.

#include <gtest/gtest.h>

#include "framework/app/AppBase.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/Image.h"
#include "framework/imagelib/ImageLib.h"
#include "framework/widgets/WidgetManager.h"
#include "support/AppWithDisplay.h"
#include "support/DisplayLockWait.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

using Kit::AppBase;
using Kit::DDInterface;

// gApplication points at the application while it exists and is null again once it is destroyed.
TEST(AppBase, IsTheOneApplicationFromConstructionToDestruction) {
  {
    AppBase app;
    EXPECT_EQ(&app, Kit::gApplication);
  }
  EXPECT_EQ(nullptr, Kit::gApplication);
}

TEST(AppBase, SaturationTableClampsSumsOfTwoChannels) {
  const AppBase app;
  // Indices cover every sum of two 8-bit channels (up to 510). Sums of 256 or more saturate, so
  // 200+100=300 gives 255.
  for (int i = 0; i < 512; ++i) EXPECT_EQ(i < 256 ? i : 255, app.mSaturationTable[i]) << i;
}

TEST(AppBase, StartsWithTheDefaultSettings) {
  const AppBase app;
  EXPECT_EQ(nullptr, app.mDDInterface);
  ASSERT_NE(nullptr, app.mWidgetManager);
  // The widget manager is created with the application and points back at it. There is no display
  // interface yet.
  EXPECT_EQ(&app, app.mWidgetManager->mApp);
  EXPECT_EQ(640, app.mWidth);
  EXPECT_EQ(480, app.mHeight);
  EXPECT_EQ(16, app.mFullScreenBits);
  EXPECT_EQ(6, app.mMinVidMemory3D);
  EXPECT_EQ(14, app.mRecommendedVidMemory3D);
  EXPECT_TRUE(app.mRegKey.empty());
  // Every flag in this list starts false.
  for (bool flag :
       {app.mMinimized, app.mVSyncBroken, app.mAutoEnable3D, app.mTest3D, app.mInSystemPopup,
        app.mRecordingDemo, app.mPlayingDemo, app.mCleanupSharedImages})
    EXPECT_FALSE(flag);
  EXPECT_TRUE(app.mMemoryImageSet.empty());
  EXPECT_TRUE(app.mSharedImageMap.empty());
}

TEST(AppBase, MembersStartWithTheirInitialValues) {
  const AppBase app;
  EXPECT_EQ("Product", app.mProdName);
  EXPECT_EQ("KitApp", app.mTitle);
  EXPECT_EQ("", app.mDialogTitlePrefix);
  EXPECT_EQ("kitapp", app.mDemoPrefix);
  EXPECT_EQ("kitapp.dmo", app.mDemoFileName);
  EXPECT_EQ("", app.mProductVersion); // no file here has a version block
  // The values are compared as doubles so integer and floating members fit in one table. The 0.85
  // volumes are the 85 percent that Init sends in the sound tests.
  const struct {
    const char* name;
    double value, expected;
  } numbers[] = {
      {"preferred x", double(app.mPreferredX), -1},    {"preferred y", double(app.mPreferredY), -1},
      {"music volume", app.mMusicVolume, 0.85},        {"sfx volume", app.mSfxVolume, 0.85},
      {"update interval", double(app.mFrameTime), 10}, {"speed", app.mUpdateMultiplier, 1.0},
      {"refresh", double(app.mSyncRefreshRate), 100},  {"mute count", double(app.mMuteCount), 0},
      {"cursor", double(app.mCursorNum), 0},           {"random seed", double(app.mRandSeed), 0},
      {"step state", double(app.mUpdateAppState), 0},
  };
  for (const auto& n : numbers) EXPECT_EQ(n.expected, n.value) << n.name;
  const struct {
    const char* name;
    bool value, expected;
  } flags[] = {
      {"windowed setting", app.mIsWindowed, true},
      {"is windowed", app.mIsPhysWindowed, true},
      {"one instance", app.mOnlyAllowOneCopyToRun, true},
      {"active", app.mActive, true},
      {"has focus", app.mHasFocus, true},
      {"mute when inactive", app.mMuteOnLostFocus, true},
      {"monitor power-off", app.mAllowMonitorPowersave, true},
      {"soft vsync wait", app.mSoftVSyncWait, true},
      {"draw pending", app.mHasPendingDraw, true},
      {"auto-start loading", app.mAutoStartLoadingThread, true},
      {"system cursor shown", app.mSysCursor, true},
      {"shut down", app.mShutdown, false},
      {"initialised", app.mInitialized, false},
      {"custom cursors", app.mCustomCursorsEnabled, false},
      {"screen saver", app.mIsScreenSaver, false},
      {"command line parsed", app.mCmdLineParsed, false},
      {"mouse in window", app.mMouseIn, false},
      {"debug keys", app.mDebugKeysEnabled, false},
  };
  for (const auto& f : flags) EXPECT_EQ(f.expected, f.value) << f.name;
  // Every cursor image slot starts empty.
  for (const Kit::MemoryImage* image : app.mCursorImages) EXPECT_EQ(nullptr, image);
}

TEST(AppBase, StringPropertiesHoldTheDialogTexts) {
  AppBase app;
  const struct {
    const char* key;
    const char* value;
  } texts[] = {
      {"DIALOG_BUTTON_OK", "OK"},
      {"DIALOG_BUTTON_CANCEL", "CANCEL"},
      {"UPDATE_CHECK_TITLE", "Update Check"},
      {"UPDATE_CHECK_BODY", "Checking if there are any updates available for this product ..."},
      {"UP_TO_DATE_TITLE", "Up to Date"},
      {"UP_TO_DATE_BODY", "There are no updates available for this product at this time."},
      {"NEW_VERSION_TITLE", "New Version"},
      {"NEW_VERSION_BODY",
       "There is an update available for this product.  Would you like to "
       "visit the web site to download it?"},
  };
  // Exactly the eight dialog and update texts exist at the start.
  EXPECT_EQ(8u, app.mStringProperties.size());
  for (const auto& t : texts) EXPECT_EQ(t.value, app.GetStringProperty(t.key, "")) << t.key;
  // A key that is not present gives the caller's fallback.
  EXPECT_EQ("fallback", app.GetStringProperty("RegistryKey", "fallback"));
  // Setting overwrites an existing text and adds a key that was not there.
  app.SetStringProperty("DIALOG_BUTTON_OK", "Fine");
  app.SetStringProperty("RegistryKey", "Orvanel\\Gorvath");
  EXPECT_EQ("Fine", app.GetStringProperty("DIALOG_BUTTON_OK", ""));
  EXPECT_EQ("Orvanel\\Gorvath", app.GetStringProperty("RegistryKey", ""));
}

// Images on disk, read into surface images of the display.
class AppBaseImages : public ::testing::Test {
protected:
  // The temporary directory is declared before the directory guard, so dir.path() is ready for its
  // initializer. The display helper is built before the body writes Ball.png.
  AppBaseImages() : inside(dir.path()) {
    ImageLib::Image raster;
    raster.mWidth = 3;
    raster.mHeight = 2;
    raster.mBits = static_cast<uint32_t*>(std::malloc(6 * sizeof(uint32_t)));
    for (int i = 0; i < 6; ++i) raster.mBits[i] = pixels[i];
    EXPECT_TRUE(ImageLib::WritePng(dir.file("Ball.png"), raster));
  }

  // A 3×2 image in row order: red, green, blue, then white, black, magenta.
  const uint32_t pixels[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF,
                              0xFFFFFFFF, 0xFF000000, 0xFFFF00FF};
  testsupport::TempDir dir;
  testsupport::ScopedCurrentDir inside;
  testsupport::AppWithDisplay withDisplay;
  AppBase& app = withDisplay.app;
};

TEST_F(AppBaseImages, GetImageReadsTheFileOrGivesNone) {
  std::unique_ptr<Kit::DDImage> image(app.GetImage("Ball.png"));
  ASSERT_NE(nullptr, image);
  ASSERT_EQ(3, image->mWidth);
  ASSERT_EQ(2, image->mHeight);
  // The loaded bits must match the written pixels byte for byte.
  EXPECT_EQ(0, std::memcmp(pixels, image->GetBits(), sizeof pixels));
  EXPECT_EQ(nullptr, app.GetImage("missing.png"));
  // A file with a PNG header and no valid data gives no image, just like a missing file.
  dir.write("damaged.png", "\x89PNG\r\n\x1a\n broken");
  EXPECT_EQ(nullptr, app.GetImage("damaged.png"));
}

// Names and variants compare without case; a '!' name is never read.
TEST_F(AppBaseImages, SharedImagesByCase) {
  const struct {
    const char* name;
    const char* variant;
    bool isNew;
    bool hasImage;
    // A record number groups requests that must share one record. isNew is true only on the first
    // request of each name and variant pair. A missing file still gets a record, but with no
    // image.
    int record; // same number, same record
  } requests[] = {
      {"ball.png", "", true, true, 1},     {"BALL.PNG", "", false, true, 1},
      {"Ball.png", "red", true, true, 2},  {"ball.png", "RED", false, true, 2},
      {"missing.png", "", true, false, 3}, {"MISSING.png", "", false, false, 3},
      {"!canvas", "", true, true, 4},      {"!CANVAS", "", false, true, 4},
  };
  std::vector<Kit::SharedImageRef> held;
  std::map<int, Kit::SharedImage*> records;
  for (const auto& r : requests) {
    // Starts at the opposite of the expected value, so the check fails if GetSharedImage leaves it
    // unset.
    bool isNew = !r.isNew;
    held.push_back(app.GetSharedImage(r.name, r.variant, &isNew));
    EXPECT_EQ(r.isNew, isNew) << r.name << " " << r.variant;
    EXPECT_EQ(r.hasImage, held.back().GetImage() != nullptr) << r.name;
    // emplace keeps the first pointer seen for each record number; every later request with that
    // number must return the same pointer.
    auto known = records.emplace(r.record, held.back().mSharedImage);
    EXPECT_EQ(known.first->second, held.back().mSharedImage) << r.name << " " << r.variant;
  }
  EXPECT_EQ(4u, app.mSharedImageMap.size());
  // Keys are stored in upper case: the "Ball.png"/"red" request is found as {"BALL.PNG", "RED"}.
  EXPECT_EQ(1u, app.mSharedImageMap.count({"BALL.PNG", "RED"}));
  auto* canvas = dynamic_cast<Kit::DDImage*>(records[4]->mImage);
  ASSERT_NE(nullptr, canvas);
  EXPECT_EQ(0, canvas->mWidth); // empty: the caller fills it
  // Both references to record 1 are still in `held`, so its count is 2.
  EXPECT_EQ(2, records[1]->mRefCount);
}

// Each channel within one step: the copy is drawn, and an opaque blit
// weighs by 255/256.
bool Near(uint32_t expected, uint32_t actual) {
  // Compares the four 8-bit channels one at a time. A difference of one passes (0xFF against
  // 0xFE); two fails.
  for (int shift = 0; shift < 32; shift += 8) {
    const int a = int(expected >> shift & 0xFF), b = int(actual >> shift & 0xFF);
    if (a - b > 1 || b - a > 1) return false;
  }
  return true;
}

TEST_F(AppBaseImages, CopiesHoldThePixelsAndAttributes) {
  std::unique_ptr<Kit::DDImage> source(app.GetImage("Ball.png"));
  ASSERT_NE(nullptr, source);
  // A non-default column count, to check that the copy carries it over.
  source->mNumCols = 3;
  std::unique_ptr<Kit::DDImage> whole(app.CopyImage(source.get()));
  ASSERT_EQ(3, whole->mWidth);
  for (int i = 0; i < 6; ++i) EXPECT_PRED2(Near, pixels[i], whole->GetBits()[i]) << i;
  EXPECT_EQ(3, whole->mNumCols);
  // A 2×1 rectangle at column 1, row 1 gives pixels 4 and 5 of the source: black and magenta.
  std::unique_ptr<Kit::DDImage> part(app.CopyImageRect(source.get(), Kit::Rect(1, 1, 2, 1)));
  ASSERT_EQ(2, part->mWidth);
  ASSERT_EQ(1, part->mHeight);
  EXPECT_PRED2(Near, pixels[4], part->GetBits()[0]);
  EXPECT_PRED2(Near, pixels[5], part->GetBits()[1]);
}

TEST(AppBase, Is3DAcceleratedIsTheDisplaysFlag) {
  AppBase app;
  EXPECT_FALSE(app.Is3DAccelerated());
  // A display that has not been switched to 3D still answers false.
  app.mDDInterface = new DDInterface(&app);
  EXPECT_FALSE(app.Is3DAccelerated());
  app.mDDInterface->mIs3D = true;
  EXPECT_TRUE(app.Is3DAccelerated());
}

using testsupport::ExpectWaitsForTheDisplayLock;

TEST(AppBase, SharedImagesAreTakenAndCleanedUnderTheDisplayLock) {
  AppBase app;
  app.mDDInterface = new DDInterface(&app);
  // Asks for a shared image with no isNew pointer. The returned reference is dropped at once, so
  // nothing holds the record.
  ExpectWaitsForTheDisplayLock(app, [&] { app.GetSharedImage("ball.png", "", nullptr); });
  // Taking a shared image sets the cleanup flag.
  EXPECT_TRUE(app.mCleanupSharedImages);
  // Cleaning removes the record, because nothing holds it.
  ExpectWaitsForTheDisplayLock(app, [&] { app.CleanSharedImages(); });
  EXPECT_TRUE(app.mSharedImageMap.empty());
}

// The application owns the images of its records, held or not.
TEST(AppBase, DestructionDeletesTheSharedImages) {
  // Each destruction adds one to the counter, so the test can count deletions after the
  // application is gone.
  struct Counted : Kit::Image {
    explicit Counted(int* deaths) : mDeaths(deaths) {}
    ~Counted() override { *mDeaths += 1; }
    int* mDeaths;
  };
  int deaths = 0;
  {
    AppBase app;
    app.mDDInterface = new DDInterface(&app);
    // One record is created by default and given an image, the other is built whole with a count
    // of 0. Neither is held, and both images must be deleted.
    app.mSharedImageMap[{"a.png", ""}].mImage = new Counted(&deaths);
    app.mSharedImageMap[{"b.png", ""}] = Kit::SharedImage{new Counted(&deaths), 0};
  }
  EXPECT_EQ(2, deaths);
}

} // namespace

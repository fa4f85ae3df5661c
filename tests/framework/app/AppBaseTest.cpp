// The application object's graphics core: the global pointer, the saturation
// table, the initial settings, the 3D query, and shared images taken and
// cleaned under the display's lock.

#include <gtest/gtest.h>

#include "framework/app/AppBase.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/Image.h"
#include "support/DisplayLockWait.h"

namespace {

using Kit::AppBase;
using Kit::DDInterface;

TEST(AppBase, IsTheOneApplicationFromConstructionToDestruction) {
  {
    AppBase app;
    EXPECT_EQ(&app, Kit::gApplication);
  }
  EXPECT_EQ(nullptr, Kit::gApplication);
}

TEST(AppBase, SaturationTableClampsSumsOfTwoChannels) {
  const AppBase app;
  for (int i = 0; i < 512; ++i) EXPECT_EQ(i < 256 ? i : 255, app.mSaturationTable[i]) << i;
}

TEST(AppBase, StartsWithTheDefaultSettings) {
  const AppBase app;
  EXPECT_EQ(nullptr, app.mDDInterface);
  EXPECT_EQ(nullptr, app.mWidgetManager);
  EXPECT_EQ(640, app.mWidth);
  EXPECT_EQ(480, app.mHeight);
  EXPECT_EQ(16, app.mFullScreenBits);
  EXPECT_EQ(6, app.mMinVidMemory3D);
  EXPECT_EQ(14, app.mRecommendedVidMemory3D);
  EXPECT_TRUE(app.mRegKey.empty());
  for (bool flag :
       {app.mMinimized, app.mVSyncBroken, app.mAutoEnable3D, app.mTest3D, app.mInSystemPopup,
        app.mRecordingDemo, app.mPlayingDemo, app.mCleanupSharedImages})
    EXPECT_FALSE(flag);
  EXPECT_TRUE(app.mMemoryImageSet.empty());
  EXPECT_TRUE(app.mSharedImageMap.empty());
}

TEST(AppBase, Is3DAcceleratedIsTheDisplaysFlag) {
  AppBase app;
  EXPECT_FALSE(app.Is3DAccelerated());
  app.mDDInterface = new DDInterface(&app);
  EXPECT_FALSE(app.Is3DAccelerated());
  app.mDDInterface->mIs3D = true;
  EXPECT_TRUE(app.Is3DAccelerated());
}

using testsupport::ExpectWaitsForTheDisplayLock;

TEST(AppBase, SharedImagesAreTakenAndCleanedUnderTheDisplayLock) {
  AppBase app;
  app.mDDInterface = new DDInterface(&app);
  ExpectWaitsForTheDisplayLock(app, [&] { app.GetSharedImage("ball.png", "", nullptr); });
  EXPECT_TRUE(app.mCleanupSharedImages);
  ExpectWaitsForTheDisplayLock(app, [&] { app.CleanSharedImages(); });
  EXPECT_TRUE(app.mSharedImageMap.empty());
}

// The application owns the images of its records, held or not.
TEST(AppBase, DestructionDeletesTheSharedImages) {
  struct Counted : Kit::Image {
    explicit Counted(int* deaths) : mDeaths(deaths) {}
    ~Counted() override { *mDeaths += 1; }
    int* mDeaths;
  };
  int deaths = 0;
  {
    AppBase app;
    app.mDDInterface = new DDInterface(&app);
    app.mSharedImageMap[{"a.png", ""}].mImage = new Counted(&deaths);
    app.mSharedImageMap[{"b.png", ""}] = Kit::SharedImage{new Counted(&deaths), 0};
  }
  EXPECT_EQ(2, deaths);
}

} // namespace

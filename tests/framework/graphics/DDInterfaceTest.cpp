// The display's core: its owner, its 3D flag, and the recursive lock that
// the scoped guard holds.

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "framework/app/AppBase.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/ScopedCriticalSection.h"

namespace {

using Kit::DDInterface;
using Kit::ScopedCriticalSection;

bool TakenElsewhere(platform::CriticalSection& section) {
  std::atomic<bool> taken{false};
  std::thread other([&] {
    if (section.try_enter()) {
      taken = true;
      section.leave();
    }
  });
  other.join();
  return taken;
}

TEST(DDInterface, StartsWithNoPixelFormatAnd3DOff) {
  Kit::AppBase app;
  const DDInterface display(&app);
  EXPECT_EQ(&app, display.mApp);
  EXPECT_FALSE(display.mIs3D);
  EXPECT_EQ(0, display.mBitsPerPixel);
  EXPECT_EQ(0u, display.mRedMask | display.mGreenMask | display.mBlueMask);
  EXPECT_EQ(0, display.mRedBits + display.mGreenBits + display.mBlueBits);
  EXPECT_EQ(0, display.mRedShift + display.mGreenShift + display.mBlueShift);
}

TEST(ScopedCriticalSection, HoldsTheLockForItsScopeAndMayBeNested) {
  DDInterface display(nullptr);
  {
    ScopedCriticalSection outer(&display.mCritSect);
    {
      ScopedCriticalSection inner(&display.mCritSect); // the same thread again
      EXPECT_FALSE(TakenElsewhere(display.mCritSect));
    }
    EXPECT_FALSE(TakenElsewhere(display.mCritSect));
  }
  EXPECT_TRUE(TakenElsewhere(display.mCritSect));
}

TEST(ScopedCriticalSection, LeavesWhenAnExceptionUnwindsTheScope) {
  DDInterface display(nullptr);
  try {
    ScopedCriticalSection lock(&display.mCritSect);
    throw std::runtime_error("fails while locked");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(TakenElsewhere(display.mCritSect));
}

} // namespace

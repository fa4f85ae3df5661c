// The display's core: its owner, its 3D flag, and the recursive lock that
// the scoped guard holds.

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <utility>

#include "framework/app/AppBase.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/ScopedCriticalSection.h"

namespace {

using Kit::DDInterface;
using Kit::ScopedCriticalSection;

// The section is recursive, so this thread entering it would always succeed; only another thread's
// try shows whether it is held. Returns true when that thread could enter, i.e. no one else held
// it.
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
  // A new display keeps its app and has no pixel format until Init.
  const DDInterface display(&app);
  EXPECT_EQ(&app, display.mApp);
  EXPECT_FALSE(display.mIs3D);
  EXPECT_EQ(0, display.mBitsPerPixel);
  EXPECT_EQ(0u, display.mRedMask | display.mGreenMask | display.mBlueMask);
  EXPECT_EQ(0, display.mRedBits + display.mGreenBits + display.mBlueBits);
  EXPECT_EQ(0, display.mRedShift + display.mGreenShift + display.mBlueShift);
}

TEST(ScopedCriticalSection, HoldsTheLockForItsScopeAndMayBeNested) {
  // No app is needed to test the lock.
  DDInterface display(nullptr);
  {
    ScopedCriticalSection outer(&display.mCritSect);
    {
      ScopedCriticalSection inner(&display.mCritSect); // the same thread again
      EXPECT_FALSE(TakenElsewhere(display.mCritSect));
    }
    // Leaving the inner guard does not release the lock while the outer guard still holds it.
    EXPECT_FALSE(TakenElsewhere(display.mCritSect));
  }
  // Only when both guards are gone can another thread enter.
  EXPECT_TRUE(TakenElsewhere(display.mCritSect));
}

TEST(ScopedCriticalSection, LeavesWhenAnExceptionUnwindsTheScope) {
  DDInterface display(nullptr);
  try {
    ScopedCriticalSection lock(&display.mCritSect);
    throw std::runtime_error("fails while locked");
  } catch (const std::runtime_error&) {
  }
  // The guard's destructor releases the lock while the exception unwinds.
  EXPECT_TRUE(TakenElsewhere(display.mCritSect));
}

} // namespace

namespace {

TEST(DDInterface, ResultNamesCoverTheInitCodesAndNothingElse) {
  const std::pair<int32_t, const char*> cases[] = {
      {0, "RESULT_OK"},
      {1, "RESULT_FAIL"},
      {2, "RESULT_DD_CREATE_FAIL"},
      {3, "RESULT_SURFACE_FAIL"},
      {4, "RESULT_EXCLUSIVE_FAIL"},
      {5, "RESULT_DISPCHANGE_FAIL"},
      {6, "RESULT_INVALID_COLORDEPTH"},
      {7, "RESULT_UNKNOWN"},
      {-1, "RESULT_UNKNOWN"},
      {1000, "RESULT_UNKNOWN"},
  };
  // Codes 0 to 6 have names; any other code, negative included, is RESULT_UNKNOWN.
  for (const auto& [code, name] : cases) EXPECT_EQ(name, DDInterface::ResultName(code)) << code;
}

TEST(DDInterface, AFailedCallBecomesTheLastErrorWithItsName) {
  Kit::AppBase app;
  DDInterface display(&app);
  struct Case {
    platform::HRESULT result;
    bool failed;
    const char* error;
  };
  // A success, DD_OK or the positive 1, returns false and keeps the earlier text; a failure
  // returns true and replaces it with "context: name", where an unknown code is shown in lowercase
  // hex without a prefix.
  const Case cases[] = {
      {platform::DDERR_INVALIDPIXELFORMAT, true,
       "QueryrInterface IID_IDirectDraw: DDERR_INVALIDPIXELFORMAT"},
      {platform::DD_OK, false, "QueryrInterface IID_IDirectDraw: DDERR_INVALIDPIXELFORMAT"},
      {1, false, "QueryrInterface IID_IDirectDraw: DDERR_INVALIDPIXELFORMAT"},
      {platform::DDERR_OUTOFMEMORY, true, "QueryrInterface IID_IDirectDraw: E_OUTOFMEMORY"},
      {platform::HRESULT(0x8000ABCDu), true, "QueryrInterface IID_IDirectDraw: 8000abcd"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.failed, display.CheckResult(c.result, "QueryrInterface IID_IDirectDraw"));
    EXPECT_EQ(c.error, display.mErrorString) << "a success leaves the last error";
  }
}

} // namespace

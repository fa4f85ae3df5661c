// The critical section an object gets with its construction.

#include <gtest/gtest.h>

#include "framework/app/InitCriticalSection.h"
#include "framework/graphics/ScopedCriticalSection.h"

#include <thread>

namespace {

// The owner enters again without blocking; another thread gets in only once
// every entry has been left.
TEST(InitCriticalSection, ReentrantForItsOwnerExclusiveForOthers) {
  Kit::InitCriticalSection object;
  auto otherEnters = [&] {
    bool got = false;
    std::thread([&] {
      got = object.mCritSect.try_enter();
      if (got) object.mCritSect.leave();
    }).join();
    return got;
  };
  {
    Kit::ScopedCriticalSection outer(&object.mCritSect);
    {
      Kit::ScopedCriticalSection inner(&object.mCritSect);
      EXPECT_FALSE(otherEnters());
    }
    EXPECT_FALSE(otherEnters());
  }
  EXPECT_TRUE(otherEnters());
}

} // namespace

#pragma once
// Checks that a call takes the display's lock: while another thread holds the
// lock the call waits, and it finishes once the lock is free.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "framework/app/AppBase.h"
#include "framework/graphics/DDInterface.h"

namespace testsupport {

inline void ExpectWaitsForTheDisplayLock(Kit::AppBase& app, const std::function<void()>& call) {
  std::atomic<bool> holding{false}, release{false}, done{false};
  std::thread holder([&] {
    app.mDDInterface->mCritSect.enter();
    holding = true;
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    app.mDDInterface->mCritSect.leave();
  });
  while (!holding) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::thread caller([&] {
    call();
    done = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(done);
  release = true;
  holder.join();
  caller.join();
  EXPECT_TRUE(done);
}

} // namespace testsupport

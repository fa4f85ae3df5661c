/*
 * Derives an animation's frame count, frame order and total time from its type, the cel count and
 * optional first and last frame delays, filling each per-frame delay of 0 or less with the common
 * delay.
 */
#include "framework/graphics/AnimInfo.h"

#include <cstddef>

namespace Kit {

void AnimInfo::Compute(int32_t numCels, int32_t beginFrameDelay, int32_t endFrameDelay) {
  mFrameCount = numCels > 0 ? numCels : 1;
  if (mFrameDelay <= 0) mFrameDelay = 1;

  if (mAnimType == AnimType::PingPong && mFrameCount > 1) {
    mFrameMap.clear();
    for (int32_t cel = 0; cel < mFrameCount; ++cel) mFrameMap.push_back(cel);
    // The two ends are not repeated: 4 cels give the map 0,1,2,3,2,1, so six frames.
    for (int32_t cel = mFrameCount - 2; cel >= 1; --cel) mFrameMap.push_back(cel);
  }
  // An explicit frame map decides the number of frames, whatever the cels.
  if (!mFrameMap.empty()) mFrameCount = static_cast<int32_t>(mFrameMap.size());

  if (beginFrameDelay > 0) {
    if (mPerFrameDelay.empty()) mPerFrameDelay.resize(1, 0);
    mPerFrameDelay[0] = beginFrameDelay;
  }
  if (endFrameDelay > 0) {
    if (mPerFrameDelay.size() < static_cast<std::size_t>(mFrameCount))
      mPerFrameDelay.resize(mFrameCount, 0);
    mPerFrameDelay[mFrameCount - 1] = endFrameDelay;
  }

  if (mPerFrameDelay.empty()) {
    // Without per-frame delays, every frame lasts mFrameDelay: 6 frames of 5 give 30.
    mTotalAnimTime = mFrameCount * mFrameDelay;
  } else {
    mPerFrameDelay.resize(mFrameCount, 0);
    mTotalAnimTime = 0;
    for (int32_t& delay : mPerFrameDelay) {
      if (delay <= 0) delay = mFrameDelay;
      mTotalAnimTime += delay;
    }
  }

  if (!mFrameMap.empty()) mFrameMap.resize(mFrameCount);
}

} // namespace Kit

#pragma once

#include <cstdint>
#include <vector>

namespace Kit {

// How the cels of an image play; the resource manifest spells these "none",
// "once", "pingpong" and "loop".
enum class AnimType : int32_t {
  None = 0,
  Once = 1,
  PingPong = 2,
  Loop = 3,
};

// The animation of an image's cels. Delays are in whatever unit the caller
// uses; nothing here interprets them.
class AnimInfo {
public:
  // Fills the frame count, the frame map and the delays from the fields set so
  // far; computing again starts from the arrays as they are.
  void Compute(int32_t numCels, int32_t beginFrameDelay, int32_t endFrameDelay);

  AnimType mAnimType = AnimType::None;
  int32_t mFrameDelay = 1;
  int32_t mFrameCount = 1;
  // Delay of frame i; 0 or less means mFrameDelay.
  std::vector<int32_t> mPerFrameDelay;
  // Cel shown at frame i; empty means frame i shows cel i.
  std::vector<int32_t> mFrameMap;
  int32_t mTotalAnimTime = 0;
};

} // namespace Kit

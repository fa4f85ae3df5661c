#pragma once
// The calling thread's stack as the unwinder sees it, through signal frames.
// Internal to the platform; safe enough inside a signal handler (no allocation).
#include <cstddef>
#include <cstdint>

namespace platform::posix {

struct CapturedFrame {
  std::uint64_t pc; // exact for the frame a signal interrupted, else a return address
  // The stack pointer in the frame, where its callee's frame begins. (Not
  // meaningful for the frame a signal interrupted: the signal frame lies there.)
  std::uint64_t sp;
};

// Fills up to max frames, innermost first (the capturing function's caller at
// index 0); answers how many.
std::size_t capture_stack(CapturedFrame* frames, std::size_t max);

} // namespace platform::posix

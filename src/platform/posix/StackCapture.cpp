#include "platform/posix/StackCapture.h"

#include <unwind.h>

namespace platform::posix {

namespace {

struct Capture {
  CapturedFrame* frames;
  std::size_t max;
  std::size_t count;
  bool skipped_self;
};

_Unwind_Reason_Code collect(_Unwind_Context* context, void* arg) {
  Capture& c = *static_cast<Capture*>(arg);
  if (!c.skipped_self) {
    c.skipped_self = true;
    return _URC_NO_REASON;
  }
  if (c.count == c.max) return _URC_END_OF_STACK;
  int before_instruction = 0;
  const _Unwind_Ptr pc = _Unwind_GetIPInfo(context, &before_instruction);
  if (pc == 0) return _URC_END_OF_STACK;
  // In a backtrace the unwinder's frame address is still the callee's, which
  // is this frame's stack pointer.
  c.frames[c.count++] = CapturedFrame{std::uint64_t(pc), std::uint64_t(_Unwind_GetCFA(context))};
  return _URC_NO_REASON;
}

} // namespace

__attribute__((noinline)) std::size_t capture_stack(CapturedFrame* frames, std::size_t max) {
  Capture c{frames, max, 0, false};
  _Unwind_Backtrace(collect, &c);
  return c.count;
}

} // namespace platform::posix

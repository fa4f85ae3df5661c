#pragma once
// A thread's own stack for signal handlers, so that a stack overflow can still
// be reported. Internal to the platform: every platform thread holds one while
// it runs, and installing a crash filter gives one to the installing thread.
#include <cstddef>
#include <cstdint>

#include <signal.h>

namespace platform::posix {

class ThreadSignalStack {
public:
  ThreadSignalStack();
  // Puts back the stack the thread had before (a sanitizer's, say).
  ~ThreadSignalStack();
  ThreadSignalStack(const ThreadSignalStack&) = delete;
  ThreadSignalStack& operator=(const ThreadSignalStack&) = delete;

private:
  void* memory_ = nullptr;
  std::size_t mapped_ = 0;
  stack_t previous_{};
  bool installed_ = false;
};

// The lowest usable address of the calling thread's stack, as recorded when
// its signal stack was made; 0 when unknown. Read inside signal handlers.
std::uintptr_t thread_stack_low();

} // namespace platform::posix

/*
 * Thread helpers for Linux: platform threads run with their own signal stack, and thread ids come
 * from the gettid system call.
 */
#include "platform/sync.h"

#include "platform/posix/SignalStack.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

void run_platform_thread(std::function<void()> body) {
  posix::ThreadSignalStack signal_stack;
  body();
}

unsigned processor_count() {
  unsigned n = std::thread::hardware_concurrency();
  // hardware_concurrency answers 0 when the count is unknown, so callers always get at least 1.
  return n == 0 ? 1 : n;
}

std::uint32_t current_thread_id() { return std::uint32_t(::syscall(SYS_gettid)); }

// The first thread's id is the process id.
bool is_main_thread() { return ::syscall(SYS_gettid) == ::getpid(); }

} // namespace platform

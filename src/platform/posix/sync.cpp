#include "platform/sync.h"

#include "platform/posix/SignalStack.h"

namespace platform {

void run_platform_thread(std::function<void()> body) {
  posix::ThreadSignalStack signal_stack;
  body();
}

unsigned processor_count() {
  unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : n;
}

} // namespace platform

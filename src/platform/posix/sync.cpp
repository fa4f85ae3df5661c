#include "platform/sync.h"

namespace platform {

unsigned processor_count() {
  unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : n;
}

} // namespace platform

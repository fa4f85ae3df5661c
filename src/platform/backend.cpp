#include "platform/backend.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {
std::atomic<int> g_backend{-1};
} // namespace

Backend backend() {
  int b = g_backend.load();
  if (b < 0) {
    const char* env = std::getenv("GORVATH_PLATFORM");
    b = (env && std::strcmp(env, "headless") == 0) ? int(Backend::headless) : int(Backend::sdl);
    g_backend.store(b);
  }
  return Backend(b);
}

bool is_headless() { return backend() == Backend::headless; }

void set_backend(Backend b) { g_backend.store(int(b)); }

} // namespace platform

#include "platform/backend.h"

#include "platform/driver.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

// Every backend this build offers, by the name that selects it.
const Driver* const k_drivers[] = {&headless::driver, &sdl::driver};

// A player's machine has a display.
const Driver* const k_default = &sdl::driver;

std::atomic<const Driver*> g_current{nullptr};

const Driver* find_driver(const std::string& name) {
  for (const Driver* d : k_drivers) {
    if (name == d->name) return d;
  }
  return nullptr;
}

std::string unknown_backend_message(const std::string& name) {
  std::string accepted;
  for (const Driver* d : k_drivers) {
    if (!accepted.empty()) accepted += ", ";
    accepted += d->name;
  }
  return "unknown platform backend \"" + name + "\" (accepted: " + accepted + ")";
}

} // namespace

const Driver& current_driver() {
  if (const Driver* d = g_current.load(std::memory_order_acquire)) return *d;
  return choose_driver_from_environment();
}

const Driver& choose_driver_from_environment() {
  const char* env = std::getenv("GORVATH_PLATFORM");
  const Driver* chosen = k_default;
  if (env && *env) {
    chosen = find_driver(env);
    if (!chosen) {
      std::fprintf(stderr, "GORVATH_PLATFORM: %s\n", unknown_backend_message(env).c_str());
      std::exit(EXIT_FAILURE);
    }
  }
  g_current.store(chosen, std::memory_order_release);
  return *chosen;
}

void set_backend(Backend b) {
  g_current.store(b == Backend::headless ? &headless::driver : &sdl::driver,
                  std::memory_order_release);
}

bool set_backend_by_name(const std::string& name, std::string* error) {
  const Driver* d = find_driver(name);
  if (!d) {
    if (error) *error = unknown_backend_message(name);
    return false;
  }
  g_current.store(d, std::memory_order_release);
  return true;
}

} // namespace platform

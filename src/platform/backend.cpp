/*
 * Holds the platform driver in use in one shared atomic. current_driver fills it lazily from the
 * environment on first use. choose_driver_from_environment, set_backend and set_backend_by_name
 * overwrite it whenever called, so the latest call wins. An environment name matching no driver
 * prints the accepted names and ends the process; set_backend_by_name only reports it.
 */
#include "platform/backend.h"

#include "platform/driver.h"
#include "platform/environment.h"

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

// Exact string match against each driver's name; nullptr when none matches.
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

const Driver* driver_named_by_environment() {
  const char* env = environment::value(environment::Variable::platform);
  // An unset or empty variable selects the default.
  if (!env || !*env) return k_default;
  if (const Driver* d = find_driver(env)) return d;
  std::fprintf(stderr, "GORVATH_PLATFORM: %s\n", unknown_backend_message(env).c_str());
  std::exit(EXIT_FAILURE);
}

} // namespace

const Driver& current_driver() {
  const Driver* d = g_current.load(std::memory_order_acquire);
  if (d) return *d;
  // A choice made meanwhile by start-up wins over the environment.
  const Driver* chosen = driver_named_by_environment();
  // When the exchange loses a race, compare_exchange_strong loads the stored driver into d. Every
  // caller therefore gets the same driver.
  if (!g_current.compare_exchange_strong(d, chosen, std::memory_order_acq_rel)) return *d;
  return *chosen;
}

const Driver& choose_driver_from_environment() {
  const Driver* chosen = driver_named_by_environment();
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

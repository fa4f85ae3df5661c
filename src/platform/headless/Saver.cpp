// The headless system's screen saver: whatever a test sets.
#include "platform/headless/saver_control.h"
#include "platform/headless/services.h"

#include <mutex>

namespace platform::headless {

namespace {
std::mutex g_mutex;
// What the system reports, set through set_saver_facts. The three flags below record only what the
// program asked for, and none of them changes these facts.
SaverFacts g_facts;
bool g_allowed = false;
bool g_monitor_off_allowed = false;
bool g_program_running = false;
} // namespace

std::uint32_t screen_saver_timeout_s() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_facts.timeout_s;
}

bool screen_saver_active() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_facts.active;
}

// Returns false and leaves *running untouched when the facts mark the running state as unknown.
bool screen_saver_running(bool* running) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_facts.running_known) return false;
  *running = g_facts.running;
  return true;
}

void set_screen_saver_running(bool running) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // Only recorded for program_said_saver_running. screen_saver_running still answers from g_facts.
  g_program_running = running;
}

// Both flags are replaced on each call.
void allow_system_screen_saver(bool saver, bool monitor_power_off) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_allowed = saver;
  g_monitor_off_allowed = monitor_power_off;
}

void set_saver_facts(const SaverFacts& facts) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_facts = facts;
}

SaverFacts saver_facts() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_facts;
}

bool system_screen_saver_allowed() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_allowed;
}

bool monitor_power_off_allowed() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_monitor_off_allowed;
}

bool program_said_saver_running() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_program_running;
}

// Restores every value to its start: default facts and all program flags false.
void reset_saver() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_facts = SaverFacts();
  g_allowed = false;
  g_monitor_off_allowed = false;
  g_program_running = false;
}

} // namespace platform::headless

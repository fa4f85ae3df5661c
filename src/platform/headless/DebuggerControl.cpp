/*
 * Test controls for the process layer: a debugger-present override that is read without a lock,
 * and a debug-output hook that is replaced and called under one mutex.
 */
#include "platform/debug_hooks.h"
#include "platform/headless/debugger_control.h"

#include <atomic>
#include <mutex>

namespace platform::process {

namespace {
std::mutex g_hook_mutex;
std::function<void(const std::string&)> g_hook;
std::atomic<int> g_debugger_override{-1};
} // namespace

void set_debugger_present_override(int present) { g_debugger_override.store(present); }

int debugger_present_override() { return g_debugger_override.load(); }

void set_debug_output_hook(std::function<void(const std::string&)> hook) {
  std::lock_guard<std::mutex> lock(g_hook_mutex);
  g_hook = std::move(hook);
}

bool send_to_debug_output_hook(const std::string& text) {
  std::lock_guard<std::mutex> lock(g_hook_mutex);
  if (!g_hook) return false;
  // The hook is called with the lock held, so a hook that sets a hook would lock g_hook_mutex
  // twice.
  g_hook(text);
  return true;
}

} // namespace platform::process

#include "platform/process.h"
#include "platform/headless/debugger_control.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>

#include <limits.h>
#include <unistd.h>

namespace platform::process {

namespace {
std::mutex g_hook_mutex;
std::function<void(const std::string&)> g_hook;
std::atomic<int> g_debugger_override{-1};
} // namespace

std::string executable_path() {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return std::string();
  return std::string(buf, std::size_t(n));
}

std::string current_directory() {
  char buf[PATH_MAX];
  if (!::getcwd(buf, sizeof buf)) return std::string();
  return buf;
}

bool set_current_directory(const std::string& path) { return ::chdir(path.c_str()) == 0; }

std::string temp_directory() {
  const char* env = std::getenv("TMPDIR");
  std::string dir = (env && *env) ? env : "/tmp";
  if (dir.back() != '/') dir += '/';
  return dir;
}

unsigned page_size() {
  long n = ::sysconf(_SC_PAGESIZE);
  return n > 0 ? unsigned(n) : 0u;
}

bool debugger_present() {
  int forced = g_debugger_override.load();
  if (forced >= 0) return forced != 0;
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("TracerPid:", 0) == 0) return std::atoi(line.c_str() + 10) != 0;
  }
  return false;
}

void set_debugger_present_override(int present) { g_debugger_override.store(present); }

void debug_output(const std::string& text) {
  {
    std::lock_guard<std::mutex> lock(g_hook_mutex);
    if (g_hook) {
      g_hook(text);
      return;
    }
  }
  if (std::getenv("GORVATH_DEBUG_OUTPUT")) std::fputs(text.c_str(), stderr);
}

void set_debug_output_hook(std::function<void(const std::string&)> hook) {
  std::lock_guard<std::mutex> lock(g_hook_mutex);
  g_hook = std::move(hook);
}

void debug_break() {
  if (debugger_present() && g_debugger_override.load() < 0) std::raise(SIGTRAP);
}

} // namespace platform::process

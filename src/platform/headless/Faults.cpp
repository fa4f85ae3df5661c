#include "platform/headless/faults.h"
#include "platform/fault_points.h"

#include <atomic>
#include <map>
#include <mutex>

namespace platform::faults {

namespace {
struct Pending {
  int remaining;
  std::uint32_t code;
};
std::mutex g_mutex;
std::multimap<std::string, Pending> g_pending;
std::multimap<std::string, std::pair<std::string, std::uint32_t>> g_folders;
std::atomic<bool> g_any{false};
} // namespace

void inject(const std::string& operation, int nth, std::uint32_t code) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_pending.insert({operation, Pending{nth < 1 ? 1 : nth, code}});
  g_any = true;
}

void inject_under(const std::string& operation, const std::string& folder, std::uint32_t code) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_folders.insert({operation, {folder, code}});
  g_any = true;
}

void clear() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_pending.clear();
  g_folders.clear();
  g_any = false;
}

bool armed() { return g_any.load(); }

std::uint32_t take(const char* operation) {
  if (!g_any.load()) return 0;
  std::lock_guard<std::mutex> lock(g_mutex);
  std::uint32_t fail = 0;
  auto range = g_pending.equal_range(operation);
  for (auto it = range.first; it != range.second;) {
    if (--it->second.remaining == 0) {
      fail = it->second.code;
      it = g_pending.erase(it);
    } else {
      ++it;
    }
  }
  g_any = !g_pending.empty() || !g_folders.empty();
  return fail;
}

std::uint32_t take(const char* operation, const std::string& path) {
  if (!g_any.load()) return 0;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto range = g_folders.equal_range(operation);
    for (auto it = range.first; it != range.second; ++it) {
      const std::string& folder = it->second.first;
      if (path.compare(0, folder.size(), folder) == 0 &&
          (path.size() == folder.size() || path[folder.size()] == '/' || folder.back() == '/'))
        return it->second.second;
    }
  }
  return take(operation);
}

} // namespace platform::faults

/*
 * Arms failures by operation name for callers to poll. take counts calls to an operation and
 * returns its armed nonzero code on the nth call, or at once for a path under an armed folder.
 * bad_spot tells whether a span covers an armed file offset. g_any tracks whether any table holds
 * an entry, so each check returns without the lock when none does. Two environment variables may
 * arm entries during static initialization.
 */
#include "platform/headless/faults.h"
#include "platform/environment.h"
#include "platform/fault_points.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

namespace platform::faults {

namespace {
// remaining drops by one on each take of the operation; code is returned when it reaches zero.
struct Pending {
  int remaining;
  std::uint32_t code;
};
std::mutex g_mutex;
std::multimap<std::string, Pending> g_pending;
std::multimap<std::string, std::pair<std::string, std::uint32_t>> g_folders;
std::vector<std::pair<std::string, std::int64_t>> g_bad_spots;
std::atomic<bool> g_any{false};

bool any_armed() { return !g_pending.empty() || !g_folders.empty() || !g_bad_spots.empty(); }

// A file is known by its full path, as the system names an open one.
std::string full_path(const std::string& path) {
  std::error_code failed;
  const std::filesystem::path full = std::filesystem::weakly_canonical(path, failed);
  return failed ? path : full.string();
}
} // namespace

void inject(const std::string& operation, int nth, std::uint32_t code) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // nth below 1 becomes 1. With nth 3, two takes pass and the third fails.
  g_pending.insert({operation, Pending{nth < 1 ? 1 : nth, code}});
  g_any = true;
}

void inject_under(const std::string& operation, const std::string& folder, std::uint32_t code) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_folders.insert({operation, {folder, code}});
  g_any = true;
}

void inject_bad_spot(const std::string& path, std::int64_t offset) {
  // Resolved outside the lock. bad_spot compares paths exactly, so it matches only this full form.
  const std::string full = full_path(path);
  std::lock_guard<std::mutex> lock(g_mutex);
  g_bad_spots.emplace_back(full, offset);
  g_any = true;
}

void clear() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_pending.clear();
  g_folders.clear();
  g_bad_spots.clear();
  g_any = false;
}

bool bad_spot(const std::string& path, std::int64_t offset, std::uint32_t count) {
  if (!g_any.load()) return false;
  std::lock_guard<std::mutex> lock(g_mutex);
  // A hit when the spot lies in [offset, offset + count): offset 100 with count 8 covers 100 to
  // 107.
  for (const auto& [file, spot] : g_bad_spots)
    if (file == path && offset <= spot && spot - offset < std::int64_t(count)) return true;
  return false;
}

bool armed() { return g_any.load(); }

std::uint32_t take(const char* operation) {
  if (!g_any.load()) return 0;
  std::lock_guard<std::mutex> lock(g_mutex);
  std::uint32_t fail = 0;
  auto range = g_pending.equal_range(operation);
  for (auto it = range.first; it != range.second;) {
    // Every entry for the operation counts down. If two reach zero together, the later one's code
    // wins and both are removed.
    if (--it->second.remaining == 0) {
      fail = it->second.code;
      it = g_pending.erase(it);
    } else {
      ++it;
    }
  }
  g_any = any_armed();
  return fail;
}

std::uint32_t take(const char* operation, const std::string& path) {
  if (!g_any.load()) return 0;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto range = g_folders.equal_range(operation);
    for (auto it = range.first; it != range.second; ++it) {
      const std::string& folder = it->second.first;
      // Folder a/b matches a/b and a/b/c but not a/bc. A folder ending in '/' matches any path
      // that starts with it. Folder entries are never used up.
      if (path.compare(0, folder.size(), folder) == 0 &&
          (path.size() == folder.size() || path[folder.size()] == '/' || folder.back() == '/'))
        return it->second.second;
    }
  }
  // No folder matched, so the counted entries for the operation apply.
  return take(operation);
}

namespace {
// Read once as the program starts.
[[maybe_unused]] const bool g_faults_read = [] {
  const char* listed = environment::value(environment::Variable::faults);
  std::string text = listed != nullptr ? listed : "";
  // The code follows the last ':', since an operation may hold one.
  for (std::size_t start = 0; start < text.size();) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    const std::string item = text.substr(start, comma - start);
    start = comma + 1;
    const std::size_t colon = item.rfind(':');
    if (colon == std::string::npos || colon == 0) continue;
    char* end = nullptr;
    // Base 0 takes decimal, 0x hex or leading-0 octal, so x:0x10 arms x with code 16 for its next
    // take.
    const unsigned long code = std::strtoul(item.c_str() + colon + 1, &end, 0);
    if (end == item.c_str() + colon + 1 || *end != '\0' || code == 0 || code > 0xFFFFFFFFul)
      continue;
    inject(item.substr(0, colon), 1, std::uint32_t(code));
  }
  return true;
}();

[[maybe_unused]] const bool g_environment_read = [] {
  const char* named = environment::value(environment::Variable::bad_spot);
  const std::string text = named != nullptr ? named : "";
  // The format is offset:path, split at the first ':' so the path may hold more colons.
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  char* end = nullptr;
  const long long offset = std::strtoll(text.c_str(), &end, 10);
  // Rejects an offset that is negative or does not end exactly at the colon.
  if (end != text.c_str() + colon || offset < 0) return false;
  inject_bad_spot(text.substr(colon + 1), offset);
  return true;
}();
} // namespace

} // namespace platform::faults

#include "platform/exports.h"

#include "platform/headless/exports.h"

#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace platform {

namespace {

struct Removed {
  std::mutex mutex;
  std::set<std::string> modules;
  std::set<std::pair<std::string, std::string>> exports;
};

Removed& removed() {
  static Removed r;
  return r;
}

bool is_removed(const char* module, const char* name) {
  Removed& r = removed();
  std::lock_guard<std::mutex> lock(r.mutex);
  if (r.modules.count(module)) return true;
  return name && r.exports.count({module, name});
}

Proc lookup(const Export* exports, std::size_t count, const char* name) {
  for (std::size_t i = 0; i < count; ++i) {
    if (std::strcmp(exports[i].name, name) == 0) return exports[i].proc;
  }
  return nullptr;
}

} // namespace

bool module_present(const ExportTable& table) { return !is_removed(table.module, nullptr); }

Proc find_export(const ExportTable& table, const char* name) {
  if (!name || is_removed(table.module, name)) return nullptr;
  if (table.older_when_missing && is_removed(table.module, table.older_when_missing)) {
    if (Proc p = lookup(table.older, table.older_count, name)) return p;
  }
  return lookup(table.exports, table.count, name);
}

} // namespace platform

namespace platform::headless {

void remove_module(const std::string& module) {
  Removed& r = removed();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.modules.insert(module);
}

void remove_export(const std::string& module, const std::string& name) {
  Removed& r = removed();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.exports.insert({module, name});
}

void restore_exports() {
  Removed& r = removed();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.modules.clear();
  r.exports.clear();
}

} // namespace platform::headless

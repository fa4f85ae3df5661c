/*
 * Stands in for the system's libraries with built-in export tables. load_library finds a table in
 * k_modules by case-insensitive name and counts one more use of it in the shared State.
 * get_proc_address accepts only a handle with a live count, then find_export scans that table. A
 * removal list makes whole modules or single entry points look absent; it is first filled from the
 * environment on the first query and can then be changed by the headless controls. Every State
 * access happens under its one mutex.
 */
#include "platform/modules.h"

#include "platform/d3d.h"
#include "platform/ddraw.h"
#include "platform/dsound.h"
#include "platform/environment.h"
#include "platform/file_version.h"
#include "platform/files.h"
#include "platform/headless/modules_control.h"
#include "platform/imagehlp.h"
#include "platform/music.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace platform {

namespace {

// No entry point of it is looked up by name except GetLastInputInfo, which
// this system does not offer: the caller then does without.
const ExportTable user32_table = {"user32.dll", nullptr, 0};

// A null export list with a count of 0, so every lookup in it fails.
const ExportTable& user32_exports() { return user32_table; }

// Built once, on the first call. The table points into the static vector's storage, so the vector
// must stay alive as long as the table does.
const ExportTable& imagehlp_exports() {
  static const std::vector<Export> entries = [] {
    std::size_t count = 0;
    const imagehlp::EntryPoint* points = imagehlp::entry_points(&count);
    std::vector<Export> out;
    for (std::size_t i = 0; i < count; ++i) out.push_back({points[i].name, points[i].function});
    return out;
  }();
  static const ExportTable table = {"IMAGEHLP.DLL", entries.data(), entries.size()};
  return table;
}

// Every built-in module; a new one is one line here.
const ExportTable& (*const k_modules[])() = {
    user32_exports,
    file_version::version_exports,
    ddraw::ddraw_exports,
    d3d::d3d8_exports,
    dsound::dsound_exports,
    music::bass_exports,
    music::fmod_exports,
    imagehlp_exports,
};

// Only ASCII letters are folded; all other bytes are kept as they are.
std::string lower(const char* s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return out;
}

using Handle = modules::Handle;

// Module names are kept in lower case, while export names keep their exact case. uses holds the
// load count for each loaded handle.
struct State {
  std::mutex mutex;
  bool environment_read = false;
  std::set<std::string> modules; // lower case
  std::set<std::pair<std::string, std::string>> exports;
  std::map<Handle, int> uses;
};

State& state() {
  static State s;
  return s;
}

// An all-blank string becomes empty. The first erase removes everything, and then find_last_not_of
// returns npos, so npos + 1 wraps to 0.
void trim(std::string& s) {
  const char* blanks = " \t";
  s.erase(0, s.find_first_not_of(blanks));
  s.erase(s.find_last_not_of(blanks) + 1);
}

// The caller must hold the mutex. For example, "ddraw.dll , bass.dll!BASS_SetConfig" removes the
// module "ddraw.dll" and the pair {"bass.dll", "BASS_SetConfig"}. Because the loop runs while pos
// <= size, a trailing comma or an empty list produces one empty item, which is skipped. An item
// such as "!x" is skipped too, since its module part is empty.
void remove_listed_locked(State& s, const std::string& list) {
  std::size_t pos = 0;
  while (pos <= list.size()) {
    std::size_t end = list.find(',', pos);
    if (end == std::string::npos) end = list.size();
    std::string item = list.substr(pos, end - pos);
    pos = end + 1;
    trim(item);
    const std::size_t bang = item.find('!');
    std::string module = lower(item.substr(0, bang).c_str());
    trim(module);
    if (module.empty()) continue;
    if (bang == std::string::npos) {
      s.modules.insert(module);
    } else {
      std::string name = item.substr(bang + 1);
      trim(name);
      if (!name.empty()) s.exports.insert({module, name});
    }
  }
}

// The environment's list counts from the first question on.
State& checked_state(std::unique_lock<std::mutex>& lock) {
  State& s = state();
  lock = std::unique_lock<std::mutex>(s.mutex);
  if (!s.environment_read) {
    s.environment_read = true;
    if (const char* env = environment::value(environment::Variable::absent_modules)) remove_listed_locked(s, env);
  }
  return s;
}

// A null name asks about the whole module only.
bool is_removed(const char* module, const char* name) {
  std::unique_lock<std::mutex> lock;
  State& s = checked_state(lock);
  const std::string key = lower(module);
  if (s.modules.count(key)) return true;
  return name && s.exports.count({key, name});
}

// Returns the first exact, case-sensitive match, or null.
Proc lookup(const Export* exports, std::size_t count, const char* name) {
  for (std::size_t i = 0; i < count; ++i) {
    if (std::strcmp(exports[i].name, name) == 0) return exports[i].proc;
  }
  return nullptr;
}

const ExportTable* built_in(const char* name) {
  const std::string key = lower(name);
  for (auto table : k_modules) {
    if (lower(table().module) == key) return &table();
  }
  return nullptr;
}

} // namespace

bool module_present(const ExportTable& table) { return !is_removed(table.module, nullptr); }

// If the table's marker entry has been removed, the older forms are tried first, and any name they
// lack falls back to the current exports.
Proc find_export(const ExportTable& table, const char* name) {
  if (!name || is_removed(table.module, name)) return nullptr;
  if (table.older_when_missing && is_removed(table.module, table.older_when_missing)) {
    if (Proc p = lookup(table.older, table.older_count, name)) return p;
  }
  return lookup(table.exports, table.count, name);
}

namespace modules {

// module_present locks the mutex itself, so the lock here is taken only after it returns; the
// std::mutex is not recursive.
Handle load_library(const char* name) {
  const ExportTable* table = name ? built_in(name) : nullptr;
  if (!table || !module_present(*table)) {
    files::set_last_error(error_mod_not_found);
    return nullptr;
  }
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  ++s.uses[table];
  return table;
}

Proc get_proc_address(Handle module, const char* name) {
  {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!module || !s.uses.count(module)) {
      files::set_last_error(error_invalid_handle);
      return nullptr;
    }
  }
  Proc p = find_export(*module, name);
  if (!p) files::set_last_error(error_proc_not_found);
  return p;
}

bool free_library(Handle module) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto it = s.uses.find(module);
  if (it == s.uses.end()) {
    files::set_last_error(error_invalid_handle);
    return false;
  }
  // When the count reaches zero the entry is erased, and the handle then fails in get_proc_address
  // and free_library.
  if (--it->second == 0) s.uses.erase(it);
  return true;
}

} // namespace modules

} // namespace platform

namespace platform::headless {

void remove_module(const std::string& module) {
  std::unique_lock<std::mutex> lock;
  checked_state(lock).modules.insert(lower(module.c_str()));
}

void restore_module(const std::string& module) {
  std::unique_lock<std::mutex> lock;
  checked_state(lock).modules.erase(lower(module.c_str()));
}

void remove_export(const std::string& module, const std::string& name) {
  std::unique_lock<std::mutex> lock;
  checked_state(lock).exports.insert({lower(module.c_str()), name});
}

void remove_listed(const std::string& list) {
  std::unique_lock<std::mutex> lock;
  remove_listed_locked(checked_state(lock), list);
}

// Clears the environment's removals as well. environment_read stays set, so the environment list
// is not read again.
void restore_exports() {
  std::unique_lock<std::mutex> lock;
  State& s = checked_state(lock);
  s.modules.clear();
  s.exports.clear();
}

} // namespace platform::headless

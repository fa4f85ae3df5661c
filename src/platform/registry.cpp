#include "platform/registry.h"

#include "platform/fault_points.h"
#include "platform/files.h"
#include "platform/headless/registry_control.h"
#include "platform/posix/registry_file.h"
#include "platform/process.h"
#include "platform/pump.h"
#include "platform/registry_store.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <new>

namespace platform::registry {

namespace {

struct OpenKey {
  std::string path;
  std::uint32_t access;
};

struct Registry {
  std::mutex mutex;
  bool loaded = false;
  FileLocation location;
  std::string file_override;
  Store store;
  bool writable = true;
  bool changed = false; // since the last attempt to write the file
  bool unsaved = false;  // the last attempt failed
  std::string told;      // why, when it was told
  bool turn_busy = false; // another process kept the writers' turn past the wait
  std::chrono::milliseconds turn_wait = k_turn_wait;
  bool exit_flush_armed = false;
  std::map<Key, OpenKey> open;
  Key next_key = 1;
};

// Never destroyed: the exit flush may run after static destructors began.
Registry& registry() {
  static Registry* r = new Registry;
  return *r;
}

// A failed write is tried again after the next change, not on every pass;
// exit tries it once more. A failure is told once, not again for each attempt
// that fails the same way, but for the exit's.
bool flush(bool at_exit) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  if (!r.loaded) return true;
  if (!r.changed && !(at_exit && r.unsaved)) return !r.unsaved;
  if (!r.writable) return false;
  r.changed = false;
  // Once the turn was kept from this run past the wait, a later write in the
  // run only tries it: each would hold the game as long again. Exit waits.
  const std::chrono::milliseconds wait =
      at_exit || !r.turn_busy ? r.turn_wait : std::chrono::milliseconds(0);
  // Only what this process changed is written, over what others wrote since.
  const SaveResult result = save_changes(r.location, r.store, wait);
  if (!result.warning.empty()) process::warn(result.warning);
  r.unsaved = !result.saved;
  r.turn_busy = result.busy;
  if (r.unsaved) {
    // The exit's failure is the last word on this run's changes: it is told
    // whatever was told before.
    if (at_exit)
      process::warn("registry: settings not saved at exit: " + result.error +
                    "; what this run changed in them is lost");
    else if (result.error != r.told)
      process::warn("registry: settings not saved: " + result.error);
    r.told = result.error;
  } else {
    r.store.forget_changes();
    r.told.clear();
  }
  return !r.unsaved;
}

void flush_at_exit() { flush(true); }
void flush_after_pass() { flush(false); }

void load(Registry& r) {
  if (r.loaded) return;
  r.loaded = true;
  r.location = r.file_override.empty() ? location_from_environment()
                                       : FileLocation{r.file_override, false};
  r.store = Store();
  r.changed = false;
  r.unsaved = false;
  r.told.clear();
  r.turn_busy = false;
  const LoadResult result = load_file(r.location, &r.store, r.turn_wait);
  r.writable = result.writable;
  if (!result.warning.empty()) process::warn(result.warning);
  if (!r.exit_flush_armed) {
    r.exit_flush_armed = true;
    std::atexit(flush_at_exit);
    pump::add_hook(flush_after_pass);
  }
}

// The full path of an open key or a root; false for neither.
bool key_path(const Registry& r, Key key, std::string* path, std::uint32_t* access) {
  const char* root = root_name(key);
  if (*root) {
    *path = root;
    *access = key_all_access;
    return true;
  }
  auto it = r.open.find(key);
  if (it == r.open.end()) return false;
  *path = it->second.path;
  *access = it->second.access;
  return true;
}

// The full path of a sub-key; trailing backslashes are ignored.
Status full_path(const std::string& parent, const char* sub, std::string* out) {
  std::string relative = sub ? sub : "";
  while (!relative.empty() && relative.back() == '\\') relative.pop_back();
  *out = relative.empty() ? parent : parent + '\\' + relative;
  return check_full_path(*out);
}

Key open_handle(Registry& r, const std::string& path, std::uint32_t access) {
  const Key key = r.next_key++;
  r.open[key] = OpenKey{path, access};
  return key;
}

std::string name_of(const char* name) { return name ? name : ""; }

} // namespace

Status open_key(Key parent, const char* path, std::uint32_t access, Key* result) {
  if (!result) return error_invalid_parameter;
  *result = 0;
  if (Status code = Status(faults::take("RegOpenKeyEx"))) return code;
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  std::string base, full;
  std::uint32_t parent_access = 0;
  if (!key_path(r, parent, &base, &parent_access)) return error_invalid_handle;
  if (Status code = full_path(base, path, &full)) return code;
  load(r);
  if (!r.store.has_key(full)) return error_file_not_found;
  *result = open_handle(r, full, access);
  return error_success;
}

Status create_key(Key parent, const char* path, const char*, std::uint32_t, std::uint32_t access,
                  Key* result, std::uint32_t* disposition) {
  if (!result) return error_invalid_parameter;
  *result = 0;
  if (Status code = Status(faults::take("RegCreateKeyEx"))) return code;
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  std::string base, full;
  std::uint32_t parent_access = 0;
  if (!key_path(r, parent, &base, &parent_access)) return error_invalid_handle;
  if (Status code = full_path(base, path, &full)) return code;
  load(r);
  const bool exists = r.store.has_key(full);
  if (!exists) {
    if (!(parent_access & key_create_sub_key)) return error_access_denied;
    r.store.create_key(full);
    r.changed = true;
  }
  if (disposition) *disposition = exists ? reg_opened_existing_key : reg_created_new_key;
  *result = open_handle(r, full, access);
  return error_success;
}

Status query_value(Key key, const char* name, std::uint32_t* type, void* data,
                   std::uint32_t* size) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  std::string path;
  std::uint32_t access = 0;
  if (!key_path(r, key, &path, &access)) return error_invalid_handle;
  if (!(access & key_query_value)) return error_access_denied;
  if (data && !size) return error_invalid_parameter;
  load(r);
  const Value* v = r.store.find_value(path, name_of(name));
  if (!v) return error_file_not_found;
  if (type) *type = v->type;
  const std::uint32_t needed = std::uint32_t(v->data.size());
  if (data) {
    if (*size < needed) {
      *size = needed;
      return error_more_data;
    }
    if (needed) std::memcpy(data, v->data.data(), needed);
  }
  if (size) *size = needed;
  return error_success;
}

Status set_value(Key key, const char* name, std::uint32_t type, const void* data,
                 std::uint32_t size) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  std::string path;
  std::uint32_t access = 0;
  if (!key_path(r, key, &path, &access)) return error_invalid_handle;
  if (!(access & key_set_value)) return error_access_denied;
  const std::string value_name = name_of(name);
  if (value_name.size() > max_value_name || size > max_value_size || (size && !data))
    return error_invalid_parameter;
  if (faults::armed()) {
    // Storing a value takes memory, which may run out there.
    const std::string operation = "RegSetValueEx:" + value_name;
    if (const Status code = Status(faults::take(operation.c_str()))) {
      if (code == Status(files::error_not_enough_memory)) throw std::bad_alloc();
      return code;
    }
  }
  load(r);
  const std::string bytes = size ? std::string(static_cast<const char*>(data), size) : "";
  if (r.store.set_value(path, value_name, type, bytes)) r.changed = true;
  return error_success;
}

Status delete_value(Key key, const char* name) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  std::string path;
  std::uint32_t access = 0;
  if (!key_path(r, key, &path, &access)) return error_invalid_handle;
  if (!(access & key_set_value)) return error_access_denied;
  load(r);
  if (!r.store.delete_value(path, name_of(name))) return error_file_not_found;
  r.changed = true;
  return error_success;
}

Status close_key(Key key) {
  if (*root_name(key)) return error_success;
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.open.erase(key) ? error_success : error_invalid_handle;
}

bool flush_if_changed() { return flush(false); }

} // namespace platform::registry

namespace platform::headless {

void use_registry_file(const std::string& path) {
  registry::Registry& r = registry::registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.file_override = path;
  r.loaded = false;
}

void set_registry_turn_wait(std::chrono::milliseconds wait) {
  registry::Registry& r = registry::registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.turn_wait = wait;
}

std::string registry_file() {
  registry::Registry& r = registry::registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.loaded ? r.location.path
                  : (r.file_override.empty() ? registry::location_from_environment().path
                                             : r.file_override);
}

} // namespace platform::headless

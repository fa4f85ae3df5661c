#include "platform/posix/registry_file.h"

#include "platform/files.h"

#include <cerrno>
#include <cstdlib>

#include <dirent.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

namespace platform::registry {

namespace {

// Larger is not a file this registry wrote.
constexpr std::int64_t k_max_file_size = 64 << 20;

std::string home_folder() {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  if (const passwd* pw = ::getpwuid(::getuid())) {
    if (pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
  }
  return std::string();
}

std::string error_text() {
  const std::uint32_t code = files::last_error();
  const std::string message = files::format_message(code);
  return message.empty() ? "error " + std::to_string(code) : message;
}

bool read_whole(const std::string& path, std::string* bytes, bool* missing, bool* too_large) {
  *missing = false;
  *too_large = false;
  const files::Handle h = files::create_file(path.c_str(), files::access_read, files::share_read,
                                             files::open_existing, files::attribute_normal);
  if (h == files::invalid_handle) {
    const std::uint32_t code = files::last_error();
    *missing = code == files::error_file_not_found || code == files::error_path_not_found;
    return false;
  }
  const std::int64_t size = files::get_file_size(h);
  bool ok = size >= 0;
  if (ok && size > k_max_file_size) {
    *too_large = true;
    files::close_handle(h);
    return true;
  }
  if (ok) {
    bytes->resize(std::size_t(size));
    std::uint32_t got = 0;
    ok = size == 0 || (files::read_file(h, &(*bytes)[0], std::uint32_t(size), &got) &&
                       got == std::uint32_t(size));
  }
  files::close_handle(h);
  return ok;
}

// The first free name beside the file; the last one is reused once all are taken.
std::string aside_name(const std::string& path) {
  std::string name = path + ".damaged";
  for (int n = 2; n <= 99; ++n) {
    if (files::get_file_attributes(name.c_str()) == files::invalid_file_attributes) break;
    name = path + ".damaged." + std::to_string(n);
  }
  return name;
}

void make_folders_of(const std::string& path) {
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (files::get_file_attributes(folder.c_str()) == files::invalid_file_attributes)
      files::create_directory(folder.c_str());
  }
}

// Each writer names its temporary file after its process ("registry.<pid>.new"),
// so that instances never write one file; a writer killed mid-write leaves
// its own behind. Only those of processes that no longer run are removed: a
// running one may be writing its file right now.
void remove_abandoned_temporaries(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string folder =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const std::string prefix = path.substr(slash == std::string::npos ? 0 : slash + 1) + ".";
  const std::string ending = ".new";
  DIR* d = ::opendir(folder.c_str());
  if (d == nullptr) return;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name.size() <= prefix.size() + ending.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - ending.size(), ending.size(), ending) != 0)
      continue;
    const std::string digits =
        name.substr(prefix.size(), name.size() - prefix.size() - ending.size());
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    const long pid = std::strtol(digits.c_str(), nullptr, 10);
    // EPERM answers for a process of another user: it runs.
    if (pid <= 0 || pid == long(::getpid()) || ::kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
    ::unlink((folder + "/" + name).c_str());
  }
  ::closedir(d);
}

} // namespace

FileLocation location_from_environment() {
  const char* named = std::getenv("GORVATH_REGISTRY");
  if (named && *named) return {named, false};
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string folder;
  if (config && config[0] == '/') {
    folder = config;
  } else {
    const std::string home = home_folder();
    if (home.empty()) return {};
    folder = home + "/.config";
  }
  return {folder + "/gorvath/registry", true};
}

LoadResult load_file(const FileLocation& where, Store* store) {
  LoadResult result;
  if (where.path.empty()) {
    result.writable = false;
    result.warning = "registry: no home folder to keep it in; settings last for this run only";
    return result;
  }
  remove_abandoned_temporaries(files::written_path(where.path));
  std::string bytes;
  bool missing = false, too_large = false;
  if (!read_whole(where.path, &bytes, &missing, &too_large)) {
    if (missing) return result;
    result.writable = false;
    result.warning = "registry: cannot read " + where.path + " (" + error_text() +
                     "); settings last for this run only";
    return result;
  }
  std::string reason = "larger than any registry";
  if (!too_large && store->read_text(bytes, &reason)) return result;
  const std::string aside = aside_name(where.path);
  if (files::move_file(where.path.c_str(), aside.c_str())) {
    result.warning = "registry: " + where.path + " is damaged (" + reason + "); kept as " + aside +
                     ", starting with an empty registry";
  } else {
    result.writable = false;
    result.warning = "registry: " + where.path + " is damaged (" + reason +
                     ") and cannot be set aside (" + error_text() +
                     "); settings last for this run only";
  }
  return result;
}

bool save_file(const FileLocation& where, const std::string& text, std::string* error) {
  if (where.make_folders) make_folders_of(where.path);
  const std::string temporary =
      files::temporary_beside(where.path, "." + std::to_string(::getpid()) + ".new");
  const files::Handle h =
      files::create_file(temporary.c_str(), files::access_write, 0, files::create_always,
                         files::attribute_normal);
  if (h == files::invalid_handle) {
    *error = "cannot write " + temporary + " (" + error_text() + ")";
    return false;
  }
  std::uint32_t written = 0;
  bool ok = text.empty() || (files::write_file(h, text.data(), std::uint32_t(text.size()), &written) &&
                             written == text.size());
  if (!ok) *error = "cannot write " + temporary + " (" + error_text() + ")";
  if (!files::close_handle(h) && ok) {
    ok = false;
    *error = "cannot write " + temporary + " (" + error_text() + ")";
  }
  if (ok && !files::replace_file(temporary.c_str(), where.path.c_str())) {
    ok = false;
    *error = "cannot replace " + where.path + " (" + error_text() + ")";
  }
  if (!ok) files::delete_file(temporary.c_str());
  return ok;
}

} // namespace platform::registry

#include "platform/posix/registry_file.h"

#include "platform/environment.h"
#include "platform/files.h"
#include "platform/posix/open_regular.h"

#include <cerrno>
#include <cstdlib>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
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

// Savers, and a process setting a damaged file aside, take turns on a lock
// file beside the file that is written. The lock file stays: one removed
// while another waits on it would let a third in beside the second.
// A turn held longer than the wait is given up (busy()): a copy stopped in its
// save must hold no other copy's start.
class TurnLock {
public:
  TurnLock(const std::string& file, std::chrono::milliseconds wait)
      : path_(files::temporary_beside(file, ".lock")) {
    // For writing where the player may: where flock is carried out as a lock
    // on the whole file (NFS), an exclusive one needs a descriptor that may
    // write. Else for reading, which a local disk locks as well: the lock
    // file may be another user's, or the player's own made read-only.
    fd_ = files::open_regular(path_, O_RDWR | O_CREAT);
    if (fd_ < 0) {
      error_ = error_text();
      fd_ = files::open_regular(path_, O_RDONLY);
      if (fd_ < 0) return;
      error_.clear();
    }
    opened_ = true;
    const auto give_up = std::chrono::steady_clock::now() + wait;
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      const int err = errno;
      if (err == EINTR) continue;
      if (err == EWOULDBLOCK && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        continue;
      }
      busy_ = err == EWOULDBLOCK;
      files::set_last_error(busy_ ? files::error_sharing_violation
                                  : files::error_from_errno(files::lock_errno(err)));
      error_ = error_text();
      ::close(fd_);
      fd_ = -1;
      return;
    }
  }
  ~TurnLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  TurnLock(const TurnLock&) = delete;
  TurnLock& operator=(const TurnLock&) = delete;

  bool held() const { return fd_ >= 0; }
  // False when the lock file could be neither opened nor made.
  bool opened() const { return opened_; }
  bool busy() const { return busy_; }
  const std::string& path() const { return path_; }
  const std::string& error() const { return error_; }

private:
  std::string path_;
  std::string error_;
  bool opened_ = false;
  bool busy_ = false;
  int fd_ = -1;
};

enum class Found { missing, good, unreadable, damaged, set_aside };

struct Current {
  Found found = Found::missing;
  std::string reason; // what is wrong with a damaged file
  std::string aside;  // where it was set aside
  std::string error;  // the system's words for what failed
};

// Reads the file as it is now into an empty store, which stays empty unless
// the file is good. A damaged file is set aside when asked.
Current read_current(const std::string& path, bool set_aside, Store* store) {
  Current now;
  *store = Store();
  std::string bytes;
  bool missing = false, too_large = false;
  if (!read_whole(path, &bytes, &missing, &too_large)) {
    now.found = missing ? Found::missing : Found::unreadable;
    if (!missing) now.error = error_text();
    return now;
  }
  now.reason = "larger than any registry";
  if (!too_large && store->read_text(bytes, &now.reason)) {
    now.found = Found::good;
    return now;
  }
  now.found = Found::damaged;
  if (!set_aside) return now;
  now.aside = files::aside_name(path);
  if (!now.aside.empty() && files::move_file(path.c_str(), now.aside.c_str()))
    now.found = Found::set_aside;
  else
    now.error = now.aside.empty() ? "every name for a copy is taken" : error_text();
  return now;
}

} // namespace

FileLocation location_from_environment() {
  const char* named = environment::value(environment::Variable::registry);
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

LoadResult load_file(const FileLocation& where, Store* store, std::chrono::milliseconds wait) {
  LoadResult result;
  if (where.path.empty()) {
    result.writable = false;
    result.warning = "registry: no home folder to keep it in; settings last for this run only";
    return result;
  }
  remove_abandoned_temporaries(files::written_path(where.path));
  Current now = read_current(where.path, false, store);
  if (now.found == Found::damaged) {
    // A saver may be setting it aside, or writing a good one, right now: the
    // file is looked at again in turn. Without the lock it is set aside all
    // the same.
    const TurnLock lock(where.path, wait);
    now = read_current(where.path, true, store);
  }
  switch (now.found) {
    case Found::missing:
    case Found::good:
      break;
    case Found::unreadable:
      result.writable = false;
      result.warning = "registry: cannot read " + where.path + " (" + now.error +
                       "); settings last for this run only";
      break;
    case Found::set_aside:
      result.warning = "registry: " + where.path + " is damaged (" + now.reason + "); kept as " +
                       now.aside + ", starting with an empty registry";
      break;
    case Found::damaged:
      result.writable = false;
      result.warning = "registry: " + where.path + " is damaged (" + now.reason +
                       ") and cannot be set aside (" + now.error +
                       "); settings last for this run only";
      break;
  }
  return result;
}

SaveResult save_changes(const FileLocation& where, const Store& own,
                        std::chrono::milliseconds wait) {
  SaveResult result;
  if (where.make_folders) make_folders_of(where.path);
  // Held from reading the file to putting the new one in its place, so that
  // no other saver's changes fall between the two.
  const TurnLock lock(where.path, wait);
  if (!lock.held()) {
    result.busy = lock.busy();
    result.error = (lock.opened() ? "cannot lock " : "cannot write ") + lock.path() + " (" +
                   lock.error() + ")";
    return result;
  }
  Store merged;
  const Current now = read_current(where.path, true, &merged);
  switch (now.found) {
    case Found::missing:
    case Found::good:
      break;
    case Found::unreadable:
      result.error = "cannot read " + where.path + " (" + now.error + ")";
      return result;
    case Found::damaged:
      result.error = where.path + " is damaged (" + now.reason + ") and cannot be set aside (" +
                     now.error + ")";
      return result;
    case Found::set_aside:
      // Nothing of the file can be trusted: all this process holds is the
      // best there is.
      merged = own;
      result.warning = "registry: " + where.path + " is damaged (" + now.reason + "); kept as " +
                       now.aside + ", this run's settings written in its place";
      break;
  }
  own.apply_changes_to(&merged);
  const std::string text = merged.to_text();

  const std::string temporary =
      files::temporary_beside(where.path, "." + std::to_string(::getpid()) + ".new");
  const files::Handle h =
      files::create_file(temporary.c_str(), files::access_write, 0, files::create_always,
                         files::attribute_normal);
  if (h == files::invalid_handle) {
    result.error = "cannot write " + temporary + " (" + error_text() + ")";
    return result;
  }
  std::uint32_t written = 0;
  bool ok = text.empty() || (files::write_file(h, text.data(), std::uint32_t(text.size()), &written) &&
                             written == text.size());
  if (!ok) result.error = "cannot write " + temporary + " (" + error_text() + ")";
  if (!files::close_handle(h) && ok) {
    ok = false;
    result.error = "cannot write " + temporary + " (" + error_text() + ")";
  }
  if (ok && !files::replace_file(temporary.c_str(), where.path.c_str())) {
    ok = false;
    result.error = "cannot replace " + where.path + " (" + error_text() + ")";
  }
  if (!ok) files::delete_file(temporary.c_str());
  result.saved = ok;
  return result;
}

} // namespace platform::registry

#include "platform/files.h"

#include "platform/environment.h"
#include "platform/fault_points.h"
#include "platform/posix/open_regular.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::files {

namespace {
thread_local std::uint32_t t_last_error = 0;

bool exists(const std::string& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0;
}

bool iequal(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// GORVATH_READ_ONLY_FOLDER names a folder nothing may change (a test shares
// its data that way): a change under it fails as access denied and is told
// on standard error, so that the test sees it.
// The path made whole when it lies in that folder; empty otherwise.
std::string in_read_only_folder(const std::string& path) {
  static const std::string folder = [] {
    const char* named = environment::value(environment::Variable::read_only_folder);
    std::string f = named ? named : "";
    while (f.size() > 1 && f.back() == '/') f.pop_back();
    return f;
  }();
  if (folder.empty() || path.empty()) return std::string();
  std::string full = path;
  if (full[0] != '/') {
    char here[4096];
    if (::getcwd(here, sizeof here) == nullptr) return std::string();
    full = std::string(here) + "/" + full;
  }
  if (full.compare(0, folder.size(), folder) != 0 ||
      (full.size() > folder.size() && full[folder.size()] != '/'))
    return std::string();
  return full;
}

bool refused_change(const char* operation, const std::string& path) {
  const std::string full = in_read_only_folder(path);
  if (full.empty()) return false;
  std::fprintf(stderr, "read-only folder: %s refused for %s\n", operation, full.c_str());
  t_last_error = error_access_denied;
  return true;
}

// Fails with the injected code when a test asked for it.
bool injected(const char* operation, const std::string& path = std::string()) {
  if (std::uint32_t code = path.empty() ? faults::take(operation) : faults::take(operation, path)) {
    t_last_error = code;
    return true;
  }
  return false;
}

bool fail_errno() {
  t_last_error = error_from_errno(errno);
  return false;
}

// Whether the read takes in a bad spot a test put in the file.
bool at_bad_spot(int fd, std::uint32_t count) {
  if (!faults::armed()) return false;
  char target[4096];
  const ssize_t n =
      ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target);
  const off_t at = ::lseek(fd, 0, SEEK_CUR);
  return n > 0 && std::size_t(n) < sizeof target && at >= 0 &&
         faults::bad_spot(std::string(target, std::size_t(n)), std::int64_t(at), count);
}
} // namespace

std::string normalize(const std::string& path_in) {
  if (path_in.empty() || exists(path_in)) return path_in;
  // The folders the system names (the executable's, HOME, XDG's) may hold a
  // '\' in a name: the leading part that exists as written stays as it is.
  std::size_t kept = path_in[0] == '/' ? 1 : 0;
  for (std::size_t slash = path_in.find('/', kept); slash != std::string::npos;
       slash = path_in.find('/', slash + 1)) {
    if (slash > kept && !exists(path_in.substr(0, slash))) break;
    kept = slash + 1;
  }
  std::string path = path_in;
  std::replace(path.begin() + std::ptrdiff_t(kept), path.end(), '\\', '/');
  if (exists(path)) return path;

  std::string out = path.substr(0, kept);
  std::size_t pos = kept;
  bool resolving = true;
  while (pos <= path.size()) {
    std::size_t next = path.find('/', pos);
    if (next == std::string::npos) next = path.size();
    std::string comp = path.substr(pos, next - pos);
    std::string candidate = out + comp;
    if (resolving && !comp.empty() && comp != "." && comp != ".." && !exists(candidate)) {
      std::string folder = out.empty() ? "." : out;
      std::vector<std::string> matches;
      if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d))
          if (iequal(e->d_name, comp)) matches.push_back(e->d_name);
        ::closedir(d);
      }
      if (matches.empty()) {
        resolving = false; // nothing below can exist either
      } else {
        std::sort(matches.begin(), matches.end());
        comp = matches.front();
      }
    }
    out += comp;
    if (next < path.size()) out += '/';
    pos = next + 1;
  }
  return out;
}

int open_regular(const std::string& path, int flags, unsigned mode) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, mode);
  if (fd < 0) {
    // A FIFO nobody reads refuses a writer that will not wait.
    if (errno == ENXIO) errno = EACCES;
    fail_errno();
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    fail_errno();
    ::close(fd);
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EACCES;
    t_last_error = error_access_denied;
    return -1;
  }
  // Reads and writes of the file itself wait as usual.
  if (!(flags & O_NONBLOCK)) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

std::FILE* fopen_regular(const std::string& path, const char* mode) {
  int flags = 0;
  if (mode != nullptr) {
    const bool both = std::strchr(mode, '+') != nullptr;
    switch (mode[0]) {
      case 'r':
        flags = both ? O_RDWR : O_RDONLY;
        break;
      case 'w':
        flags = (both ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
        break;
      case 'a':
        flags = (both ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
        break;
      default:
        mode = nullptr;
    }
    if (mode != nullptr && mode[0] != 'r' && std::strchr(mode, 'x') != nullptr) flags |= O_EXCL;
  }
  if (mode == nullptr) {
    errno = EINVAL;
    t_last_error = error_invalid_parameter;
    return nullptr;
  }
  const int fd = open_regular(path, flags);
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, mode);
  if (file == nullptr) {
    fail_errno();
    ::close(fd);
  }
  return file;
}

std::uint32_t last_error() { return t_last_error; }
void set_last_error(std::uint32_t code) { t_last_error = code; }

std::uint32_t error_from_errno(int err) {
  switch (err) {
    case 0:
      return error_success;
    case ENOENT:
      return error_file_not_found;
    case ENOTDIR:
      return error_path_not_found;
    case EMFILE:
    case ENFILE:
      return error_too_many_open_files;
    case EACCES:
    case EPERM:
    case EISDIR:
      return error_access_denied;
    case EBADF:
      return error_invalid_handle;
    case ENOMEM:
    case ENOBUFS:
      return error_not_enough_memory;
    case EXDEV:
      return error_not_same_device;
    case EROFS:
      return error_write_protect;
#ifdef ENOMEDIUM
    case ENOMEDIUM:
      return error_not_ready;
#endif
    // A lock another holds, a lease on the file, a program running from it.
    case EWOULDBLOCK:
#if EAGAIN != EWOULDBLOCK
    case EAGAIN:
#endif
    case ETXTBSY:
      return error_sharing_violation;
    case EOPNOTSUPP:
#if ENOTSUP != EOPNOTSUPP
    case ENOTSUP:
#endif
      return error_not_supported;
    case ENODEV:
    case ENXIO:
      return error_dev_not_exist;
    case EEXIST:
      return error_already_exists;
    case EINVAL:
      return error_invalid_parameter;
    case EPIPE:
      return error_broken_pipe;
    // A quota is the player's share of the disk: to the player, a full disk.
    case ENOSPC:
    case EDQUOT:
      return error_disk_full;
    case ETIMEDOUT:
      return error_sem_timeout;
    case ESPIPE:
      return error_seek_on_device;
    case ENOTEMPTY:
      return error_dir_not_empty;
    case ENOLCK:
      return error_lock_failed;
    case EBUSY:
      return error_busy;
    case ENAMETOOLONG:
      return error_filename_too_long;
    case EFBIG:
      return error_file_too_large;
    case EOVERFLOW:
      return error_arithmetic_overflow;
    case EINTR:
      return error_operation_aborted;
    case EFAULT:
      return error_noaccess;
    case ESTALE:
      return error_file_invalid;
    case EIO:
      return error_io_device;
    case EMLINK:
      return error_too_many_links;
    case ELOOP:
      return error_cant_resolve_filename;
    default:
      return err > 0 && err < 0x10000 ? error_system_errno | std::uint32_t(err) : error_invalid_parameter;
  }
}

namespace {
// strerror_r comes in two kinds: the XSI one answers 0 and fills the buffer,
// the GNU one answers the text.
[[maybe_unused]] const char* strerror_text(int answer, const char* buffer) {
  return answer == 0 ? buffer : nullptr;
}
[[maybe_unused]] const char* strerror_text(const char* answer, const char*) { return answer; }
} // namespace

std::string format_message(std::uint32_t code) {
  struct Text {
    std::uint32_t code;
    const char* text;
  };
  static const Text texts[] = {
      {error_success, "The operation completed successfully."},
      {error_file_not_found, "The file does not exist."},
      {error_path_not_found, "The path does not exist."},
      {error_too_many_open_files, "Too many files are open."},
      {error_access_denied, "Access is denied."},
      {error_invalid_handle, "The handle is invalid."},
      {error_not_enough_memory, "There is not enough memory for this operation."},
      {error_not_same_device, "The file cannot be moved to another disk."},
      {error_write_protect, "The medium is write-protected."},
      {error_not_ready, "The device is not ready: it holds no medium."},
      {error_sharing_violation, "The file is in use by another process."},
      {error_handle_eof, "The end of the file was reached."},
      {error_not_supported, "The file system does not support the operation."},
      {error_dev_not_exist, "The device does not exist or is not available."},
      {error_file_exists, "The file exists."},
      {error_invalid_parameter, "The parameter is incorrect."},
      {error_broken_pipe, "The pipe has been closed at its other end."},
      {error_disk_full, "There is not enough space on the disk."},
      {error_sem_timeout, "The operation timed out."},
      {error_negative_seek, "The file pointer cannot be moved before the start of the file."},
      {error_seek_on_device, "The file pointer cannot be moved on a pipe or a device."},
      {error_dir_not_empty, "The directory is not empty."},
      {error_lock_failed, "The file cannot be locked."},
      {error_busy, "The file or the device is busy."},
      {error_already_exists, "The file already exists."},
      {error_filename_too_long, "The file name is too long."},
      {error_file_too_large, "The file would grow beyond the largest size allowed for it."},
      {error_arithmetic_overflow, "A size or a position is too large for the operation."},
      {error_operation_aborted, "The operation was interrupted."},
      {error_noaccess, "The operation was given memory it cannot reach."},
      {error_file_invalid, "The open file is no longer valid: it was changed on its file server."},
      {error_io_device, "An I/O device error stopped the operation."},
      {error_too_many_links, "The file has as many links as the file system allows."},
      {error_cant_resolve_filename,
       "The path ends at a link that is not followed, or leads through too many links."},
  };
  for (const Text& t : texts)
    if (t.code == code) return t.text;
  if ((code & ~0xFFFFu) == error_system_errno && (code & 0xFFFFu) != 0) {
    const int err = int(code & 0xFFFFu);
    char buffer[256] = {};
    const char* text = strerror_text(::strerror_r(err, buffer, sizeof buffer), buffer);
    return std::string(text && *text ? text : "Unknown error") + " (system error " +
           std::to_string(err) + ").";
  }
  return std::string();
}

Handle create_file(const char* name, unsigned access, unsigned /*share*/, unsigned creation,
                   std::uint32_t attributes) {
  if (!name || !*name || !(access & (access_read | access_write))) {
    t_last_error = error_invalid_parameter;
    return invalid_handle;
  }
  std::string path = normalize(name);
  if (injected("create_file", path)) return invalid_handle;
  if ((access & access_write) && refused_change("create_file", path)) return invalid_handle;
  int flags = (access & access_write) ? ((access & access_read) ? O_RDWR : O_WRONLY) : O_RDONLY;
  if (attributes & flag_open_reparse_point) flags |= O_NOFOLLOW;
  bool existed = exists(path);
  switch (creation) {
    case create_new:
      flags |= O_CREAT | O_EXCL;
      break;
    case create_always:
      flags |= O_CREAT;
      break; // truncated after the lock is taken
    case open_existing:
      break;
    case open_always:
      flags |= O_CREAT;
      break;
    case truncate_existing:
      break;
    default:
      t_last_error = error_invalid_parameter;
      return invalid_handle;
  }
  int fd = -1;
  for (int attempt = 0;; ++attempt) {
    fd = open_regular(path, flags);
    if (fd < 0) return invalid_handle;
    if (!(access & access_write)) break;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      t_last_error = error_sharing_violation;
      return invalid_handle;
    }
    // Opening and locking are two steps: a holder may have moved the file away
    // in between, and a lock on the moved file would not hold the name.
    struct stat held = {};
    struct stat named = {};
    if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino)
      break;
    ::close(fd);
    if (attempt == 100) {
      t_last_error = error_sharing_violation;
      return invalid_handle;
    }
    existed = exists(path);
  }
  if (access & access_write) {
    if (creation == create_always || creation == truncate_existing) {
      if (::ftruncate(fd, 0) != 0) {
        fail_errno();
        ::close(fd);
        return invalid_handle;
      }
    }
  }
  // Win32 reports "already exists" after a successful open that found the file.
  t_last_error = (existed && (creation == create_always || creation == open_always))
                     ? error_already_exists
                     : error_success;
  return fd;
}

bool read_file(Handle h, void* buffer, std::uint32_t count, std::uint32_t* read) {
  if (read) *read = 0;
  if (injected("read_file")) return false;
  if (at_bad_spot(h, count)) {
    errno = EIO;
    return fail_errno();
  }
  std::uint32_t total = 0;
  char* p = static_cast<char*>(buffer);
  while (total < count) {
    ssize_t n = ::read(h, p + total, count - total);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (read) *read = total;
      return fail_errno();
    }
    if (n == 0) break;
    total += std::uint32_t(n);
  }
  if (read) *read = total;
  return true;
}

bool write_file(Handle h, const void* buffer, std::uint32_t count, std::uint32_t* written) {
  if (written) *written = 0;
  if (injected("write_file")) return false;
  std::uint32_t total = 0;
  const char* p = static_cast<const char*>(buffer);
  while (total < count) {
    ssize_t n = ::write(h, p + total, count - total);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (written) *written = total;
      return fail_errno();
    }
    total += std::uint32_t(n);
  }
  if (written) *written = total;
  return true;
}

std::int64_t set_file_pointer(Handle h, std::int64_t offset, int origin) {
  if (injected("set_file_pointer")) return -1;
  int whence = origin == origin_begin     ? SEEK_SET
               : origin == origin_current ? SEEK_CUR
               : origin == origin_end     ? SEEK_END
                                          : -1;
  if (whence < 0) {
    t_last_error = error_invalid_parameter;
    return -1;
  }
  off_t r = ::lseek(h, off_t(offset), whence);
  if (r < 0) {
    t_last_error = errno == EINVAL ? error_negative_seek : error_from_errno(errno);
    return -1;
  }
  return std::int64_t(r);
}

bool set_end_of_file(Handle h) {
  if (injected("set_end_of_file")) return false;
  off_t pos = ::lseek(h, 0, SEEK_CUR);
  if (pos < 0 || ::ftruncate(h, pos) != 0) return fail_errno();
  return true;
}

std::int64_t get_file_size(Handle h) {
  if (injected("get_file_size")) return -1;
  struct stat st {};
  if (::fstat(h, &st) != 0) {
    fail_errno();
    return -1;
  }
  return std::int64_t(st.st_size);
}

bool flush_file_buffers(Handle h) {
  if (injected("flush_file_buffers")) return false;
  if (::fsync(h) != 0 && errno != EINVAL && errno != EROFS) return fail_errno();
  return true;
}

bool close_handle(Handle h) {
  if (h == invalid_handle) {
    t_last_error = error_invalid_handle;
    return false;
  }
  if (::close(h) != 0) return fail_errno();
  // Checked after the close: a descriptor is let go even when closing fails.
  return !injected("close_handle");
}

bool same_file(Handle a, Handle b) {
  struct stat one {}, other {};
  if (::fstat(a, &one) != 0 || ::fstat(b, &other) != 0) return fail_errno();
  return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

std::uint32_t get_file_attributes(const char* path) {
  if (!path || !*path) {
    t_last_error = error_invalid_parameter;
    return invalid_file_attributes;
  }
  struct stat st {};
  std::string p = normalize(path);
  if (::stat(p.c_str(), &st) != 0) {
    fail_errno();
    return invalid_file_attributes;
  }
  std::uint32_t a = S_ISDIR(st.st_mode) ? attribute_directory : attribute_archive;
  if (::access(p.c_str(), W_OK) != 0) a |= attribute_readonly;
  return a;
}

bool delete_file(const char* path) {
  if (injected("delete_file")) return false;
  if (!path) return fail_errno();
  std::string p = normalize(path);
  if (refused_change("delete_file", p)) return false;
  struct stat st {};
  // A link is removed itself, whatever it points at.
  if (::lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    t_last_error = error_access_denied;
    return false;
  }
  if (::unlink(p.c_str()) != 0) return fail_errno();
  return true;
}

bool move_file(const char* from, const char* to) {
  if (injected("move_file")) return false;
  if (!from || !to) {
    t_last_error = error_invalid_parameter;
    return false;
  }
  if (refused_change("move_file", normalize(from)) || refused_change("move_file", normalize(to)))
    return false;
  if (::rename(normalize(from).c_str(), normalize(to).c_str()) != 0) return fail_errno();
  return true;
}

namespace {
// Errors of a file system that has nothing to sync, or cannot, are no failures.
bool sync_descriptor(int fd) {
  if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) return fail_errno();
  return true;
}

bool sync_path(const std::string& path, int flags) {
  // Never held by a FIFO put in a written file's place.
  int fd = ::open(path.c_str(), flags | O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return fail_errno();
  const bool ok = sync_descriptor(fd);
  ::close(fd);
  return ok;
}

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// As many links as the system follows in one path: one it cannot open
// through is no file to write either.
constexpr int k_most_links = 40;

// The path's links followed to the file they lead to (which may not exist
// yet). False, with the last error set, when they cannot be: a loop, a chain
// longer than the system follows, a link that cannot be read.
bool follow_links(const std::string& named, std::string* end) {
  std::string at = named;
  for (int hops = 0;; ++hops) {
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      *end = at;
      return true;
    }
    if (hops == k_most_links) {
      t_last_error = error_cant_resolve_filename;
      return false;
    }
    std::vector<char> text(std::size_t(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t n = ::readlink(at.c_str(), text.data(), text.size());
    if (n < 0) return fail_errno();
    if (n == 0 || std::size_t(n) >= text.size()) {
      // Changed since it was looked at: followed no further.
      t_last_error = error_cant_resolve_filename;
      return false;
    }
    const std::string to(text.data(), std::size_t(n));
    // A relative link leads from the folder it lies in.
    const std::size_t slash = at.find_last_of('/');
    at = to[0] == '/' || slash == std::string::npos ? to : at.substr(0, slash + 1) + to;
  }
}

// Where a write in the path's place lands; false when that cannot be known.
// What is linked into the read-only folder is shared: a change there must be
// refused there, not made where the link leads.
bool write_target(const std::string& named, std::string* target) {
  if (!in_read_only_folder(named).empty()) {
    *target = named;
    return true;
  }
  return follow_links(named, target);
}

} // namespace

std::string written_path(const std::string& path) {
  const std::string named = normalize(path);
  std::string target;
  return write_target(named, &target) ? target : named;
}

std::string temporary_beside(const std::string& target, const std::string& suffix) {
  return written_path(target) + suffix;
}

bool replace_file(const char* written, const char* target) {
  if (!written || !target) {
    t_last_error = error_invalid_parameter;
    return false;
  }
  const std::string from = normalize(written);
  // A link that leads nowhere it can be followed to stays: the file behind it
  // cannot be read, and may be all a player has.
  std::string to;
  if (!write_target(normalize(target), &to)) return false;
  if (injected("sync_file", from) || !sync_path(from, 0)) return false;
  if (!move_file(from.c_str(), to.c_str())) return false;
  const std::string folder = folder_of(to);
  return !injected("sync_folder", folder) && sync_path(folder, O_DIRECTORY);
}

bool create_directory(const char* path) {
  if (injected("create_directory")) return false;
  if (!path || !*path) {
    t_last_error = error_path_not_found;
    return false;
  }
  if (refused_change("create_directory", normalize(path))) return false;
  if (::mkdir(normalize(path).c_str(), 0777) != 0) return fail_errno();
  return true;
}

bool remove_directory(const char* path) {
  if (!path || ::rmdir(normalize(path).c_str()) != 0) return fail_errno();
  return true;
}

namespace {
constexpr std::int64_t k_epoch_difference = 11644473600LL; // seconds from 1601 to 1970
} // namespace

std::uint64_t file_time_from_unix(std::int64_t seconds, std::int64_t nanoseconds) {
  return std::uint64_t((seconds + k_epoch_difference) * 10000000LL + nanoseconds / 100);
}

std::int64_t unix_from_file_time(std::uint64_t file_time) {
  return std::int64_t(file_time / 10000000ULL) - k_epoch_difference;
}

bool delete_abandoned_file(const char* path, unsigned idle_seconds) {
  if (!path || !*path) {
    t_last_error = error_invalid_parameter;
    return false;
  }
  const std::string p = normalize(path);
  if (refused_change("delete_file", p)) return false;
  const int fd = ::open(p.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return fail_errno();
  bool deleted = false;
  // A writer holds its lock from opening to closing.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    t_last_error = error_sharing_violation;
  } else {
    struct stat held = {};
    struct stat named = {};
    const std::int64_t now = static_cast<std::int64_t>(::time(nullptr));
    if (::fstat(fd, &held) == 0 && ::lstat(p.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino && S_ISREG(held.st_mode) &&
        now - static_cast<std::int64_t>(held.st_mtim.tv_sec) >= static_cast<std::int64_t>(idle_seconds)) {
      deleted = ::unlink(p.c_str()) == 0 || fail_errno();
    } else {
      t_last_error = error_sharing_violation;
    }
  }
  ::close(fd);
  return deleted;
}

std::string aside_name(const std::string& path, std::string* before) {
  constexpr int k_most = 99;
  std::string previous;
  for (int n = 1; n <= k_most; ++n) {
    const std::string name = path + ".damaged" + (n == 1 ? std::string() : "." + std::to_string(n));
    // A link counts as taken whatever it leads to: it may be a copy elsewhere.
    if (!exists(normalize(name))) {
      if (before) *before = previous;
      return name;
    }
    previous = name;
  }
  if (before) *before = previous;
  return std::string();
}

std::uint64_t last_write_time(const char* path) {
  struct stat st {};
  if (!path || ::stat(normalize(path).c_str(), &st) != 0) return 0;
  return file_time_from_unix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
}

} // namespace platform::files

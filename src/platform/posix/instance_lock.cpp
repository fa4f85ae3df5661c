// Named mutexes as file locks, and the messages instances send each other
// through local sockets beside them.
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/posix/open_regular.h"
#include "platform/process.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform::process {

struct NamedMutex {
  int lock_fd = -1; // holds the lock; -1 for a handle that holds nothing
  // A folder mutex's locks: folders locked themselves, and lock files.
  std::vector<int> folder_locks;
  std::string socket_path;
  int listen_fd = -1;
  int wake[2] = {-1, -1};
  std::thread listener;
};

namespace {

constexpr unsigned k_first_registered = 0xC000;
constexpr unsigned k_last_registered = 0xFFFF;
constexpr std::size_t k_max_waiting = 16;
constexpr std::size_t k_max_file_name = 200;

struct Instances {
  std::mutex mutex;
  std::set<NamedMutex*> handles;
  void (*handler)(unsigned) = nullptr;
  std::vector<unsigned> waiting;
  bool exit_release_armed = false;
  // The sockets of folder mutexes' holders that refused this process.
  std::set<std::string> refused_by;
};

// Never destroyed: handles are released at exit, after static destructors may
// have begun.
Instances& instances() {
  static Instances* i = new Instances;
  return *i;
}

bool fail(std::uint32_t code) {
  files::set_last_error(code);
  return false;
}

// Letters, digits, '.' and '-' stand for themselves; any other byte becomes
// '_' and two hex digits, so different names never share a file.
std::string file_name_of(const std::string& name) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : name) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
        c == '-') {
      out += char(c);
    } else {
      out += '_';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// A socket's address. A path longer than an address holds is reached through
// a descriptor of its folder ("/proc/self/fd/<n>/<name>"), kept open while
// the address is in use.
struct SocketAddress {
  sockaddr_un address {};
  int folder = -1;
  SocketAddress() = default;
  SocketAddress(const SocketAddress&) = delete;
  SocketAddress& operator=(const SocketAddress&) = delete;
  ~SocketAddress() {
    if (folder >= 0) ::close(folder);
  }
  sockaddr* get() { return reinterpret_cast<sockaddr*>(&address); }
};

bool socket_address(const std::string& path, SocketAddress* out) {
  out->address.sun_family = AF_UNIX;
  std::string reachable = path;
  if (path.size() >= sizeof out->address.sun_path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0) return false;
    out->folder = ::open(path.substr(0, slash).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (out->folder < 0) return false;
    reachable = "/proc/self/fd/" + std::to_string(out->folder) + path.substr(slash);
    if (reachable.size() >= sizeof out->address.sun_path) return false;
  }
  std::memcpy(out->address.sun_path, reachable.c_str(), reachable.size());
  return true;
}

void deliver(unsigned message) {
  Instances& in = instances();
  void (*handler)(unsigned) = nullptr;
  {
    std::lock_guard<std::mutex> lock(in.mutex);
    handler = in.handler;
    if (!handler && in.waiting.size() < k_max_waiting) in.waiting.push_back(message);
  }
  if (handler) handler(message);
}

// Reads one message from a peer of this user; gives up on a peer that stays
// silent.
void serve(int connection) {
  ucred peer {};
  socklen_t length = sizeof peer;
  if (::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 ||
      peer.uid != ::getuid())
    return;
  unsigned char bytes[4];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    pollfd p = {connection, POLLIN, 0};
    if (::poll(&p, 1, 1000) <= 0) return;
    const ssize_t n = ::read(connection, bytes + got, sizeof bytes - got);
    if (n <= 0) return;
    got += std::size_t(n);
  }
  const unsigned message = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | unsigned(bytes[3]) << 24;
  if (message >= k_first_registered && message <= k_last_registered) deliver(message);
}

void listen_loop(int listen_fd, int wake_fd) {
  while (true) {
    pollfd p[2] = {{listen_fd, POLLIN, 0}, {wake_fd, POLLIN, 0}};
    if (::poll(p, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (p[1].revents) return;
    if (!(p[0].revents & POLLIN)) continue;
    const int connection = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    serve(connection);
    ::close(connection);
  }
}

// Starts hearing other instances; without it the lock still holds.
void start_listening(NamedMutex* m, const std::string& path) {
  SocketAddress address;
  if (!socket_address(path, &address)) {
    warn("single instance: no socket address reaches " + path +
         "; other instances cannot reach this one");
    return;
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  ::unlink(path.c_str()); // left by an instance that ended without closing
  if (::bind(fd, address.get(), sizeof address.address) != 0 ||
      ::listen(fd, 8) != 0 || ::pipe2(m->wake, O_CLOEXEC) != 0) {
    warn("single instance: cannot listen on " + path + ": " + std::strerror(errno));
    ::close(fd);
    return;
  }
  m->listen_fd = fd;
  m->socket_path = path;
  m->listener = std::thread(listen_loop, fd, m->wake[0]);
}

void release(NamedMutex* m) {
  if (m->listener.joinable()) {
    const char wake = 0;
    while (::write(m->wake[1], &wake, 1) < 0 && errno == EINTR) {
    }
    m->listener.join();
  }
  for (int fd : {m->wake[0], m->wake[1], m->listen_fd}) {
    if (fd >= 0) ::close(fd);
  }
  if (!m->socket_path.empty()) ::unlink(m->socket_path.c_str());
  // The lock file stays: removing it could split a lock between two files.
  if (m->lock_fd >= 0) ::close(m->lock_fd);
  for (int fd : m->folder_locks) ::close(fd);
  delete m;
}

void release_all_at_exit() {
  Instances& in = instances();
  std::set<NamedMutex*> handles;
  {
    std::lock_guard<std::mutex> lock(in.mutex);
    handles.swap(in.handles);
  }
  for (NamedMutex* m : handles) release(m);
}

MutexHandle keep(NamedMutex* m) {
  Instances& in = instances();
  std::lock_guard<std::mutex> lock(in.mutex);
  in.handles.insert(m);
  if (!in.exit_release_armed) {
    in.exit_release_armed = true;
    std::atexit(release_all_at_exit);
  }
  return m;
}

struct flock whole_file_lock() {
  struct flock l {};
  l.l_type = F_WRLCK;
  l.l_whence = SEEK_SET;
  return l;
}

bool lock_held(const std::string& lock_path) {
  const int fd = ::open(lock_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  struct flock l = whole_file_lock();
  const bool held = ::fcntl(fd, F_OFD_GETLK, &l) == 0 && l.l_type != F_UNLCK;
  ::close(fd);
  return held;
}

// A process that holds its lock but has not bound its socket yet is waited for.
bool send_to(const std::string& socket_path, unsigned message) {
  SocketAddress address;
  if (!socket_address(socket_path, &address)) return false;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (true) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    timeval timeout = {1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    if (::connect(fd, address.get(), sizeof address.address) == 0) {
      const unsigned char bytes[4] = {static_cast<unsigned char>(message),
                                      static_cast<unsigned char>(message >> 8),
                                      static_cast<unsigned char>(message >> 16),
                                      static_cast<unsigned char>(message >> 24)};
      const bool sent = ::send(fd, bytes, sizeof bytes, MSG_NOSIGNAL) == ssize_t(sizeof bytes);
      ::close(fd);
      return sent;
    }
    const int err = errno;
    ::close(fd);
    if ((err != ENOENT && err != ECONNREFUSED) || std::chrono::steady_clock::now() > give_up)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

constexpr std::size_t k_max_record = 4096;

// Longer than the ending, and ending with it.
bool ends_with(const std::string& text, const std::string& ending) {
  return text.size() > ending.size() &&
         text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

// A test holds a start here, just before the folder is tried, until a
// writer has opened and closed the FIFO that GORVATH_FOLDER_LOCK_GATE names.
// Anything else there (a device that never ends, a file) is no gate, and no
// start waits longer than the limit.
constexpr int k_gate_limit_ms = 120000;

void wait_at_test_gate() {
  const char* gate = environment::value(environment::Variable::folder_lock_gate);
  if (gate == nullptr) return;
  const auto tell = [gate](const std::string& what) {
    write_standard_error(std::string(environment::name(environment::Variable::folder_lock_gate)) +
                         ": " + gate + " " + what + "; the start goes on");
  };
  const int fd = ::open(gate, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) {
    tell(fd < 0 ? std::string("cannot be opened: ") + std::strerror(errno) : "is no FIFO");
    if (fd >= 0) ::close(fd);
    return;
  }
  // Until a writer has come, the FIFO shows neither data nor its end.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(k_gate_limit_ms);
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        give_up - std::chrono::steady_clock::now());
    pollfd p = {fd, POLLIN, 0};
    const int ready = left.count() > 0 ? ::poll(&p, 1, int(left.count())) : 0;
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      tell("was not opened and closed within " + std::to_string(k_gate_limit_ms / 1000) + " s");
      break;
    }
    char bytes[256];
    const ssize_t n = ::read(fd, bytes, sizeof bytes);
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) break;
  }
  ::close(fd);
}

// What kept the locks from being taken: the first failure, and the first
// refusal of a lock itself, which tells more (a file system that locks no
// folder, nor a file open only for reading).
struct Failures {
  int first = 0;
  int locking = 0;
  void note(int err) {
    if (first == 0) first = err;
  }
  void note_lock(int err) {
    note(err);
    if (locking == 0) locking = err;
  }
  int reason() const { return locking != 0 ? locking : (first != 0 ? first : ENOLCK); }
};

enum class Lock { taken, held_elsewhere, not_taken };

// Locks what the descriptor opened, for good (it joins `held`), or closes it.
// What this attempt holds already through another path (a folder reached
// twice through a link) counts as taken: a second lock on it would refuse
// the process itself.
Lock take(int fd, std::vector<int>* held, Failures* failures) {
  struct stat st {};
  if (::fstat(fd, &st) == 0) {
    for (int other : *held) {
      struct stat o {};
      if (::fstat(other, &o) == 0 && o.st_dev == st.st_dev && o.st_ino == st.st_ino) {
        ::close(fd);
        return Lock::taken;
      }
    }
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    held->push_back(fd);
    return Lock::taken;
  }
  const int err = errno;
  ::close(fd);
  if (err == EWOULDBLOCK) return Lock::held_elsewhere;
  failures->note_lock(files::lock_errno(err));
  return Lock::not_taken;
}

// A lock file, opened for writing where it may be: a file system that locks
// across machines gives an exclusive lock only on a file open for writing.
// Without `create` a missing one is only noted (*missing), for later. Where
// it names a link or something that is no file, every process meets the
// same and goes without.
int open_lock_file(const std::string& path, bool create, bool* missing, Failures* failures) {
  int fd = files::open_regular(path, O_RDWR | O_NOFOLLOW | (create ? O_CREAT : 0), 0644);
  if (fd >= 0) return fd;
  const int err = errno;
  if (!create && err == ENOENT) {
    *missing = true;
    return -1;
  }
  // A local disk locks a file open for reading as well.
  fd = files::open_regular(path, O_RDONLY | O_NOFOLLOW);
  if (fd < 0) failures->note(err);
  return fd;
}

// The socket this process listens on for the name, as create_mutex made it;
// empty when there is none.
std::string own_socket(const std::string& file) {
  const std::string ending = "/" + file + ".sock";
  Instances& in = instances();
  std::lock_guard<std::mutex> lock(in.mutex);
  for (const NamedMutex* m : in.handles) {
    const std::string& path = m->socket_path;
    if (ends_with(path, ending)) return path;
  }
  return std::string();
}

// The holder's record, when it names a socket of this user: the file is in a
// folder others may write, and a message goes only where an instance listens.
void remember_holder(int fd) {
  char text[k_max_record];
  const ssize_t n = ::pread(fd, text, sizeof text, 0);
  if (n <= 0 || std::size_t(n) == sizeof text) return;
  const std::string path(text, std::size_t(n));
  struct stat st {};
  if (path[0] != '/' || !ends_with(path, ".sock") || path.find('\0') != std::string::npos ||
      ::lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != ::getuid())
    return;
  Instances& in = instances();
  std::lock_guard<std::mutex> lock(in.mutex);
  in.refused_by.insert(path);
}

} // namespace

MutexHandle create_folder_mutex(const char* name, const std::string& folder,
                                const std::vector<std::string>& guarded) {
  if (!name || !*name || folder.empty()) {
    fail(files::error_invalid_parameter);
    return nullptr;
  }
  const std::string file = file_name_of(name);
  if (file.size() > k_max_file_name) {
    fail(files::error_filename_too_long);
    return nullptr;
  }
  wait_at_test_gate();
  std::vector<std::string> folders = {folder};
  for (const std::string& g : guarded)
    if (!g.empty()) folders.push_back(g);
  std::vector<std::string> lock_files;
  for (const std::string& f : folders) lock_files.push_back(f + "/" + file + ".lock");
  std::vector<int> held;
  Failures failures;
  // Refused: the holder's record, where one can be read, tells whom to
  // notify.
  const auto refused = [&] {
    for (int fd : held) ::close(fd);
    for (const std::string& path : lock_files) {
      const int record = files::open_regular(path, O_RDONLY | O_NOFOLLOW);
      if (record < 0) continue;
      remember_holder(record);
      ::close(record);
    }
    files::set_last_error(files::error_already_exists);
    return keep(new NamedMutex);
  };
  // Each folder is locked itself, so that a lock file taken away (or another
  // put in its place) lets no second copy in; and each holds a lock file,
  // for the processes that may enter a folder but not open it, and for file
  // systems that lock no folder. Every process takes every lock it can, so
  // any two that could both write the guarded folders meet on one of them.
  // Nothing is made before every lock already there is taken: a process
  // refused makes or changes nothing.
  for (const std::string& f : folders) {
    const int fd = ::open(f.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
      failures.note(errno);
    else if (take(fd, &held, &failures) == Lock::held_elsewhere)
      return refused();
  }
  std::vector<std::string> missing;
  for (const std::string& path : lock_files) {
    bool absent = false;
    const int fd = open_lock_file(path, false, &absent, &failures);
    if (absent) missing.push_back(path);
    if (fd >= 0 && take(fd, &held, &failures) == Lock::held_elsewhere) return refused();
  }
  for (const std::string& path : missing) {
    bool absent = false;
    const int fd = open_lock_file(path, true, &absent, &failures);
    if (fd >= 0 && take(fd, &held, &failures) == Lock::held_elsewhere) return refused();
  }
  if (held.empty()) {
    const std::uint32_t reason = files::error_from_errno(failures.reason());
    // Where this process may write in none of the folders (the folder there,
    // a guarded one there or not), two copies cannot write over each other's
    // saves: it goes on, holding nothing.
    struct stat st {};
    const bool there = ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    const bool writes = std::any_of(folders.begin(), folders.end(), [](const std::string& f) {
      return ::access(f.c_str(), W_OK) == 0;
    });
    if (there && !writes) {
      warn("single instance: " + folder + " cannot be locked against a second copy (" +
           files::format_message(reason) + "); nothing in it can be written, so it is used unheld");
      files::set_last_error(files::error_success);
      return keep(new NamedMutex);
    }
    fail(reason);
    return nullptr;
  }
  // A record of an earlier holder would send the refused elsewhere.
  const std::string socket = own_socket(file);
  for (int fd : held) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::ftruncate(fd, 0) == 0 && !socket.empty() &&
        ::pwrite(fd, socket.data(), socket.size(), 0) != ssize_t(socket.size()))
      (void)::ftruncate(fd, 0);
  }
  auto* m = new NamedMutex;
  m->folder_locks = std::move(held);
  files::set_last_error(files::error_success);
  return keep(m);
}

MutexHandle create_mutex(const char* name) {
  if (!name || !*name) {
    files::set_last_error(files::error_success);
    return keep(new NamedMutex);
  }
  const std::string file = file_name_of(name);
  if (file.size() > k_max_file_name) {
    fail(files::error_filename_too_long);
    return nullptr;
  }
  std::string folder;
  if (!private_directory(&folder)) return nullptr;
  const std::string base = folder + "/" + file;
  const int fd = ::open((base + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    fail(files::error_from_errno(errno));
    return nullptr;
  }
  struct flock l = whole_file_lock();
  auto* m = new NamedMutex;
  if (::fcntl(fd, F_OFD_SETLK, &l) != 0) {
    const int err = errno;
    ::close(fd);
    if (err != EAGAIN && err != EACCES) {
      delete m;
      fail(files::error_from_errno(err));
      return nullptr;
    }
    files::set_last_error(files::error_already_exists);
    return keep(m);
  }
  m->lock_fd = fd;
  start_listening(m, base + ".sock");
  files::set_last_error(files::error_success);
  return keep(m);
}

bool close_mutex(MutexHandle mutex) {
  Instances& in = instances();
  {
    std::lock_guard<std::mutex> lock(in.mutex);
    if (!in.handles.erase(mutex)) return fail(files::error_invalid_handle);
  }
  release(mutex);
  return true;
}

int post_to_instances(unsigned message) {
  if (message < k_first_registered || message > k_last_registered) {
    fail(files::error_invalid_parameter);
    return 0;
  }
  // This process hears its own broadcasts without a socket.
  std::set<std::string> own;
  std::set<std::string> held;
  {
    Instances& in = instances();
    std::lock_guard<std::mutex> lock(in.mutex);
    for (const NamedMutex* m : in.handles) own.insert(m->socket_path);
    for (const std::string& socket_path : in.refused_by)
      if (!own.count(socket_path)) held.insert(socket_path);
  }
  std::string folder;
  DIR* d = private_directory(&folder) ? ::opendir(folder.c_str()) : nullptr;
  if (d != nullptr) {
    while (dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      const std::string suffix = ".lock";
      if (!ends_with(name, suffix)) continue;
      const std::string base = folder + "/" + name.substr(0, name.size() - suffix.size());
      if (!own.count(base + ".sock") && lock_held(base + suffix)) held.insert(base + ".sock");
    }
    ::closedir(d);
  }
  int reached = 0;
  for (const std::string& socket_path : held) reached += send_to(socket_path, message) ? 1 : 0;
  return reached;
}

void set_instance_message_handler(void (*handler)(unsigned message)) {
  Instances& in = instances();
  std::vector<unsigned> waiting;
  {
    std::lock_guard<std::mutex> lock(in.mutex);
    in.handler = handler;
    if (handler) waiting.swap(in.waiting);
  }
  for (unsigned message : waiting) handler(message);
}

} // namespace platform::process

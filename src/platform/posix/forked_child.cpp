#include "platform/posix/forked_child.h"

#include <csignal>
#include <cstddef>
#include <mutex>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform::posix {

namespace {

// Plain values of the thread that forks: its child starts as a copy of it.
thread_local int t_tied = 0;
thread_local pid_t t_process = 0;

bool closes_on_exec(int fd) {
  const int flags = ::fcntl(fd, F_GETFD);
  return flags >= 0 && (flags & FD_CLOEXEC) != 0;
}

// "17" → 17; anything else (".", "..") → -1.
int descriptor_number(const char* name) {
  if (*name == 0) return -1;
  int n = 0;
  for (const char* p = name; *p; ++p) {
    if (*p < '0' || *p > '9' || n > 100000000) return -1;
    n = n * 10 + (*p - '0');
  }
  return n;
}

// In the child, before anything else runs there: system calls only, no
// allocation (another thread may have held the allocator's lock at fork).
void close_on_exec_descriptors() {
  const int folder = ::open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) {
    // No /proc: every number the limit allows.
    rlimit limit{};
    rlim_t count = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 ? limit.rlim_cur : 1024;
    if (count > 65536) count = 65536;
    for (int fd = 3; fd < int(count); ++fd)
      if (closes_on_exec(fd)) ::close(fd);
    return;
  }
  // The listing goes by descriptor number: closing one already listed does
  // not move the rest.
  alignas(dirent64) char entries[4096];
  for (;;) {
    const long got = ::syscall(SYS_getdents64, folder, entries, sizeof entries);
    if (got <= 0) break;
    for (long at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
      const int fd = descriptor_number(entry->d_name);
      if (fd >= 0 && fd != folder && closes_on_exec(fd)) ::close(fd);
      at += entry->d_reclen;
    }
  }
  ::close(folder);
}

extern "C" void on_fork_child() {
  if (t_tied == 0) return;
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  // Ended between the fork and the line above: nobody waits for this child.
  if (::getppid() != t_process) ::_exit(1);
  close_on_exec_descriptors();
  // Still tied, a copy of the thread: its own children end with it.
  t_process = ::getpid();
}

} // namespace

TiedChildren::TiedChildren() {
  static std::once_flag once;
  std::call_once(once, [] { ::pthread_atfork(nullptr, nullptr, on_fork_child); });
  t_process = ::getpid();
  ++t_tied;
}

TiedChildren::~TiedChildren() { --t_tied; }

} // namespace platform::posix

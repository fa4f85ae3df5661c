// Preloaded into the game by tests: flock as a network file system carries
// it out, as a lock on the whole file, for which an exclusive lock needs a
// descriptor open for writing. Every other call goes to the system's flock.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stddef.h>
#include <fcntl.h>
#include <sys/file.h>

int flock(int fd, int operation) {
  static int (*system_flock)(int, int);
  if (system_flock == NULL) system_flock = (int (*)(int, int))dlsym(RTLD_NEXT, "flock");
  if (operation & LOCK_EX) {
    const int flags = fcntl(fd, F_GETFL);
    if (flags != -1 && (flags & O_ACCMODE) == O_RDONLY) {
      errno = EBADF;
      return -1;
    }
  }
  return system_flock(fd, operation);
}

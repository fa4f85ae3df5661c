/*
 * Starts the desktop's opener without a shell and without leaving a zombie behind. find_on_path
 * picks the first executable xdg-open on PATH. open_with_desktop forks twice: the middle child
 * starts a new session, forks the opener and exits at once, so the parent waits only briefly. A
 * close-on-exec pipe carries an error number back from whichever fork or exec failed, and end of
 * file on it means the exec happened.
 */
#include "platform/posix/launcher.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform::posix {

namespace {

constexpr std::intptr_t k_started = 42;
constexpr std::intptr_t k_no_association = 31;
constexpr std::intptr_t k_cannot_start = 8;

// Splits PATH at ':'; an empty entry means the current folder, so "/a::/b" tries "/a", "." and
// "/b". The loop runs while start <= size, so a trailing ':' also tries ".". The first regular,
// executable file found wins, and the answer is empty when none is found.
std::string find_on_path(const char* program) {
  const char* env = std::getenv("PATH");
  const std::string path = env ? env : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    std::string folder = path.substr(start, end - start);
    start = end + 1;
    if (folder.empty()) folder = ".";
    const std::string candidate = folder + "/" + program;
    struct stat st {};
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return std::string();
}

} // namespace

std::intptr_t open_with_desktop(const char* address) {
  const std::string program = find_on_path("xdg-open");
  if (program.empty()) return k_no_association;
  std::string argument = address;
  char* argv[] = {const_cast<char*>(program.c_str()), &argument[0], nullptr};

  // The started program closes its end on exec; an error number arrives
  // instead when it could not start.
  int status[2];
  if (::pipe2(status, O_CLOEXEC) != 0) return k_cannot_start;
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(status[0]);
    ::close(status[1]);
    return k_cannot_start;
  }
  if (child == 0) {
    // Only async-signal-safe calls until exec: other threads held locks at fork.
    ::close(status[0]);
    ::setsid();
    // The middle child exits right after this fork, so the opener is left with no parent that must
    // reap it, and waitpid below returns at once.
    const pid_t grandchild = ::fork();
    if (grandchild != 0) {
      if (grandchild < 0) {
        const int err = errno;
        (void)!::write(status[1], &err, sizeof err);
      }
      ::_exit(0);
    }
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) ::dup2(null, STDIN_FILENO);
    // An ignored signal stays ignored across exec; the game's ignoring of
    // these is its own.
    struct sigaction by_default {};
    by_default.sa_handler = SIG_DFL;
    sigemptyset(&by_default.sa_mask);
    ::sigaction(SIGPIPE, &by_default, nullptr);
    ::sigaction(SIGXFSZ, &by_default, nullptr);
    ::execv(argv[0], argv);
    const int err = errno;
    (void)!::write(status[1], &err, sizeof err);
    ::_exit(127);
  }
  ::close(status[1]);
  int wait_status = 0;
  // Reaps only the middle child, never the opener, so this does not wait for the desktop to act.
  while (::waitpid(child, &wait_status, 0) < 0 && errno == EINTR) {
  }
  int err = 0;
  ssize_t got;
  while ((got = ::read(status[0], &err, sizeof err)) < 0 && errno == EINTR) {
  }
  ::close(status[0]);
  // A read of 0 means every write end closed with nothing written: the middle child exited and the
  // opener's exec closed its copy. Any error number read back means the fork or the exec failed.
  return got == 0 ? k_started : k_cannot_start;
}

} // namespace platform::posix

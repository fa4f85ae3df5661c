/*
 * Process-wide services: paths and the command line read from /proc, the current, temporary and
 * private run folders, signal settings, a memory reserve, and a way to exhaust memory on purpose.
 * It also finds a debugger and routes warnings and debug text. private_directory is the per-user
 * folder that lock files and sockets live in, and it is accepted only after its type, owner and
 * mode are checked.
 */
#include "platform/process.h"
#include "platform/crt.h"
#include "platform/debug_hooks.h"
#include "platform/environment.h"
#include "platform/files.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>

#include <limits.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::process {

std::string executable_path() {
  char buf[PATH_MAX];
  // readlink writes no terminator, so the byte count n sizes the string. The result is empty on
  // failure.
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return std::string();
  return std::string(buf, std::size_t(n));
}

std::string join_command_line(const std::vector<std::string>& arguments) {
  std::string line;
  for (const std::string& argument : arguments) {
    if (!line.empty()) line += ' ';
    // Only empty arguments and those with a space or tab get quotes, so {"a", "b c", ""} joins as
    // a "b c" "".
    if (argument.empty() || argument.find_first_of(" \t") != std::string::npos)
      line += '"' + argument + '"';
    else
      line += argument;
  }
  return line;
}

std::string command_line() {
  std::string bytes;
  if (!crt::read_binary_file("/proc/self/cmdline", bytes)) return std::string();
  std::vector<std::string> arguments;
  std::size_t start = 0;
  // Arguments are separated by NUL bytes, and a NUL ends the last one. Stopping at size keeps that
  // final NUL from adding an empty argument, so "x\0-v\0" gives {"x", "-v"}.
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\0', start);
    if (end == std::string::npos) end = bytes.size();
    arguments.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  return join_command_line(arguments);
}

std::string current_directory() {
  char buf[PATH_MAX];
  if (!::getcwd(buf, sizeof buf)) return std::string();
  return buf;
}

bool set_current_directory(const std::string& path) { return ::chdir(path.c_str()) == 0; }

std::string temp_directory() {
  const char* env = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. The trailing '/' lets callers append a name directly, as
  // private_directory does.
  std::string dir = (env && *env) ? env : "/tmp";
  if (dir.back() != '/') dir += '/';
  return dir;
}

bool private_directory(std::string* folder) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/')
    *folder = std::string(runtime) + "/gorvath";
  else
    *folder = temp_directory() + "gorvath-" + std::to_string(::getuid());
  ::mkdir(folder->c_str(), 0700);
  // Looked at, not followed: a link there is someone's way in.
  struct stat st {};
  // The result of mkdir is ignored, since an existing folder is fine; this lstat and the checks
  // after it decide.
  if (::lstat(folder->c_str(), &st) != 0) {
    files::set_last_error(files::error_from_errno(errno));
    return false;
  }
  // Refuses a non-folder (a link included), a folder owned by another user, or one with any group
  // or other permission bit set.
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077)) {
    files::set_last_error(files::error_access_denied);
    return false;
  }
  return true;
}

// With both signals ignored, writing past a file-size limit or to a closed pipe fails with an
// error instead of ending the process. The launcher restores the defaults for its child.
void keep_running_when_writes_fail() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, nullptr);
  ::sigaction(SIGPIPE, &ignore, nullptr);
}

unsigned page_size() {
  long n = ::sysconf(_SC_PAGESIZE);
  return n > 0 ? unsigned(n) : 0u;
}

namespace {
std::atomic<void*> g_kept_back{nullptr};
} // namespace

void keep_memory_back() {
  if (g_kept_back.load() != nullptr) return;
  // Only one 8 MiB block is ever kept: when two callers race, the loser of the exchange frees its
  // own block.
  void* block = std::malloc(std::size_t(8) << 20);
  void* none = nullptr;
  if (!g_kept_back.compare_exchange_strong(none, block)) std::free(block);
}

// exchange leaves null behind, so a second call frees nothing.
void give_back_kept_memory() { std::free(g_kept_back.exchange(nullptr)); }

bool use_up_memory() {
  std::uint64_t pages = 0;
  {
    // The first number is the address space's size in pages.
    std::ifstream statm("/proc/self/statm");
    if (!(statm >> pages) || page_size() == 0) return false;
  }
  rlimit limit{};
  if (::getrlimit(RLIMIT_AS, &limit) != 0) return false;
  const std::uint64_t held = pages * page_size();
  // Only ever lowers the soft limit, down to the current size; for example, 50000 pages of 4096
  // bytes gives 204800000 bytes. After that, further mapping fails.
  if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > held) {
    limit.rlim_cur = rlim_t(held);
    if (::setrlimit(RLIMIT_AS, &limit) != 0) return false;
  }
  // Each block holds the one taken before, so all stay reachable.
  static void* taken = nullptr;
  // Takes blocks of each size until malloc fails, halving from 1 MiB down to a pointer's size so
  // that even the smallest block can hold the link to the one before.
  for (std::size_t size = std::size_t(1) << 20; size >= sizeof(void*); size /= 2) {
    while (void* block = std::malloc(size)) {
      *static_cast<void**>(block) = taken;
      taken = block;
    }
  }
  return true;
}

bool debugger_present() {
  // An override of 0 or more decides the answer; a negative one falls back to the TracerPid line.
  const int forced = debugger_present_override();
  if (forced >= 0) return forced != 0;
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // Skips the 10 characters of "TracerPid:", and atoi passes over the spaces after them. A
    // nonzero pid means a tracer is attached.
    if (line.rfind("TracerPid:", 0) == 0) return std::atoi(line.c_str() + 10) != 0;
  }
  return false;
}

void debug_output(const std::string& text) {
  if (send_to_debug_output_hook(text)) return;
  if (environment::value(environment::Variable::debug_output)) std::fputs(text.c_str(), stderr);
}

void write_standard_error(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

namespace {
std::mutex g_warning_mutex;
std::function<void(const std::string&)> g_warning_handler;
} // namespace

void set_warning_handler(std::function<void(const std::string&)> handler) {
  std::lock_guard<std::mutex> lock(g_warning_mutex);
  g_warning_handler = std::move(handler);
}

// The handler is copied under the lock and called outside it, so it may itself call warn or
// set_warning_handler without deadlocking. The text always reaches stderr first.
void warn(const std::string& text) {
  std::function<void(const std::string&)> handler;
  {
    std::lock_guard<std::mutex> lock(g_warning_mutex);
    handler = g_warning_handler;
  }
  std::fprintf(stderr, "%s\n", text.c_str());
  if (handler) handler(text);
}

void debug_break() {
  // Traps only when a debugger is actually found, not when the override forces the answer.
  if (debugger_present() && debugger_present_override() < 0) std::raise(SIGTRAP);
}

} // namespace platform::process

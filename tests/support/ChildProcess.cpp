/*
 * Runs a program as a child process with its standard output on a pipe, and reads that output line
 * by line with timeouts. The constructor builds the environment and arguments, spawns the program,
 * and keeps the read end of the pipe. read_line buffers partial reads until it finds a newline.
 * wait reaps the child, killing it if it outlives the timeout, and caches the exit code. run_child
 * combines these to collect all output and then the exit code. ended_process_id yields the id of a
 * process that has already been reaped.
 */
#include "support/ChildProcess.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testsupport {

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::map<std::string, std::string>& env) {
  std::vector<std::string> environment;
  // Inherited variables whose names appear in env are dropped, so env replaces them.
  for (char** e = environ; *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    const std::string name = eq ? std::string(*e, std::size_t(eq - *e)) : std::string(*e);
    if (!env.count(name)) environment.push_back(*e);
  }
  for (const auto& [name, value] : env) {
    // An empty value leaves the name unset. With env {"DISPLAY": ""}, an inherited DISPLAY is
    // removed and no new one is added.
    if (!value.empty()) environment.push_back(name + "=" + value);
  }
  std::vector<char*> envp;
  // Pointers are taken only after environment stops growing, so they stay valid until the spawn.
  for (std::string& e : environment) envp.push_back(&e[0]);
  envp.push_back(nullptr);
  std::vector<std::string> arguments = {program};
  arguments.insert(arguments.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(&a[0]);
  argv.push_back(nullptr);

  int out[2];
  // Close-on-exec keeps the pipe out of the child. Only the dup2 below, which clears that flag on
  // descriptor 1, reaches it.
  if (::pipe2(out, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  pid_t pid = -1;
  // posix_spawn does not search PATH, so program must be a path to the file.
  if (::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0)
    pid_ = pid;
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  out_ = out[0];
}

ChildProcess::~ChildProcess() {
  // A timeout of 0 passes the deadline at once, so a child still running here is killed and
  // reaped.
  if (pid_ > 0 && !ended_) wait(0);
  if (out_ >= 0) ::close(out_);
}

bool ChildProcess::read_line(std::string* line, int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (true) {
    const std::size_t eol = buffered_.find('\n');
    // Lines already buffered are returned before any new read or any timeout check.
    if (eol != std::string::npos) {
      *line = buffered_.substr(0, eol);
      buffered_.erase(0, eol + 1);
      return true;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (out_ < 0 || left.count() <= 0) return false;
    pollfd p = {out_, POLLIN, 0};
    // poll waits only for what is left of the deadline, and a timeout or poll error returns false.
    if (::poll(&p, 1, int(left.count())) <= 0) return false;
    char chunk[512];
    const ssize_t n = ::read(out_, chunk, sizeof chunk);
    // At end of file, or on a read error, a last line without a newline is still returned once.
    if (n <= 0) {
      if (buffered_.empty()) return false;
      *line = buffered_;
      buffered_.clear();
      return true;
    }
    buffered_.append(chunk, std::size_t(n));
  }
}

int ChildProcess::wait(int timeout_ms) {
  if (pid_ <= 0) return -1;
  if (!ended_) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() >= deadline) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ended_ = true;
    // A child ended by a signal, including the SIGKILL above, gives -1.
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Later calls return the cached status without waiting again.
  return status_;
}

ChildResult run_child(const std::string& program, const std::vector<std::string>& args,
                      const std::map<std::string, std::string>& env) {
  ChildProcess child(program, args, env);
  ChildResult result;
  std::string line;
  while (child.read_line(&line)) result.output += line + "\n";
  result.exit_code = child.wait();
  return result;
}

int ended_process_id() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return int(child);
}

} // namespace testsupport

#pragma once
// Another program run by a test: its arguments, a few environment variables
// of its own, and its standard output read line by line.
#include <map>
#include <string>
#include <vector>

namespace testsupport {

class ChildProcess {
public:
  // Starts the program with the test's environment, changed by `env` (an
  // empty value removes the variable).
  ChildProcess(const std::string& program, const std::vector<std::string>& args,
               const std::map<std::string, std::string>& env = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  int pid() const { return pid_; }
  // The next line of output (without its line feed); false at the end of the
  // output or after the timeout.
  bool read_line(std::string* line, int timeout_ms = 10000);
  // Waits for the end: the exit code, or -1 when a signal or the timeout
  // ended it (it is then killed).
  int wait(int timeout_ms = 10000);

private:
  int pid_ = -1;
  int out_ = -1;
  std::string buffered_;
  bool ended_ = false;
  int status_ = -1;
};

// Runs a program to its end: its whole output and its exit code.
struct ChildResult {
  std::string output;
  int exit_code = -1;
};
ChildResult run_child(const std::string& program, const std::vector<std::string>& args,
                      const std::map<std::string, std::string>& env = {});

// A process that has ended: its id names no running process now.
int ended_process_id();

} // namespace testsupport

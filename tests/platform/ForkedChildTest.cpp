// Children forked without exec from a thread that ties them: they keep none
// of the process's close-on-exec descriptors, and end when it ends.
#include <gtest/gtest.h>

#include "platform/posix/forked_child.h"
#include "support/TempDir.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Report {
  int file_open = -1;
  int death_signal = -1;
};

// Forks a child that reports through a pipe without close-on-exec (as the
// library's own is) whether the file is still open there, and which signal
// its parent's end sends it.
Report fork_and_report(int file) {
  Report report;
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return report;
  const pid_t child = ::fork();
  if (child == 0) {
    Report seen;
    seen.file_open = ::fcntl(file, F_GETFD) >= 0 ? 1 : 0;
    int signal = 0;
    seen.death_signal = ::prctl(PR_GET_PDEATHSIG, &signal) == 0 ? signal : -1;
    (void)!::write(pipe_ends[1], &seen, sizeof seen);
    ::_exit(0);
  }
  ::close(pipe_ends[1]);
  if (child > 0) {
    if (::read(pipe_ends[0], &report, sizeof report) != ssize_t(sizeof report)) report = Report{};
    ::waitpid(child, nullptr, 0);
  }
  ::close(pipe_ends[0]);
  return report;
}

TEST(ForkedChild, OnlyAChildOfTheTyingThreadDropsTheProgramsFilesAndEndsWithIt) {
  testsupport::TempDir dir;
  dir.write("run.lock", "");
  const int file = ::open(dir.file("run.lock").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(file, 0);

  // Tied on the forking thread: the file is gone in the child, which is
  // killed with its parent. Tied on another thread: this fork is left alone.
  {
    const platform::posix::TiedChildren tied;
    const Report r = fork_and_report(file);
    EXPECT_EQ(r.file_open, 0);
    EXPECT_EQ(r.death_signal, SIGKILL);
  }
  {
    std::mutex m;
    std::condition_variable cv;
    bool armed = false, forked = false;
    std::thread other([&] {
      const platform::posix::TiedChildren tied;
      std::unique_lock<std::mutex> lock(m);
      armed = true;
      cv.notify_all();
      cv.wait(lock, [&] { return forked; });
    });
    {
      std::unique_lock<std::mutex> lock(m);
      cv.wait(lock, [&] { return armed; });
    }
    const Report r = fork_and_report(file);
    {
      std::lock_guard<std::mutex> lock(m);
      forked = true;
    }
    cv.notify_all();
    other.join();
    EXPECT_EQ(r.file_open, 1);
    EXPECT_EQ(r.death_signal, 0);
  }
  // Untied again.
  const Report after = fork_and_report(file);
  EXPECT_EQ(after.file_open, 1);
  EXPECT_EQ(after.death_signal, 0);
  ::close(file);
}

// 'Z' for a process that has ended and waits to be reaped, 0 for none.
char process_state(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t close = text.rfind(')');
  return close == std::string::npos || close + 2 >= text.size() ? 0 : text[close + 2];
}

// A process that forks a waiting child from a tied thread and then ends, as
// the game does when a signal ends it with a box up: the child goes too,
// whether its process exits or is killed.
TEST(ForkedChild, ATiedChildEndsWhenItsProcessEnds) {
  const struct {
    const char* how;
    bool killed;
  } ends[] = {{"exits", false}, {"is killed", true}};
  for (const auto& end : ends) {
    SCOPED_TRACE(std::string("the process ") + end.how);
    // `report` brings the child's number up; closing `go` tells its process to exit.
    int report[2], go[2];
    ASSERT_EQ(::pipe(report), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t middle = ::fork();
    ASSERT_GE(middle, 0);
    if (middle == 0) {
      ::close(report[0]);
      ::close(go[1]);
      const platform::posix::TiedChildren tied;
      const pid_t child = ::fork();
      if (child == 0) {
        const pid_t self = ::getpid();
        (void)!::write(report[1], &self, sizeof self);
        for (;;) ::pause();
      }
      // Only the child holds the report's end now: one that ends without a
      // word is an end of file above.
      ::close(report[1]);
      if (child < 0) ::_exit(2);
      char byte;
      while (::read(go[0], &byte, 1) < 0 && errno == EINTR) {
      }
      ::_exit(0);
    }
    ::close(report[1]);
    ::close(go[0]);
    pid_t child = 0;
    const bool reported = ::read(report[0], &child, sizeof child) == ssize_t(sizeof child);
    ::close(report[0]);
    // The child runs, tied, while its process lives; now that process ends.
    if (end.killed) ::kill(middle, SIGKILL);
    ::close(go[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(middle, &status, 0), middle);
    ASSERT_TRUE(reported) << "the child ended before its process did";
    if (end.killed) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    char state = process_state(child);
    while (state != 0 && state != 'Z' && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      state = process_state(child);
    }
    const bool ended = state == 0 || state == 'Z';
    if (!ended) ::kill(child, SIGKILL);
    EXPECT_TRUE(ended) << "the child outlived its process";
  }
}

} // namespace

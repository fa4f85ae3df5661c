#pragma once
// While it lives, no file grows past the given size in this process or in the
// programs it starts: a write beyond fails (EFBIG; the signal that would end
// the writer is ignored). A test of a copy that must stop then fails plainly
// if the copy goes on, instead of filling the disk.
#include <algorithm>
#include <csignal>

#include <sys/resource.h>

namespace testsupport {

class FileSizeLimit {
public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    rlimit limit = old_;
    limit.rlim_cur = std::min(bytes, old_.rlim_max);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
  rlimit old_ {};
  void (*old_handler_)(int) = nullptr;
};

} // namespace testsupport

#pragma once
// Children that a library forks without exec: SDL shows its message boxes
// under X11 from such a child, which gets a copy of every descriptor of the
// process, the run folder's lock and open saves among them, and which
// outlives the process when it ends by a signal. Internal to the platform.

namespace platform::posix {

// While one lives on a thread, a child forked from that thread is killed
// when this process ends (or ends at once if it already has) and closes
// every descriptor marked close-on-exec, as an exec would: the program opens
// all its files so, while the library's own pipe to its child is not.
// Forks from other threads are left as they are.
class TiedChildren {
public:
  TiedChildren();
  ~TiedChildren();
  TiedChildren(const TiedChildren&) = delete;
  TiedChildren& operator=(const TiedChildren&) = delete;
};

} // namespace platform::posix

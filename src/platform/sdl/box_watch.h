#pragma once
// What a box needs from the X server while SDL shows it from a child
// process and the thread that asked for it waits. Internal to the SDL
// backend.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace platform::sdl {

// From its making to its end, on a thread of its own with a connection of
// its own (both made before the box's child is forked, which must not
// inherit a connection being opened): finds the box's window, the new one
// titled `caption`, and
//  - without a window manager, which would do it, gives it the keyboard,
//    and gives the keyboard back to the window that had it once the box is
//    gone;
//  - once the session is asked to end (SIGTERM, say), also when the signal
//    came as the box was opening, closes it as a window manager's close
//    button would, so that the program goes on to its end.
// Does nothing where there is no X display.
class BoxWatch {
public:
  explicit BoxWatch(const std::string& caption);
  ~BoxWatch();
  BoxWatch(const BoxWatch&) = delete;
  BoxWatch& operator=(const BoxWatch&) = delete;

  // The connection and what was found through it.
  struct Display;

private:
  void watch();

  std::unique_ptr<Display> display_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  std::thread thread_;
};

} // namespace platform::sdl

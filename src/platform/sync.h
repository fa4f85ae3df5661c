#pragma once
// Locks and threads.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {

// A re-entrant lock: the owning thread may enter it again.
class CriticalSection {
public:
  CriticalSection() = default;
  ~CriticalSection() = default;
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;

  void enter() { mutex_.lock(); }
  bool try_enter() { return mutex_.try_lock(); }
  void leave() { mutex_.unlock(); }

private:
  std::recursive_mutex mutex_;
};

// Holds a critical section for its lifetime.
class CriticalSectionGuard {
public:
  explicit CriticalSectionGuard(CriticalSection& cs) : cs_(cs) { cs_.enter(); }
  ~CriticalSectionGuard() { cs_.leave(); }
  CriticalSectionGuard(const CriticalSectionGuard&) = delete;
  CriticalSectionGuard& operator=(const CriticalSectionGuard&) = delete;

private:
  CriticalSection& cs_;
};

// Runs a platform thread's body with what each platform thread holds while it
// runs: a signal stack, so its crashes are reported like the main thread's.
void run_platform_thread(std::function<void()> body);

// A joinable worker thread.
class Thread {
public:
  Thread() = default;
  explicit Thread(std::function<void()> body) : thread_(run_platform_thread, std::move(body)) {}
  ~Thread() { join(); }
  Thread(Thread&&) = default;
  Thread& operator=(Thread&& other) {
    join();
    thread_ = std::move(other.thread_);
    return *this;
  }

  bool running() const { return thread_.joinable(); }
  void join() {
    if (thread_.joinable()) thread_.join();
  }

private:
  std::thread thread_;
};

unsigned processor_count();

// The calling thread's number, as the system shows it.
std::uint32_t current_thread_id();
// Whether the caller is the thread the process started on: it owns the
// windows, their messages and the headless virtual clock.
bool is_main_thread();

} // namespace platform

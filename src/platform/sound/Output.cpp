/*
 * Keeps one audio output shared by reference count: the first acquire opens the driver named by
 * the current platform driver, later ones only count, and the last release closes it. When that
 * driver reports a device but fails to open, a silent sink is opened in its place, so acquire
 * still succeeds and catch-ups still advance the mixer. catch_up_output copies the driver pointer
 * under the output lock and calls it after the lock is released, so mixing never runs under that
 * lock.
 */
#include "platform/sound/Output.h"

#include "platform/driver.h"
#include "platform/posix/clock.h"


namespace platform::sound {

namespace {

// Stands in when no output opens: mixes and discards as real time passes, so
// sounds still end and their status still changes.
struct SilentSink {
  std::mutex mutex;
  std::int64_t start_ns = 0;
  std::uint64_t mixed = 0;
  std::vector<std::int16_t> scratch;
} g_silent;


bool silent_present() { return true; }

bool silent_open(Mixer&) {
  std::lock_guard<std::mutex> lock(g_silent.mutex);
  g_silent.start_ns = posix::monotonic_ns();
  g_silent.mixed = 0;
  g_silent.scratch.resize(std::size_t(max_block_frames) * 2);
  return true;
}

void silent_close() {}

// Renders every frame due since open at output_rate and discards it, in blocks of at most
// max_block_frames: 50 ms after open 2205 frames are due, mixed as 1024, 1024 and 157.
void silent_catch_up(Mixer& mixer) {
  std::lock_guard<std::mutex> lock(g_silent.mutex);
  const std::uint64_t due =
      std::uint64_t(posix::monotonic_ns() - g_silent.start_ns) * output_rate / 1000000000ULL;
  while (g_silent.mixed < due) {
    const std::size_t n =
        std::size_t(std::min<std::uint64_t>(due - g_silent.mixed, max_block_frames));
    mixer.fill();
    mixer.render(g_silent.scratch.data(), n);
    g_silent.mixed += n;
  }
}

const AudioOutputDriver silent_output = {"silent", silent_present, silent_open, silent_close,
                                         silent_catch_up};

struct OutputState {
  std::mutex mutex;
  int users = 0;
  const AudioOutputDriver* driver = nullptr;
} g_output;

const AudioOutputDriver& chosen_driver() {
  return *current_driver().audio;
}

} // namespace

bool acquire_output() {
  std::lock_guard<std::mutex> lock(g_output.mutex);
  if (g_output.users > 0) {
    ++g_output.users;
    return true;
  }
  const AudioOutputDriver& chosen = chosen_driver();
  // No device means sound is off: nothing opens and no user is counted.
  if (!chosen.present()) return false;
  g_output.driver = chosen.open(mixer()) ? &chosen : &silent_output;
  if (g_output.driver == &silent_output) silent_output.open(mixer());
  g_output.users = 1;
  return true;
}

void release_output() {
  std::lock_guard<std::mutex> lock(g_output.mutex);
  // Extra releases are ignored, so the count never drops below zero.
  if (g_output.users == 0) return;
  if (--g_output.users > 0) return;
  g_output.driver->close();
  g_output.driver = nullptr;
}

void catch_up_output() {
  const AudioOutputDriver* driver;
  {
    std::lock_guard<std::mutex> lock(g_output.mutex);
    driver = g_output.driver;
  }
  if (driver) driver->catch_up(mixer());
}

const AudioOutputDriver* output_driver() {
  std::lock_guard<std::mutex> lock(g_output.mutex);
  return g_output.driver;
}

} // namespace platform::sound

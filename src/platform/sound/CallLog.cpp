/*
 * Keeps one process-wide list of recorded call strings under a mutex; the sound side appends to it
 * while the headless side copies or empties it. When the list reaches its limit, the oldest half
 * is dropped before appending, so a long run keeps the most recent entries.
 */
#include "platform/sound/CallLog.h"

#include "platform/driver.h"
#include "platform/headless/audio.h"

#include <mutex>
#include <vector>

namespace platform::sound {

namespace {
// Enough for any test; a long headless run keeps the latest calls.
constexpr std::size_t log_limit = 100000;
std::mutex g_mutex;
std::vector<std::string> g_calls;
} // namespace

bool call_log_enabled() { return current_driver().records_music_calls; }

void log_call(std::string call) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_calls.size() >= log_limit) g_calls.erase(g_calls.begin(), g_calls.begin() + log_limit / 2);
  g_calls.push_back(std::move(call));
}

} // namespace platform::sound

namespace platform::headless {

std::vector<std::string> music_calls() {
  std::lock_guard<std::mutex> lock(sound::g_mutex);
  return sound::g_calls;
}

void clear_music_calls() {
  std::lock_guard<std::mutex> lock(sound::g_mutex);
  sound::g_calls.clear();
}

} // namespace platform::headless

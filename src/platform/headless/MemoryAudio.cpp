// The headless audio device: mixes into memory as the virtual clock advances
// or when a test pulls frames.
#include "platform/headless/audio.h"
#include "platform/headless/clock_control.h"
#include "platform/sound/Output.h"
#include "platform/time.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>

namespace platform::headless {

namespace {

constexpr std::size_t heard_limit = std::size_t(60) * sound::output_rate * 2;

struct Device {
  std::mutex mutex;
  std::atomic<bool> present{true};
  bool open = false;
  std::uint64_t start_ns = 0;
  std::uint64_t mixed = 0;
  // A ring once it holds the limit: the oldest sample is at heard_at. Status
  // queries catch up many times a second, so keeping a sample must not move
  // the others.
  std::vector<std::int16_t> heard;
  std::size_t heard_at = 0;
  std::vector<std::int16_t> block;
} g_device;

bool present() { return g_device.present.load(); }

bool open(sound::Mixer&) {
  std::lock_guard<std::mutex> lock(g_device.mutex);
  g_device.open = true;
  g_device.start_ns = virtual_clock_ns();
  g_device.mixed = 0;
  g_device.heard.clear();
  g_device.heard_at = 0;
  return true;
}

void close() {
  std::lock_guard<std::mutex> lock(g_device.mutex);
  g_device.open = false;
}

// Mixes frames in blocks, decoding ahead before each as a device thread would.
void mix_into(sound::Mixer& mixer, std::vector<std::int16_t>& out, std::size_t frames) {
  const std::size_t at = out.size();
  out.resize(at + frames * 2);
  for (std::size_t done = 0; done < frames;) {
    const std::size_t n = std::min<std::size_t>(frames - done, sound::max_block_frames);
    mixer.fill();
    mixer.render(out.data() + at + done * 2, n);
    done += n;
  }
}

// Appends to what was heard, over the oldest samples once the limit is held.
void keep_heard(const std::int16_t* samples, std::size_t n) {
  std::vector<std::int16_t>& heard = g_device.heard;
  if (heard.size() < heard_limit) {
    const std::size_t room = std::min(n, heard_limit - heard.size());
    heard.insert(heard.end(), samples, samples + room);
    samples += room;
    n -= room;
  }
  while (n > 0) {
    std::size_t& at = g_device.heard_at;
    const std::size_t run = std::min(n, heard_limit - at);
    std::copy(samples, samples + run, heard.begin() + std::ptrdiff_t(at));
    at = (at + run) % heard_limit;
    samples += run;
    n -= run;
  }
}

void catch_up_locked(sound::Mixer& mixer) {
  if (!g_device.open) return;
  const std::uint64_t now = virtual_clock_ns();
  if (now < g_device.start_ns) return;
  const std::uint64_t due = (now - g_device.start_ns) / 1000 * sound::output_rate / 1000000;
  if (due <= g_device.mixed) return;
  try {
    for (std::size_t left = std::size_t(due - g_device.mixed); left > 0;) {
      const std::size_t n = std::min<std::size_t>(left, sound::max_block_frames);
      g_device.block.clear();
      mix_into(mixer, g_device.block, n);
      keep_heard(g_device.block.data(), g_device.block.size());
      left -= n;
    }
  } catch (const std::bad_alloc&) {
    // Every sound call catches up first, a shutdown's after memory ran out
    // among them: what cannot be kept goes unheard, as on a device that
    // missed its turn, and the call goes on.
  }
  g_device.mixed = due;
}

void catch_up(sound::Mixer& mixer) {
  std::lock_guard<std::mutex> lock(g_device.mutex);
  catch_up_locked(mixer);
}

} // namespace

const sound::AudioOutputDriver memory_audio_output = {"memory", present, open, close, catch_up};

void set_audio_device_present(bool present) { g_device.present.store(present); }
bool audio_device_present() { return present(); }

std::vector<std::int16_t> pull_audio(std::size_t frames) {
  std::lock_guard<std::mutex> lock(g_device.mutex);
  sound::Mixer& mixer = sound::mixer();
  catch_up_locked(mixer);
  std::vector<std::int16_t> out;
  mix_into(mixer, out, frames);
  g_device.mixed += frames;
  return out;
}

std::vector<std::int16_t> take_heard_audio() {
  std::lock_guard<std::mutex> lock(g_device.mutex);
  catch_up_locked(sound::mixer());
  std::vector<std::int16_t>& heard = g_device.heard;
  std::rotate(heard.begin(), heard.begin() + std::ptrdiff_t(g_device.heard_at), heard.end());
  g_device.heard_at = 0;
  std::vector<std::int16_t> out;
  out.swap(heard);
  return out;
}

std::vector<AudioVoice> audio_voices() {
  sound::catch_up_output();
  return sound::mixer().voices();
}

} // namespace platform::headless

#include "platform/sound/Mixer.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace platform::sound {

Mixer::Mixer() : acc_(std::size_t(max_block_frames) * 2) {}

void Mixer::add(std::shared_ptr<Voice> voice) {
  std::lock_guard<std::mutex> guard(mutex_);
  voices_.push_back(std::move(voice));
}

void Mixer::remove(const Voice* voice) {
  std::shared_ptr<Voice> last_ref; // freed after the lock is let go
  std::lock_guard<std::mutex> guard(mutex_);
  auto it = std::find_if(voices_.begin(), voices_.end(),
                         [voice](const std::shared_ptr<Voice>& v) { return v.get() == voice; });
  if (it == voices_.end()) return;
  last_ref = std::move(*it);
  voices_.erase(it);
}

void Mixer::render(std::int16_t* out, std::size_t frames) {
  std::lock_guard<std::mutex> guard(mutex_);
  const float last_gain = float(wave_out_.load()) / 65535.0f;
  while (frames > 0) {
    const int n = int(std::min<std::size_t>(frames, max_block_frames));
    std::fill(acc_.begin(), acc_.begin() + 2 * n, 0.0f);
    for (const std::shared_ptr<Voice>& v : voices_) v->mix(acc_.data(), n);
    for (int i = 0; i < 2 * n; ++i) {
      const float x = std::clamp(acc_[i] * last_gain, -32768.0f, 32767.0f);
      out[i] = std::int16_t(std::lrint(x));
    }
    out += 2 * n;
    frames -= std::size_t(n);
  }
}

void Mixer::fill() {
  // Called as each output mixes: on SDL's thread of its own, which a throw
  // would end the process from, and on the main thread as sound calls catch
  // up. With no memory left the voices play what they hold; the next fill
  // decodes on.
  try {
    std::vector<std::shared_ptr<Voice>> all;
    {
      std::lock_guard<std::mutex> guard(mutex_);
      all = voices_;
    }
    for (const std::shared_ptr<Voice>& v : all) v->fill(mutex_);
  } catch (const std::bad_alloc&) {
  }
}

std::vector<VoiceState> Mixer::voices() {
  std::lock_guard<std::mutex> guard(mutex_);
  std::vector<VoiceState> out;
  for (const std::shared_ptr<Voice>& v : voices_) out.push_back(v->describe());
  return out;
}

Mixer& mixer() {
  static Mixer* m = new Mixer; // outlives every static that may still release voices
  return *m;
}

} // namespace platform::sound

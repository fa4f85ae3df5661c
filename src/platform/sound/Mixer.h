#pragma once
// The one mixer of the process: every playing voice, resampled and summed
// into 44100 Hz stereo 16-bit with saturation, the wave-out volume last.
// The voices sit behind one lock; the output device's thread only renders.
#include "platform/sound/Voice.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::sound {

class Mixer {
public:
  Mixer();

  std::mutex& lock() { return mutex_; }
  void add(std::shared_ptr<Voice> voice);
  void remove(const Voice* voice);

  // Renders frames into out (interleaved stereo). Never allocates or waits
  // on anything but the lock.
  void render(std::int16_t* out, std::size_t frames);
  // Decodes ahead for every ring voice; never called from render. Memory
  // that runs out stops it until the next call, and is not thrown.
  void fill();

  std::vector<VoiceState> voices();

  std::uint16_t wave_out() const { return wave_out_.load(); }
  void set_wave_out(std::uint16_t value) { wave_out_.store(value); }

private:
  std::mutex mutex_;
  std::vector<std::shared_ptr<Voice>> voices_;
  std::vector<float> acc_;
  std::atomic<std::uint16_t> wave_out_{65535};
};

Mixer& mixer();

} // namespace platform::sound

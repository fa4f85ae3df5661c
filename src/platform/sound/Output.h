#pragma once
// Where the mixer's output goes: one audio-output driver chosen at the first
// open (the memory device when headless, SDL otherwise; a silent sink when
// the chosen one opens nothing). Shared by every sound library of the process.
#include "platform/sound/Mixer.h"

namespace platform::sound {

struct AudioOutputDriver {
  const char* name;
  // Whether there is a device at all (none means sound is off).
  bool (*present)();
  // Starts taking the mixer's output; false when no output opens.
  bool (*open)(Mixer& mixer);
  void (*close)();
  // Mixes what the driver's clock says is due (drivers whose device pulls by
  // itself do nothing).
  void (*catch_up)(Mixer& mixer);
};

// Opens the output for one more user; false when there is no device.
bool acquire_output();
void release_output();
// Call on entry to every sound call, so what is heard and what the calls
// answer follow one clock.
void catch_up_output();
// The driver in use, or null while nothing is open.
const AudioOutputDriver* output_driver();

} // namespace platform::sound

namespace platform::headless {
extern const sound::AudioOutputDriver memory_audio_output;
} // namespace platform::headless

namespace platform::sdl {
extern const sound::AudioOutputDriver sdl_audio_output;
} // namespace platform::sdl

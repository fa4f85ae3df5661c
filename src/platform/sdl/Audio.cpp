// Audio through SDL: the device opens with the first sound user and mixes in
// SDL's callback, which only renders the mixer under its lock; decoding ahead
// runs on a thread of its own.
#include "platform/process.h"
#include "platform/sdl/windows.h"
#include "platform/sound/Output.h"
#include "platform/sync.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace platform::sdl {

namespace {

struct Audio {
  SDL_AudioDeviceID device = 0;
  std::thread feeder;
  std::atomic<bool> stopping{false};
} g_audio;

void SDLCALL render(void* user, Uint8* stream, int len) {
  static_cast<sound::Mixer*>(user)->render(reinterpret_cast<std::int16_t*>(stream),
                                           std::size_t(len) / 4);
}

bool present() { return true; }

bool open(sound::Mixer& mixer) {
  prepare_sdl();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    process::debug_output(std::string("Sound: no audio output: ") + SDL_GetError() + "\n");
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = int(sound::output_rate);
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = render;
  want.userdata = &mixer;
  SDL_AudioSpec have{};
  g_audio.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (g_audio.device == 0) {
    process::debug_output(std::string("Sound: no audio output: ") + SDL_GetError() + "\n");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  mixer.fill();
  g_audio.stopping = false;
  // A platform thread, so a crash on it is reported like any other.
  g_audio.feeder = std::thread(run_platform_thread, [&mixer] {
    while (!g_audio.stopping.load()) {
      mixer.fill();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  SDL_PauseAudioDevice(g_audio.device, 0);
  return true;
}

void close() {
  g_audio.stopping = true;
  if (g_audio.feeder.joinable()) g_audio.feeder.join();
  SDL_CloseAudioDevice(g_audio.device);
  g_audio.device = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void catch_up(sound::Mixer&) {}

} // namespace

const sound::AudioOutputDriver sdl_audio_output = {"sdl", present, open, close, catch_up};

} // namespace platform::sdl

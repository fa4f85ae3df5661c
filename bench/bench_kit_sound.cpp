// Sound effects: 100 one-second stereo 44.1 kHz sounds loaded from the decode
// cache (goal: 50 ms or less for all), and one instance taken, played and
// released (goal: 5 us or less).

#include <benchmark/benchmark.h>

#include "framework/sound/DSoundManager.h"
#include "framework/sound/SoundInstance.h"
#include "platform/backend.h"
#include "platform/files.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kSounds = 100;
constexpr std::uint32_t kRate = 44100;

// Appends the low `bytes` bytes of v, least significant first, as the RIFF fields below need; for
// example, Put(out, 0x0102, 2) appends 0x02 then 0x01.
void Put(std::string& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out += char((v >> (8 * i)) & 0xFF);
}

struct World {
  std::string folder;
  int window = 0;

  World() {
    platform::set_backend(platform::Backend::headless);
    char templ[] = "/tmp/gorvath-bench-XXXXXX";
    folder = ::mkdtemp(templ);
    // The relative paths used here and by LoadSound resolve inside the fresh folder.
    if (::chdir(folder.c_str()) != 0) std::abort();
    std::system("mkdir -p snd cached/snd");
    std::string pcm;
    // One second of 16-bit stereo: each sample is written twice, for left and right, giving 44,100
    // x 4 = 176,400 bytes, the size checked after loading.
    for (std::uint32_t i = 0; i < kRate; ++i) {
      const auto s = std::uint16_t(std::int16_t(8000 * std::sin(i * 0.0628)));
      Put(pcm, s, 2);
      Put(pcm, s, 2);
    }
    // Cache files as a decode leaves them, each naming a source that exists.
    for (int n = 0; n < kSounds; ++n) {
      const std::string source = "snd\\s" + std::to_string(n) + ".ogg";
      std::ofstream("snd/s" + std::to_string(n) + ".ogg") << "source";
      // The source's write time goes into the dep chunk as two 32-bit halves, low half first.
      const std::uint64_t time = platform::files::last_write_time(source.c_str());
      std::string file = "RIFF";
      // The RIFF size counts everything after this field: 4 for WAVE, 24 for the fmt chunk, 8 +
      // source.size() + 10 for dep, and 8 + pcm.size() for data, which is 54 + source.size() +
      // pcm.size().
      Put(file, std::uint32_t(54 + source.size() + pcm.size()), 4);
      file += "WAVEfmt ";
      // PCM format 1, 2 channels, 44,100 Hz, 176,400 bytes per second, 4-byte frames and 16 bits
      // per sample.
      Put(file, 16, 4);
      Put(file, 1, 2);
      Put(file, 2, 2);
      Put(file, kRate, 4);
      Put(file, kRate * 4, 4);
      Put(file, 4, 2);
      Put(file, 16, 2);
      file += "dep ";
      // The dep body is a 2-byte name length, the name, and the 8-byte time.
      Put(file, std::uint32_t(source.size() + 10), 4);
      Put(file, std::uint32_t(source.size()), 2);
      file += source;
      Put(file, std::uint32_t(time), 4);
      Put(file, std::uint32_t(time >> 32), 4);
      file += "data";
      Put(file, std::uint32_t(pcm.size()), 4);
      file += pcm;
      std::ofstream("cached/snd/s" + std::to_string(n) + ".wav", std::ios::binary) << file;
    }
  }

  ~World() { std::system(("rm -rf " + folder).c_str()); }
};

World& world() {
  static World w;
  return w;
}

void BM_LoadHundredCachedSounds(benchmark::State& state) {
  World& w = world();
  Kit::DSoundManager manager(&w.window, false);
  for (auto _ : state) {
    for (int n = 0; n < kSounds; ++n) {
      if (!manager.LoadSound(unsigned(n), "snd/s" + std::to_string(n))) std::abort();
    }
  }
  // The last sound's recorded size must equal the data chunk written above, 176,400 bytes.
  if (manager.mSourceDataSizes[kSounds - 1] != kRate * 4) std::abort();
}
BENCHMARK(BM_LoadHundredCachedSounds)->Unit(benchmark::kMillisecond);

void BM_InstancePlayRelease(benchmark::State& state) {
  World& w = world();
  Kit::DSoundManager manager(&w.window, false);
  // The sound is loaded once, outside the loop, so only getting, playing and releasing an instance
  // is timed.
  if (!manager.LoadSound(0, "snd/s0")) std::abort();
  for (auto _ : state) {
    Kit::SoundInstance* instance = manager.GetSoundInstance(0);
    if (!instance || !instance->Play(false, false)) std::abort();
    instance->Release();
  }
}
BENCHMARK(BM_InstancePlayRelease)->Unit(benchmark::kMicrosecond);

} // namespace

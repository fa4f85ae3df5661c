// The mixer on one core: 32 voices of mixed formats and rates with volume and
// pan, with and without one looping Ogg Vorbis stream, per second of output
// (goal: 20 ms or less); decoding ahead, as a multiple of real time (goal:
// 20 or more); and a headless status query after a minute of play.

#include <benchmark/benchmark.h>

#include "platform/backend.h"
#include "platform/dsound.h"
#include "platform/headless/audio.h"
#include "platform/headless/clock_control.h"
#include "platform/music.h"
#include "platform/process.h"
#include "platform/sound/Decoder.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace platform;

// Length of each generated music file, passed to the fixture tool as "--seconds 10.000000" through
// std::to_string.
constexpr double stream_seconds = 10.0;

// Generates an Ogg file and an MP3 file of stream_seconds in a fresh temporary folder, opens a
// headless DirectSound object and holds the buffers made by start_voices. The destructor releases
// those buffers and deletes the folder.
struct World {
  std::string folder;
  std::string ogg;
  std::string mp3;
  dsound::DirectSound* ds = nullptr;
  std::vector<dsound::DirectSoundBuffer*> voices;

  World() {
    set_backend(Backend::headless);
    char templ[] = "/tmp/gorvath-bench-XXXXXX";
    // mkdtemp replaces the X's in templ with a unique name and creates that folder.
    folder = ::mkdtemp(templ);
    ogg = folder + "/music.ogg";
    mp3 = folder + "/music.mp3";
    // The fixture tool is looked for in the running executable's directory.
    const std::string tool =
        (std::filesystem::path(platform::process::executable_path()).parent_path() /
         SOUND_FIXTURE_TOOL)
            .string();
    const std::string seconds = " --seconds " + std::to_string(stream_seconds);
    // If either file fails to generate, the process aborts.
    if (std::system((tool + " ogg " + ogg + seconds).c_str()) != 0 ||
        std::system((tool + " mp3 " + mp3 + seconds).c_str()) != 0)
      std::abort();
    const auto create = proc_cast<dsound::DirectSoundCreateProc>(
        find_export(dsound::dsound_exports(), "DirectSoundCreate"));
    create(nullptr, &ds, nullptr);
  }

  ~World() {
    for (auto* v : voices) v->Release();
    ds->Release();
    std::system(("rm -rf " + folder).c_str());
  }

  // 32 looping buffers: every channel count and sample size, rates from
  // 8000 to 48000 Hz, volumes and pans spread over their ranges.
  void start_voices() {
    const std::uint32_t rates[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000, 37800};
    for (int i = 0; i < 32; ++i) {
      dsound::WaveFormat f;
      // Channels alternate 1, 2 and sample size runs 16, 16, 8, 8, so every four voices cover all
      // four combinations. Rates repeat every eight voices; for example, voice 5 is stereo 16-bit
      // at 44100 Hz.
      f.channels = std::uint16_t(1 + i % 2);
      f.bits_per_sample = std::uint16_t(i % 4 < 2 ? 16 : 8);
      f.samples_per_sec = rates[i % 8];
      f.block_align = std::uint16_t(f.channels * f.bits_per_sample / 8);
      f.avg_bytes_per_sec = f.samples_per_sec * f.block_align;
      dsound::BufferDesc desc;
      desc.flags = 0x80EA;
      // Each buffer holds a third of a second, rounded down to whole frames. Voice 5 gets 176400 /
      // 3 = 58800 bytes, and voice 2 (mono, 8-bit, 16000 Hz) gets 5333.
      desc.buffer_bytes = f.avg_bytes_per_sec / 3 / f.block_align * f.block_align;
      desc.format = &f;
      dsound::DirectSoundBuffer* b = nullptr;
      ds->CreateSoundBuffer(&desc, &b);
      void* p = nullptr;
      std::uint32_t n = 0;
      // DSBLOCK_ENTIREBUFFER locks the whole buffer whatever offset and size are passed.
      b->Lock(0, 0, &p, &n, nullptr, nullptr, dsound::DSBLOCK_ENTIREBUFFER);
      for (std::uint32_t k = 0; k < n; ++k) static_cast<std::uint8_t*>(p)[k] = std::uint8_t(k * 37);
      b->Unlock(p, n, nullptr, 0);
      // Volume runs in hundredths of a decibel from 0 down to -2999; for example, voice 31 gets
      // -(3007) % 3000 = -7. Pan runs from -10000 (voice 0, full left) to 9999.
      b->SetVolume(-(i * 97) % 3000);
      b->SetPan((i * 613) % 20000 - 10000);
      b->Play(0, 0, dsound::DSBPLAY_LOOPING);
      voices.push_back(b);
    }
  }
};

// One World per process, built on first use, so the files are generated once and shared by every
// benchmark in this file.
World& world() {
  static World w;
  return w;
}

void BM_Mix32Voices(benchmark::State& state, bool with_stream) {
  World& w = world();
  // Each run adds 32 fresh voices and releases them at the end, so the next run starts with none.
  w.start_voices();
  music::bass::Handle stream = 0;
  const auto free =
      proc_cast<music::bass::BASS_FreeProc>(find_export(music::bass_exports(), "BASS_Free"));
  if (with_stream) {
    proc_cast<music::bass::BASS_InitProc>(find_export(music::bass_exports(), "BASS_Init"))(
        1, 44100, 0, nullptr, nullptr);
    stream = proc_cast<music::bass::BASS_StreamCreateFileProc>(
        find_export(music::bass_exports(), "BASS_StreamCreateFile"))(0, w.ogg.c_str(), 0, 0, 4);
    proc_cast<music::bass::BASS_StreamPlayProc>(
        find_export(music::bass_exports(), "BASS_StreamPlay"))(stream, 1, 4);
  }
  for (auto _ : state) {
    // Each iteration pulls one second of output at 44100 Hz.
    std::vector<std::int16_t> second = headless::pull_audio(44100);
    benchmark::DoNotOptimize(second.data());
  }
  // Read before the buffers are released below.
  state.counters["voices"] = double(headless::audio_voices().size());
  for (auto* v : w.voices) v->Release();
  w.voices.clear();
  if (with_stream) free();
}

void BM_DecodeAhead(benchmark::State& state, bool mp3) {
  World& w = world();
  double audio_seconds = 0;
  std::vector<std::uint8_t> chunk(4096 * 4);
  for (auto _ : state) {
    std::string error;
    // Each iteration opens a fresh decoder, so the whole file is decoded from its start.
    auto decoder = sound::open_decoder(mp3 ? w.mp3 : w.ogg, &error);
    long frames = 0;
    // Reads 4096 frames at a time into 16384 bytes, four bytes per frame, and stops once read
    // returns 0 or less.
    for (long got; (got = decoder->read(chunk.data(), 4096)) > 0;) frames += got;
    audio_seconds += double(frames) / decoder->rate();
  }
  // Reported as a rate, seconds of audio over seconds of run time: decoding the 10 s file in 0.4 s
  // reports 25.
  state.counters["x_real_time"] = benchmark::Counter(audio_seconds, benchmark::Counter::kIsRate);
}

// What a status query costs once more than a minute has been heard: the
// device catches up the few frames due and keeps them.
void BM_StatusQueryAfterAMinute(benchmark::State& state) {
  World& w = world();
  w.start_voices();
  // Moves the clock past a minute before timing. Each iteration then adds 1 ms, so every query has
  // a little new time to catch up.
  headless::advance_virtual_clock_ms(61 * 1000);
  std::uint32_t status = 0;
  for (auto _ : state) {
    headless::advance_virtual_clock_ms(1);
    w.voices.front()->GetStatus(&status);
    benchmark::DoNotOptimize(status);
  }
  for (auto* v : w.voices) v->Release();
  w.voices.clear();
}

BENCHMARK_CAPTURE(BM_Mix32Voices, one_second, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Mix32Voices, one_second_with_ogg_stream, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodeAhead, ogg, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodeAhead, mp3, true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatusQueryAfterAMinute)->Unit(benchmark::kMicrosecond);

} // namespace

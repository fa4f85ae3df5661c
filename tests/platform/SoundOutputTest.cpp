// The sound outputs once memory has run out. Every sound call catches its
// output up first, so the calls of a shutdown after a memory failure (the
// music stopped) mix too; SDL's device decodes ahead on a thread of its own.
// Each runs in a process of its own whose memory is then used up: it ends
// with 0 when nothing was thrown out of the mixing, 2 when the output is not
// the one meant, 3 when nothing played on.
#include <gtest/gtest.h>

#include "platform/backend.h"
#include "platform/headless/clock_control.h"
#include "platform/process.h"
#include "platform/sound/Output.h"
#include "support/SystemAllocator.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace {

namespace sound = platform::sound;

// Five seconds of a steady level, playing.
std::shared_ptr<sound::PcmVoice> playing_voice() {
  auto data = std::make_shared<sound::SampleData>();
  data->bytes.assign(std::size_t(5) * sound::output_rate * 4, 0x10);
  auto voice = std::make_shared<sound::PcmVoice>(data);
  voice->playing = true;
  return voice;
}

// Opens the output on the backend (SDL with that audio driver, or headless
// for null) and answers whether it is the one meant.
bool open_output(const char* sdl_audio_driver, const char* output) {
  if (sdl_audio_driver != nullptr) {
    ::setenv("SDL_AUDIODRIVER", sdl_audio_driver, 1);
    platform::set_backend(platform::Backend::sdl);
  }
  return sound::acquire_output() && std::strcmp(sound::output_driver()->name, output) == 0;
}

TEST(SoundOutputDeathTest, ACatchUpAfterMemoryRanOutThrowsNothing) {
  if (!testsupport::system_allocator)
    GTEST_SKIP() << "the sanitizer's allocator ends the process itself";
  // A new process: SDL and the mixer start as in a program.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    const char* output;
    const char* sdl_audio_driver;
    std::function<void()> let_time_pass;
  } cases[] = {
      {"memory", nullptr, [] { platform::headless::advance_virtual_clock_ms(30000); }},
      // SDL with no device it can open mixes into nothing as real time passes.
      {"silent", "no-such-driver",
       [] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); }},
  };
  for (const auto& c : cases) {
    EXPECT_EXIT(
        {
          if (!open_output(c.sdl_audio_driver, c.output)) std::_Exit(2);
          sound::mixer().add(playing_voice());
          platform::process::use_up_memory();
          c.let_time_pass();
          sound::catch_up_output();
          // Not ended in order: that needs memory.
          std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "")
        << c.output;
  }
}

std::uint32_t position_of(const sound::PcmVoice& voice) {
  std::lock_guard<std::mutex> lock(sound::mixer().lock());
  return voice.position();
}

// SDL's device plays a second on after memory ran out, while its thread went
// on decoding ahead every 10 ms. That thread copies the list of voices each
// time: one voice more needs memory it never held before.
TEST(SoundOutputDeathTest, SdlsDevicePlaysOnAfterMemoryRanOut) {
  if (!testsupport::system_allocator)
    GTEST_SKIP() << "the sanitizer's allocator ends the process itself";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The process starts with the environment: one allocator arena for every
  // thread, so that SDL's thread meets the memory that ran out and has no
  // room of its own.
  const char* tunables = std::getenv("GLIBC_TUNABLES");
  const std::string kept = tunables != nullptr ? tunables : "";
  ::setenv("GLIBC_TUNABLES", "glibc.malloc.arena_max=1", 1);
  EXPECT_EXIT(
      {
        if (!open_output("dummy", "sdl")) std::_Exit(2);
        // Three, so that the mixer's list has room for a fourth.
        for (int i = 0; i < 3; ++i) sound::mixer().add(playing_voice());
        const std::shared_ptr<sound::PcmVoice> fourth = playing_voice();
        platform::process::use_up_memory();
        sound::mixer().add(fourth);
        const std::uint32_t from = position_of(*fourth);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (position_of(*fourth) < from + sound::output_rate) {
          if (std::chrono::steady_clock::now() > deadline) std::_Exit(3);
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  if (tunables != nullptr)
    ::setenv("GLIBC_TUNABLES", kept.c_str(), 1);
  else
    ::unsetenv("GLIBC_TUNABLES");
}

} // namespace

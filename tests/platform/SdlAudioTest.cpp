/*
 * Drives the DirectSound exports on the SDL backend end to end. Environment variables point SDL's
 * disk driver at a temporary file. A mono 16-bit buffer holding a sine tone is created, filled
 * through Lock and Unlock, and played until its status drops to zero. After both objects are
 * released, the stereo samples SDL wrote are checked for the tone's level, its pitch and matching
 * channels. The backend goes back to headless before the file is read, so later tests are not left
 * on SDL.
 */
#include <gtest/gtest.h>

#include "platform/backend.h"
#include "platform/dsound.h"
#include "support/SoundFiles.h"
#include "support/TempDir.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

using namespace platform;
using namespace platform::dsound;

namespace {

// A real SDL audio device: SDL's disk driver writes what the callback mixed
// into a file, where the tone must be found at its level and pitch.
TEST(SdlAudio, ATonePlayedThroughTheDeviceIsInTheFileSdlWrites) {
  testsupport::TempDir dir;
  const std::string file = dir.file("heard.raw");
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  // The variables are set before the backend switches, so the device that DirectSoundCreate opens
  // picks up the disk driver and its file.
  set_backend(Backend::sdl);

  const auto create =
      proc_cast<DirectSoundCreateProc>(find_export(dsound_exports(), "DirectSoundCreate"));
  DirectSound* ds = nullptr;
  ASSERT_EQ(create(nullptr, &ds, nullptr), DS_OK);
  const std::vector<std::int16_t> tone = testsupport::sine(1, 44100, 1000, 0.5, 0.3);
  WaveFormat f;
  f.channels = 1;
  f.bits_per_sample = 16;
  f.samples_per_sec = 44100;
  f.block_align = 2;
  f.avg_bytes_per_sec = 88200;
  BufferDesc desc;
  desc.flags = 0x80EA;
  // Each mono 16-bit sample takes two bytes, so the buffer holds exactly the tone.
  desc.buffer_bytes = std::uint32_t(tone.size() * 2);
  desc.format = &f;
  DirectSoundBuffer* b = nullptr;
  ASSERT_EQ(ds->CreateSoundBuffer(&desc, &b), DS_OK);
  void* p = nullptr;
  std::uint32_t n = 0;
  ASSERT_EQ(b->Lock(0, 0, &p, &n, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
  std::memcpy(p, tone.data(), n);
  b->Unlock(p, n, nullptr, 0);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);

  // Polls every 20 ms until the buffer reports a status of zero, and gives up after ten seconds,
  // so a stuck buffer fails the expectation below instead of hanging the test.
  std::uint32_t status = DSBSTATUS_PLAYING;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (status != 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    b->GetStatus(&status);
  }
  EXPECT_EQ(status, 0u);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  b->Release();
  ds->Release(); // closes the device and its file
  set_backend(Backend::headless);

  const std::string raw = dir.read("heard.raw");
  // The disk driver's file is read as interleaved 16-bit stereo, and a trailing odd byte is
  // dropped.
  std::vector<std::int16_t> stereo(raw.size() / 2);
  std::memcpy(stereo.data(), raw.data(), stereo.size() * 2);
  const std::vector<double> left = testsupport::channel(stereo, 0);
  std::size_t first = 0;
  while (first < left.size() && std::fabs(left[first]) < 1000) ++first;
  ASSERT_LT(first + 11025, left.size()) << "no tone in " << raw.size() << " bytes";
  // The measured window runs from 2205 to 11025 samples after the onset, which is 50 to 250 ms at
  // 44100 Hz, away from the tone's start.
  const std::vector<double> middle(left.begin() + long(first) + 2205,
                                   left.begin() + long(first) + 11025);
  // A sine at half of full scale has an RMS of 0.5 × 32767 / √2, about 11585, and a 1000 Hz tone
  // crosses zero 2000 times a second.
  EXPECT_NEAR(testsupport::rms(middle), 0.5 * 32767 / M_SQRT2, 200);
  EXPECT_NEAR(testsupport::crossings_per_second(middle), 2000, 40);
  // The mono source must reach both channels identically over the same quarter second.
  EXPECT_EQ(testsupport::channel(stereo, 1, first, 11025),
            testsupport::channel(stereo, 0, first, 11025));
}

} // namespace

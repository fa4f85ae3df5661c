/*
 * Tests for the DirectSound interface returned by the DirectSoundCreate export, played through a
 * headless mixer that the tests pull interleaved stereo frames from. The fixture creates one
 * device per test, builds static buffers from 16-bit sample lists and releases every buffer it
 * recorded, then the device, in TearDown. Each test sets buffer state (volume, pan, frequency,
 * position, play flags), then reads either pulled frames, the virtual clock's heard audio or the
 * buffer's status. Fault injection and the device-present switch are process-wide, so SetUp and
 * TearDown reset them around every test.
 */
#include <gtest/gtest.h>

#include "platform/dsound.h"
#include "platform/headless/clock_control.h"
#include "platform/headless/faults.h"
#include "platform/headless/audio.h"
#include "platform/headless/modules_control.h"
#include "platform/time.h"
#include "support/SoundFiles.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

using namespace platform;
using namespace platform::dsound;
using testsupport::channel;

namespace {

class DirectSoundTest : public ::testing::Test {
protected:
  // Exports, the device switch, injected faults and the wave-out volume are all reset first, so a
  // test that removed the module or left a fault armed cannot make this creation fail.
  void SetUp() override {
    headless::restore_exports();
    headless::set_audio_device_present(true);
    faults::clear();
    set_wave_out_volume(65535);
    create_ = proc_cast<DirectSoundCreateProc>(find_export(dsound_exports(), "DirectSoundCreate"));
    ASSERT_NE(create_, nullptr);
    ASSERT_EQ(create_(nullptr, &ds_, nullptr), DS_OK);
  }
  void TearDown() override {
    // Buffers are released before the device that made them; duplicates and primary buffers are
    // pushed onto buffers_ by the tests so they are released here too.
    for (DirectSoundBuffer* b : buffers_) b->Release();
    if (ds_) ds_->Release();
    faults::clear();
    set_wave_out_volume(65535); // process-wide: the next test starts as a process does
  }

  static WaveFormat format(int channels, int bits, std::uint32_t rate) {
    WaveFormat f;
    f.channels = std::uint16_t(channels);
    f.bits_per_sample = std::uint16_t(bits);
    f.samples_per_sec = rate;
    // Bytes per frame and per second follow from the other fields: 2 channels of 16 bits give
    // block_align 4 and 44100 × 4 = 176400 bytes a second.
    f.block_align = std::uint16_t(channels * bits / 8);
    f.avg_bytes_per_sec = rate * f.block_align;
    return f;
  }

  // A static buffer holding the samples (16-bit values, stored as 8-bit when asked).
  DirectSoundBuffer* buffer(int channels, int bits, std::uint32_t rate,
                            const std::vector<std::int16_t>& samples) {
    const WaveFormat f = format(channels, bits, rate);
    BufferDesc desc;
    desc.flags = 0x80EA;
    // The sample list holds every channel's samples, so a stereo 8-bit list of 200 values makes a
    // 200-byte buffer.
    desc.buffer_bytes = std::uint32_t(samples.size() * std::size_t(bits / 8));
    desc.format = &f;
    DirectSoundBuffer* b = nullptr;
    EXPECT_EQ(ds_->CreateSoundBuffer(&desc, &b), DS_OK);
    if (!b) return nullptr;
    void* p = nullptr;
    std::uint32_t n = 0;
    EXPECT_EQ(b->Lock(0, 0, &p, &n, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
    auto* bytes = static_cast<std::uint8_t*>(p);
    for (std::size_t i = 0; i < samples.size(); ++i) {
      // 8-bit PCM is unsigned: the high byte is shifted up by 128, so 16384 is stored as 192 and
      // -8192 as 96.
      if (bits == 8)
        bytes[i] = std::uint8_t((samples[i] >> 8) + 128);
      else
        std::memcpy(bytes + 2 * i, &samples[i], 2);
    }
    EXPECT_EQ(b->Unlock(p, n, nullptr, 0), DS_OK);
    // Recorded only after a successful creation, since TearDown releases every entry.
    buffers_.push_back(b);
    return b;
  }

  DirectSoundBuffer* constant(std::int16_t value, std::size_t frames, std::uint32_t rate = 44100) {
    return buffer(1, 16, rate, std::vector<std::int16_t>(frames, value));
  }

  static std::uint32_t status(DirectSoundBuffer* b) {
    std::uint32_t s = 0;
    EXPECT_EQ(b->GetStatus(&s), DS_OK);
    return s;
  }

  DirectSoundCreateProc create_ = nullptr;
  DirectSound* ds_ = nullptr;
  std::vector<DirectSoundBuffer*> buffers_;
};

TEST_F(DirectSoundTest, VolumeIsHundredthsOfADecibelAndClamped) {
  struct Case {
    std::int32_t set;
    std::int32_t kept;
    double gain;
  };
  // Volume is in hundredths of a decibel, giving amplitude 10^(v/2000): -600 gives about 0.501 and
  // -2000 gives 0.1; -10000 is silence, values below it clamp to -10000 and positive values clamp
  // to 0.
  const Case cases[] = {
      {0, 0, 1.0},           {-600, -600, std::pow(10.0, -0.3)},
      {-2000, -2000, 0.1},   {-10000, -10000, 0.0},
      {-20000, -10000, 0.0}, {500, 0, 1.0},
  };
  DirectSoundBuffer* b = constant(20000, 4410);
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  for (const Case& c : cases) {
    ASSERT_EQ(b->SetVolume(c.set), DS_OK);
    std::int32_t kept = 1;
    b->GetVolume(&kept);
    EXPECT_EQ(kept, c.kept) << c.set;
    // Frames are interleaved left then right, so out[100] and out[101] are both sides of frame 50,
    // far enough in to be inside the constant signal.
    const std::vector<std::int16_t> out = headless::pull_audio(1000);
    EXPECT_NEAR(out[100], 20000 * c.gain, 1.0) << c.set;
    EXPECT_NEAR(out[101], 20000 * c.gain, 1.0) << c.set;
  }
}

TEST_F(DirectSoundTest, PanAttenuatesTheOtherSide) {
  struct Case {
    std::int32_t pan;
    double left;
    double right;
  };
  // Pan uses the same decibel scale on the far side only: -2000 leaves the left whole and scales
  // the right by 0.1, and 25000 clamps to full right.
  const Case cases[] = {
      {0, 1.0, 1.0},
      {-10000, 1.0, 0.0},
      {10000, 0.0, 1.0},
      {-2000, 1.0, 0.1},
      {600, std::pow(10.0, -0.3), 1.0},
      {25000, 0.0, 1.0},
  };
  DirectSoundBuffer* b = constant(16000, 4410);
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  for (const Case& c : cases) {
    ASSERT_EQ(b->SetPan(c.pan), DS_OK);
    const std::vector<std::int16_t> out = headless::pull_audio(100);
    EXPECT_NEAR(out[20], 16000 * c.left, 1.0) << c.pan;
    EXPECT_NEAR(out[21], 16000 * c.right, 1.0) << c.pan;
  }
}

TEST_F(DirectSoundTest, EveryPcmFormatPlaysAtItsOwnLevelAndSide) {
  struct Case {
    int channels;
    int bits;
    std::vector<std::int16_t> frame;
    double left;
    double right;
  };
  // A mono buffer is heard at the same level on both sides; 8-bit values come back exactly because
  // the stored high byte is shifted back up by 8 bits.
  const Case cases[] = {
      {1, 16, {12345}, 12345, 12345},
      {2, 16, {1000, -1000}, 1000, -1000},
      {1, 8, {16384}, 16384, 16384},
      {2, 8, {-8192, 8192}, -8192, 8192},
  };
  for (const Case& c : cases) {
    std::vector<std::int16_t> samples;
    for (int i = 0; i < 100; ++i) samples.insert(samples.end(), c.frame.begin(), c.frame.end());
    DirectSoundBuffer* b = buffer(c.channels, c.bits, 44100, samples);
    // Each buffer plays once and is stopped before the next case, so only one voice feeds the sum
    // at a time.
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    const std::vector<std::int16_t> out = headless::pull_audio(10);
    EXPECT_EQ(out[4], c.left) << c.channels << "x" << c.bits;
    EXPECT_EQ(out[5], c.right) << c.channels << "x" << c.bits;
    b->Stop();
  }
}

TEST_F(DirectSoundTest, OtherRatesAreResampledLinearly) {
  DirectSoundBuffer* b = buffer(1, 16, 22050, {0, 1000, 2000, 3000});
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  const std::vector<double> left = channel(headless::pull_audio(10), 0);
  // At 22050 Hz each source frame covers two output frames, the second the midpoint to the next
  // sample; the last sample is held for its second frame, then the ended buffer adds silence.
  const std::vector<double> expected = {0, 500, 1000, 1500, 2000, 2500, 3000, 3000, 0, 0};
  EXPECT_EQ(left, expected);
}

TEST_F(DirectSoundTest, DoubleFrequencyHalvesTheDuration) {
  struct Case {
    std::uint32_t frequency;
    std::size_t heard;
  };
  // 4410 frames at 22050 Hz last 8820 output frames at their own rate; doubling the rate halves
  // that to 4410, and 88200 Hz gives 2205.
  for (const Case& c : {Case{22050, 8820}, Case{44100, 4410}, Case{88200, 2205}}) {
    DirectSoundBuffer* b = constant(1000, 4410, 22050);
    ASSERT_EQ(b->SetFrequency(c.frequency), DS_OK);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    const std::vector<double> left = channel(headless::pull_audio(10000), 0);
    EXPECT_EQ(std::size_t(std::count(left.begin(), left.end(), 1000.0)), c.heard) << c.frequency;
    // Without the looping flag the buffer ends within the 10000 pulled frames, leaving its status
    // 0.
    EXPECT_EQ(status(b), 0u);
  }
}

TEST_F(DirectSoundTest, FrequencyIsClampedAndZeroRestoresTheFormatRate) {
  DirectSoundBuffer* b = constant(1, 100, 22050);
  struct Case {
    std::uint32_t set;
    std::uint32_t kept;
  };
  // Rates clamp to 100..100000 Hz, and 0 goes back to the rate in the buffer's format.
  for (const Case& c : {Case{200000, 100000}, Case{50, 100}, Case{0, 22050}, Case{30000, 30000}}) {
    ASSERT_EQ(b->SetFrequency(c.set), DS_OK);
    std::uint32_t hz = 0;
    b->GetFrequency(&hz);
    EXPECT_EQ(hz, c.kept) << c.set;
  }
}

TEST_F(DirectSoundTest, LoopingKeepsPlayingStopHoldsThePositionAndRewindRestarts) {
  DirectSoundBuffer* b = buffer(1, 16, 44100, {100, 200, 300, 400});
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  const std::vector<double> looped = channel(headless::pull_audio(10), 0);
  EXPECT_EQ(looped, (std::vector<double>{100, 200, 300, 400, 100, 200, 300, 400, 100, 200}));
  EXPECT_EQ(status(b), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);

  ASSERT_EQ(b->Stop(), DS_OK);
  EXPECT_EQ(status(b), 0u);
  EXPECT_EQ(channel(headless::pull_audio(3), 0), (std::vector<double>{0, 0, 0}));
  std::uint32_t play = 0;
  b->GetCurrentPosition(&play, nullptr);
  // Ten frames were played from a four-frame loop, so the play cursor stopped at frame 10 mod 4 =
  // 2.
  EXPECT_EQ(play, 4u); // frame 2, two bytes a frame

  ASSERT_EQ(b->SetCurrentPosition(0), DS_OK);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  EXPECT_EQ(status(b), DSBSTATUS_PLAYING);
  // The looping flag is not kept from the earlier Play: these four frames play once and the buffer
  // stops itself.
  EXPECT_EQ(channel(headless::pull_audio(6), 0), (std::vector<double>{100, 200, 300, 400, 0, 0}));
  EXPECT_EQ(status(b), 0u);
}

TEST_F(DirectSoundTest, ADuplicatePlaysItsOwnPositionOverSharedBytes) {
  std::vector<std::int16_t> ramp;
  for (int i = 0; i < 1000; ++i) ramp.push_back(std::int16_t(i));
  DirectSoundBuffer* source = buffer(1, 16, 44100, ramp);
  source->SetVolume(-600);
  DirectSoundBuffer* dup = nullptr;
  ASSERT_EQ(ds_->DuplicateSoundBuffer(source, &dup), DS_OK);
  buffers_.push_back(dup);
  std::int32_t volume = 0;
  // The duplicate starts with the source's volume at the time it was made.
  dup->GetVolume(&volume);
  EXPECT_EQ(volume, -600);
  dup->SetVolume(0);
  dup->SetPan(DSBPAN_RIGHT);

  // The source alone at -600 for 100 frames, then both: the duplicate from its start.
  source->SetVolume(0);
  // Panning the two fully apart puts the source only in the left samples and the duplicate only in
  // the right, so each can be checked alone.
  source->SetPan(DSBPAN_LEFT);
  ASSERT_EQ(source->Play(0, 0, 0), DS_OK);
  headless::pull_audio(100);
  ASSERT_EQ(dup->Play(0, 0, 0), DS_OK);
  std::vector<std::int16_t> out = headless::pull_audio(10);
  for (int i = 0; i < 10; ++i) {
    // The source is 100 frames into the ramp when the duplicate starts at 0, so frame i holds 100
    // + i on the left and i on the right.
    EXPECT_EQ(out[2 * i], 100 + i);
    EXPECT_EQ(out[2 * i + 1], i);
  }
  // Writing through the source changes what the duplicate plays.
  void* p = nullptr;
  std::uint32_t n = 0;
  ASSERT_EQ(source->Lock(0, 0, &p, &n, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
  std::int16_t loud = 7777;
  std::memcpy(static_cast<std::uint8_t*>(p) + 20 * 2, &loud, 2);
  source->Unlock(p, n, nullptr, 0);
  out = headless::pull_audio(11);
  // The duplicate had played 10 frames, so the eleventh pulled frame is its frame 20, the one just
  // rewritten through the source.
  EXPECT_EQ(out[2 * 10 + 1], 7777);
  EXPECT_EQ(status(source), DSBSTATUS_PLAYING);
  source->Stop();
  EXPECT_EQ(status(dup), DSBSTATUS_PLAYING);
}

TEST_F(DirectSoundTest, TheSumSaturatesAndTheWaveOutVolumeComesLast) {
  DirectSoundBuffer* a = constant(30000, 1000);
  DirectSoundBuffer* b = constant(30000, 1000);
  a->Play(0, 0, DSBPLAY_LOOPING);
  b->Play(0, 0, DSBPLAY_LOOPING);
  // 30000 + 30000 exceeds the 16-bit range and is clamped to 32767 rather than wrapping.
  EXPECT_EQ(headless::pull_audio(4)[2], 32767);

  struct Case {
    std::uint16_t wave_out;
    double expected;
  };
  b->Stop();
  // The wave-out volume scales the mixed sum last: 32768 / 65535 is just over one half, so 30000
  // becomes about 15000.2.
  for (const Case& c : {Case{65535, 30000}, Case{32768, 15000.2}, Case{0, 0}}) {
    ASSERT_TRUE(set_wave_out_volume(c.wave_out));
    std::uint16_t read = 1;
    ASSERT_TRUE(get_wave_out_volume(&read));
    EXPECT_EQ(read, c.wave_out);
    EXPECT_NEAR(headless::pull_audio(4)[2], c.expected, 1.0) << c.wave_out;
  }
  faults::inject("mixerOpen", 1, 1);
  std::uint16_t untouched = 5;
  // With the mixer failing to open, the getter reports failure and leaves its output as it was.
  EXPECT_FALSE(get_wave_out_volume(&untouched));
  EXPECT_EQ(untouched, 5);
}

TEST_F(DirectSoundTest, TheVirtualClockPlaysWhatIsDueAndEndsSounds) {
  headless::take_heard_audio();
  // 4410 frames at 44100 Hz is 100 ms, so the buffer is still playing at 60 ms and has ended by
  // 120 ms.
  DirectSoundBuffer* b = constant(5000, 4410); // 100 ms
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  headless::advance_virtual_clock_ms(60);
  EXPECT_EQ(status(b), DSBSTATUS_PLAYING);
  headless::advance_virtual_clock_ms(60);
  EXPECT_EQ(status(b), 0u);
  const std::vector<double> heard = channel(headless::take_heard_audio(), 0);
  // Heard audio covers the whole 120 ms of clock time, 5292 frames, the 4410 from the buffer
  // followed by silence.
  EXPECT_EQ(heard.size(), 120u * 441u / 10u);
  EXPECT_EQ(std::count(heard.begin(), heard.end(), 5000.0), 4410);
}

// Past a minute, what was heard is the latest minute, in order, however
// often status queries caught the device up in between.
TEST_F(DirectSoundTest, TheHeardAudioIsTheLatestMinute) {
  headless::take_heard_audio();
  // A ramp whose length divides none of the counts below, so any shift shows.
  constexpr int ramp = 4409;
  std::vector<std::int16_t> samples(ramp);
  for (int i = 0; i < ramp; ++i) samples[std::size_t(i)] = std::int16_t(i);
  DirectSoundBuffer* b = buffer(1, 16, 44100, samples);
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  // 360 steps of 250 ms advance the clock by 90 seconds, with a status query after each one.
  for (int step = 0; step < 90 * 4; ++step) {
    headless::advance_virtual_clock_ms(250);
    ASSERT_EQ(status(b), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
  }
  const std::vector<double> heard = channel(headless::take_heard_audio(), 0);
  constexpr std::size_t minute = 60 * 44100;
  ASSERT_EQ(heard.size(), minute);
  // Only the last 60 seconds are kept, so the first heard frame is frame 30 × 44100 = 1323000 of
  // the loop, and heard frame k holds (first + k) mod 4409.
  const std::size_t first = 90 * 44100 - minute;
  int mismatches = 0;
  for (std::size_t k = 0; k < minute; ++k) mismatches += heard[k] != double((first + k) % ramp);
  EXPECT_EQ(mismatches, 0);
  // Taking the heard audio empties it, so a second take straight after returns nothing.
  EXPECT_TRUE(headless::take_heard_audio().empty());
}

TEST_F(DirectSoundTest, BadFormatsAndSizesAreRefused) {
  struct Case {
    const char* what;
    WaveFormat format;
    std::uint32_t bytes;
    HRESULT code;
  };
  WaveFormat not_pcm = format(1, 16, 44100);
  not_pcm.format_tag = 2;
  WaveFormat wrong_align = format(2, 16, 44100);
  wrong_align.block_align = 2;
  // Only a format tag other than PCM gives DSERR_BADFORMAT; channel count, bit depth, rate, a
  // block_align that does not equal channels × bits / 8 (2 here where 4 is needed) and sizes of 0
  // or above DSBSIZE_MAX give DSERR_INVALIDPARAM.
  const Case cases[] = {
      {"not PCM", not_pcm, 100, DSERR_BADFORMAT},
      {"three channels", format(3, 16, 44100), 120, DSERR_INVALIDPARAM},
      {"12 bits", format(1, 12, 44100), 100, DSERR_INVALIDPARAM},
      {"50 Hz", format(1, 16, 50), 100, DSERR_INVALIDPARAM},
      {"block align", wrong_align, 100, DSERR_INVALIDPARAM},
      {"empty", format(1, 16, 44100), 0, DSERR_INVALIDPARAM},
      {"too large", format(1, 16, 44100), DSBSIZE_MAX + 1, DSERR_INVALIDPARAM},
  };
  for (const Case& c : cases) {
    BufferDesc desc;
    desc.flags = 0x80EA;
    desc.buffer_bytes = c.bytes;
    desc.format = &c.format;
    // A non-null start value shows that a failed creation sets the result pointer to null rather
    // than leaving it as it was.
    DirectSoundBuffer* b = reinterpret_cast<DirectSoundBuffer*>(1);
    EXPECT_EQ(ds_->CreateSoundBuffer(&desc, &b), c.code) << c.what;
    EXPECT_EQ(b, nullptr) << c.what;
  }
}

TEST_F(DirectSoundTest, ThePrimaryBufferTakesItsFormatOnlyAtPriorityLevel) {
  BufferDesc desc;
  // A primary buffer is made with no size or format in its description.
  desc.flags = DSBCAPS_PRIMARYBUFFER;
  DirectSoundBuffer* primary = nullptr;
  ASSERT_EQ(ds_->CreateSoundBuffer(&desc, &primary), DS_OK);
  buffers_.push_back(primary);
  const WaveFormat wanted = format(2, 16, 44100);
  ASSERT_EQ(ds_->SetCooperativeLevel(nullptr, DSSCL_NORMAL), DS_OK);
  // At the normal cooperative level the primary buffer refuses a format; after the same device
  // moves to priority level the same call succeeds.
  EXPECT_EQ(primary->SetFormat(&wanted), DSERR_PRIOLEVELNEEDED);
  ASSERT_EQ(ds_->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
  EXPECT_EQ(primary->SetFormat(&wanted), DS_OK);
  WaveFormat got;
  ASSERT_EQ(primary->GetFormat(&got), DS_OK);
  EXPECT_EQ(got.channels, 2);
  EXPECT_EQ(got.samples_per_sec, 44100u);
  EXPECT_EQ(got.bits_per_sample, 16);
}

TEST_F(DirectSoundTest, CallsFailByInjectionAndWithoutADevice) {
  // Whatever failure code is injected, DuplicateSoundBuffer returns that code unchanged and writes
  // null.
  const HRESULT codes[] = {DSERR_INVALIDCALL, DSERR_UNINITIALIZED, DSERR_ALLOCATED,
                           DSERR_OUTOFMEMORY, DSERR_INVALIDPARAM};
  DirectSoundBuffer* source = constant(1, 10);
  for (HRESULT code : codes) {
    faults::inject("DuplicateSoundBuffer", 1, std::uint32_t(code));
    DirectSoundBuffer* dup = nullptr;
    EXPECT_EQ(ds_->DuplicateSoundBuffer(source, &dup), code);
    EXPECT_EQ(dup, nullptr);
  }

  faults::inject("CreateSoundBuffer", 1, std::uint32_t(DSERR_OUTOFMEMORY));
  BufferDesc primary_desc;
  primary_desc.flags = DSBCAPS_PRIMARYBUFFER;
  DirectSoundBuffer* primary = nullptr;
  EXPECT_EQ(ds_->CreateSoundBuffer(&primary_desc, &primary), DSERR_OUTOFMEMORY);
  // The same request succeeds straight after the failed one, so the injection applied to a single
  // call.
  ASSERT_EQ(ds_->CreateSoundBuffer(&primary_desc, &primary), DS_OK);
  buffers_.push_back(primary);
  ds_->SetCooperativeLevel(nullptr, DSSCL_PRIORITY);
  faults::inject("SetFormat", 1, std::uint32_t(DSERR_BADFORMAT));
  const WaveFormat out = format(2, 16, 44100);
  EXPECT_EQ(primary->SetFormat(&out), DSERR_BADFORMAT);

  faults::inject("DirectSoundCreate", 1, std::uint32_t(DSERR_ALLOCATED));
  DirectSound* other = reinterpret_cast<DirectSound*>(1);
  EXPECT_EQ(create_(nullptr, &other, nullptr), DSERR_ALLOCATED);
  EXPECT_EQ(other, nullptr);
  headless::set_audio_device_present(false);
  ASSERT_EQ(create_(nullptr, &other, nullptr), DS_OK); // the open device stays
  other->Release();
}

// Not a fixture test: SetUp would assert that creation succeeds, but here the device is absent
// before anything is created.
TEST(DirectSoundDevice, AnAbsentDeviceIsSoundOffAndTheModuleCanBeRemoved) {
  headless::restore_exports();
  const auto create =
      proc_cast<DirectSoundCreateProc>(find_export(dsound_exports(), "DirectSoundCreate"));
  headless::set_audio_device_present(false);
  DirectSound* ds = nullptr;
  // With no audio device the creation fails with DSERR_NODRIVER and hands back no object.
  EXPECT_EQ(create(nullptr, &ds, nullptr), DSERR_NODRIVER);
  EXPECT_EQ(ds, nullptr);
  headless::set_audio_device_present(true);
  headless::remove_module("dsound.dll");
  EXPECT_FALSE(module_present(dsound_exports()));
  EXPECT_EQ(find_export(dsound_exports(), "DirectSoundCreate"), nullptr);
  // Exports are restored so later tests can find the module again.
  headless::restore_exports();
}

TEST_F(DirectSoundTest, LockGivesTheWholeBufferOrAWrappedRegion) {
  DirectSoundBuffer* b = constant(0, 50); // 100 bytes
  void* p1 = nullptr;
  void* p2 = nullptr;
  std::uint32_t n1 = 0, n2 = 0;
  // A lock of 40 bytes at offset 80 in a 100-byte buffer wraps: 20 bytes at the end, then 20 from
  // the start, so the first pointer lies 80 bytes after the second.
  ASSERT_EQ(b->Lock(80, 40, &p1, &n1, &p2, &n2, 0), DS_OK);
  EXPECT_EQ(n1, 20u);
  EXPECT_EQ(n2, 20u);
  EXPECT_EQ(static_cast<std::uint8_t*>(p1) - static_cast<std::uint8_t*>(p2), 80);
  EXPECT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
  // An offset equal to the buffer size lies outside it and is refused, as is unlocking a pointer
  // the buffer never gave out.
  EXPECT_EQ(b->Lock(100, 4, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
  std::uint8_t elsewhere[4];
  EXPECT_EQ(b->Unlock(elsewhere, 4, nullptr, 0), DSERR_INVALIDPARAM);
}

// The calls come from the main thread while another thread renders, as the
// SDL callback does; the lock around the voices keeps both whole.
TEST_F(DirectSoundTest, CallsAndRenderingOnTwoThreadsKeepTheVoicesWhole) {
  DirectSoundBuffer* source = constant(3000, 2000);
  std::atomic<bool> done{false};
  std::thread renderer([&] {
    while (!done.load()) headless::pull_audio(256);
  });
  for (int i = 0; i < 300; ++i) {
    DirectSoundBuffer* dup = nullptr;
    ASSERT_EQ(ds_->DuplicateSoundBuffer(source, &dup), DS_OK);
    // Over the 300 iterations volume runs 0 to -900, pan -10000 to 10000 in steps of 1000 and
    // frequency 22050 to 37000 Hz; odd iterations loop and every third is stopped before release.
    dup->SetVolume(-(i % 10) * 100);
    dup->SetPan((i % 21 - 10) * 1000);
    dup->SetFrequency(22050 + std::uint32_t(i) * 50);
    dup->Play(0, 0, i % 2 ? DSBPLAY_LOOPING : 0);
    std::uint32_t s = 0;
    dup->GetStatus(&s);
    if (i % 3 == 0) dup->Stop();
    dup->Release();
  }
  done = true;
  // The renderer is joined before the voice list is read, so the final check runs with no
  // rendering under way.
  renderer.join();
  EXPECT_TRUE(headless::audio_voices().size() >= 1u);
}

} // namespace

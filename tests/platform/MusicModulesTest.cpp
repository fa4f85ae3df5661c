/*
 * Exercises the built-in bass.dll and fmod.dll export tables as callers use them: each entry is
 * looked up by name, cast to its function type and called. The sound it makes is read back from
 * the headless mixer as channel-0 samples. Test sounds are written once into a shared temporary
 * directory and checked by level, zero-crossing rate or exact sample values. BassTest brackets
 * each test with BASS_Init and BASS_Free and captures debug output; FmodTest does the same with
 * FSOUND_Init and FSOUND_Close. Playback advances with the audio each test pulls, so every listen
 * call both measures and moves time on.
 */
#include <gtest/gtest.h>

#include "platform/dsound.h"
#include "platform/headless/audio.h"
#include "platform/headless/modules_control.h"
#include "platform/music.h"
#include "platform/headless/debugger_control.h"
#include "platform/process.h"
#include "support/SoundFiles.h"
#include "support/TempDir.h"

#include <cmath>
#include <functional>

using namespace platform;
using namespace platform::music;
using testsupport::channel;
using testsupport::crossings_per_second;
using testsupport::rms;

namespace {

// A 441 Hz tone at half scale: 882 sign changes a second, RMS 0.5/sqrt(2) of full scale.
constexpr double tone_hz = 441;
// About 11585: 16383.5 divided by 1.41421.
constexpr double tone_rms = 0.5 * 32767 / M_SQRT2;

// Holds the shared test sounds, 0.5 s half-scale 441 Hz tones apart from the module and ramp. They
// are a stereo 16-bit WAV at 44100 Hz (22050 frames), an 8-bit mono AU at 22050 Hz (11025 frames),
// a stereo Ogg at 44100 Hz and a mono MP3 at 22050 Hz. The compressed files are only expected to
// be written, so a failure there is reported without stopping the rest of the set from being
// built.
struct Files {
  testsupport::TempDir dir;
  std::string wav, au, ogg, mp3, module, ramp;
  std::vector<std::int16_t> ramp_samples;

  Files() {
    wav = dir.file("tone.wav");
    dir.write("tone.wav",
              testsupport::wav_file(2, 16, 44100, testsupport::sine(2, 44100, tone_hz, 0.5, 0.5)));
    std::vector<std::uint8_t> linear;
    // Keeps only the high byte of each 16-bit sample, giving the 8-bit samples the AU file holds.
    for (std::int16_t s : testsupport::sine(1, 22050, tone_hz, 0.5, 0.5))
      linear.push_back(std::uint8_t(s >> 8));
    au = dir.file("tone.au");
    dir.write("tone.au", testsupport::au_file(2, 1, 22050, linear));
    ogg = dir.file("tone.ogg");
    mp3 = dir.file("tone.mp3");
    const bool made = testsupport::write_compressed_tone("ogg", ogg, 2, 44100, 0.5, tone_hz, 0.5) &&
                      testsupport::write_compressed_tone("mp3", mp3, 1, 22050, 0.5, tone_hz, 0.5);
    EXPECT_TRUE(made);
    module = dir.file("song.mod");
    dir.write("song.mod", testsupport::tracker_module());
    // Sample i holds i times 10 (0 to 19990), so any heard value names the frame it came from.
    for (int i = 0; i < 2000; ++i) ramp_samples.push_back(std::int16_t(i * 10));
    ramp = dir.file("ramp.wav");
    dir.write("ramp.wav", testsupport::wav_file(1, 16, 44100, ramp_samples));
  }
};

Files& files() {
  // Built on first use and never destroyed, so the files stay for every later test in the run.
  static Files* f = new Files;
  return *f;
}

template <class F>
F bass(const char* name) {
  // A missing entry records a failure naming it rather than stopping the test.
  Proc p = find_export(bass_exports(), name);
  EXPECT_NE(p, nullptr) << name;
  return proc_cast<F>(p);
}

template <class F>
F fmod_entry(const char* name) {
  // Same lookup in the FMOD table, which answers only to the decorated names listed below.
  Proc p = find_export(fmod_exports(), name);
  EXPECT_NE(p, nullptr) << name;
  return proc_cast<F>(p);
}

// Output of one channel over a stretch.
std::vector<double> listen(double seconds) {
  // Pulls seconds times 44100 frames from the mixer (0.1 s gives 4410) and keeps only channel 0,
  // as doubles.
  return channel(headless::pull_audio(std::size_t(seconds * 44100)), 0);
}

class BassTest : public ::testing::Test {
protected:
  // The export tables, device and wave-out volume are reset before BASS_Init, since Init is looked
  // up from the tables and fails without a device. The recorded calls are cleared so each test
  // sees only its own.
  void SetUp() override {
    files();
    headless::restore_exports();
    headless::set_audio_device_present(true);
    headless::clear_music_calls();
    dsound::set_wave_out_volume(65535);
    // Device 1 at 44100 Hz; a failure here aborts the test.
    ASSERT_EQ(bass<bass::BASS_InitProc>("BASS_Init")(1, 44100, 0, nullptr, nullptr), 1);
    // Collects debug lines so a failed load can be checked to write exactly one line naming the
    // file.
    process::set_debug_output_hook([this](const std::string& s) { log_.push_back(s); });
  }
  void TearDown() override {
    // The hook captures this fixture, so it is removed before the fixture goes away.
    process::set_debug_output_hook(nullptr);
    bass<bass::BASS_FreeProc>("BASS_Free")();
    headless::restore_exports();
    // Process-wide: the next test starts as a process does.
    headless::set_wave_out_volume_after_bass_init(-1);
    dsound::set_wave_out_volume(65535);
  }

  // Returns 0 when the file can't be decoded or the library isn't initialised.
  bass::Handle stream(const std::string& path, std::uint32_t flags = 0) {
    return bass<bass::BASS_StreamCreateFileProc>("BASS_StreamCreateFile")(0, path.c_str(), 0, 0,
                                                                          flags);
  }
  // Returns 0 for an unreadable, missing or empty-named module.
  bass::Handle module(const std::string& path, std::uint32_t flags = 0) {
    return bass<bass::BASS_MusicLoadProc>("BASS_MusicLoad")(0, path.c_str(), 0, 0, flags, 0);
  }
  std::uint32_t active(bass::Handle h) {
    return bass<bass::BASS_ChannelIsActiveProc>("BASS_ChannelIsActive")(h);
  }
  // Passes 1 as the second argument; replaying with it starts from the first frame, as the ramp
  // test checks.
  void play_stream(bass::Handle h, std::uint32_t flags = 0) {
    ASSERT_EQ(bass<bass::BASS_StreamPlayProc>("BASS_StreamPlay")(h, 1, flags), 1);
  }
  // Flag 4 makes the module loop, as the tests below show; a failed call aborts the test.
  void play_module(bass::Handle h, int order, int flags) {
    ASSERT_EQ(
        bass<bass::BASS_MusicPlayExProc>("BASS_MusicPlayEx")(h, std::uint32_t(order), flags, 1), 1);
  }

  // Debug lines written since SetUp or since a test last cleared it.
  std::vector<std::string> log_;
};

// Every entry the callers bind must exist. BASS_ErrorGetCode is absent from the table, and FMOD
// entries are found only under their decorated names, with the leading underscore and @ suffix.
TEST(MusicModules, EveryEntryPointTheCallersBindIsThere) {
  headless::restore_exports();
  const char* bass_names[] = {
      "BASS_Init",
      "BASS_Free",
      "BASS_Stop",
      "BASS_Start",
      "BASS_SetGlobalVolumes",
      "BASS_SetVolume",
      "BASS_SetConfig",
      "BASS_MusicSetAmplify",
      "BASS_ChannelStop",
      "BASS_ChannelPause",
      "BASS_ChannelResume",
      "BASS_ChannelSetAttributes",
      "BASS_ChannelSetPosition",
      "BASS_ChannelIsActive",
      "BASS_MusicLoad",
      "BASS_MusicPlay",
      "BASS_MusicPlayEx",
      "BASS_MusicFree",
      "BASS_StreamCreateFile",
      "BASS_StreamFree",
      "BASS_StreamPlay",
  };
  for (const char* name : bass_names) EXPECT_NE(find_export(bass_exports(), name), nullptr) << name;
  const char* fmod_names[] = {
      "_FSOUND_SetBufferSize@4",
      "_FSOUND_SetHWND@4",
      "_FSOUND_Init@12",
      "_FSOUND_Close@0",
      "_FSOUND_Sample_Load@16",
      "_FSOUND_Sample_Alloc@28",
      "_FSOUND_Sample_Free@4",
      "_FSOUND_Sample_Lock@28",
      "_FSOUND_Sample_Unlock@20",
      "_FSOUND_Sample_SetLoopPoints@12",
      "_FSOUND_Sample_GetLength@4",
      "_FSOUND_Sample_GetDefaults@20",
      "_FSOUND_Sample_GetMode@4",
      "_FSOUND_PlaySound@8",
      "_FSOUND_StopSound@4",
      "_FSOUND_SetVolume@8",
      "_FSOUND_SetPaused@8",
      "_FSOUND_SetLoopMode@8",
      "_FSOUND_IsPlaying@4",
      "_FSOUND_Stream_OpenFile@12",
      "_FSOUND_Stream_Close@4",
      "_FSOUND_Stream_Play@8",
      "_FMUSIC_LoadSong@4",
      "_FMUSIC_PlaySong@4",
      "_FMUSIC_StopSong@4",
      "_FMUSIC_SetLooping@8",
      "_FMUSIC_SetOrder@8",
      "_FMUSIC_SetPaused@8",
      "_FMUSIC_SetMasterVolume@8",
      "_FMUSIC_IsPlaying@4",
  };
  for (const char* name : fmod_names) EXPECT_NE(find_export(fmod_exports(), name), nullptr) << name;
  EXPECT_EQ(find_export(bass_exports(), "BASS_ErrorGetCode"), nullptr);
  EXPECT_EQ(find_export(fmod_exports(), "FSOUND_Init"), nullptr); // only the decorated name
}

// Removing one entry leaves its module present and its other entries found. Removing a module
// hides all its entries, and restore_exports brings back both.
TEST(MusicModules, TestsRemoveAModuleOrOneEntryPoint) {
  headless::restore_exports();
  headless::remove_export("bass.dll", "BASS_ChannelStop");
  EXPECT_TRUE(module_present(bass_exports()));
  EXPECT_EQ(find_export(bass_exports(), "BASS_ChannelStop"), nullptr);
  EXPECT_NE(find_export(bass_exports(), "BASS_ChannelPause"), nullptr);
  headless::remove_module("fmod.dll");
  EXPECT_FALSE(module_present(fmod_exports()));
  EXPECT_EQ(find_export(fmod_exports(), "_FSOUND_Init@12"), nullptr);
  headless::restore_exports();
  EXPECT_NE(find_export(bass_exports(), "BASS_ChannelStop"), nullptr);
  EXPECT_TRUE(module_present(fmod_exports()));
}

TEST_F(BassTest, WavOggAndMp3StreamsPlayTheirToneToTheEnd) {
  struct Case {
    std::string path;
    double rms_tolerance;
  };
  // The WAV must match the tone within 1% and the lossy Ogg and MP3 within 10%. The MP3, though
  // mono at 22050 Hz, is expected at the same pitch and level in the 44100 Hz mix.
  const Case cases[] = {{files().wav, 0.01}, {files().ogg, 0.1}, {files().mp3, 0.1}};
  for (const Case& c : cases) {
    const bass::Handle h = stream(c.path);
    ASSERT_NE(h, 0u) << c.path;
    play_stream(h);
    EXPECT_EQ(active(h), bass::active_playing);
    const std::vector<double> heard = listen(0.3);
    // Drops the first 2205 frames (0.05 s) so level and crossings are measured on the steady tone
    // only.
    const std::vector<double> steady(heard.begin() + 2205, heard.end());
    EXPECT_NEAR(rms(steady), tone_rms, tone_rms * c.rms_tolerance) << c.path;
    EXPECT_NEAR(crossings_per_second(steady), 2 * tone_hz, 2 * tone_hz * 0.03) << c.path;
    // The files last 0.5 s, so after 0.6 s in all the stream has ended, reports stopped and adds
    // near silence.
    listen(0.3);
    EXPECT_EQ(active(h), bass::active_stopped) << c.path;
    EXPECT_LT(rms(listen(0.1)), 1.0) << c.path;
    bass<bass::BASS_StreamFreeProc>("BASS_StreamFree")(h);
  }
}

TEST_F(BassTest, ChannelGlobalAndFadedVolumesReachTheMixer) {
  // Looping keeps the tone sounding through every stretch measured below.
  const bass::Handle h = stream(files().wav, bass::flag_loop);
  play_stream(h, bass::flag_loop);
  const auto set = bass<bass::BASS_ChannelSetAttributesProc>("BASS_ChannelSetAttributes");
  const auto config = bass<bass::BASS_SetConfigProc>("BASS_SetConfig");
  struct Case {
    int channel_volume;
    std::uint32_t stream_volume;
    double gain;
  };
  // Expected gain is channel volume over 100 times stream volume over 100: 40 and 50 give 0.4 ×
  // 0.5 = 0.2, and channel volume 0 gives silence.
  const Case cases[] = {
      {100, 100, 1.0}, {50, 100, 0.5}, {100, 25, 0.25}, {40, 50, 0.2}, {0, 100, 0}};
  for (const Case& c : cases) {
    ASSERT_EQ(set(h, -1, c.channel_volume, -101), 1);
    ASSERT_EQ(config(bass::config_stream_volume, c.stream_volume), 1);
    EXPECT_NEAR(rms(listen(0.1)), tone_rms * c.gain, tone_rms * 0.02 + 1) << c.channel_volume;
  }
  // A fade: the volume stepped each update is what is heard in that stretch.
  config(bass::config_stream_volume, 100);
  double last = 0;
  // Volumes 10, 40, 70 and 100 are set between stretches. Each 0.05 s stretch must be louder than
  // the one before, so a change takes effect by the next pull.
  for (int volume = 10; volume <= 100; volume += 30) {
    set(h, -1, volume, -101);
    const double now = rms(listen(0.05));
    EXPECT_GT(now, last);
    last = now;
  }
  // Music volume does not touch streams.
  config(bass::config_music_volume, 0);
  EXPECT_NEAR(rms(listen(0.1)), tone_rms, tone_rms * 0.02);
}

TEST_F(BassTest, FlagFourLoopsAndFlushRestartsFromTheStart) {
  const bass::Handle looped = stream(files().ramp);
  play_stream(looped, bass::flag_loop);
  const std::vector<double> heard = listen(0.1); // 4410 frames over a 2000-frame file
  // The ramp restarts every 2000 frames: frame 1999 holds 19990, frame 2000 holds 0, and frame
  // 2345 holds 345 × 10 = 3450. Exact equality means the 44100 Hz ramp is mixed without resampling
  // or smoothing.
  for (std::size_t i : {0u, 1999u, 2000u, 2345u, 4000u})
    EXPECT_EQ(heard[i], (i % 2000) * 10.0) << i;
  EXPECT_EQ(active(looped), bass::active_playing);
  bass<bass::BASS_ChannelStopProc>("BASS_ChannelStop")(looped);

  const bass::Handle once = stream(files().ramp, 0xFFFFFFFBu); // every other flag bit is ignored
  // 0xFFFFFFFB sets every bit except 4, and the stream is played with no flags, so it plays once.
  play_stream(once, 0);
  listen(0.01);
  // Replaying after 10 ms begins again at frame 0, value 0.
  play_stream(once, 0);
  EXPECT_EQ(listen(0.001)[0], 0.0);
  // The 0.1 s that follows is longer than the 2000-frame file (about 45 ms), so the stream has
  // ended and reports stopped.
  ASSERT_EQ(bass<bass::BASS_StreamPlayProc>("BASS_StreamPlay")(once, 0, 0x200), 1);
  listen(0.1);
  EXPECT_EQ(active(once), bass::active_stopped);
}

TEST_F(BassTest, StreamPositionsAreBytesOfTheDecodedSound) {
  const bass::Handle h = stream(files().ramp);
  // The position counts bytes of decoded 16-bit mono sound: 2000 bytes is frame 1000, whose value
  // is 10000, and five frames later is 10050.
  ASSERT_EQ(bass<bass::BASS_ChannelSetPositionProc>("BASS_ChannelSetPosition")(h, 1000 * 2), 1);
  // Second argument 0, unlike play_stream's 1, keeps the position just set.
  ASSERT_EQ(bass<bass::BASS_StreamPlayProc>("BASS_StreamPlay")(h, 0, 0), 1);
  const std::vector<double> heard = listen(0.001);
  EXPECT_EQ(heard[0], 10000.0);
  EXPECT_EQ(heard[5], 10050.0);
}

TEST_F(BassTest, PauseResumeAndTheLibraryStopHoldTheSound) {
  const bass::Handle h = stream(files().wav, bass::flag_loop);
  play_stream(h, bass::flag_loop);
  ASSERT_EQ(bass<bass::BASS_ChannelPauseProc>("BASS_ChannelPause")(h), 1);
  EXPECT_EQ(active(h), bass::active_paused);
  EXPECT_LT(rms(listen(0.05)), 1.0);
  ASSERT_EQ(bass<bass::BASS_ChannelResumeProc>("BASS_ChannelResume")(h), 1);
  EXPECT_EQ(active(h), bass::active_playing);
  EXPECT_GT(rms(listen(0.05)), tone_rms * 0.9);
  // BASS_Stop holds every channel, which then reports paused rather than stopped; BASS_Start makes
  // it play again.
  ASSERT_EQ(bass<bass::BASS_StopProc>("BASS_Stop")(), 1);
  EXPECT_EQ(active(h), bass::active_paused);
  EXPECT_LT(rms(listen(0.05)), 1.0);
  ASSERT_EQ(bass<bass::BASS_StartProc>("BASS_Start")(), 1);
  EXPECT_EQ(active(h), bass::active_playing);
  EXPECT_GT(rms(listen(0.05)), tone_rms * 0.9);
}

TEST_F(BassTest, ModulesPlayFromAnOrderAndLoopOnlyWithFlagFour) {
  // Flags 516 are 512 plus 4, the loop bit.
  const bass::Handle h = module(files().module, 516);
  ASSERT_NE(h, 0u);
  // Order 0 is one silent row (about 120 ms) before the note of order 1.
  play_module(h, 0, 512);
  EXPECT_LT(rms(listen(0.1)), 1.0);
  EXPECT_GT(rms(listen(0.3)), 1000.0);
  // Starting at order 1 skips the silent row, so sound is there at once. Without flag 4 the module
  // has ended within the next 2 s.
  play_module(h, 1, 512);
  EXPECT_GT(rms(listen(0.05)), 1000.0);
  listen(2.0);
  EXPECT_EQ(active(h), bass::active_stopped);

  // With flag 4 the same module still plays after 3 s and keeps sounding.
  play_module(h, 1, 516);
  listen(3.0);
  EXPECT_EQ(active(h), bass::active_playing);
  EXPECT_GT(rms(listen(0.5)), 100.0);
  // A freed module handle reports stopped.
  bass<bass::BASS_MusicFreeProc>("BASS_MusicFree")(h);
  EXPECT_EQ(active(h), bass::active_stopped);
}

TEST_F(BassTest, AmplifyAndTheMusicVolumeScaleAModule) {
  const bass::Handle h = module(files().module);
  // Each play restarts from order 1, so all three measurements hear the same passage.
  play_module(h, 1, 4);
  const double full = rms(listen(0.3));
  ASSERT_GT(full, 1000.0);
  ASSERT_EQ(bass<bass::BASS_MusicSetAmplifyProc>("BASS_MusicSetAmplify")(h, 50), 1);
  play_module(h, 1, 4);
  // Amplify 50 halves the level. A music volume of 50 on top halves it again, to a quarter.
  EXPECT_NEAR(rms(listen(0.3)), full / 2, full * 0.02);
  ASSERT_EQ(bass<bass::BASS_SetConfigProc>("BASS_SetConfig")(bass::config_music_volume, 50), 1);
  play_module(h, 1, 4);
  EXPECT_NEAR(rms(listen(0.3)), full / 4, full * 0.02);
}

TEST_F(BassTest, FilesThatNoDecoderReadsGiveHandleZeroAndALogLine) {
  const testsupport::TempDir dir;
  // 100 mono 16-bit samples give 200 bytes of data.
  std::string oversized = testsupport::wav_file(1, 16, 44100, std::vector<std::int16_t>(100, 1));
  oversized[40] = char(0xF0); // data size far beyond the file
  const std::string ogg = files().dir.read("tone.ogg");
  const std::string mp3 = files().dir.read("tone.mp3");
  struct Case {
    const char* name;
    std::string bytes;
  };
  // Each case must fail with handle 0 and log one line naming the file. They cover text in place
  // of a WAV, a WAV whose data size exceeds the file, an Ogg cut to 60 bytes, an Ogg tag followed
  // by filler, MP3 bytes that form no playable stream, an empty file and a bare ID3 tag.
  const Case cases[] = {
      {"garbage.wav", "this is no sound"},
      {"oversized.wav", oversized},
      {"truncated.ogg", ogg.substr(0, 60)},
      {"garbage.ogg", "OggS" + std::string(200, 'x')},
      {"garbage.mp3", std::string("\xFF\xFB\x90\x00", 4) + std::string(300, '\x55')},
      {"empty.mp3", ""},
      {"id3only.mp3", "ID3" + std::string(7, '\0')},
  };
  for (const Case& c : cases) {
    dir.write(c.name, c.bytes);
    // Cleared before each create so the count checks only this file's lines.
    log_.clear();
    EXPECT_EQ(stream(dir.file(c.name)), 0u) << c.name;
    ASSERT_EQ(log_.size(), 1u) << c.name;
    EXPECT_NE(log_[0].find(c.name), std::string::npos) << log_[0];
  }
  // The missing files and the module cases check only for handle 0, not for a log line; the last
  // one passes an empty path.
  EXPECT_EQ(stream(dir.file("missing.ogg")), 0u);
  dir.write("garbage.mod", std::string(2000, 'q'));
  EXPECT_EQ(module(dir.file("garbage.mod")), 0u);
  EXPECT_EQ(module(dir.file("missing.xm")), 0u);
  EXPECT_EQ(module(ogg.substr(0, 0)), 0u);
}

TEST_F(BassTest, TheOlderLibraryHasShorterInitAndMusicLoad) {
  // Frees the SetUp initialisation so Init can be called again through the shorter signature.
  bass<bass::BASS_FreeProc>("BASS_Free")();
  // With BASS_SetConfig gone from the table, Init is called with four arguments and device -1, and
  // MusicLoad with five.
  headless::remove_export("bass.dll", "BASS_SetConfig");
  ASSERT_EQ(find_export(bass_exports(), "BASS_SetConfig"), nullptr);
  ASSERT_EQ(bass<bass::BASS_InitOlderProc>("BASS_Init")(-1, 44100, 0, nullptr), 1);
  const bass::Handle h =
      bass<bass::BASS_MusicLoadOlderProc>("BASS_MusicLoad")(0, files().module.c_str(), 0, 0, 4);
  ASSERT_NE(h, 0u);
  play_module(h, 1, 4);
  const double full = rms(listen(0.3));
  ASSERT_EQ(bass<bass::BASS_SetGlobalVolumesProc>("BASS_SetGlobalVolumes")(20, 20, 20), 1);
  play_module(h, 1, 4);
  // Global volumes of 20 bring the module to a fifth of its level, 20 over 100.
  EXPECT_NEAR(rms(listen(0.3)), full / 5, full * 0.02);
  // Calls are recorded as the entry name followed by its arguments in decimal.
  const std::vector<std::string> calls = headless::music_calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "BASS_SetGlobalVolumes(20, 20, 20)"),
            calls.end());
}

TEST_F(BassTest, InitLeavesTheWaveOutVolumeAsTheSystemDoes) {
  bass<bass::BASS_FreeProc>("BASS_Free")();
  ASSERT_TRUE(dsound::set_wave_out_volume(40000));
  // Makes the next BASS_Init leave the wave-out volume at 1234. It is switched off right after so
  // no other Init does the same.
  headless::set_wave_out_volume_after_bass_init(1234);
  ASSERT_EQ(bass<bass::BASS_InitProc>("BASS_Init")(1, 44100, 0, nullptr, nullptr), 1);
  headless::set_wave_out_volume_after_bass_init(-1);
  std::uint16_t now = 0;
  dsound::get_wave_out_volume(&now);
  EXPECT_EQ(now, 1234); // the caller saves and restores around the call
  // A second Init without an intervening Free fails with 0.
  EXPECT_EQ(bass<bass::BASS_InitProc>("BASS_Init")(1, 44100, 0, nullptr, nullptr), 0);
}

TEST_F(BassTest, FreeEndsEveryChannelAndCallsAreRecorded) {
  const bass::Handle h = stream(files().wav);
  play_stream(h);
  bass<bass::BASS_ChannelSetAttributesProc>("BASS_ChannelSetAttributes")(h, -1, 85, -101);
  // One playing stream gives one mixer voice, carrying the channel volume just set.
  ASSERT_EQ(headless::audio_voices().size(), 1u);
  EXPECT_EQ(headless::audio_voices()[0].volume, 85);
  EXPECT_EQ(headless::audio_voices()[0].kind, "stream");
  bass<bass::BASS_FreeProc>("BASS_Free")();
  EXPECT_TRUE(headless::audio_voices().empty());
  EXPECT_EQ(active(h), bass::active_stopped);
  EXPECT_EQ(stream(files().wav), 0u); // not initialised
  const std::vector<std::string> calls = headless::music_calls();
  // The recorded line shows the handle in decimal and each argument as passed.
  EXPECT_NE(std::find(calls.begin(), calls.end(),
                      "BASS_ChannelSetAttributes(" + std::to_string(h) + ", -1, 85, -101)"),
            calls.end());
  // Leaves the library initialised, as SetUp did, before TearDown frees it.
  ASSERT_EQ(bass<bass::BASS_InitProc>("BASS_Init")(1, 44100, 0, nullptr, nullptr), 1);
}

TEST_F(BassTest, FreeReturnsTheGlobalVolumesToFull) {
  const auto config = bass<bass::BASS_SetConfigProc>("BASS_SetConfig");
  const auto free = bass<bass::BASS_FreeProc>("BASS_Free");
  const auto init = bass<bass::BASS_InitProc>("BASS_Init");
  // The module level is measured before any volume is lowered and serves as the full level for
  // every case.
  play_module(module(files().module), 1, 4);
  const double module_full = rms(listen(0.3));
  ASSERT_GT(module_full, 1000.0);
  struct Case {
    const char* what;
    std::function<void()> quieten;
  };
  // Each case lowers one volume to 0 in its own way. After Free and Init, both a new stream and a
  // replayed module must be back at full level.
  const Case cases[] = {
      {"stream volume", [&] { config(bass::config_stream_volume, 0); }},
      {"music volume", [&] { config(bass::config_music_volume, 0); }},
      {"output volume", [&] { bass<bass::BASS_SetVolumeProc>("BASS_SetVolume")(0); }},
      {"global volumes",
       [&] { bass<bass::BASS_SetGlobalVolumesProc>("BASS_SetGlobalVolumes")(0, 0, 0); }},
  };
  for (const Case& c : cases) {
    c.quieten();
    ASSERT_EQ(free(), 1);
    ASSERT_EQ(init(1, 44100, 0, nullptr, nullptr), 1);
    const bass::Handle tone = stream(files().wav);
    play_stream(tone);
    EXPECT_NEAR(rms(listen(0.1)), tone_rms, tone_rms * 0.02) << c.what;
    bass<bass::BASS_StreamFreeProc>("BASS_StreamFree")(tone);
    play_module(module(files().module), 1, 4);
    EXPECT_NEAR(rms(listen(0.3)), module_full, module_full * 0.02) << c.what;
  }
}

TEST(BassDevice, InitFailsWithoutADevice) {
  headless::restore_exports();
  // Without a device BASS_Init returns 0. The device is put back afterwards, since this plain TEST
  // has no fixture to do it.
  headless::set_audio_device_present(false);
  EXPECT_EQ(bass<bass::BASS_InitProc>("BASS_Init")(1, 44100, 0, nullptr, nullptr), 0);
  headless::set_audio_device_present(true);
}

class FmodTest : public ::testing::Test {
protected:
  void SetUp() override {
    files();
    headless::restore_exports();
    headless::set_audio_device_present(true);
    // 64 channels are opened; channel numbers up to 5 are used below, and PlaySound on 64 fails.
    ASSERT_EQ(fmod_entry<fmod::FSOUND_InitProc>("_FSOUND_Init@12")(44100, 64, 0), 1);
  }
  void TearDown() override { fmod_entry<fmod::FSOUND_CloseProc>("_FSOUND_Close@0")(); }

  // Loads the whole file as one sample with no mode bits unless given; returns null for a missing
  // file.
  fmod::Sample* load(const std::string& path, unsigned mode = 0) {
    return fmod_entry<fmod::FSOUND_Sample_LoadProc>("_FSOUND_Sample_Load@16")(-1, path.c_str(),
                                                                              mode, 0);
  }
  void free_sample(fmod::Sample* s) {
    fmod_entry<fmod::FSOUND_Sample_FreeProc>("_FSOUND_Sample_Free@4")(s);
  }
  bool playing(int channel) {
    return fmod_entry<fmod::FSOUND_IsPlayingProc>("_FSOUND_IsPlaying@4")(channel) != 0;
  }
};

TEST_F(FmodTest, SamplesLoadWholeWithTheModeBitsOfTheirFormat) {
  const testsupport::TempDir dir;
  const std::vector<std::int16_t> tone = testsupport::sine(1, 11025, 441, 0.5, 0.1);
  dir.write("mono8.wav", testsupport::wav_file(1, 8, 11025, tone));
  std::vector<std::uint8_t> mulaw(1102, 0x80);
  dir.write("mulaw.au", testsupport::au_file(1, 1, 8000, mulaw));
  struct Case {
    std::string path;
    unsigned mode;
    int frequency;
    unsigned length;
  };
  // Lengths are in frames: 0.1 s at 11025 Hz is 1102, 0.5 s at 44100 Hz is 22050, and 0.5 s at
  // 22050 Hz is 11025. The 1102-byte mulaw.au loads with FSOUND_MONO alone, without FSOUND_8BITS.
  const Case cases[] = {
      {dir.file("mono8.wav"), fmod::FSOUND_8BITS | fmod::FSOUND_MONO, 11025, 1102},
      {files().wav, 0, 44100, 22050},
      {files().au, fmod::FSOUND_8BITS | fmod::FSOUND_MONO, 22050, 11025},
      {dir.file("mulaw.au"), fmod::FSOUND_MONO, 8000, 1102},
      {files().ogg, 0, 44100, 22050},
      {files().mp3, fmod::FSOUND_MONO, 22050, 11025},
  };
  const auto mode_of = fmod_entry<fmod::FSOUND_Sample_GetModeProc>("_FSOUND_Sample_GetMode@4");
  const auto length_of =
      fmod_entry<fmod::FSOUND_Sample_GetLengthProc>("_FSOUND_Sample_GetLength@4");
  const auto defaults =
      fmod_entry<fmod::FSOUND_Sample_GetDefaultsProc>("_FSOUND_Sample_GetDefaults@20");
  for (const Case& c : cases) {
    fmod::Sample* s = load(c.path);
    ASSERT_NE(s, nullptr) << c.path;
    EXPECT_EQ(mode_of(s) & (fmod::FSOUND_8BITS | fmod::FSOUND_MONO), c.mode) << c.path;
    // The low two mode bits hold the loop mode, which a loaded sample leaves off.
    EXPECT_EQ(mode_of(s) & 3, fmod::FSOUND_LOOP_OFF) << c.path;
    int frequency = 0, volume = 0, pan = 0, priority = -1;
    ASSERT_EQ(defaults(s, &frequency, &volume, &pan, &priority), 1);
    EXPECT_EQ(frequency, c.frequency) << c.path;
    EXPECT_EQ(length_of(s), c.length) << c.path;
    free_sample(s);
  }
  // The locked bytes are the file's own: 8-bit unsigned as in the WAV.
  fmod::Sample* s = load(dir.file("mono8.wav"));
  void* p1 = nullptr;
  void* p2 = nullptr;
  unsigned n1 = 0, n2 = 0;
  ASSERT_EQ(fmod_entry<fmod::FSOUND_Sample_LockProc>("_FSOUND_Sample_Lock@28")(s, 0, 1102, &p1, &p2,
                                                                               &n1, &n2),
            1);
  EXPECT_EQ(n1, 1102u);
  // An 8-bit WAV stores unsigned bytes, so the high byte of the 16-bit source sample plus 128 is
  // expected.
  EXPECT_EQ(static_cast<std::uint8_t*>(p1)[25], std::uint8_t((tone[25] >> 8) + 128));
  EXPECT_EQ(
      fmod_entry<fmod::FSOUND_Sample_UnlockProc>("_FSOUND_Sample_Unlock@20")(s, p1, p2, n1, n2), 1);
  // Frames 1000 to 1199 run past the 1102-frame sample, so the lock fails.
  EXPECT_EQ(fmod_entry<fmod::FSOUND_Sample_LockProc>("_FSOUND_Sample_Lock@28")(s, 1000, 200, &p1,
                                                                               &p2, &n1, &n2),
            0);
  free_sample(s);
  EXPECT_EQ(load(dir.file("missing.wav")), nullptr);
}

TEST_F(FmodTest, ChannelsByNumberPlayStopAndTakeTheirVolume) {
  // Loaded looping so the 0.5 s sample still plays after the 1 s listen below.
  fmod::Sample* s = load(files().wav, fmod::FSOUND_LOOP_NORMAL);
  // PlaySound on an explicit channel returns that channel number.
  ASSERT_EQ(fmod_entry<fmod::FSOUND_PlaySoundProc>("_FSOUND_PlaySound@8")(5, s), 5);
  EXPECT_TRUE(playing(5));
  EXPECT_FALSE(playing(4));
  EXPECT_NEAR(rms(listen(0.2)), tone_rms, tone_rms * 0.01);
  ASSERT_EQ(fmod_entry<fmod::FSOUND_SetVolumeProc>("_FSOUND_SetVolume@8")(5, 51), 1);
  // Volume 51 gives 0.2 of full level, 51 over 255.
  EXPECT_NEAR(rms(listen(0.2)), tone_rms * 0.2, tone_rms * 0.01);
  ASSERT_EQ(fmod_entry<fmod::FSOUND_SetPausedProc>("_FSOUND_SetPaused@8")(5, 1), 1);
  EXPECT_LT(rms(listen(0.1)), 1.0);
  fmod_entry<fmod::FSOUND_SetPausedProc>("_FSOUND_SetPaused@8")(5, 0);
  listen(1.0);
  EXPECT_TRUE(playing(5)); // looping
  ASSERT_EQ(
      fmod_entry<fmod::FSOUND_SetLoopModeProc>("_FSOUND_SetLoopMode@8")(5, fmod::FSOUND_LOOP_OFF),
      1);
  // With looping off, the sample ends within 0.6 s.
  listen(0.6);
  EXPECT_FALSE(playing(5));
  // FSOUND_FREE lets the library pick a free channel, which here is 0.
  EXPECT_EQ(fmod_entry<fmod::FSOUND_PlaySoundProc>("_FSOUND_PlaySound@8")(fmod::FSOUND_FREE, s), 0);
  ASSERT_EQ(fmod_entry<fmod::FSOUND_StopSoundProc>("_FSOUND_StopSound@4")(0), 1);
  EXPECT_FALSE(playing(0));
  // Channel 64 is out of range and answers -1.
  EXPECT_EQ(fmod_entry<fmod::FSOUND_PlaySoundProc>("_FSOUND_PlaySound@8")(64, s), -1);
  free_sample(s);
}

TEST_F(FmodTest, AnAllocatedSampleLoopsBetweenItsLoopPoints) {
  const auto alloc = fmod_entry<fmod::FSOUND_Sample_AllocProc>("_FSOUND_Sample_Alloc@28");
  // 100 frames of 16-bit mono (no FSOUND_8BITS), looping.
  fmod::Sample* s =
      alloc(-1, 100, fmod::FSOUND_MONO | fmod::FSOUND_LOOP_NORMAL, 44100, 255, 128, 0);
  ASSERT_NE(s, nullptr);
  void* p1 = nullptr;
  void* p2 = nullptr;
  unsigned n1 = 0, n2 = 0;
  // 200 bytes covers the 100 16-bit frames written below.
  ASSERT_EQ(fmod_entry<fmod::FSOUND_Sample_LockProc>("_FSOUND_Sample_Lock@28")(s, 0, 200, &p1, &p2,
                                                                               &n1, &n2),
            1);
  for (int i = 0; i < 100; ++i) static_cast<std::int16_t*>(p1)[i] = std::int16_t(i * 100);
  fmod_entry<fmod::FSOUND_Sample_UnlockProc>("_FSOUND_Sample_Unlock@20")(s, p1, p2, n1, n2);
  const auto loop_points =
      fmod_entry<fmod::FSOUND_Sample_SetLoopPointsProc>("_FSOUND_Sample_SetLoopPoints@12");
  EXPECT_EQ(loop_points(s, 50, 100), 0); // past the end
  // 99 is the last frame and is accepted as the loop end.
  ASSERT_EQ(loop_points(s, 50, 99), 1);
  ASSERT_EQ(fmod_entry<fmod::FSOUND_PlaySoundProc>("_FSOUND_PlaySound@8")(0, s), 0);
  const std::vector<double> heard = listen(0.01);
  // Frame 99 holds 9900; after it, play jumps back to frame 50 (5000), and the 50-frame loop
  // reaches frame 50 again at heard index 150.
  EXPECT_EQ(heard[99], 9900.0);
  EXPECT_EQ(heard[100], 5000.0);
  EXPECT_EQ(heard[150], 5000.0);
  // Allocations of zero frames and of 0x7FFFFFFF frames both fail with null.
  EXPECT_EQ(alloc(-1, 0, 0, 44100, 255, 128, 0), nullptr);
  EXPECT_EQ(alloc(-1, 0x7FFFFFFF, 0, 44100, 255, 128, 0), nullptr);
  free_sample(s);
}

TEST_F(FmodTest, StreamsPlayOnAChannel) {
  const auto open = fmod_entry<fmod::FSOUND_Stream_OpenFileProc>("_FSOUND_Stream_OpenFile@12");
  fmod::Stream* st = open(files().ogg.c_str(), 0, 0);
  ASSERT_NE(st, nullptr);
  // Returns the channel the stream plays on.
  ASSERT_EQ(fmod_entry<fmod::FSOUND_Stream_PlayProc>("_FSOUND_Stream_Play@8")(3, st), 3);
  EXPECT_TRUE(playing(3));
  EXPECT_NEAR(rms(listen(0.3)), tone_rms, tone_rms * 0.1);
  // The 0.5 s stream ends within the 0.6 s pulled in all.
  listen(0.3);
  EXPECT_FALSE(playing(3));
  // Closing succeeds after the stream has ended on its own.
  EXPECT_EQ(fmod_entry<fmod::FSOUND_Stream_CloseProc>("_FSOUND_Stream_Close@4")(st), 1);
  EXPECT_EQ(open("no such file.ogg", 0, 0), nullptr);
}

TEST_F(FmodTest, ModulesPlayFromTheirOrderWithLoopingPauseAndVolume) {
  fmod::Module* m =
      fmod_entry<fmod::FMUSIC_LoadSongProc>("_FMUSIC_LoadSong@4")(files().module.c_str());
  ASSERT_NE(m, nullptr);
  const auto is_playing = fmod_entry<fmod::FMUSIC_IsPlayingProc>("_FMUSIC_IsPlaying@4");
  // IsPlaying answers 0 before play and for a null module.
  EXPECT_EQ(is_playing(m), 0);
  EXPECT_EQ(is_playing(nullptr), 0);
  fmod_entry<fmod::FMUSIC_SetLoopingProc>("_FMUSIC_SetLooping@8")(m, 0);
  ASSERT_EQ(fmod_entry<fmod::FMUSIC_PlaySongProc>("_FMUSIC_PlaySong@4")(m), 1);
  // Order 1 skips the module's silent first row.
  ASSERT_EQ(fmod_entry<fmod::FMUSIC_SetOrderProc>("_FMUSIC_SetOrder@8")(m, 1), 1);
  const double full = rms(listen(0.3));
  EXPECT_GT(full, 1000.0);
  // Master volume 64 brings the level to about a quarter, within 10%.
  fmod_entry<fmod::FMUSIC_SetMasterVolumeProc>("_FMUSIC_SetMasterVolume@8")(m, 64);
  EXPECT_NEAR(rms(listen(0.3)), full / 4, full * 0.1);
  fmod_entry<fmod::FMUSIC_SetPausedProc>("_FMUSIC_SetPaused@8")(m, 1);
  EXPECT_LT(rms(listen(0.1)), 1.0);
  fmod_entry<fmod::FMUSIC_SetPausedProc>("_FMUSIC_SetPaused@8")(m, 0);
  // Without looping, the module has ended within 2 s.
  listen(2.0);
  EXPECT_EQ(is_playing(m), 0);
  fmod_entry<fmod::FMUSIC_SetLoopingProc>("_FMUSIC_SetLooping@8")(m, 1);
  fmod_entry<fmod::FMUSIC_PlaySongProc>("_FMUSIC_PlaySong@4")(m);
  listen(3.0);
  EXPECT_EQ(is_playing(m), 1);
  ASSERT_EQ(fmod_entry<fmod::FMUSIC_StopSongProc>("_FMUSIC_StopSong@4")(m), 1);
  EXPECT_EQ(is_playing(m), 0);
}

TEST_F(FmodTest, CloseEndsEverySampleStreamAndModuleItMade) {
  fmod::Sample* sample = load(files().wav);
  ASSERT_NE(sample, nullptr);
  ASSERT_EQ(fmod_entry<fmod::FSOUND_PlaySoundProc>("_FSOUND_PlaySound@8")(0, sample), 0);
  fmod::Stream* stream =
      fmod_entry<fmod::FSOUND_Stream_OpenFileProc>("_FSOUND_Stream_OpenFile@12")(
          files().ogg.c_str(), 0, 0);
  ASSERT_NE(stream, nullptr);
  ASSERT_EQ(fmod_entry<fmod::FSOUND_Stream_PlayProc>("_FSOUND_Stream_Play@8")(1, stream), 1);
  fmod::Module* module =
      fmod_entry<fmod::FMUSIC_LoadSongProc>("_FMUSIC_LoadSong@4")(files().module.c_str());
  ASSERT_NE(module, nullptr);
  ASSERT_EQ(fmod_entry<fmod::FMUSIC_PlaySongProc>("_FMUSIC_PlaySong@4")(module), 1);
  // One voice each for the sample, the stream and the module.
  EXPECT_EQ(headless::audio_voices().size(), 3u);

  fmod_entry<fmod::FSOUND_CloseProc>("_FSOUND_Close@0")();
  EXPECT_TRUE(headless::audio_voices().empty());
  EXPECT_LT(rms(listen(0.1)), 1.0);
  // What the closed library made is gone: calls on it answer failure.
  EXPECT_EQ(fmod_entry<fmod::FSOUND_Sample_GetLengthProc>("_FSOUND_Sample_GetLength@4")(sample),
            0u);
  EXPECT_EQ(fmod_entry<fmod::FSOUND_Stream_CloseProc>("_FSOUND_Stream_Close@4")(stream), 0);
  EXPECT_EQ(fmod_entry<fmod::FMUSIC_IsPlayingProc>("_FMUSIC_IsPlaying@4")(module), 0);
  EXPECT_EQ(fmod_entry<fmod::FMUSIC_PlaySongProc>("_FMUSIC_PlaySong@4")(module), 0);
  // Reinitialised so TearDown's FSOUND_Close again closes an open library.
  ASSERT_EQ(fmod_entry<fmod::FSOUND_InitProc>("_FSOUND_Init@12")(44100, 64, 0), 1);
}

} // namespace

/*
 * Tests the Bass and FMOD music interfaces, and the FMOD start-up inside DSoundManager, by
 * comparing the library calls the headless platform records as strings with the calls each action
 * should make. CallsSince takes the calls made after a recorded count, so each check sees only
 * what one action produced. Bass tests build their interface lazily through Music(). FMOD tests
 * construct a DSoundManager with FMOD on before the FModMusicInterface and destroy the two in
 * reverse order. The missing-library cases run as death tests that print any message box to stderr
 * and expect exit code 1.
 */
#include <gtest/gtest.h>

#include "framework/sound/BassMusicInterface.h"
#include "framework/sound/DSoundManager.h"
#include "framework/sound/FModMusicInterface.h"
#include "platform/dsound.h"
#include "platform/headless/audio.h"
#include "platform/headless/message_box_script.h"
#include "platform/headless/modules_control.h"
#include "support/SoundFiles.h"
#include "support/TempDir.h"

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace Kit;
using namespace platform;

namespace {

int gWindow;
platform::window::Handle FakeWindow() { return &gWindow; }

// Slices the recorded call log from index from onward. A start beyond the log's size is clamped,
// which gives an empty list.
std::vector<std::string> CallsSince(std::size_t from) {
  const std::vector<std::string> all = headless::music_calls();
  return std::vector<std::string>(all.begin() + std::ptrdiff_t(std::min(from, all.size())),
                                  all.end());
}

bool Has(const std::vector<std::string>& calls, const std::string& call) {
  return std::find(calls.begin(), calls.end(), call) != calls.end();
}

// Library calls log path arguments inside quotes, so expected strings wrap paths the same way.
std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

class MusicTest : public ::testing::Test {
protected:
  // Each test restores removed exports, sets wave-out volume back to full and clears the call log.
  // It then writes a 0.5 s stereo 44.1 kHz Ogg tone and a tracker module.
  void SetUp() override {
    headless::restore_exports();
    headless::set_audio_device_present(true);
    headless::set_wave_out_volume_after_bass_init(-1);
    dsound::set_wave_out_volume(65535);
    headless::clear_music_calls();
    ASSERT_TRUE(
        testsupport::write_compressed_tone("ogg", dir_.file("tone.ogg"), 2, 44100, 0.5, 441, 0.5));
    dir_.write("tune.mod", testsupport::tracker_module());
  }
  void TearDown() override {
    headless::restore_exports();
    headless::set_wave_out_volume_after_bass_init(-1);
    dsound::set_wave_out_volume(65535);
  }

  // The same file under another name.
  std::string Copy(const std::string& from, const std::string& to) {
    // Returns the copy's full path, the form LoadMusic takes.
    dir_.write(to, dir_.read(from));
    return dir_.file(to);
  }

  testsupport::TempDir dir_;
};

class BassMusicTest : public MusicTest {
protected:
  BassMusicInterface& Music() {
    // Built on first use, so a test can remove exports before the constructor looks them up.
    if (!music_) music_ = std::make_unique<BassMusicInterface>(FakeWindow());
    return *music_;
  }
  // A module as song 1, a stream as song 2.
  void LoadBoth() {
    ASSERT_TRUE(Music().LoadMusic(1, dir_.file("tune.mod")));
    ASSERT_TRUE(Music().LoadMusic(2, dir_.file("tone.ogg")));
  }
  // The song's library handle as text, used to build expected call strings; at throws if the song
  // is not loaded.
  std::string H(int song) { return std::to_string(Music().mMusicMap.at(song).GetHandle()); }

  std::unique_ptr<BassMusicInterface> music_;
};

// The wave-out volume is 30000 before start-up, and the headless library changes it to 1000 during
// BASS_Init; the interface puts 30000 back. Start-up makes three calls: Init, SetConfig and Start.
// Destruction adds only Stop and Free.
TEST_F(BassMusicTest, StartsTheLibraryAndKeepsTheSystemVolume) {
  dsound::set_wave_out_volume(30000);
  headless::set_wave_out_volume_after_bass_init(1000);
  Music();
  EXPECT_EQ(CallsSince(0), (std::vector<std::string>{"BASS_Init(1, 44100, 0, ptr, null)",
                                                     "BASS_SetConfig(0, 2000)", "BASS_Start()"}));
  std::uint16_t value = 0;
  ASSERT_TRUE(dsound::get_wave_out_volume(&value));
  EXPECT_EQ(value, 30000);
  music_.reset();
  EXPECT_EQ(CallsSince(3), (std::vector<std::string>{"BASS_Stop()", "BASS_Free()"}));
}

// The last extension decides, in any letter case. ogg, wav and mp3 open as streams; mod, it,
// "g.ogg.mod" and no extension load as modules with flags 516. Each new song starts at volume 0
// with a cap of 1. A missing file fails and adds no map entry.
TEST_F(BassMusicTest, TheExtensionInAnyCaseChoosesStreamOrModule) {
  struct Case {
    std::string name;
    bool stream;
  };
  const Case cases[] = {
      {Copy("tone.ogg", "a.ogg"), true},      {Copy("tone.ogg", "b.OGG"), true},
      {Copy("tone.ogg", "c.Wav"), true},      {Copy("tone.ogg", "d.mp3"), true},
      {Copy("tune.mod", "e.mod"), false},     {Copy("tune.mod", "f.it"), false},
      {Copy("tune.mod", "g.ogg.mod"), false}, {Copy("tune.mod", "noext"), false},
  };
  int song = 0;
  Music();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = headless::music_calls().size();
    ASSERT_TRUE(Music().LoadMusic(++song, c.name));
    const std::string expected = c.stream
                                     ? "BASS_StreamCreateFile(0, " + Quoted(c.name) + ", 0, 0, 0)"
                                     : "BASS_MusicLoad(0, " + Quoted(c.name) + ", 0, 0, 516, 0)";
    EXPECT_EQ(CallsSince(before), std::vector<std::string>{expected});
    const BassMusicInterface::MusicInfo& info = Music().mMusicMap.at(song);
    EXPECT_EQ(info.mHStream != 0, c.stream);
    EXPECT_EQ(info.mHMusic != 0, !c.stream);
    EXPECT_EQ(info.mVolume, 0.0);
    EXPECT_EQ(info.mVolumeCap, 1.0);
  }
  EXPECT_FALSE(Music().LoadMusic(99, dir_.file("missing.ogg")));
  EXPECT_EQ(Music().mMusicMap.count(99), 0u);
}

// PlayMusic sets the channel volume to the song's cap in percent (0.6 gives 60), stops the channel
// and starts it again. A module plays through MusicPlayEx. A stream starts through StreamPlay and
// then gets its 1000 offset from a separate position call. StopMusic sets the song's kept volume
// back to 0.
TEST_F(BassMusicTest, PlayMusicStartsAtTheCap) {
  LoadBoth();
  Music().SetSongMaxVolume(1, 0.6);
  std::size_t before = headless::music_calls().size();
  Music().PlayMusic(1, 0, false);
  EXPECT_EQ(CallsSince(before),
            (std::vector<std::string>{"BASS_ChannelSetAttributes(" + H(1) + ", -1, 60, -101)",
                                      "BASS_ChannelStop(" + H(1) + ")",
                                      "BASS_MusicPlayEx(" + H(1) + ", 0, 516, 1)"}));
  EXPECT_TRUE(Music().IsPlaying(1));

  before = headless::music_calls().size();
  Music().PlayMusic(2, 1000, true);
  EXPECT_EQ(CallsSince(before),
            (std::vector<std::string>{"BASS_ChannelSetAttributes(" + H(2) + ", -1, 100, -101)",
                                      "BASS_ChannelStop(" + H(2) + ")",
                                      "BASS_StreamPlay(" + H(2) + ", 1, 0)",
                                      "BASS_ChannelSetPosition(" + H(2) + ", 1000)"}));
  EXPECT_TRUE(Music().IsPlaying(2));
  Music().StopMusic(2);
  EXPECT_FALSE(Music().IsPlaying(2));
  EXPECT_EQ(Music().mMusicMap.at(2).mVolume, 0.0);
}

// FadeIn stops the song, sets its volume to 0 and starts it. Each Update adds 0.01, so 99 updates
// leave the volume under 1 and the 100th reaches exactly 1.0 and ends the fade. With no fade
// running, Update makes no calls. FadeOut at 0.02 reaches 0 on the 50th update, which stops the
// channel and sets volume 0 while song 2 keeps playing.
TEST_F(BassMusicTest, FadeInReachesFullVolumeAtUpdate100AndFadeOutStopsAtUpdate50) {
  LoadBoth();
  for (int song : {1, 2}) {
    SCOPED_TRACE(song);
    const std::size_t before = headless::music_calls().size();
    Music().FadeIn(song, -1, 0.01, false);
    const std::string start =
        song == 1 ? "BASS_MusicPlay(" + H(1) + ")" : "BASS_StreamPlay(" + H(2) + ", 0, 4)";
    EXPECT_EQ(CallsSince(before),
              (std::vector<std::string>{"BASS_ChannelStop(" + H(song) + ")",
                                        "BASS_ChannelSetAttributes(" + H(song) + ", -1, 0, -101)",
                                        start}));
  }
  for (int i = 1; i <= 99; ++i) Music().Update();
  EXPECT_LT(Music().mMusicMap.at(1).mVolume, 1.0);
  Music().Update();
  for (int song : {1, 2}) {
    EXPECT_EQ(Music().mMusicMap.at(song).mVolume, 1.0);
    EXPECT_EQ(Music().mMusicMap.at(song).mVolumeAdd, 0.0);
  }
  std::size_t before = headless::music_calls().size();
  Music().Update();
  EXPECT_TRUE(CallsSince(before).empty());

  Music().FadeOut(1, true, 0.02);
  for (int i = 1; i <= 49; ++i) Music().Update();
  EXPECT_TRUE(Music().IsPlaying(1));
  before = headless::music_calls().size();
  Music().Update();
  EXPECT_EQ(CallsSince(before),
            (std::vector<std::string>{"BASS_ChannelStop(" + H(1) + ")",
                                      "BASS_ChannelSetAttributes(" + H(1) + ", -1, 0, -101)"}));
  EXPECT_FALSE(Music().IsPlaying(1));
  EXPECT_TRUE(Music().IsPlaying(2));
}

// Song 1 is loaded but silent at volume 0. FadeOut therefore records stop-on-fade but no fade
// step, and Update makes no calls. FadeOutAll sets the step on every song regardless of its
// volume.
TEST_F(BassMusicTest, FadeOutOfASilentSongSetsNoFade) {
  LoadBoth();
  Music().FadeOut(1, true, 0.1);
  EXPECT_EQ(Music().mMusicMap.at(1).mVolumeAdd, 0.0);
  EXPECT_TRUE(Music().mMusicMap.at(1).mStopOnFade);
  const std::size_t before = headless::music_calls().size();
  Music().Update();
  EXPECT_TRUE(CallsSince(before).empty());
  // Fading every song does not ask.
  Music().FadeOutAll(false, 0.1);
  EXPECT_EQ(Music().mMusicMap.at(1).mVolumeAdd, -0.1);
  EXPECT_EQ(Music().mMusicMap.at(2).mVolumeAdd, -0.1);
}

// Global volume 0.5 goes out as two config values of 50. Song volume 0.25 goes out as 25, and
// amplify 0.7 as 70. Unloading stops the module before freeing it, and afterwards songs 1 and 7,
// no longer loaded, produce no library calls.
TEST_F(BassMusicTest, VolumesAmplifyPauseAndUnload) {
  LoadBoth();
  std::size_t before = headless::music_calls().size();
  Music().SetVolume(0.5);
  Music().SetSongVolume(2, 0.25);
  Music().SetMusicAmplify(1, 0.7);
  Music().PauseMusic(1);
  Music().ResumeMusic(1);
  EXPECT_EQ(CallsSince(before),
            (std::vector<std::string>{"BASS_SetConfig(6, 50)", "BASS_SetConfig(5, 50)",
                                      "BASS_ChannelSetAttributes(" + H(2) + ", -1, 25, -101)",
                                      "BASS_MusicSetAmplify(" + H(1) + ", 70)",
                                      "BASS_ChannelPause(" + H(1) + ")",
                                      "BASS_ChannelResume(" + H(1) + ")"}));
  const std::string module = H(1);
  before = headless::music_calls().size();
  Music().UnloadMusic(1);
  EXPECT_EQ(CallsSince(before), (std::vector<std::string>{"BASS_ChannelStop(" + module + ")",
                                                          "BASS_MusicFree(" + module + ")"}));
  // Songs that are not loaded are not asked about.
  before = headless::music_calls().size();
  Music().PlayMusic(1, 0, false);
  Music().FadeIn(7, -1, 0.1, false);
  EXPECT_FALSE(Music().IsPlaying(1));
  EXPECT_TRUE(CallsSince(before).empty());
  Music().UnloadAllMusic();
  EXPECT_TRUE(Music().mMusicMap.empty());
}

// With BASS_SetConfig removed, the interface uses the shorter BASS_Init form with device -1 and
// loads modules with flags 4. It sets global volume through BASS_SetGlobalVolumes, which is the
// last call SetVolume(0.5) makes.
TEST_F(BassMusicTest, WithoutSetConfigTheOlderInterfaceIsUsed) {
  headless::remove_export("bass.dll", "BASS_SetConfig");
  Music();
  EXPECT_EQ(CallsSince(0),
            (std::vector<std::string>{"BASS_Init(-1, 44100, 0, ptr)", "BASS_Start()"}));
  std::size_t before = headless::music_calls().size();
  ASSERT_TRUE(Music().LoadMusic(1, dir_.file("tune.mod")));
  EXPECT_EQ(CallsSince(before),
            std::vector<std::string>{"BASS_MusicLoad(0, " + Quoted(dir_.file("tune.mod")) +
                                     ", 0, 0, 4)"});
  before = headless::music_calls().size();
  Music().PlayMusic(1, 0, true);
  Music().PlayMusic(1, 0, false);
  Music().SetVolume(0.5);
  const std::vector<std::string> calls = CallsSince(before);
  // On this path, PlayMusic with looping true gives flags 0, and with false gives 4.
  EXPECT_TRUE(Has(calls, "BASS_MusicPlayEx(" + H(1) + ", 0, 0, 1)"));
  EXPECT_TRUE(Has(calls, "BASS_MusicPlayEx(" + H(1) + ", 0, 4, 1)"));
  EXPECT_EQ(calls.back(), "BASS_SetGlobalVolumes(20, 20, 20)");
}

// With neither SetConfig nor SetGlobalVolumes present, SetVolume(0.5) falls back to
// BASS_SetVolume(50).
TEST_F(BassMusicTest, ALibraryWithOnlyTheOutputVolumeSetsThat) {
  headless::remove_export("bass.dll", "BASS_SetConfig");
  headless::remove_export("bass.dll", "BASS_SetGlobalVolumes");
  const std::size_t before = headless::music_calls().size();
  Music().SetVolume(0.5);
  EXPECT_EQ(CallsSince(before).back(), "BASS_SetVolume(50)");
}

// Each case removes the library or some of its entries and constructs the interface inside
// EXPECT_EXIT. The process must exit with code 1 after showing a box whose caption and text,
// printed to stderr by the hook, match the pattern.
TEST_F(BassMusicTest, AMissingLibraryOrEntryEndsTheProgramWithItsBox) {
  // The threadsafe style runs each death test by re-executing the test binary rather than by
  // forking the current process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    std::vector<std::string> removed;
    const char* text;
  };
  const Case cases[] = {
      {{"bass.dll"}, "Can't find bass\\.dll\\."},
      {{"bass.dll!BASS_ChannelStop"}, "^Error: BASS_ChannelStop function not found in bass\\.dll"},
      {{"bass.dll!BASS_SetGlobalVolumes", "bass.dll!BASS_SetVolume"},
       "Neither BASS_SetGlobalVolumes or BASS_SetVolume found in bass\\.dll"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EXIT(
        {
          headless::set_message_box_hook([](const headless::MessageBoxRecord& box) {
            std::fprintf(stderr, "%s: %s\n", box.caption.c_str(), box.text.c_str());
          });
          for (const std::string& r : c.removed) headless::remove_listed(r);
          BassMusicInterface music(FakeWindow());
        },
        ::testing::ExitedWithCode(1), c.text);
  }
}

// Constructing DSoundManager with its second argument true loads fmod.dll. A missing library or
// entry ends the process in the same way.
TEST_F(MusicTest, AMissingFmodLibraryOrEntryEndsTheProgramWithItsBox) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* removed;
    const char* text;
  };
  const Case cases[] = {
      {"fmod.dll", "^Error: Can't find fmod\\.dll\\."},
      {"fmod.dll!_FSOUND_Init@12", "^Error: \"_FSOUND_Init@12\" function not found in fmod\\.dll"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EXIT(
        {
          headless::set_message_box_hook([](const headless::MessageBoxRecord& box) {
            std::fprintf(stderr, "%s: %s\n", box.caption.c_str(), box.text.c_str());
          });
          headless::remove_listed(c.removed);
          DSoundManager sound(FakeWindow(), true);
        },
        ::testing::ExitedWithCode(1), c.text);
  }
}

class FModMusicTest : public MusicTest {
protected:
  void SetUp() override {
    MusicTest::SetUp();
    // The sound manager starts the library for both.
    sound_ = std::make_unique<DSoundManager>(FakeWindow(), true);
    music_ = std::make_unique<FModMusicInterface>();
  }
  void TearDown() override {
    // The music interface is destroyed before the sound manager that started the library.
    music_.reset();
    sound_.reset();
    MusicTest::TearDown();
  }
  std::unique_ptr<DSoundManager> sound_;
  std::unique_ptr<FModMusicInterface> music_;
};

// LoadSample decodes tone.ogg to "cached_tone.wav" in the same folder: a 44-byte header whose data
// size at byte 40 accounts for the rest of the file. A second load reads that cache through
// FSOUND_Sample_Load even after the Ogg has been replaced. Playing song 3 issues loop-mode and
// full-volume calls on channel 3. A missing file fails.
TEST_F(FModMusicTest, ASampleSongIsCachedBesideItsFileAndPlaysOnItsChannel) {
  const std::string path = dir_.file("tone");
  ASSERT_TRUE(music_->LoadSample(3, path, true));
  const std::string cache = dir_.read("cached_tone.wav");
  ASSERT_GT(cache.size(), 44u);
  EXPECT_EQ(cache.substr(0, 4), "RIFF");
  EXPECT_EQ(cache.substr(36, 4), "data");
  EXPECT_EQ(cache.size(),
            44u + (std::uint8_t(cache[40]) | std::uint8_t(cache[41]) << 8 |
                   std::uint8_t(cache[42]) << 16 | std::uint32_t(std::uint8_t(cache[43])) << 24));

  // Next time the cache answers; the Ogg file is not opened.
  dir_.write("tone.ogg", "gone");
  const std::size_t before = headless::music_calls().size();
  ASSERT_TRUE(music_->LoadSample(4, path, false));
  EXPECT_EQ(CallsSince(before),
            std::vector<std::string>{"FSOUND_Sample_Load(-1, " +
                                     Quoted(dir_.file("cached_tone.wav")) + ", 0, 0)"});

  music_->PlayMusic(3, 0, false);
  EXPECT_TRUE(music_->IsPlaying(3));
  EXPECT_FALSE(music_->IsPlaying(4));
  const std::vector<std::string> calls = CallsSince(before);
  EXPECT_TRUE(Has(calls, "FSOUND_SetLoopMode(3, 2)"));
  EXPECT_TRUE(Has(calls, "FSOUND_SetVolume(3, 100)"));
  music_->StopMusic(3);
  EXPECT_FALSE(music_->IsPlaying(3));
  EXPECT_FALSE(music_->LoadSample(5, dir_.file("missing"), false));
}

// SetVolume(0.5) reaches the module player as master volume 50 and the sample song's channel as
// 50. FadeOutAll at 0.5 per update stops both songs within three updates.
TEST_F(FModMusicTest, ModulesPlayFadeAndEveryFadeOutAllSongFades) {
  ASSERT_TRUE(music_->LoadMusic(1, dir_.file("tune.mod")));
  ASSERT_TRUE(music_->LoadSample(2, dir_.file("tone"), true));
  music_->SetVolume(0.5);
  music_->PlayMusic(1, 0, false);
  music_->PlayMusic(2, 0, false);
  EXPECT_TRUE(music_->IsPlaying(1));
  EXPECT_TRUE(Has(headless::music_calls(), "FMUSIC_SetMasterVolume(ptr, 50)"));
  EXPECT_TRUE(Has(headless::music_calls(), "FSOUND_SetVolume(2, 50)"));
  music_->FadeOutAll(true, 0.5);
  music_->Update();
  music_->Update();
  music_->Update();
  EXPECT_FALSE(music_->IsPlaying(1));
  EXPECT_FALSE(music_->IsPlaying(2));
  // Unlike the other player, a silent song still gets its fade.
  music_->FadeOut(1, true, 0.1);
  EXPECT_EQ(music_->mMusicMap.at(1).mVolumeAdd, -0.1);
}

// Joins tone.ogg (0.5 s, 22050 frames) and loop.ogg (0.25 s, 11025 frames) into one sample that
// loops frames 22050 through 33074, the last frame of the loop part. A loop in another format
// (mono at 22050 Hz) fails, as does a missing loop, and neither adds song 7.
TEST_F(FModMusicTest, AnIntroAndALoopBecomeOneSampleLoopingItsSecondPart) {
  ASSERT_TRUE(
      testsupport::write_compressed_tone("ogg", dir_.file("loop.ogg"), 2, 44100, 0.25, 441, 0.5));
  ASSERT_TRUE(
      testsupport::write_compressed_tone("ogg", dir_.file("other.ogg"), 1, 22050, 0.25, 441, 0.5));
  ASSERT_TRUE(music_->LoadSampleWithIntro(6, dir_.file("tone"), dir_.file("loop"), true));
  const std::vector<std::string> calls = headless::music_calls();
  const std::string loopPoints = "FSOUND_Sample_SetLoopPoints(ptr, 22050, 33074)";
  EXPECT_TRUE(Has(calls, loopPoints)) << ::testing::PrintToString(calls);
  EXPECT_FALSE(music_->LoadSampleWithIntro(7, dir_.file("tone"), dir_.file("other"), true));
  EXPECT_FALSE(music_->LoadSampleWithIntro(7, dir_.file("tone"), dir_.file("missing"), true));
  EXPECT_EQ(music_->mMusicMap.count(7), 0u);
}

// Constructing DSoundManager with FMOD on sets the buffer size and starts the library at 44100 Hz,
// and LoadSound then decodes an MP3 through it. 0.2 s of mono 16-bit audio at 22050 Hz is 8820
// bytes, the least the buffer may hold.
TEST_F(FModMusicTest, TheSoundManagerStartsTheLibraryAndLoadsMp3Effects) {
  const std::vector<std::string> calls = headless::music_calls();
  EXPECT_TRUE(Has(calls, "FSOUND_SetBufferSize(200)"));
  EXPECT_TRUE(Has(calls, "FSOUND_Init(44100, 64, 2)"));
  ASSERT_TRUE(
      testsupport::write_compressed_tone("mp3", dir_.file("beep.mp3"), 1, 22050, 0.2, 441, 0.5));
  ASSERT_TRUE(sound_->LoadSound(4, dir_.file("beep")));
  dsound::WaveFormat format;
  ASSERT_NE(sound_->mSourceSounds[4], nullptr);
  sound_->mSourceSounds[4]->GetFormat(&format);
  EXPECT_EQ(format.channels, 1);
  EXPECT_EQ(format.samples_per_sec, 22050u);
  EXPECT_GE(sound_->mSourceDataSizes[4], 22050u * 2 / 5);
}

} // namespace

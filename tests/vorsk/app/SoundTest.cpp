// Sounds by file name on the headless audio device, the silent placeholder
// of a missing sound, music by id through the music library's call log, and
// the playlist in order, at random and over failing tracks.

#include <gtest/gtest.h>

#include "framework/app/LookupRecorder.h"
#include "framework/sound/DSoundInstance.h"
#include "platform/crt.h"
#include "platform/headless/audio.h"
#include "platform/headless/modules_control.h"
#include "platform/dsound.h"
#include "support/SoundFiles.h"
#include "vorsk/LogTestSupport.h"
#include "vorsk/app/MusicPlaylist.h"
#include "vorsk/app/Sound.h"
#include "vorsk/app/TestApp.h"

#include <filesystem>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace app = vorsk::app;
using platform::headless::AudioVoice;

// The placeholder's bytes.
const unsigned char kSilentWav[50] = {
    'R', 'I', 'F', 'F', 42, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 18, 0, 0, 0, 1, 0,
    1, 0, 0x22, 0x56, 0, 0, 0x44, 0xAC, 0, 0, 2, 0, 16, 0, 0, 0, 'd', 'a', 't', 'a', 4, 0, 0, 0,
    0, 0, 0, 0};

// The headless audio is set up before the application exists, so Init finds
// a device and the music library.
struct AudioReady {
  AudioReady() {
    // Each test starts with the exports restored, an audio device present, the wave-out volume at
    // 65535 and an empty music call log; the destructor sets the volume back to 65535.
    platform::headless::restore_exports();
    platform::headless::set_audio_device_present(true);
    platform::headless::set_wave_out_volume_after_bass_init(-1);
    platform::dsound::set_wave_out_volume(65535);
    platform::headless::clear_music_calls();
  }
  ~AudioReady() { platform::dsound::set_wave_out_volume(65535); }
};

class SoundTest : public ::testing::Test {
protected:
  SoundTest() {
    // Members are built in declaration order, so the folder, the current directory and the audio
    // are ready before this body writes the files, creates the application and runs Init.
    dir.write("tone.wav", Tone(0.05));
    dir.write("music/a.wav", Tone(0.05));
    dir.write("music/b.wav", Tone(0.05));
    dir.write("music/c.wav", Tone(0.05));
    app = std::make_unique<testsupport::TestApp>(testsupport::test_app_name());
    config_path = app->impl()->config_file_path();
    app->Init();
  }
  ~SoundTest() override {
    // The application is destroyed before its config file is removed.
    app.reset();
    testsupport::remove_test_config(config_path);
  }
  static std::string Tone(double seconds) {
    return testsupport::wav_file(1, 16, 44100, testsupport::sine(1, 44100, 441, 0.5, seconds));
  }
  static std::vector<AudioVoice> Buffers(bool playing_only) {
    std::vector<AudioVoice> out;
    // Only voices of kind "buffer", the played sounds, count; with playing_only false, stopped
    // voices still held are counted too.
    for (const AudioVoice& v : platform::headless::audio_voices())
      if (v.kind == "buffer" && (v.playing || !playing_only)) out.push_back(v);
    return out;
  }
  // The music files opened since the last call, in order.
  std::vector<std::string> Opened() {
    std::vector<std::string> out;
    const std::vector<std::string> calls = platform::headless::music_calls();
    // seen_calls persists between calls, so each call returns only the files opened since the
    // previous one.
    for (; seen_calls < calls.size(); ++seen_calls) {
      const std::string& call = calls[seen_calls];
      // The file name is the text up to the next quote after this prefix.
      const std::string prefix = "BASS_StreamCreateFile(0, \"";
      if (call.compare(0, prefix.size(), prefix) == 0)
        out.push_back(call.substr(prefix.size(), call.find('"', prefix.size()) - prefix.size()));
    }
    return out;
  }

  testsupport::TempDir dir;
  testsupport::ScopedCurrentDir cwd{dir.path()};
  testsupport::HeadlessDesktop desktop{dir};
  AudioReady audio;
  std::unique_ptr<testsupport::TestApp> app;
  std::string config_path;
  std::size_t seen_calls = 0;
};

TEST_F(SoundTest, SoundsPlayByPathWithHandlesFromOne) {
  // Handles count from 1; "tone" without an extension still finds tone.wav, and true makes exactly
  // one of the two loop.
  const int first = app::play_sound_file("tone.wav");
  const int second = app::play_sound_file("tone", true);
  EXPECT_EQ(1, first);
  EXPECT_EQ(2, second);
  std::vector<AudioVoice> playing = Buffers(true);
  ASSERT_EQ(2u, playing.size());
  EXPECT_EQ(1, int(playing[0].looping) + int(playing[1].looping));

  app::set_sound_instance_volume(first, 50);
  // Volume 50 and value 0.25 scale the sfx volume to 0.5 and 0.25 of it, which then pass through
  // SoundAttenuation.
  app::set_sound_instance_value(second, 0.25);
  std::vector<int32_t> volumes;
  for (const AudioVoice& v : Buffers(true)) volumes.push_back(v.volume);
  // Both sides are sorted so the comparison ignores the order of the voices.
  std::sort(volumes.begin(), volumes.end());
  std::vector<int32_t> expected = {Kit::SoundAttenuation(0.5 * app->GetSfxVolume()),
                                   Kit::SoundAttenuation(0.25 * app->GetSfxVolume())};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(expected, volumes);

  app::stop_sound_instance(second);
  EXPECT_EQ(1u, Buffers(true).size());
  // Unknown handles, and 0, are ignored.
  for (int handle : {0, second, 99}) {
    app::set_sound_instance_volume(handle, 10);
    app::set_sound_instance_value(handle, 0.1);
    app::stop_sound_instance(handle);
  }
  EXPECT_EQ(1u, Buffers(true).size());
}

TEST_F(SoundTest, AFinishedSoundIsLetGoAtTheNextPlay) {
  const int first = app::play_sound_file("tone.wav");
  platform::headless::pull_audio(44100); // longer than the tone
  ASSERT_TRUE(Buffers(true).empty());
  // held counts the finished voice, which is still kept.
  const std::size_t held = Buffers(false).size();
  // The new sound gets handle 2, so handle 1 is not reused.
  EXPECT_EQ(2, app::play_sound_file("tone.wav"));
  // The finished copy was released; the new one plays.
  EXPECT_EQ(held, Buffers(false).size());
  EXPECT_EQ(1u, Buffers(true).size());
  // Its handle is gone: stopping it leaves the new sound playing.
  app::stop_sound_instance(first);
  EXPECT_EQ(1u, Buffers(true).size());
}

TEST_F(SoundTest, AMissingSoundLeavesTheSilentPlaceholderOnce) {
  // A missing sound plays nothing, returns 0 and writes the placeholder under the .wav name in the
  // same folder.
  EXPECT_EQ(0, app::play_sound_file("sounds/missing.ogg"));
  const std::string bytes = dir.read("sounds/missing.wav");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(kSilentWav), 50), bytes);
  EXPECT_TRUE(Buffers(true).empty());

  // An existing file is never overwritten.
  dir.write("sounds/missing.wav", "not a sound");
  EXPECT_EQ(0, app::play_sound_file("sounds/missing.ogg"));
  EXPECT_EQ("not a sound", dir.read("sounds/missing.wav"));

  // Backslashes reach the same folder.
  EXPECT_EQ(0, app::play_sound_file("sounds\\other.ogg"));
  EXPECT_EQ(50u, dir.read("sounds/other.wav").size());
  // A folder that does not exist yet is made.
  app::write_silent_wav("new/folder/x.wav");
  EXPECT_EQ(bytes, dir.read("new/folder/x.wav"));
}

// A sound that cannot be loaded is not played, and the log names it and
// why, once however often it is asked for.
TEST_F(SoundTest, ASoundThatCannotBeLoadedIsLoggedOnceWithItsFileAndWhy) {
  dir.write("sounds/bad.wav", "not a sound");
  dir.write("sounds/noise.ogg", "OggS and no stream");
  const struct {
    const char* played;
    const char* said;
  } cases[] = {
      {"sounds/missing.ogg",
       "Sound sounds/missing.ogg is not played: there is no file sounds/missing.wav, .ogg or .au"},
      {"sounds/bad.wav", "Sound sounds/bad.wav is not played: \"sounds/bad.wav\": not a RIFF WAVE file"},
      {"sounds/noise.ogg",
       "Sound sounds/noise.ogg is not played: \"sounds/noise.ogg\": not an Ogg Vorbis stream"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.played);
    const std::size_t logged = testsupport::default_log_text().size();
    // The sound is asked for three times, yet its message must appear exactly once: found, then
    // not found again after that position.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(0, app::play_sound_file(c.played));
    const std::string log = testsupport::default_log_text().substr(logged);
    const std::size_t at = log.find(c.said);
    EXPECT_NE(std::string::npos, at) << log;
    EXPECT_EQ(std::string::npos, log.find(c.said, at + 1)) << log;
  }
  EXPECT_TRUE(Buffers(true).empty());
}

// Each path played is noted as the caller named it (separators made even),
// with whether a sound was found for it.
TEST_F(SoundTest, TheRecorderListsTheSoundFilesPlayed) {
  using Kit::LookupRecorder;
  // The recorder is static and shared, so it is cleared and enabled here, then disabled and
  // cleared before the checks so later tests start empty.
  LookupRecorder::Clear();
  LookupRecorder::SetEnabled(true);
  app::play_sound_file("tone.wav");
  app::play_sound_file("tone.wav");
  app::play_sound_file("sounds\\missing.ogg");
  const auto entries = LookupRecorder::Entries();
  LookupRecorder::SetEnabled(false);
  LookupRecorder::Clear();

  const struct {
    const char* key;
    bool found;
    unsigned count;
  } expected[] = {{"sounds/missing.ogg", false, 1}, {"tone.wav", true, 2}};
  ASSERT_EQ(std::size(expected), entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(LookupRecorder::Kind::Sound, entries[i].kind);
    EXPECT_EQ(expected[i].key, entries[i].key);
    EXPECT_EQ(expected[i].found, entries[i].found);
    EXPECT_EQ(expected[i].count, entries[i].count);
  }
}

TEST_F(SoundTest, VolumesArePercent) {
  // Percent becomes a fraction: 50 gives 0.5 and 30 gives 0.3.
  app::set_sound_volume(50);
  EXPECT_DOUBLE_EQ(0.5, app->GetSfxVolume());
  app::set_music_volume(30);
  EXPECT_DOUBLE_EQ(0.3, app->GetMusicVolume());
}

TEST_F(SoundTest, MusicGetsANewIdForEveryLoad) {
  const int first = app::load_music("music/a.wav");
  const int second = app::load_music("music/missing.ogg"); // fails, still counted
  EXPECT_EQ(first + 1, second);
  // Both loads opened their file, the failing one included.
  EXPECT_EQ((std::vector<std::string>{"music/a.wav", "music/missing.ogg"}), Opened());
  app::play_music(first, 0, true);
  EXPECT_TRUE(app::is_music_playing(first));
  EXPECT_FALSE(app::is_music_playing(second));
  app::stop_music(first);
  EXPECT_FALSE(app::is_music_playing(first));
  app::unload_music(first);
}

TEST_F(SoundTest, APlaylistPlaysInOrderAndMovesOnWhenASongEnds) {
  // Mixed CRLF and LF line ends, and no newline after the last track.
  dir.write("list.txt", "music/a.wav\r\nmusic/b.wav\nmusic/c.wav");
  app::MusicPlaylist playlist;
  ASSERT_TRUE(playlist.load("list.txt"));
  EXPECT_EQ((std::vector<std::string>{"music/a.wav", "music/b.wav", "music/c.wav"}),
            playlist.tracks());
  playlist.play();
  // One play and four nexts open five tracks, wrapping from c back to a.
  for (int i = 0; i < 4; ++i) playlist.next();
  EXPECT_EQ((std::vector<std::string>{"music/a.wav", "music/b.wav", "music/c.wav", "music/a.wav",
                                      "music/b.wav"}),
            Opened());
  // Still playing: no change.
  playlist.update();
  EXPECT_TRUE(Opened().empty());
  // Pulling 44100 samples ends the short track b, so the next update moves on to c.
  platform::headless::pull_audio(44100);
  playlist.update();
  EXPECT_EQ(std::vector<std::string>{"music/c.wav"}, Opened());
}

TEST_F(SoundTest, ARandomPlaylistDrawsFromTheSharedGenerator) {
  dir.write("list.txt", "music/a.wav\nmusic/b.wav\nmusic/c.wav\n");
  app::MusicPlaylist playlist;
  ASSERT_TRUE(playlist.load("list.txt"));
  playlist.set_mode(app::MusicPlaylist::random);
  // Seeding with 7 and drawing rand() % 3 eight times gives the expected tracks; reseeding before
  // play makes the playlist draw the same eight, one at play and seven at the nexts.
  platform::crt::srand(7);
  std::vector<std::string> expected;
  for (int i = 0; i < 8; ++i) expected.push_back(playlist.tracks()[platform::crt::rand() % 3]);
  platform::crt::srand(7);
  playlist.play();
  for (int i = 0; i < 7; ++i) playlist.next();
  EXPECT_EQ(expected, Opened());
}

// Every track failing would otherwise reopen files on every pass of the loop.
TEST_F(SoundTest, APlaylistOfFailingTracksStopsAfterOneCycle) {
  dir.write("list.txt", "music/x.ogg\nmusic/y.ogg\nmusic/z.ogg\n");
  app::MusicPlaylist playlist;
  ASSERT_TRUE(playlist.load("list.txt"));
  // What this test adds to the process's log.
  const std::size_t earlier = testsupport::default_log_text().size();
  playlist.play();
  // Twenty updates open each failing track once, then the playlist stops after the whole cycle has
  // failed instead of reopening files.
  for (int i = 0; i < 20; ++i) playlist.update();
  EXPECT_EQ((std::vector<std::string>{"music/x.ogg", "music/y.ogg", "music/z.ogg"}), Opened());
  EXPECT_FALSE(playlist.is_playing());
  const std::string log = testsupport::default_log_text().substr(earlier);
  const std::string message = "No track of the playlist could be loaded";
  const std::size_t at = log.find(message);
  EXPECT_NE(std::string::npos, at) << log;
  // The message appears once, however many updates follow.
  EXPECT_EQ(std::string::npos, log.find(message, at + 1));
  // One good track among failing ones keeps the list going.
  dir.write("list.txt", "music/x.ogg\nmusic/a.wav\n");
  // Loading again replaces the tracks with one good track after a failing one.
  ASSERT_TRUE(playlist.load("list.txt"));
  playlist.play();
  for (int i = 0; i < 3; ++i) {
    // Each pass ends the playing track, and update must start another.
    platform::headless::pull_audio(44100);
    playlist.update();
  }
  EXPECT_TRUE(playlist.is_playing());
}

TEST_F(SoundTest, PlaylistFilesAreReadLineByLine) {
  // 1100 characters is over the 1022-character line limit that the longest-fitting case and the
  // log message name.
  const std::string too_long(1100, 'x');
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> tracks;
  } cases[] = {
      {"last line without a feed", "a\nb", {"a", "b"}},
      {"empty lines count", "a\n\nb\n", {"a", "", "b"}},
      {"carriage returns go", "a\r\nb\r\n", {"a", "b"}},
      {"a line too long ends the list", "a\n" + too_long + "\nb\n", {"a"}},
      {"the longest line that fits", std::string(1022, 'y') + "\nb", {std::string(1022, 'y'), "b"}},
      {"empty file", "", {}},
  };
  for (const auto& c : cases) {
    dir.write("list.txt", c.text);
    app::MusicPlaylist playlist;
    ASSERT_TRUE(playlist.load("list.txt")) << c.name;
    EXPECT_EQ(c.tracks, playlist.tracks()) << c.name;
  }
}

TEST_F(SoundTest, AReadOnlyPlaylistLoadsAndAMissingOneKeepsTheTracks) {
  dir.write("list.txt", "music/a.wav\n");
  ::chmod(dir.file("list.txt").c_str(), 0444);
  app::MusicPlaylist playlist;
  // The file was made read-only with 0444, and load still reads it.
  ASSERT_TRUE(playlist.load("list.txt"));
  // A failed load returns false and keeps the tracks of the earlier load.
  EXPECT_FALSE(playlist.load("missing.txt"));
  EXPECT_EQ(std::vector<std::string>{"music/a.wav"}, playlist.tracks());
  // An empty list plays nothing.
  app::MusicPlaylist empty;
  empty.play();
  empty.update();
  EXPECT_TRUE(Opened().empty());
}

// What keeps the music from playing is logged with the playlist or the
// track and why, each track once however often the list comes back to it.
TEST_F(SoundTest, APlaylistOrTrackThatCannotBePlayedIsLoggedWithItsFile) {
  dir.write("music/bad.ogg", "OggS and no stream");
  const struct {
    const char* name;
    bool present;
    std::string list; // the playlist's text
    const char* said;
  } cases[] = {
      {"no playlist", false, "", "Music playlist list.txt cannot be read: The file does not exist."},
      {"empty playlist", true, "", "Music playlist list.txt names no track"},
      {"a line too long", true, "music/a.wav\n" + std::string(1100, 'x') + "\n",
       "Music playlist list.txt, line 2 is longer than 1022 characters; the list ends before it"},
      {"a track missing", true, "music/gone.ogg\nmusic/a.wav\n",
       "Music file \"music/gone.ogg\" of the playlist list.txt cannot be loaded: The file does not "
       "exist."},
      {"a track damaged", true, "music/bad.ogg\nmusic/a.wav\n",
       "Music file \"music/bad.ogg\" of the playlist list.txt cannot be loaded: it is no music the "
       "player reads"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The list is removed first so the no-playlist case finds none.
    std::filesystem::remove(dir.file("list.txt"));
    if (c.present) dir.write("list.txt", c.list);
    const std::size_t logged = testsupport::default_log_text().size();
    app::MusicPlaylist playlist;
    EXPECT_EQ(c.present, playlist.load("list.txt"));
    playlist.play();
    // In every case the message must appear once, even though the list returns to its tracks.
    for (int i = 0; i < 4; ++i) playlist.next(); // past every track twice
    const std::string log = testsupport::default_log_text().substr(logged);
    const std::size_t at = log.find(c.said);
    EXPECT_NE(std::string::npos, at) << log;
    EXPECT_EQ(std::string::npos, log.find(c.said, at + 1)) << log;
  }
}

TEST(SoundWithoutApplication, NothingPlaysAndMusicHasNoId) {
  // This plain TEST creates no application, so the calls must cope with none: load_music returns
  // -1, play_sound_file returns 0 and nothing is playing.
  EXPECT_EQ(-1, app::load_music("music/a.wav"));
  EXPECT_EQ(0, app::play_sound_file("tone.wav"));
  EXPECT_FALSE(app::is_music_playing(0));
}

} // namespace

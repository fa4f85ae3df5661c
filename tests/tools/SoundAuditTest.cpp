/*
 * Tests the audit's sound checks, check_sound_file and check_playlist, on small files made in a
 * temporary folder that is also the working directory, so the relative paths the checks receive
 * resolve inside it. Each test starts from a fresh folder holding one good WAV and one good Ogg
 * tone.
 */
#include <gtest/gtest.h>

#include "SoundCheck.h"
#include "support/SoundFiles.h"
#include "support/TempDir.h"

#include <string>
#include <utility>
#include <vector>

namespace {

class SoundAuditTest : public ::testing::Test {
protected:
  // cwd_ is declared after dir_, so the folder exists before the working directory moves into it.
  SoundAuditTest() : cwd_(dir_.path()) {}

  void SetUp() override {
    wav_ = testsupport::wav_file(1, 16, 22050, testsupport::sine(1, 22050, 440, 0.5, 0.2));
    dir_.write("good.wav", wav_);
    dir_.write("data/music/playlist.txt", ""); // makes the folder
    // An ASSERT failure in SetUp skips the test body.
    ASSERT_TRUE(testsupport::write_compressed_tone("ogg", dir_.file("data/music/good.ogg"), 2, 44100, 0.5, 440, 0.5));
  }

  testsupport::TempDir dir_;
  testsupport::ScopedCurrentDir cwd_;
  std::string wav_;
};

TEST_F(SoundAuditTest, ASoundPassesOnlyWhenItDecodesToItsEnd) {
  // Keeps only the first 30 bytes of the good WAV, so the file has a header but no complete sound.
  dir_.write("header_only.wav", wav_.substr(0, 30));
  dir_.write("text.wav", "not a sound at all");
  // Keeps only the first 200 bytes of the good Ogg.
  dir_.write("half.ogg", dir_.read("data/music/good.ogg").substr(0, 200));
  const struct {
    const char* file;
    bool passes;
  } cases[] = {
      {"good.wav", true}, {"data/music/good.ogg", true}, {"header_only.wav", false},
      {"text.wav", false}, {"half.ogg", false},          {"missing.wav", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // An empty reason means the file passed; otherwise it says why it failed.
    const std::string why = keyaudit::check_sound_file(c.file);
    EXPECT_EQ(why.empty(), c.passes) << why;
  }
}

TEST_F(SoundAuditTest, EachPlaylistLineIsATrackOpenedFromTheGameFolder) {
  // Four entries: a good track, a missing file, an empty line and a line ending in CR. The empty
  // line counts as an entry with its own problem.
  dir_.write("data/music/playlist.txt", "data/music/good.ogg\ndata/music/gone.ogg\n\ngood.wav\r\n");
  // Returns one pair per line: the name, then the problem, which is empty when the track is fine.
  const auto tracks = keyaudit::check_playlist("data/music/playlist.txt");
  ASSERT_EQ(tracks.size(), 4u);
  EXPECT_EQ(tracks[0], std::make_pair(std::string("data/music/good.ogg"), std::string()));
  EXPECT_EQ(tracks[1].first, "data/music/gone.ogg");
  EXPECT_FALSE(tracks[1].second.empty());
  EXPECT_EQ(tracks[2].second, "an empty line");
  EXPECT_EQ(tracks[3].second, "ends in a carriage return");
}

TEST_F(SoundAuditTest, AMissingOrEmptyPlaylistIsOneProblem) {
  dir_.write("empty.txt", "");
  for (const char* file : {"empty.txt", "nothing.txt"}) {
    SCOPED_TRACE(file);
    // An empty playlist and an absent one both give a single entry that names the file and carries
    // a problem.
    const auto tracks = keyaudit::check_playlist(file);
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(tracks[0].first, file);
    EXPECT_FALSE(tracks[0].second.empty());
  }
}

} // namespace

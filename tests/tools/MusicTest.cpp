#include <gtest/gtest.h>

#include "platform/sound/Decoder.h"
#include "tools/GeneratedData.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The playlist of the set the build generated, split as the player splits it.
std::vector<std::string> playlist() {
  std::vector<std::string> tracks;
  std::istringstream lines(read_file(testsupport::game_folder() + "/data/music/playlist.txt"));
  for (std::string line; std::getline(lines, line);) tracks.push_back(line);
  return tracks;
}

// The stream's length in frames as its last page declares it (the granule
// position of the last Ogg page).
std::int64_t declared_frames(const std::string& ogg) {
  const std::size_t last = ogg.rfind("OggS");
  if (last == std::string::npos || last + 14 > ogg.size()) return -1;
  std::int64_t granule = 0;
  for (int i = 7; i >= 0; --i) granule = granule << 8 | std::uint8_t(ogg[last + 6 + std::size_t(i)]);
  return granule;
}

TEST(Music, ThePlaylistNamesTheTracksFromTheGameFolderOnePerLine) {
  const std::string text = read_file(testsupport::game_folder() + "/data/music/playlist.txt");
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.find('\r'), std::string::npos);
  EXPECT_EQ(text.back(), '\n'); // no empty track after the last line
  const std::vector<std::string> tracks = playlist();
  EXPECT_GE(tracks.size(), 2u);
  for (const std::string& track : tracks) {
    SCOPED_TRACE(track);
    // The player opens the names as written, from the game's folder.
    EXPECT_EQ(track.rfind("data/music/", 0), 0u);
    EXPECT_TRUE(std::ifstream(testsupport::game_folder() + "/" + track).good());
  }
}

TEST(Music, EachTrackDecodesThroughThePlayersDecoderToItsEnd) {
  for (const std::string& track : playlist()) {
    SCOPED_TRACE(track);
    const std::string path = testsupport::game_folder() + "/" + track;
    std::string error;
    auto decoder = platform::sound::open_decoder(path, &error);
    ASSERT_NE(decoder, nullptr) << error;
    EXPECT_EQ(decoder->channels(), 2);
    EXPECT_EQ(decoder->rate(), 44100u);
    platform::sound::DecodedSound sound;
    ASSERT_TRUE(platform::sound::decode_whole(*decoder, &sound, &error)) << error;
    ASSERT_EQ(sound.bits, 16);
    const std::int64_t frames = std::int64_t(sound.bytes.size() / 4);
    EXPECT_EQ(frames, declared_frames(read_file(path)));
    EXPECT_GE(frames, 30 * 44100);
    EXPECT_LE(frames, 60 * 44100);

    std::vector<std::int16_t> samples(sound.bytes.size() / 2);
    std::memcpy(samples.data(), sound.bytes.data(), samples.size() * 2);
    // Heard all through: no second of it is silent.
    for (std::size_t second = 0; second + 1 < samples.size() / 88200; ++second) {
      double energy = 0;
      for (std::size_t i = second * 88200; i < (second + 1) * 88200; ++i) energy += double(samples[i]) * samples[i];
      EXPECT_GT(std::sqrt(energy / 88200), 0.01 * 32768) << "second " << second;
    }
    int peak = 0;
    for (std::int16_t s : samples) peak = std::max(peak, std::abs(int(s)));
    EXPECT_LT(peak, 32767) << "clipped";
  }
}

TEST(Music, TracksCarryNoTimeDependentComment) {
  for (const std::string& track : playlist()) {
    SCOPED_TRACE(track);
    const std::string ogg = read_file(testsupport::game_folder() + "/" + track);
    // The comment header: type 3 and "vorbis", then the vendor and no user comment.
    const std::size_t at = ogg.find("\x03vorbis");
    ASSERT_NE(at, std::string::npos);
    const auto le32 = [&](std::size_t p) {
      std::uint32_t v = 0;
      for (int i = 3; i >= 0; --i) v = v << 8 | std::uint8_t(ogg[p + std::size_t(i)]);
      return v;
    };
    const std::uint32_t vendor = le32(at + 7);
    EXPECT_EQ(le32(at + 11 + vendor), 0u);
  }
}

} // namespace

/*
 * Reads each generated sound with a small RIFF reader of its own and checks its format, length,
 * loudness, attack and silent ends, plus the seam of the rolling loop. It then loads every file
 * through the program's DSoundManager and checks that no decode cache was written. Because the
 * reader is separate from the loader, the file checks do not depend on the code under test. One
 * table, kSounds, drives three of the tests. sequence_roll is the loop: the silence test skips it,
 * and a test of its own checks it.
 */
#include <gtest/gtest.h>

#include "framework/sound/DSoundManager.h"
#include "platform/dsound.h"
#include "platform/headless/audio.h"
#include "support/TempDir.h"
#include "tools/GeneratedData.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// One WAV as the file holds it.
struct Wave {
  // These stay zero when the bytes are not RIFF/WAVE or carry no fmt chunk, so the format checks
  // fail instead of reading garbage.
  std::uint16_t format = 0, channels = 0, bits = 0;
  std::uint32_t rate = 0;
  std::vector<std::int16_t> samples;
};

// Builds a little-endian unsigned value from 1 to 4 bytes, starting with the last byte. For
// example, bytes 44 AC 00 00 give 0x0000AC44, which is 44100.
std::uint32_t le(const std::string& s, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | std::uint8_t(s[at + std::size_t(i)]);
  return v;
}

// Walks the chunks, so a file with its data chunk elsewhere still reads.
Wave parse(const std::string& bytes) {
  Wave w;
  // Anything shorter than the 12-byte RIFF header, or not tagged RIFF and WAVE, yields an empty
  // Wave.
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return w;
  // Each chunk starts with an 8-byte header: a 4-byte id, then a 4-byte little-endian size.
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id = bytes.substr(at, 4);
    const std::uint32_t size = le(bytes, at + 4, 4);
    // Past the header come format at +8, channels at +10 and rate at +12, then byte rate and block
    // align; bits per sample follows at +22.
    if (id == "fmt " && size >= 16) {
      w.format = std::uint16_t(le(bytes, at + 8, 2));
      w.channels = std::uint16_t(le(bytes, at + 10, 2));
      w.rate = le(bytes, at + 12, 4);
      w.bits = std::uint16_t(le(bytes, at + 22, 2));
    } else if (id == "data") {
      // The loop reads whole 16-bit pairs only, stopping at the chunk's size or at the end of the
      // bytes, so a truncated data chunk simply gives fewer samples.
      for (std::size_t i = 0; i + 1 < size && at + 9 + i < bytes.size(); i += 2)
        w.samples.push_back(std::int16_t(le(bytes, at + 8 + i, 2)));
    }
    // Chunks are padded to an even length, so a 7-byte chunk moves the cursor on by 8 + 7 + 1 =
    // 16.
    at += 8 + size + (size & 1);
  }
  return w;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The sounds of the set the build generated.
class GameSoundsTest : public ::testing::Test {
protected:
  // Sound paths in kSounds are relative to the generated game folder.
  static Wave read(const std::string& path) { return parse(read_file(testsupport::game_folder() + "/" + path)); }
};

struct Expected {
  const char* path;
  double seconds;
  // The sound reaches half its peak within this many milliseconds: short
  // attacks, except the swell that opens the level-complete effect.
  double attack_ms;
};

// Each length is checked to within 0.02 s, and each attack is a bound in milliseconds.
const Expected kSounds[] = {
    {"data/sounds/ui/button_activated.wav", 0.06, 10},
    {"data/sounds/ui/button_deactivated.wav", 0.05, 10},
    {"data/sounds/ui/button_selected.wav", 0.09, 10},
    {"data/sounds/ui/button_deselected.wav", 0.07, 10},
    {"data/sounds/ui/measure.wav", 0.45, 10},
    {"data/sounds/game/sequence_roll.wav", 2.0, 40},
    {"data/sounds/game/complete_effect_start.wav", 2.5, 400},
    {"data/sounds/game/medal_start_fly.wav", 0.6, 30},
    {"data/sounds/game/medal_arrive.wav", 0.81, 30},
    {"data/sounds/game/ball_consuming.wav", 0.4, 30},
    {"data/sounds/game/catch_bonus.wav", 0.47, 30},
    {"data/sounds/game/sequence_roll_in_complete.wav", 0.65, 30},
    {"data/sounds/game/lightning.wav", 0.7, 40},
    {"data/sounds/game/lightning_intensive.wav", 1.0, 40},
    {"data/sounds/game/intensify.wav", 0.8, 40},
    {"data/sounds/game/ballfree_hit.wav", 0.15, 30},
    {"data/sounds/game/bomb.wav", 0.9, 30},
    {"data/sounds/game/bomb_intensive.wav", 1.3, 30},
    {"data/sounds/game/sequences_connection.wav", 0.24, 30},
    {"data/sounds/game/shoot.wav", 0.25, 30},
    {"data/sounds/game/complete_effect.wav", 1.86, 30},
    {"data/sounds/game/aiming_hit.wav", 0.3, 30},
    {"data/sounds/game/aiming_hit_intensive.wav", 0.47, 30},
};

TEST_F(GameSoundsTest, EachIsMonoPcmOfItsLengthAudibleAndUnclipped) {
  for (const Expected& e : kSounds) {
    SCOPED_TRACE(e.path);
    const Wave w = read(e.path);
    EXPECT_EQ(w.format, 1); // PCM: the loader takes it as it is, no decode cache
    EXPECT_EQ(w.channels, 1);
    EXPECT_EQ(w.bits, 16);
    EXPECT_EQ(w.rate, 22050u);
    ASSERT_FALSE(w.samples.empty());
    // The sounds are mono, so the sample count over the rate is the length: 0.06 s at 22050 Hz is
    // about 1323 samples, and anything from 0.04 to 0.08 s passes.
    EXPECT_NEAR(double(w.samples.size()) / w.rate, e.seconds, 0.02);

    int peak = 0;
    double energy = 0;
    for (std::int16_t s : w.samples) {
      peak = std::max(peak, std::abs(int(s)));
      energy += double(s) * s;
    }
    const double rms = std::sqrt(energy / double(w.samples.size()));
    // The RMS must exceed about 983, and the peak must stay below about 31130.
    EXPECT_GT(rms, 0.03 * 32768) << "too quiet";
    EXPECT_LT(peak, 0.95 * 32768) << "at the edge of clipping";
    // Finds the first sample at half the peak or more. With a peak of 20000, the first |s| ≥ 10000
    // at index 220 is about 9.98 ms, which passes a 10 ms bound.
    const auto half = std::find_if(w.samples.begin(), w.samples.end(),
                                   [&](std::int16_t s) { return std::abs(int(s)) * 2 >= peak; });
    EXPECT_LE(double(half - w.samples.begin()) * 1000 / w.rate, e.attack_ms);
  }
}

TEST_F(GameSoundsTest, OneShotsStartAndEndOnSilence) {
  for (const Expected& e : kSounds) {
    // The loop is skipped here because the next test checks how its ends join.
    if (std::string(e.path).find("sequence_roll.wav") != std::string::npos) continue;
    SCOPED_TRACE(e.path);
    const Wave w = read(e.path);
    ASSERT_FALSE(w.samples.empty());
    // A step at either end is heard as a click.
    EXPECT_LE(std::abs(int(w.samples.front())), 100);
    EXPECT_LE(std::abs(int(w.samples.back())), 100);
  }
}

TEST_F(GameSoundsTest, TheRollingLoopJoinsItsStartWithoutAClickOrADip) {
  const Wave w = read("data/sounds/game/sequence_roll.wav");
  // More than 4410 samples, i.e. 0.2 s, keeps both 441-sample windows and the percentile
  // meaningful.
  ASSERT_GT(w.samples.size(), 4410u);
  std::vector<int> steps;
  // The samples are promoted to int before subtracting, so a difference cannot overflow int16.
  for (std::size_t i = 1; i < w.samples.size(); ++i) steps.push_back(std::abs(w.samples[i] - w.samples[i - 1]));
  std::sort(steps.begin(), steps.end());
  // The 99th-percentile step between neighbours; the jump where the loop wraps, from the last
  // sample back to the first, may be no larger.
  const int usual = steps[steps.size() * 99 / 100];
  EXPECT_LE(std::abs(w.samples.front() - w.samples.back()), usual);

  // Faded ends would join quietly but dip at every turn of the loop.
  const auto rms = [&](std::size_t from, std::size_t count) {
    double e = 0;
    for (std::size_t i = from; i < from + count; ++i) e += double(w.samples[i]) * w.samples[i];
    return std::sqrt(e / double(count));
  };
  const std::size_t window = 441; // 20 ms
  const double whole = rms(0, w.samples.size());
  // Each 20 ms end must keep more than 40% of the whole sound's RMS.
  EXPECT_GT(rms(0, window), 0.4 * whole);
  EXPECT_GT(rms(w.samples.size() - window, window), 0.4 * whole);
}

TEST_F(GameSoundsTest, TheSoundLoaderTakesEveryFileAsItIs) {
  // On a copy: the loader makes its cache folder where it runs.
  testsupport::TempDir copy;
  for (const Expected& e : kSounds) copy.write(e.path, read_file(testsupport::game_folder() + "/" + e.path));
  // The headless platform is told an audio device is present before the manager is built.
  platform::headless::set_audio_device_present(true);
  testsupport::ScopedCurrentDir cwd(copy.path());
  // Only its address is used, as the window handle passed to the manager.
  static int window;
  Kit::DSoundManager manager(&window, false);
  // Ids are handed out as 0, 1, 2, … in kSounds order, and mSourceSounds is indexed by the same
  // id.
  unsigned id = 0;
  for (const Expected& e : kSounds) {
    SCOPED_TRACE(e.path);
    std::string name = e.path;
    name.erase(name.size() - 4); // the program names sounds without their extension
    ASSERT_TRUE(manager.LoadSound(id, name));
    platform::dsound::WaveFormat format;
    ASSERT_NE(manager.mSourceSounds[id], nullptr);
    manager.mSourceSounds[id]->GetFormat(&format);
    EXPECT_EQ(format.channels, 1);
    EXPECT_EQ(format.bits_per_sample, 16);
    EXPECT_EQ(format.samples_per_sec, 22050u);
    ++id;
  }
  // PCM files are read in place: nothing was decoded into a cache.
  if (std::filesystem::exists(copy.file("cached"))) {
    // Folders may exist inside cached, but any regular file in them counts as a decoded copy.
    for (const auto& f : std::filesystem::recursive_directory_iterator(copy.file("cached")))
      EXPECT_FALSE(f.is_regular_file()) << f.path();
  }
}

} // namespace

#pragma once
// The game's music: short pieces composed from a fixed seed (a chord
// progression, a bass line, a melody of repeated and varied phrases, drums)
// and rendered to stereo samples.
#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

struct MusicTrack {
  // Path below the data folder ("music/theme1.ogg").
  std::string path;
  std::uint32_t seed;
  int tempo;       // beats per minute
  int root;        // MIDI note of the key's tonic
  bool minor;
  int bars;        // 4/4 bars, the last one fading out
};

constexpr int kMusicRate = 44100;

const std::vector<MusicTrack>& music_tracks();
double track_seconds(const MusicTrack& track);

// Interleaved left/right samples in [-1, 1] at kMusicRate.
std::vector<float> render_track(const MusicTrack& track);

// The playlist's lines: each track named from the game's folder, LF after each.
std::string playlist_text(const std::string& data_folder);

} // namespace datagen

#pragma once
// Ogg Vorbis through the reference encoder. Only the generator links it: the
// encoder's library defines the same functions as the decoder the game uses.
#include <cstdint>
#include <vector>

namespace datagen {

struct OggVorbisSettings {
  int channels = 2;
  int rate = 44100;
  float quality = 0.3f; // the encoder's -0.1 .. 1 scale
  // Fixed, so that two runs write the same bytes.
  int serial = 0x47525654;
};

// The whole file for interleaved samples in [-1, 1]; no time-dependent
// comment is written. Throws std::runtime_error when the encoder refuses.
std::vector<std::uint8_t> encode_ogg_vorbis(const std::vector<float>& interleaved,
                                            const OggVorbisSettings& settings);

} // namespace datagen

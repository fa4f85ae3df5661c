#pragma once
// Sound files written by tests, and measures of what the mixer put out.
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// A RIFF WAVE file of PCM; samples are 16-bit values, written as 8-bit
// unsigned when bits is 8. Interleaved when stereo.
std::string wav_file(int channels, int bits, int rate, const std::vector<std::int16_t>& samples);
// A Sun .au file: encoding 1 (mu-law bytes), 2 (8-bit signed) or 3 (16-bit big-endian).
std::string au_file(int encoding, int channels, int rate, const std::vector<std::uint8_t>& data);

// A sine of amplitude `level` (0..1 of full scale), the same on every channel.
std::vector<std::int16_t> sine(int channels, int rate, double hz, double level, double seconds);

// A four-channel tracker module of two patterns: pattern 0 is one silent row
// (it breaks at once), pattern 1 plays a square-wave note for 8 rows. The
// order list is 0, 1.
std::string tracker_module();

// Runs the fixture tool to write an Ogg ("ogg") or MP3 ("mp3") tone; false
// when the tool failed.
bool write_compressed_tone(const std::string& kind, const std::string& path, int channels, int rate,
                           double seconds, double hz, double level);

// Of interleaved stereo output: one channel (0 left, 1 right) from frame
// `from`, `count` frames (to the end when 0).
std::vector<double> channel(const std::vector<std::int16_t>& stereo, int which,
                            std::size_t from = 0, std::size_t count = 0);
double rms(const std::vector<double>& samples);
double peak(const std::vector<double>& samples);
// Sign changes per second at 44100 Hz.
double crossings_per_second(const std::vector<double>& samples);

} // namespace testsupport

/*
 * Builds sound files in memory as byte strings: WAV and AU files with their headers, a minimal
 * four-channel tracker module, and sine samples. It also measures interleaved stereo output,
 * pulling out one channel and computing its RMS, peak and sign-change rate. Compressed tones are
 * written by an external fixture tool run through the shell.
 */
#include "support/SoundFiles.h"

#include "support/BuiltProgram.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace testsupport {

namespace {

// Appends the lowest byte first; 0x1234 with 2 bytes gives 0x34, 0x12.
void le(std::string& s, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s += char((v >> (8 * i)) & 0xFF);
}
// Always appends four bytes, the highest first.
void be(std::string& s, std::uint32_t v) {
  for (int i = 3; i >= 0; --i) s += char((v >> (8 * i)) & 0xFF);
}

} // namespace

std::string wav_file(int channels, int bits, int rate, const std::vector<std::int16_t>& samples) {
  std::string data;
  for (std::int16_t s : samples) {
    if (bits == 8)
      data += char((s >> 8) + 128);
    else
      le(data, std::uint16_t(s), 2);
  }
  // Bytes per frame; for stereo 16-bit it is 4, so 44100 Hz gives a byte rate of 176400.
  const int align = channels * bits / 8;
  std::string out = "RIFF";
  // The RIFF size covers everything after this field: 4 bytes of "WAVE", 24 of fmt chunk and 8 of
  // data header, which makes 36, plus the data.
  le(out, std::uint32_t(36 + data.size()), 4);
  out += "WAVEfmt ";
  le(out, 16, 4);
  // Format 1 is uncompressed PCM; 16 is the fmt chunk's length.
  le(out, 1, 2);
  le(out, std::uint32_t(channels), 2);
  le(out, std::uint32_t(rate), 4);
  le(out, std::uint32_t(rate * align), 4);
  le(out, std::uint32_t(align), 2);
  le(out, std::uint32_t(bits), 2);
  out += "data";
  le(out, std::uint32_t(data.size()), 4);
  return out + data;
}

std::string au_file(int encoding, int channels, int rate, const std::vector<std::uint8_t>& data) {
  std::string out = ".snd";
  // The header is six big-endian words, 24 bytes, with the data right after it.
  be(out, 24);
  be(out, std::uint32_t(data.size()));
  be(out, std::uint32_t(encoding));
  be(out, std::uint32_t(rate));
  be(out, std::uint32_t(channels));
  return out + std::string(data.begin(), data.end());
}

std::vector<std::int16_t> sine(int channels, int rate, double hz, double level, double seconds) {
  // The frame count is truncated, and each frame repeats one value on every channel.
  const long frames = long(seconds * rate);
  std::vector<std::int16_t> out;
  for (long i = 0; i < frames; ++i) {
    const auto v = std::int16_t(std::lround(level * 32767.0 * std::sin(2 * M_PI * hz * i / rate)));
    for (int c = 0; c < channels; ++c) out.push_back(v);
  }
  return out;
}

std::string tracker_module() {
  std::string out(20, '\0'); // title
  // Sample 1: 64 bytes of square wave, looped whole; samples 2..31 empty.
  std::string header(22, '\0');
  header += char(0), header += char(32); // length in words
  header += char(0), header += char(64); // finetune 0, volume 64
  header += char(0), header += char(0);  // loop start
  header += char(0), header += char(32); // loop length in words
  out += header;
  for (int i = 1; i < 31; ++i) {
    std::string empty(22, '\0');
    // Each empty sample uses the same field layout as sample 1, with zero length.
    empty += std::string("\0\0\0\x40\0\0\0\x01", 8);
    out += empty;
  }
  out += char(2);   // song length
  out += char(127); // restart byte
  std::string orders(128, '\0');
  // The order list plays pattern 0 and then pattern 1, matching the song length of 2.
  orders[1] = 1;
  out += orders;
  out += "M.K.";
  auto cell = [](int sample, int period, int effect, int param) {
    std::string c;
    // The sample number is split across two nibbles: its high nibble goes above the top 4 bits of
    // the 12-bit period, and its low nibble goes above the effect.
    c += char((sample & 0xF0) | (period >> 8));
    c += char(period & 0xFF);
    c += char(((sample & 0x0F) << 4) | effect);
    c += char(param);
    return c;
  };
  const std::string empty_cell(4, '\0');
  // Pattern 0: a pattern break on its first row.
  std::string p0 = cell(0, 0, 0xD, 0) + empty_cell + empty_cell + empty_cell;
  for (int row = 1; row < 64; ++row) p0 += empty_cell + empty_cell + empty_cell + empty_cell;
  // Pattern 1: the note on row 0, a break on row 7.
  std::string p1;
  for (int row = 0; row < 64; ++row) {
    const std::string first = row == 0   ? cell(1, 428, 0, 0)
                              : row == 7 ? cell(0, 0, 0xD, 0)
                                         : empty_cell;
    p1 += first + empty_cell + empty_cell + empty_cell;
  }
  out += p0 + p1;
  // Sample data of two square cycles, each 16 bytes high and 16 low.
  for (int i = 0; i < 64; ++i) out += char(i % 32 < 16 ? 100 : -100);
  return out;
}

bool write_compressed_tone(const std::string& kind, const std::string& path, int channels, int rate,
                           double seconds, double hz, double level) {
  const std::string command = testsupport::built_program(SOUND_FIXTURE_TOOL) + " " + kind + " '" +
                              path + "' --channels " + std::to_string(channels) + " --rate " +
                              std::to_string(rate) + " --seconds " + std::to_string(seconds) +
                              " --tone " + std::to_string(hz) + " --level " + std::to_string(level);
  // Success means the shell command exited with status 0.
  return std::system(command.c_str()) == 0;
}

std::vector<double> channel(const std::vector<std::int16_t>& stereo, int which, std::size_t from,
                            std::size_t count) {
  const std::size_t frames = stereo.size() / 2;
  // A count of 0 means to the end, and the end is clamped to the frame count, so a `from` past the
  // end gives an empty result.
  const std::size_t end = count == 0 ? frames : std::min(frames, from + count);
  std::vector<double> out;
  for (std::size_t i = from; i < end; ++i) out.push_back(stereo[2 * i + std::size_t(which)]);
  return out;
}

double rms(const std::vector<double>& samples) {
  if (samples.empty()) return 0;
  double sum = 0;
  for (double s : samples) sum += s * s;
  return std::sqrt(sum / double(samples.size()));
}

double peak(const std::vector<double>& samples) {
  double p = 0;
  for (double s : samples) p = std::max(p, std::fabs(s));
  return p;
}

double crossings_per_second(const std::vector<double>& samples) {
  int crossings = 0;
  for (std::size_t i = 1; i < samples.size(); ++i) {
    if ((samples[i - 1] < 0) != (samples[i] < 0)) ++crossings;
  }
  // The rate assumes 44100 samples per second. A 100 Hz sine over 44100 samples has about 200 sign
  // changes, giving 200.
  return samples.empty() ? 0 : crossings * 44100.0 / double(samples.size());
}

} // namespace testsupport

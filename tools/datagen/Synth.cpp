/*
 * Generators make a float Signal of frames(rate, seconds) samples, in-place functions shape it
 * with envelopes and one-pole filters, mix lays parts into a growing buffer, and normalise,
 * to_pcm16 and wave_file turn the result into a mono 16-bit RIFF file. Lengths round to the
 * nearest frame and zero or negative lengths give empty signals. Randomness comes only from the
 * Noise object a caller passes in.
 */
#include "datagen/Synth.h"

#include <algorithm>
#include <cmath>

namespace datagen::synth {

namespace {
constexpr double kTwoPi = 6.283185307179586;

// Little-endian, as RIFF requires; only the low 16 bits of v are written.
void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(std::uint8_t(v));
  out.push_back(std::uint8_t(v >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}
// Byte by byte: gcc's -O3 range insert warns of an overflow that cannot happen.
void tag(std::vector<std::uint8_t>& out, const char* t) {
  for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(t[i]));
}
} // namespace

// Xorshift with shifts 13, 17 and 5; the constructor replaces a zero seed because zero would stay
// zero forever.
std::uint32_t Noise::next() {
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return state_;
}

// The top 24 bits divided by 2^23 lie in [0, 2), shifted to [-1, 1); unit divides by 2^24 instead
// for [0, 1).
float Noise::white() { return float(next() >> 8) / float(1u << 23) - 1.0f; }
float Noise::unit() { return float(next() >> 8) / float(1u << 24); }

std::size_t frames(int rate, double seconds) {
  // Example: 0.25 s at 44100 Hz gives 11025 frames.
  return seconds <= 0 ? 0 : std::size_t(std::lround(seconds * rate));
}

Signal silence(int rate, double seconds) { return Signal(frames(rate, seconds), 0.0f); }

Signal sweep(int rate, double seconds, double from, double to, double phase) {
  Signal s(frames(rate, seconds));
  // n is at least 1 so an empty signal divides by nothing; the glide reaches to one step past the
  // last sample. Accumulating phase keeps the waveform continuous as the frequency changes. from
  // and to must be positive for the logarithm.
  const double n = double(std::max<std::size_t>(s.size(), 1));
  const double ratio = std::log(to / from);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double f = from * std::exp(ratio * double(i) / n);
    phase += kTwoPi * f / rate;
    s[i] = float(std::sin(phase));
  }
  return s;
}

Signal tone(int rate, double seconds, double frequency, const std::vector<Partial>& partials) {
  Signal s(frames(rate, seconds));
  for (const Partial& p : partials) {
    const double step = kTwoPi * frequency * p.multiple / rate;
    // Partials above the Nyquist frequency would fold back as noise.
    if (frequency * p.multiple >= rate / 2.0) continue;
    // Every partial starts at phase zero; levels are not normalised, so the sum may exceed 1.
    for (std::size_t i = 0; i < s.size(); ++i) s[i] += float(p.level * std::sin(step * double(i)));
  }
  return s;
}

Signal white_noise(int rate, double seconds, Noise& noise) {
  Signal s(frames(rate, seconds));
  for (float& v : s) v = noise.white();
  return s;
}

void attack_decay(Signal& s, int rate, double attack, double decay) {
  const double a = std::max(1.0, attack * rate);
  // Each sample after the attack multiplies the level by k, so it falls to about 0.37 after decay
  // seconds; a decay of zero or less silences everything after the attack.
  const double k = decay > 0 ? std::exp(-1.0 / (decay * rate)) : 0.0;
  double level = 1.0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (double(i) < a) {
      s[i] *= float(double(i) / a);
    } else {
      level *= k;
      s[i] *= float(level);
    }
  }
}

void attack_release(Signal& s, int rate, double attack, double release) {
  const double a = std::max(1.0, attack * rate);
  const double r = std::max(1.0, release * rate);
  const double n = double(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double x = double(i);
    double g = 1.0;
    if (x < a) g = x / a;
    // The gain is the smaller ramp, so a short signal peaks below 1: 100 samples with 80-sample
    // attack and release peak at 0.625 at sample 50.
    if (n - x < r) g = std::min(g, (n - x) / r);
    s[i] *= float(g);
  }
}

void fade_tail(Signal& s, int rate, double seconds) {
  // At least one sample fades even for zero seconds, and the last sample becomes 0.
  const std::size_t n = std::min(s.size(), std::max<std::size_t>(1, frames(rate, seconds)));
  for (std::size_t i = 0; i < n; ++i) s[s.size() - 1 - i] *= float(double(i) / double(n));
}

void tremolo(Signal& s, int rate, double frequency, double depth) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    // The gain swings between 1 and 1 - depth, starting at 1 - depth/2.
    const double lfo = 0.5 + 0.5 * std::sin(kTwoPi * frequency * double(i) / rate);
    s[i] *= float(1.0 - depth * lfo);
  }
}

void low_pass(Signal& s, int rate, double cutoff) {
  // Filter state starts at 0, so the output eases in from silence.
  const double a = 1.0 - std::exp(-kTwoPi * cutoff / rate);
  double y = 0;
  for (float& v : s) {
    y += a * (v - y);
    v = float(y);
  }
}

void high_pass(Signal& s, int rate, double cutoff) {
  const double a = std::exp(-kTwoPi * cutoff / rate);
  double y = 0, x_prev = 0;
  for (float& v : s) {
    // A steady offset decays away; the first sample passes at a times its value, since y and
    // x_prev start at 0.
    y = a * (y + v - x_prev);
    x_prev = v;
    v = float(y);
  }
}

void mix(Signal& into, const Signal& part, int rate, double at, double gain) {
  const std::size_t start = frames(rate, at);
  // Growth fills with zeros, so a part may start past the current end.
  if (into.size() < start + part.size()) into.resize(start + part.size(), 0.0f);
  for (std::size_t i = 0; i < part.size(); ++i) into[start + i] += float(gain * part[i]);
}

void normalise(Signal& s, double peak) {
  float top = 0;
  for (float v : s) top = std::max(top, std::fabs(v));
  // An empty or all-zero signal is left as it is instead of dividing by zero.
  if (top <= 0) return;
  const float g = float(peak / top);
  for (float& v : s) v *= g;
}

std::vector<std::int16_t> to_pcm16(const Signal& s) {
  std::vector<std::int16_t> out(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Clamping first saturates out-of-range values at ±32767 instead of overflowing int16_t.
    const double v = std::clamp(double(s[i]), -1.0, 1.0) * 32767.0;
    out[i] = std::int16_t(std::lround(v));
  }
  return out;
}

std::vector<std::uint8_t> wave_file(const std::vector<std::int16_t>& samples, int rate) {
  const std::uint32_t data = std::uint32_t(samples.size() * 2);
  std::vector<std::uint8_t> out;
  out.reserve(44 + data);
  tag(out, "RIFF");
  // The RIFF size counts everything after its first eight bytes: 36 header bytes plus the data.
  put32(out, 36 + data);
  tag(out, "WAVE");
  tag(out, "fmt ");
  put32(out, 16);
  put16(out, 1); // PCM
  put16(out, 1); // mono
  put32(out, std::uint32_t(rate));
  // Byte rate is rate times two bytes for one 16-bit channel; block align on the next line is 2.
  put32(out, std::uint32_t(rate) * 2);
  put16(out, 2);
  put16(out, 16);
  tag(out, "data");
  put32(out, data);
  // The cast keeps the two's-complement bits, so each signed sample is written little-endian.
  for (std::int16_t v : samples) put16(out, std::uint16_t(v));
  return out;
}

} // namespace datagen::synth

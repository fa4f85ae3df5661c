#pragma once
// Sound synthesis for the data set: float signals built from oscillators,
// noise and envelopes, then turned into 16-bit PCM. Everything is a plain
// function of its arguments and a seed, so two runs write the same bytes.
#include <cstdint>
#include <vector>

namespace datagen::synth {

using Signal = std::vector<float>;

// A small deterministic generator (xorshift), the same on every machine.
class Noise {
public:
  explicit Noise(std::uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}
  std::uint32_t next();
  // Uniform in [-1, 1).
  float white();
  // Uniform in [0, 1).
  float unit();

private:
  std::uint32_t state_;
};

// Silence of the given length in seconds.
Signal silence(int rate, double seconds);
std::size_t frames(int rate, double seconds);

// A sine whose frequency glides exponentially from `from` to `to` Hz.
Signal sweep(int rate, double seconds, double from, double to, double phase = 0);
// A sine with partials: (multiple of the base, relative level) pairs.
struct Partial {
  double multiple;
  double level;
};
Signal tone(int rate, double seconds, double frequency, const std::vector<Partial>& partials);
Signal white_noise(int rate, double seconds, Noise& noise);

// Envelopes multiply in place. The attack is a short linear rise (never a
// step, which clicks); the decay is exponential with the given time constant.
void attack_decay(Signal& s, int rate, double attack, double decay);
// Linear rise, hold, linear fall: for pads and loops.
void attack_release(Signal& s, int rate, double attack, double release);
// A short fall at the very end, so no sound stops on a step.
void fade_tail(Signal& s, int rate, double seconds);
void tremolo(Signal& s, int rate, double frequency, double depth);

// One-pole filters; the cut-off may differ per call.
void low_pass(Signal& s, int rate, double cutoff);
void high_pass(Signal& s, int rate, double cutoff);

// Adds `part` times `gain` into `into`, starting at `at` seconds; `into`
// grows when the part runs past its end.
void mix(Signal& into, const Signal& part, int rate, double at, double gain = 1.0);

// Scales to the given peak (below 1 keeps away from clipping).
void normalise(Signal& s, double peak);

// Rounded 16-bit samples; the signal must already lie in [-1, 1].
std::vector<std::int16_t> to_pcm16(const Signal& s);

// A RIFF WAVE file: format tag 1 (PCM), mono, 16 bits.
std::vector<std::uint8_t> wave_file(const std::vector<std::int16_t>& samples, int rate);

} // namespace datagen::synth

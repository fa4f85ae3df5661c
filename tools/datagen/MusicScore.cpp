#include "datagen/MusicScore.h"

#include "datagen/Synth.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace datagen {

using synth::Noise;

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr int R = kMusicRate;

double midi_hz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// A sine by table and linear interpolation: the voices need tens of millions
// of values, and the table gives the same ones on every machine.
class SineTable {
public:
  SineTable() {
    for (std::size_t i = 0; i <= kSize; ++i) values_[i] = float(std::sin(kTwoPi * double(i) / kSize));
  }
  // phase in turns, any value.
  float operator()(double turns) const {
    const double x = (turns - std::floor(turns)) * kSize;
    const std::size_t i = std::min(std::size_t(x), kSize - 1);
    const float f = float(x - double(i));
    return values_[i] + f * (values_[i + 1] - values_[i]);
  }

private:
  static constexpr std::size_t kSize = 4096;
  std::array<float, kSize + 1> values_;
};

const SineTable& sine() {
  static const SineTable table;
  return table;
}

// A note's colour: the harmonics' levels, its envelope and its vibrato.
struct Timbre {
  std::vector<synth::Partial> partials;
  double attack, release; // seconds
  double vibrato;         // depth; 0 for none
  double decay;           // seconds of exponential fall; 0 for none
};

const Timbre kPad{{{1, 1}, {2, 0.2}}, 0.3, 0.4, 0, 0};
const Timbre kBass{{{1, 1.0}, {2, 0.35}, {3, 0.12}}, 0.004, 0.03, 0, 0.18};
const Timbre kLead{{{1, 1}, {2, 0.5}, {3, 0.3}, {4, 0.15}, {5, 0.1}}, 0.01, 0.08, 0.004, 0};

struct Stereo {
  std::vector<float> left, right;
  explicit Stereo(std::size_t n) : left(n, 0.0f), right(n, 0.0f) {}

  // pan -1 (left) .. 1 (right), equal power.
  static std::pair<double, double> gains(double gain, double pan) {
    return {gain * std::cos((pan + 1) * kTwoPi / 8), gain * std::sin((pan + 1) * kTwoPi / 8)};
  }

  void add(std::size_t at, const std::vector<float>& s, double gain, double pan) {
    const auto [l, r] = gains(gain, pan);
    for (std::size_t i = 0; i < s.size() && at + i < left.size(); ++i) {
      left[at + i] += float(l * s[i]);
      right[at + i] += float(r * s[i]);
    }
  }

  // One note mixed in where it sounds, without a buffer of its own: a piece
  // plays a few thousand of them.
  void note(std::size_t at, const Timbre& timbre, double f, double seconds, double gain, double pan) {
    if (at >= left.size()) return;
    const auto [l, r] = gains(gain, pan);
    std::vector<synth::Partial> heard;
    for (const synth::Partial& p : timbre.partials)
      if (f * p.multiple < R / 2.0) heard.push_back(p);
    const std::size_t n = std::min(synth::frames(R, seconds + timbre.release), left.size() - at);
    const double held = seconds * R;
    const double a = std::max(1.0, timbre.attack * R);
    const double fall = std::max(1.0, timbre.release * R);
    const double k = timbre.decay > 0 ? std::exp(-1.0 / (timbre.decay * R)) : 1.0;
    double dying = 1, phase = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const double x = double(i);
      const double wobble =
          timbre.vibrato > 0 ? 1.0 + timbre.vibrato * sine()(5.5 * x / R) * std::min(1.0, 3 * x / R) : 1.0;
      phase += f * wobble / R;
      float v = 0;
      for (const synth::Partial& p : heard) v += float(p.level) * sine()(phase * p.multiple);
      double g = x < a ? x / a : 1.0;
      if (x > held) g *= std::max(0.0, 1.0 - (x - held) / fall);
      v *= float(g * dying);
      dying *= k;
      left[at + i] += float(l) * v;
      right[at + i] += float(r) * v;
    }
  }
};

std::vector<float> kick() {
  std::vector<float> s = synth::sweep(R, 0.3, 150, 42);
  synth::attack_decay(s, R, 0.001, 0.09);
  return s;
}

std::vector<float> snare(Noise& noise) {
  std::vector<float> s = synth::white_noise(R, 0.2, noise);
  synth::high_pass(s, R, 1200);
  synth::attack_decay(s, R, 0.001, 0.05);
  std::vector<float> body = synth::sweep(R, 0.12, 240, 170);
  synth::attack_decay(body, R, 0.001, 0.04);
  synth::mix(s, body, R, 0, 0.6);
  return s;
}

std::vector<float> hat(Noise& noise, double decay) {
  std::vector<float> s = synth::white_noise(R, decay * 5, noise);
  synth::high_pass(s, R, 6000);
  synth::high_pass(s, R, 6000);
  synth::attack_decay(s, R, 0.0005, decay);
  return s;
}

// Scale degrees in semitones; a chord is built on a degree of the scale.
constexpr std::array<int, 7> kMajor = {0, 2, 4, 5, 7, 9, 11};
constexpr std::array<int, 7> kMinor = {0, 2, 3, 5, 7, 8, 10};

int degree_pitch(const MusicTrack& t, int degree) {
  const auto& scale = t.minor ? kMinor : kMajor;
  const int octave = degree >= 0 ? degree / 7 : (degree - 6) / 7;
  return t.root + 12 * octave + scale[std::size_t(degree - 7 * octave)];
}

} // namespace

const std::vector<MusicTrack>& music_tracks() {
  static const std::vector<MusicTrack> tracks = {
      {"music/theme1.ogg", 0x7A11u, 116, 57, false, 22},
      {"music/theme2.ogg", 0x3C05u, 96, 52, true, 18},
  };
  return tracks;
}

double track_seconds(const MusicTrack& track) { return track.bars * 4 * 60.0 / track.tempo; }

std::vector<float> render_track(const MusicTrack& t) {
  const double beat = 60.0 / t.tempo;
  const double bar = 4 * beat;
  const std::size_t total = synth::frames(R, track_seconds(t));
  Stereo out(total + synth::frames(R, 1.0));
  Noise rng(t.seed);

  // A four-bar progression of scale degrees, picked from a few that suit the mode.
  static const int major_progressions[][4] = {{0, 4, 5, 3}, {0, 5, 3, 4}, {0, 3, 0, 4}};
  static const int minor_progressions[][4] = {{0, 5, 2, 6}, {0, 3, 4, 0}, {0, 6, 5, 4}};
  const int* progression = t.minor ? minor_progressions[rng.next() % 3] : major_progressions[rng.next() % 3];

  // Two melodic phrases of two bars (eighths: a degree, or -99 for a rest,
  // or -98 to hold); the tune plays A A' B A'.
  const auto phrase = [&](int chord_a, int chord_b) {
    std::array<int, 16> p{};
    int degree = 7 + chord_a;
    for (int i = 0; i < 16; ++i) {
      const int chord = i < 8 ? chord_a : chord_b;
      const std::uint32_t roll = rng.next() % 10;
      if (i % 4 != 0 && roll < 2) {
        p[std::size_t(i)] = -98;
        continue;
      }
      if (i % 2 == 1 && roll < 3) {
        p[std::size_t(i)] = -99;
        continue;
      }
      if (i % 4 == 0) {
        // Strong beats land on a chord tone near the last note.
        const int tones[3] = {chord, chord + 2, chord + 4};
        int best = tones[0] + 7;
        for (int octave : {7, 14})
          for (int tone : tones)
            if (std::abs(tone + octave - degree) < std::abs(best - degree)) best = tone + octave;
        degree = best;
      } else {
        degree += int(rng.next() % 5) - 2;
      }
      degree = std::clamp(degree, 5, 16);
      p[std::size_t(i)] = degree;
    }
    return p;
  };
  const std::array<int, 16> a = phrase(progression[0], progression[1]);
  std::array<int, 16> a2 = a;
  for (int i = 12; i < 16; ++i)
    if (a2[std::size_t(i)] >= 0) a2[std::size_t(i)] = std::clamp(a2[std::size_t(i)] + int(rng.next() % 3) - 1, 5, 16);
  a2[15] = 7; // the answer comes home
  const std::array<int, 16> b = phrase(progression[2], progression[3]);
  const std::array<int, 16>* tune[4] = {&a, &a2, &b, &a2};

  const int intro = 2;
  for (int n = 0; n < t.bars; ++n) {
    const double start = n * bar;
    const int chord = progression[n % 4];
    const bool last = n == t.bars - 1;
    const bool fill = n % 4 == 3 && !last;

    // Pad: the chord held over the bar, slightly different left and right.
    for (int k = 0; k < 3; ++k) {
      const double f = midi_hz(degree_pitch(t, chord + 2 * k) - 12);
      out.note(synth::frames(R, start), kPad, f * 0.998, bar, 0.05, -0.7);
      out.note(synth::frames(R, start), kPad, f * 1.002, bar, 0.05, 0.7);
    }
    // Bass: the root on the beats, its fifth on the last eighth.
    for (int e = 0; e < 8; ++e) {
      if (e % 2 == 1 && e != 7) continue;
      const int note = degree_pitch(t, chord + (e == 7 ? 4 : 0)) - 24;
      out.note(synth::frames(R, start + e * beat / 2), kBass, midi_hz(note), beat * 0.45, 0.32, 0);
    }
    // Drums from the second bar; a snare fill closes each phrase.
    if (n >= 1) {
      for (int e = 0; e < 8; ++e) {
        const double at = start + e * beat / 2;
        if (e == 0 || e == 4 || (e == 5 && n % 2 == 1)) out.add(synth::frames(R, at), kick(), 0.55, 0);
        if (e == 2 || e == 6) out.add(synth::frames(R, at), snare(rng), 0.28, 0.1);
        if (fill && e >= 5) out.add(synth::frames(R, at + beat / 4), snare(rng), 0.16, 0.1);
        out.add(synth::frames(R, at), hat(rng, e % 2 ? 0.02 : 0.035), e % 2 ? 0.06 : 0.09, -0.4);
      }
    }
    // Melody after the intro, rested in the closing bar.
    if (n >= intro && !last) {
      const int index = (n - intro) / 2 % 4;
      const int half = (n - intro) % 2;
      const std::array<int, 16>& p = *tune[index];
      for (int e = 0; e < 8; ++e) {
        const int d = p[std::size_t(half * 8 + e)];
        if (d < 0) continue;
        int held = 1;
        while (half * 8 + e + held < 16 && p[std::size_t(half * 8 + e + held)] == -98) ++held;
        const double f = midi_hz(degree_pitch(t, d));
        out.note(synth::frames(R, start + e * beat / 2), kLead, f, held * beat / 2 * 0.9, 0.13, 0.25);
      }
    }
  }

  // Fade in over a few milliseconds and out over the last bar, then the
  // peak at -1 dB.
  const std::size_t fade_in = synth::frames(R, 0.01);
  const std::size_t fade_out = synth::frames(R, bar);
  std::vector<float> mixed(total * 2);
  float top = 0;
  for (std::size_t i = 0; i < total; ++i) {
    double g = 1;
    if (i < fade_in) g = double(i) / double(fade_in);
    if (total - i < fade_out) g *= double(total - i) / double(fade_out);
    mixed[2 * i] = float(g * out.left[i]);
    mixed[2 * i + 1] = float(g * out.right[i]);
    top = std::max({top, std::fabs(mixed[2 * i]), std::fabs(mixed[2 * i + 1])});
  }
  if (top > 0)
    for (float& v : mixed) v *= 0.89f / top;
  return mixed;
}

std::string playlist_text(const std::string& data_folder) {
  std::string text;
  for (const MusicTrack& t : music_tracks()) text += data_folder + t.path + "\n";
  return text;
}

} // namespace datagen

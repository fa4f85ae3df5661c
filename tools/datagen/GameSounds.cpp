/*
 * Synthesises every game sound from one table whose entries each pair a name, path and loop flag
 * with a maker function and a target peak. The helpers build voices from the synth primitives:
 * bells from inharmonic partials, knocks from a falling sweep plus a filtered click, filtered
 * noise bursts, crackles and arpeggios. game_sounds and play_field_sounds expose only names and
 * paths, copied from the same table. synthesise_sound finds an entry by name, runs its maker,
 * fades the tail of a non-looping sound, normalises it to the peak and converts it to 16-bit PCM.
 * Every noise source is given a fixed seed.
 */
#include "datagen/GameSounds.h"

#include "datagen/Synth.h"

#include <cmath>
#include <stdexcept>

namespace datagen {

using namespace synth;

namespace {

// The sample rate of every signal in this file.
constexpr int R = kSoundRate;

// A bell: a few inharmonic partials dying at different speeds.
Signal bell(double seconds, double f, double decay) {
  // The main partials decay over `decay` seconds, and the two higher shimmer partials die in 30%
  // of that, so the tone darkens as it rings; with decay 0.12, for example, the shimmer decays in
  // 0.036 s.
  Signal s = tone(R, seconds, f, {{1, 1.0}, {2.01, 0.45}, {3.02, 0.2}, {4.17, 0.12}});
  Signal shimmer = tone(R, seconds, f, {{5.43, 0.1}, {6.8, 0.06}});
  attack_decay(shimmer, R, 0.001, decay * 0.3);
  attack_decay(s, R, 0.002, decay);
  mix(s, shimmer, R, 0);
  return s;
}

// A struck, damped knock: a falling sine with a little noise on the attack.
Signal knock(double seconds, double f, std::uint32_t seed) {
  // Pitch falls from 1.6 f to f (700 Hz starts at 1120 Hz), and the body decays over a fifth of
  // the length.
  Signal s = sweep(R, seconds, f * 1.6, f);
  attack_decay(s, R, 0.0008, seconds / 5);
  Noise n(seed);
  // A 12 ms click, high-passed at 1500 Hz and decaying in 3 ms, gives the attack its strike and is
  // mixed in at half gain.
  Signal click = white_noise(R, 0.012, n);
  high_pass(click, R, 1500);
  attack_decay(click, R, 0.0005, 0.003);
  mix(s, click, R, 0, 0.5);
  return s;
}

Signal burst(double seconds, double cutoff, double decay, std::uint32_t seed) {
  Noise n(seed);
  Signal s = white_noise(R, seconds, n);
  // Two passes at one cutoff give a steeper roll-off than one would.
  low_pass(s, R, cutoff);
  low_pass(s, R, cutoff);
  attack_decay(s, R, 0.002, decay);
  return s;
}

// Crackling sparks: short noise clicks at random places over a buzz.
Signal crackle(double seconds, int sparks, double buzz, std::uint32_t seed) {
  Noise n(seed);
  Signal s = silence(R, seconds);
  // Each spark takes its noise draws for length, samples, place and gain in that order, so
  // changing the order changes every later spark. Sparks start within the first 85% of the sound.
  for (int i = 0; i < sparks; ++i) {
    Signal z = white_noise(R, 0.004 + 0.02 * n.unit(), n);
    high_pass(z, R, 2000);
    attack_decay(z, R, 0.0005, 0.006);
    // One draw per statement: the order of a call's arguments is the compiler's.
    const double at = n.unit() * seconds * 0.85;
    const double gain = 0.4 + 0.6 * n.unit();
    mix(s, z, R, at, gain);
  }
  // The buzz uses harmonics 1, 2, 3 and 5, trembling 23 times a second and dying over a third of
  // the length.
  Signal hum = tone(R, seconds, buzz, {{1, 0.5}, {2, 0.3}, {3, 0.2}, {5, 0.1}});
  tremolo(hum, R, 23, 0.7);
  attack_decay(hum, R, 0.003, seconds / 3);
  mix(s, hum, R, 0, 0.5);
  // Trimmed to exactly `seconds` worth of frames, whatever length the mixes left behind.
  s.resize(frames(R, seconds));
  return s;
}

Signal arpeggio(const std::vector<double>& notes, double step, double ring) {
  Signal s;
  // Starting from an empty signal, each bell begins `step` seconds after the one before; four
  // notes at step 0.07 and ring 0.6 therefore reach 0.21 + 0.6 = 0.81 s.
  for (std::size_t i = 0; i < notes.size(); ++i) mix(s, bell(ring, notes[i], ring / 4), R, step * double(i));
  return s;
}

// The loop of rolling balls: every part repeats a whole number of times over
// the loop's length, and the noise is filtered around the circle, so the
// last sample runs into the first as any two neighbours do.
Signal rolling_loop() {
  const double seconds = 2.0;
  const std::size_t n = frames(R, seconds);
  Noise noise(0x5E0);
  Signal grain(n);
  for (float& v : grain) v = noise.white();
  // The noise is doubled and filtered as one run, and only the second copy is kept. By then the
  // filters have settled over the first copy, which ends in the same samples the kept copy ends
  // in, so the loop's start follows its end smoothly.
  Signal twice(grain);
  twice.insert(twice.end(), grain.begin(), grain.end());
  low_pass(twice, R, 500);
  low_pass(twice, R, 500);
  high_pass(twice, R, 40);
  Signal s(twice.begin() + std::ptrdiff_t(n), twice.end());
  // Rumble and rattle, with frequencies rounded to whole cycles per loop.
  const auto whole = [&](double f) { return std::round(f * seconds) / seconds; };
  // whole(f) rounds to a whole number of cycles per 2 s loop; for example whole(82.5) = round(165)
  // / 2 = 82.5, and 9 and 55 give 18 and 110 cycles.
  for (std::size_t i = 0; i < n; ++i) {
    const double t = double(i) / R;
    const double rattle = 0.6 + 0.4 * std::sin(6.283185307179586 * whole(9) * t);
    const double rumble = 0.35 * std::sin(6.283185307179586 * whole(55) * t) +
                          0.2 * std::sin(6.283185307179586 * whole(82.5) * t + 1.0);
    // The filtered noise is amplified fourfold and scaled by a rattle that swings between 0.2 and
    // 1.0, with the rumble added on top.
    s[i] = float(s[i] * 4.0 * rattle + rumble);
  }
  return s;
}

// peak is the level the raw signal is normalised to.
struct Entry {
  GameSound sound;
  Signal (*make)();
  double peak;
};

// Built once on first use. The makers are captureless lambdas or plain functions, so they convert
// to the function pointer in Entry.
const std::vector<Entry>& entries() {
  static const std::vector<Entry> table = {
      {{"button_activated", "sounds/ui/button_activated.wav"},
       [] {
         Signal s = tone(R, 0.06, 1760, {{1, 1}, {2, 0.2}});
         attack_decay(s, R, 0.002, 0.015);
         return s;
       },
       0.35},
      {{"button_deactivated", "sounds/ui/button_deactivated.wav"},
       [] {
         Signal s = tone(R, 0.05, 1320, {{1, 1}, {2, 0.15}});
         attack_decay(s, R, 0.002, 0.012);
         return s;
       },
       0.25},
      {{"button_selected", "sounds/ui/button_selected.wav"},
       [] {
         Signal s = knock(0.09, 700, 11);
         Signal t = tone(R, 0.09, 1040, {{1, 1}});
         attack_decay(t, R, 0.002, 0.025);
         mix(s, t, R, 0, 0.6);
         return s;
       },
       0.55},
      {{"button_deselected", "sounds/ui/button_deselected.wav"},
       [] {
         Signal s = knock(0.07, 950, 12);
         return s;
       },
       0.45},
      {{"measure", "sounds/ui/measure.wav"}, [] { return bell(0.45, 880, 0.12); }, 0.7},
      {{"sequence_roll", "sounds/game/sequence_roll.wav", true}, rolling_loop, 0.7},
      {{"complete_effect_start", "sounds/game/complete_effect_start.wav"},
       [] {
         // The second sweep runs a fifth above the first (330/220 = 1.5), and a 7 Hz tremolo is
         // applied over both.
         Signal s = sweep(R, 2.5, 220, 880);
         Signal t = sweep(R, 2.5, 330, 1320, 0.5);
         mix(s, t, R, 0, 0.5);
         tremolo(s, R, 7, 0.4);
         attack_release(s, R, 0.3, 0.4);
         return s;
       },
       0.6},
      {{"medal_start_fly", "sounds/game/medal_start_fly.wav"},
       [] {
         Signal s = burst(0.6, 3000, 0.25, 21);
         high_pass(s, R, 600);
         Signal up = sweep(R, 0.6, 400, 1600);
         attack_decay(up, R, 0.01, 0.2);
         mix(s, up, R, 0, 0.4);
         return s;
       },
       0.7},
      {{"medal_arrive", "sounds/game/medal_arrive.wav"},
       [] { return arpeggio({1046.5, 1318.5, 1568.0, 2093.0}, 0.07, 0.6); }, 0.75},
      {{"ball_consuming", "sounds/game/ball_consuming.wav"},
       [] {
         Signal s = bell(0.4, 1174.7, 0.09);
         Signal pop = sweep(R, 0.08, 900, 300);
         attack_decay(pop, R, 0.001, 0.02);
         mix(s, pop, R, 0, 0.8);
         return s;
       },
       0.75},
      {{"catch_bonus", "sounds/game/catch_bonus.wav"},
       [] { return arpeggio({784.0, 987.8, 1174.7}, 0.06, 0.35); }, 0.75},
      {{"sequence_roll_in_complete", "sounds/game/sequence_roll_in_complete.wav"},
       [] {
         Signal s = knock(0.3, 110, 31);
         Signal t = bell(0.6, 392, 0.15);
         mix(s, t, R, 0.05, 0.5);
         return s;
       },
       0.75},
      {{"lightning", "sounds/game/lightning.wav"}, [] { return crackle(0.7, 40, 98, 41); }, 0.75},
      {{"lightning_intensive", "sounds/game/lightning_intensive.wav"},
       [] {
         Signal s = crackle(1.0, 90, 73.4, 42);
         Signal boom = burst(1.0, 300, 0.3, 43);
         mix(s, boom, R, 0, 1.5);
         return s;
       },
       0.8},
      {{"intensify", "sounds/game/intensify.wav"},
       [] {
         Signal s = sweep(R, 0.8, 200, 900);
         Signal o = sweep(R, 0.8, 300, 1350, 1.0);
         mix(s, o, R, 0, 0.4);
         tremolo(s, R, 14, 0.6);
         attack_release(s, R, 0.005, 0.2);
         return s;
       },
       0.65},
      {{"ballfree_hit", "sounds/game/ballfree_hit.wav"}, [] { return knock(0.15, 520, 51); }, 0.7},
      {{"bomb", "sounds/game/bomb.wav"},
       [] {
         Signal s = burst(0.9, 900, 0.2, 61);
         Signal thump = sweep(R, 0.5, 120, 40);
         attack_decay(thump, R, 0.002, 0.15);
         mix(s, thump, R, 0, 1.2);
         return s;
       },
       0.85},
      {{"bomb_intensive", "sounds/game/bomb_intensive.wav"},
       [] {
         Signal s = burst(1.3, 700, 0.35, 62);
         Signal second = burst(1.0, 1500, 0.2, 63);
         mix(s, second, R, 0.12, 0.7);
         Signal thump = sweep(R, 0.8, 90, 30);
         attack_decay(thump, R, 0.002, 0.25);
         mix(s, thump, R, 0, 1.4);
         return s;
       },
       0.88},
      {{"sequences_connection", "sounds/game/sequences_connection.wav"},
       [] {
         Signal s = knock(0.12, 300, 71);
         mix(s, knock(0.15, 260, 72), R, 0.09, 0.9);
         return s;
       },
       0.75},
      {{"shoot", "sounds/game/shoot.wav"},
       [] {
         Signal s = sweep(R, 0.25, 1800, 300);
         attack_decay(s, R, 0.001, 0.07);
         Signal puff = burst(0.1, 4000, 0.02, 81);
         mix(s, puff, R, 0, 0.5);
         return s;
       },
       0.7},
      {{"complete_effect", "sounds/game/complete_effect.wav"},
       [] {
         // The notes start 0.12 s apart, so the chord enters at 0.36 s, together with the fourth
         // note.
         Signal s = arpeggio({523.3, 659.3, 784.0, 1046.5}, 0.12, 1.0);
         Signal chord = tone(R, 1.5, 261.6, {{1, 0.5}, {1.5, 0.4}, {2, 0.3}, {2.5, 0.25}});
         attack_release(chord, R, 0.02, 0.6);
         mix(s, chord, R, 0.36, 0.5);
         return s;
       },
       0.8},
      {{"aiming_hit", "sounds/game/aiming_hit.wav"}, [] { return bell(0.3, 1568, 0.06); }, 0.7},
      {{"aiming_hit_intensive", "sounds/game/aiming_hit_intensive.wav"},
       [] {
         Signal s = bell(0.3, 1568, 0.06);
         mix(s, bell(0.35, 2093, 0.07), R, 0.12, 0.9);
         return s;
       },
       0.75},
  };
  return table;
}

} // namespace

const std::vector<GameSound>& game_sounds() {
  // Names and paths only, copied once from the entries in table order.
  static const std::vector<GameSound> sounds = [] {
    std::vector<GameSound> out;
    for (const Entry& e : entries()) out.push_back(e.sound);
    return out;
  }();
  return sounds;
}

std::vector<GameSound> play_field_sounds() {
  std::vector<GameSound> out;
  for (const GameSound& s : game_sounds())
    if (s.path.rfind("sounds/game/", 0) == 0) out.push_back(s);
  return out;
}

// %state% is left for the caller to fill; the four sounds/ui/button_ entries above match it with
// activated, deactivated, selected and deselected.
const char* button_sound_template() { return "sounds/ui/button_%state%.wav"; }

// A linear search that builds a fresh signal on every call, with nothing cached; an unknown name
// throws std::out_of_range.
std::vector<std::int16_t> synthesise_sound(const std::string& name) {
  for (const Entry& e : entries()) {
    if (e.sound.name != name) continue;
    Signal s = e.make();
    // A looping sound keeps its tail so that its end still runs into its start; any other sound
    // gets a 10 ms fade so it does not stop abruptly.
    if (!e.sound.loops) fade_tail(s, R, 0.01);
    normalise(s, e.peak);
    return to_pcm16(s);
  }
  throw std::out_of_range("no sound named " + name);
}

} // namespace datagen

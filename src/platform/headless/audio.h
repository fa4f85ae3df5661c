#pragma once
// Test controls of the headless audio: the memory device mixes on request
// (a test pulls frames, or the virtual clock advances) so tests read exactly
// what a listener would hear, and every voice can be inspected.
#include "platform/sound/Voice.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform::headless {

// Sound off: without a device DirectSoundCreate, BASS_Init and FSOUND_Init fail.
void set_audio_device_present(bool present);
bool audio_device_present();

// Mixes what the clock made due, then n frames more, and answers those n
// (interleaved stereo, 16 bits).
std::vector<std::int16_t> pull_audio(std::size_t frames);
// What was mixed as the virtual clock advanced since the last call (the
// latest minute at most); pulled frames are not in it.
std::vector<std::int16_t> take_heard_audio();

using AudioVoice = sound::VoiceState;
std::vector<AudioVoice> audio_voices();

// The calls made into "bass.dll" and "fmod.dll", in order, as
// "BASS_ChannelSetAttributes(1, -1, 85, -101)".
std::vector<std::string> music_calls();
void clear_music_calls();

// Makes BASS_Init leave this wave-out volume behind, as the library may do
// on some systems; -1 leaves the volume alone.
void set_wave_out_volume_after_bass_init(int value);

} // namespace platform::headless

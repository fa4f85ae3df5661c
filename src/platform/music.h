#pragma once
// The two music libraries, "bass.dll" and "fmod.dll", as built-in modules
// whose entry points are found by name. Both play over our mixer with real
// decoders: WAV and Sun .au by our readers, Ogg Vorbis, MP3 and tracker
// modules by the system's libraries. Each entry point's type is declared
// here; a caller casts the found entry to it.
#include "platform/exports.h"
#include "platform/window.h"

#include <cstdint>

namespace platform::music {

namespace bass {

using Bool = int;
using Handle = std::uint32_t; // a module or a stream; 0 = none
using QWord = std::uint64_t;

// Flag bit of a module or stream that loops it; other bits are ignored.
constexpr std::uint32_t flag_loop = 4;
// BASS_SetConfig options.
constexpr std::uint32_t config_buffer_ms = 0;
constexpr std::uint32_t config_stream_volume = 5;
constexpr std::uint32_t config_music_volume = 6;
// BASS_ChannelIsActive answers.
constexpr std::uint32_t active_stopped = 0;
constexpr std::uint32_t active_playing = 1;
constexpr std::uint32_t active_paused = 3;
// A module position: order in the low word, row in the high word; this one
// keeps the current position.
constexpr std::uint32_t position_current = 0xFFFFFFFFu;

// The newer form (while "BASS_SetConfig" exists).
using BASS_InitProc = Bool (*)(int device, std::uint32_t frequency, std::uint32_t flags,
                               window::Handle window, const void* clsid);
using BASS_MusicLoadProc = Handle (*)(Bool memory, const void* file, QWord offset,
                                      std::uint32_t length, std::uint32_t flags,
                                      std::uint32_t frequency);
// The older form of the same two.
using BASS_InitOlderProc = Bool (*)(int device, std::uint32_t frequency, std::uint32_t flags,
                                    window::Handle window);
using BASS_MusicLoadOlderProc = Handle (*)(Bool memory, const void* file, std::uint32_t offset,
                                           std::uint32_t length, std::uint32_t flags);

using BASS_FreeProc = Bool (*)();
using BASS_StopProc = Bool (*)();
using BASS_StartProc = Bool (*)();
// Volumes 0..100; -1 leaves one unchanged.
using BASS_SetGlobalVolumesProc = Bool (*)(int music, int sample, int stream);
using BASS_SetVolumeProc = Bool (*)(std::uint32_t volume);
using BASS_SetConfigProc = Bool (*)(std::uint32_t option, std::uint32_t value);
using BASS_MusicSetAmplifyProc = Bool (*)(Handle music, std::uint32_t amplify);
using BASS_ChannelStopProc = Bool (*)(Handle channel);
using BASS_ChannelPauseProc = Bool (*)(Handle channel);
using BASS_ChannelResumeProc = Bool (*)(Handle channel);
// frequency -1, volume -1 and pan -101 leave that attribute unchanged.
using BASS_ChannelSetAttributesProc = Bool (*)(Handle channel, int frequency, int volume, int pan);
// Bytes of the decoded stream (16-bit samples), or a module position.
using BASS_ChannelSetPositionProc = Bool (*)(Handle channel, QWord position);
using BASS_ChannelIsActiveProc = std::uint32_t (*)(Handle channel);
using BASS_MusicPlayProc = Bool (*)(Handle music);
using BASS_MusicPlayExProc = Bool (*)(Handle music, std::uint32_t position, int flags, Bool reset);
using BASS_MusicFreeProc = void (*)(Handle music);
using BASS_StreamCreateFileProc = Handle (*)(Bool memory, const void* file, QWord offset,
                                             QWord length, std::uint32_t flags);
using BASS_StreamFreeProc = void (*)(Handle stream);
using BASS_StreamPlayProc = Bool (*)(Handle stream, Bool flush, std::uint32_t flags);

} // namespace bass

namespace fmod {

using Bool = signed char;
struct Sample;
struct Stream;
struct Module;

constexpr int FSOUND_FREE = -1;
// Mode bits of samples and streams.
constexpr unsigned FSOUND_LOOP_OFF = 0x01;
constexpr unsigned FSOUND_LOOP_NORMAL = 0x02;
constexpr unsigned FSOUND_8BITS = 0x08;
constexpr unsigned FSOUND_MONO = 0x20;

using FSOUND_SetBufferSizeProc = Bool (*)(int milliseconds);
using FSOUND_SetHWNDProc = Bool (*)(window::Handle window);
using FSOUND_InitProc = Bool (*)(int mix_rate, int max_channels, unsigned flags);
using FSOUND_CloseProc = void (*)();
// A whole file decoded into memory; index FSOUND_FREE.
using FSOUND_Sample_LoadProc = Sample* (*)(int index, const char* name, unsigned mode,
                                           int memory_length);
using FSOUND_Sample_AllocProc = Sample* (*)(int index, int length, unsigned mode, int frequency,
                                            int volume, int pan, int priority);
using FSOUND_Sample_FreeProc = void (*)(Sample* sample);
// Offset and length in bytes.
using FSOUND_Sample_LockProc = Bool (*)(Sample* sample, int offset, int length, void** part1,
                                        void** part2, unsigned* bytes1, unsigned* bytes2);
using FSOUND_Sample_UnlockProc = Bool (*)(Sample* sample, void* part1, void* part2, unsigned bytes1,
                                          unsigned bytes2);
// First and last sample of the loop.
using FSOUND_Sample_SetLoopPointsProc = Bool (*)(Sample* sample, int start, int end);
using FSOUND_Sample_GetLengthProc = unsigned (*)(Sample* sample);
using FSOUND_Sample_GetDefaultsProc = Bool (*)(Sample* sample, int* frequency, int* volume,
                                               int* pan, int* priority);
using FSOUND_Sample_GetModeProc = unsigned (*)(Sample* sample);
// Channels by number; FSOUND_FREE takes a free one. Answers the channel, or -1.
using FSOUND_PlaySoundProc = int (*)(int channel, Sample* sample);
using FSOUND_StopSoundProc = Bool (*)(int channel);
using FSOUND_SetVolumeProc = Bool (*)(int channel, int volume); // 0..255
using FSOUND_SetPausedProc = Bool (*)(int channel, Bool paused);
using FSOUND_SetLoopModeProc = Bool (*)(int channel, unsigned mode);
using FSOUND_IsPlayingProc = Bool (*)(int channel);
using FSOUND_Stream_OpenFileProc = Stream* (*)(const char* name, unsigned mode, int memory_length);
using FSOUND_Stream_CloseProc = Bool (*)(Stream* stream);
using FSOUND_Stream_PlayProc = int (*)(int channel, Stream* stream);
using FMUSIC_LoadSongProc = Module* (*)(const char* name);
using FMUSIC_PlaySongProc = Bool (*)(Module* module);
using FMUSIC_StopSongProc = Bool (*)(Module* module);
using FMUSIC_SetLoopingProc = Bool (*)(Module* module, Bool looping);
using FMUSIC_SetOrderProc = Bool (*)(Module* module, int order);
using FMUSIC_SetPausedProc = Bool (*)(Module* module, Bool paused);
using FMUSIC_SetMasterVolumeProc = Bool (*)(Module* module, int volume); // 0..256
using FMUSIC_IsPlayingProc = Bool (*)(Module* module);

} // namespace fmod

// The built-in "bass.dll" and "fmod.dll".
const ExportTable& bass_exports();
const ExportTable& fmod_exports();

} // namespace platform::music

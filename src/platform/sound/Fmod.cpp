// "fmod.dll": whole-file samples on numbered channels, streams and modules,
// over our mixer.
#include "platform/music.h"
#include "platform/process.h"
#include "platform/sound/CallLog.h"
#include "platform/sound/CompressedDecoders.h"
#include "platform/sound/Output.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>

namespace platform::music::fmod {

// A whole sample in memory, with the defaults that a channel takes from it when the sample is
// played. The object lives until FSOUND_Sample_Free or FSOUND_Close deletes it.
struct Sample {
  std::shared_ptr<sound::SampleData> data;
  // The FSOUND flags reported back: 8-bit, mono, and either FSOUND_LOOP_NORMAL or FSOUND_LOOP_OFF.
  unsigned mode = 0;
  int frequency = 44100;
  int volume = 255;
  int pan = 128;
  int priority = 0;
  std::uint32_t loop_start = 0;
  std::uint32_t loop_end = 0; // exclusive; 0 = the whole sample
};

// Owns a voice from open to close. A channel playing the stream points at this same voice but does
// not own it.
struct Stream {
  std::shared_ptr<sound::RingVoice> voice;
};

// The voice is added to the mixer on load and removed only by FSOUND_Close, since no entry here
// frees a module.
struct Module {
  std::shared_ptr<sound::RingVoice> voice;
};

namespace {

using sound::mixer;
using sound::record_call;

// The mode bit for loading from memory. Both load entries refuse it and log a line through say.
constexpr unsigned load_from_memory = 0x8000;
// The same cap as for whole decoded sounds. Sample_Alloc divides it by the block size to bound the
// frame count.
constexpr std::size_t max_sample_bytes = 0x0FFFFFFF;

// A numbered playback slot, empty while voice is null. volume and pan run from 0 to 255, with pan
// 128 as the centre.
struct Channel {
  std::shared_ptr<sound::Voice> voice;
  Sample* sample = nullptr; // the sample it plays (its voice is the channel's own)
  Stream* stream = nullptr; // or the stream (its voice belongs to the stream)
  int volume = 255;
  int pan = 128;
};

// All library state sits behind one recursive mutex, so entries that call each other can lock it
// again, for example Init calling Close or a with_voice callback calling clear. Where both locks
// are held, this one is taken first and the mixer's lock inside it.
struct State {
  std::recursive_mutex mutex;
  bool initialised = false;
  // There are 64 slots before Init; Init resizes them to its max_channels, capped at 1024.
  std::vector<Channel> channels = std::vector<Channel>(64);
  std::set<Sample*> samples;
  std::set<Stream*> streams;
  std::set<Module*> modules;
};

State& state() {
  // Created on first use and never destroyed.
  static State* s = new State;
  return *s;
}

void say(const std::string& text) { process::debug_output("fmod.dll: " + text + "\n"); }

// Maps volume 0..255 to gain 0..1. Pan lowers only the opposite side: pan 192 keeps the right at
// full gain and scales the left by (255 − 192) / 127 ≈ 0.5, while pan 64 scales the right by 64 /
// 128 = 0.5.
void apply(Channel& c) {
  const float gain = float(c.volume) / 255.0f;
  std::lock_guard<std::mutex> lock(mixer().lock());
  c.voice->gain_left = c.pan > 128 ? gain * float(255 - c.pan) / 127.0f : gain;
  c.voice->gain_right = c.pan < 128 ? gain * float(c.pan) / 128.0f : gain;
  c.voice->state.volume = c.volume;
  c.voice->state.pan = c.pan;
}

// Empties a channel: its own voice leaves the mixer, a stream's is stopped.
void clear(Channel& c) {
  if (!c.voice) return;
  // A stream's voice stays in the mixer because the stream still owns it; only the channel lets go
  // of it.
  if (c.stream) {
    std::lock_guard<std::mutex> lock(mixer().lock());
    c.voice->playing = false;
  } else {
    mixer().remove(c.voice.get());
  }
  // Resetting the slot drops the channel's shared voice reference and its sample or stream
  // pointer.
  c = Channel{};
}

Channel* channel_at(State& s, int channel) {
  if (channel < 0 || std::size_t(channel) >= s.channels.size()) return nullptr;
  return &s.channels[std::size_t(channel)];
}

// The channel asked for, or the first one not playing for FSOUND_FREE.
int pick_channel(State& s, int channel) {
  // An explicit number is only range-checked, so a playing channel can be taken over. FSOUND_FREE
  // takes the lowest-numbered empty or idle slot, and -1 means none is free.
  if (channel != FSOUND_FREE) return channel_at(s, channel) ? channel : -1;
  std::lock_guard<std::mutex> lock(mixer().lock());
  for (std::size_t i = 0; i < s.channels.size(); ++i) {
    if (!s.channels[i].voice || !s.channels[i].voice->playing) return int(i);
  }
  return -1;
}

template <class F>
auto with_voice(int channel, F f) -> decltype(f(std::declval<Channel&>())) {
  sound::catch_up_output();
  State& s = state();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  Channel* c = channel_at(s, channel);
  if (!c || !c->voice) return 0;
  return f(*c);
}

Bool FSOUND_SetBufferSize(int milliseconds) {
  record_call("FSOUND_SetBufferSize", milliseconds);
  // The value is only checked for being positive; no buffer size is applied.
  return milliseconds > 0 ? 1 : 0;
}

Bool FSOUND_SetHWND(window::Handle window) {
  record_call("FSOUND_SetHWND", window);
  return 1;
}

void FSOUND_Close();

Bool FSOUND_Init(int mix_rate, int max_channels, unsigned flags) {
  record_call("FSOUND_Init", mix_rate, max_channels, flags);
  State& s = state();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  // Calling Init while the library is open closes it first, deleting all samples, streams and
  // modules.
  if (s.initialised) FSOUND_Close();
  // If this fails, the library stays closed; a later Close then returns at once and releases no
  // output.
  if (max_channels < 1 || !sound::acquire_output()) return 0;
  s.channels.assign(std::size_t(std::min(max_channels, 1024)), Channel{});
  s.initialised = true;
  return 1;
}

void FSOUND_Close() {
  record_call("FSOUND_Close");
  State& s = state();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  if (!s.initialised) return;
  for (Channel& c : s.channels) clear(c);
  // Closing ends everything the library made: there is no call that frees a
  // module, so nothing else would release them and their decoders.
  for (Stream* stream : s.streams) {
    mixer().remove(stream->voice.get());
    delete stream;
  }
  for (Module* module : s.modules) {
    mixer().remove(module->voice.get());
    delete module;
  }
  for (Sample* sample : s.samples) delete sample;
  s.streams.clear();
  s.modules.clear();
  s.samples.clear();
  s.initialised = false;
  // Matches the acquire_output made by the Init that opened the library.
  sound::release_output();
}

Sample* FSOUND_Sample_Load(int index, const char* name, unsigned mode, int memory_length) {
  sound::catch_up_output();
  // For memory loads, name is not a path, so it is logged as null instead of being printed as a
  // string.
  record_call("FSOUND_Sample_Load", index, (mode & load_from_memory) ? nullptr : name, mode,
              memory_length);
  if (!name) return nullptr;
  if (mode & load_from_memory) {
    say("samples are loaded from files only");
    return nullptr;
  }
  std::string error;
  std::unique_ptr<sound::Decoder> decoder = sound::open_decoder(name, &error);
  sound::DecodedSound decoded;
  // The whole file is decoded at load time; the decoder and the file are dropped when this call
  // returns.
  if (!decoder || !sound::decode_whole(*decoder, &decoded, &error)) {
    say(std::string("cannot load the sample \"") + name + "\": " + error);
    return nullptr;
  }
  auto* sample = new Sample;
  sample->data = std::make_shared<sound::SampleData>();
  sample->data->format = {decoded.channels, decoded.bits, decoded.rate};
  sample->data->bytes = std::move(decoded.bytes);
  // The reported mode follows the decoded format, not the request; only the loop bit comes from
  // the caller.
  sample->mode = (decoded.bits == 8 ? FSOUND_8BITS : 0) |
                 (decoded.channels == 1 ? FSOUND_MONO : 0) |
                 ((mode & FSOUND_LOOP_NORMAL) ? FSOUND_LOOP_NORMAL : FSOUND_LOOP_OFF);
  sample->frequency = int(decoded.rate);
  State& s = state();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  s.samples.insert(sample);
  return sample;
}

Sample* FSOUND_Sample_Alloc(int index, int length, unsigned mode, int frequency, int volume,
                            int pan, int priority) {
  record_call("FSOUND_Sample_Alloc", index, length, mode, frequency, volume, pan, priority);
  const int channels = (mode & FSOUND_MONO) ? 1 : 2;
  const int bits = (mode & FSOUND_8BITS) ? 8 : 16;
  const std::size_t block = std::size_t(channels * bits / 8);
  // length counts frames, so 1000 frames of 16-bit stereo are 4000 bytes. The limit is the cap
  // divided by the block, so the byte count below never passes the cap.
  if (length < 1 || std::size_t(length) > max_sample_bytes / block || frequency < 100 ||
      frequency > 100000)
    return nullptr;
  auto* sample = new Sample;
  sample->data = std::make_shared<sound::SampleData>();
  sample->data->format = {channels, bits, std::uint32_t(frequency)};
  // Allocated samples start as silence, in the same way as DirectSound buffers.
  sample->data->bytes.assign(std::size_t(length) * block, bits == 8 ? 0x80 : 0);
  sample->mode = (mode & (FSOUND_8BITS | FSOUND_MONO)) |
                 ((mode & FSOUND_LOOP_NORMAL) ? FSOUND_LOOP_NORMAL : FSOUND_LOOP_OFF);
  sample->frequency = frequency;
  // Unlike loaded samples, allocated ones take their default volume and pan from the caller,
  // clamped to 0..255.
  sample->volume = std::clamp(volume, 0, 255);
  sample->pan = std::clamp(pan, 0, 255);
  sample->priority = priority;
  State& s = state();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  s.samples.insert(sample);
  return sample;
}

// Handles are looked up in the set of live samples, so a freed or unknown pointer is rejected by
// address without being dereferenced.
bool live(State& s, Sample* sample) { return sample && s.samples.count(sample) != 0; }

void FSOUND_Sample_Free(Sample* sample) {
  sound::catch_up_output();
  record_call("FSOUND_Sample_Free", sample);
  State& s = state();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  if (!live(s, sample)) return;
  // Every channel still playing this sample is cleared before the sample is deleted, so no channel
  // keeps its pointer.
  for (Channel& c : s.channels) {
    if (c.sample == sample) clear(c);
  }
  s.samples.erase(sample);
  delete sample;
}

Bool FSOUND_Sample_Lock(Sample* sample, int offset, int length, void** part1, void** part2,
                        unsigned* bytes1, unsigned* bytes2) {
  record_call("FSOUND_Sample_Lock", sample, offset, length);
  State& s = state();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  if (!live(s, sample) || !part1 || !bytes1 || offset < 0 || length < 1) return 0;
  std::vector<std::uint8_t>& bytes = sample->data->bytes;
  // There is no wraparound here: the range must fit inside the bytes, and the second part is
  // always returned empty.
  if (std::size_t(offset) + std::size_t(length) > bytes.size()) return 0;
  *part1 = bytes.data() + offset;
  *bytes1 = unsigned(length);
  if (part2) *part2 = nullptr;
  if (bytes2) *bytes2 = 0;
  return 1;
}

Bool FSOUND_Sample_Unlock(Sample* sample, void* part1, void* part2, unsigned bytes1,
                          unsigned bytes2) {
  record_call("FSOUND_Sample_Unlock", sample, part1, part2, bytes1, bytes2);
  State& s = state();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  if (!live(s, sample)) return 0;
  const std::vector<std::uint8_t>& bytes = sample->data->bytes;
  const auto* p = static_cast<const std::uint8_t*>(part1);
  // Only the first part is checked; part2 and bytes2 appear in the log but are otherwise not used.
  return p >= bytes.data() && std::size_t(p - bytes.data()) + bytes1 <= bytes.size() ? 1 : 0;
}

Bool FSOUND_Sample_SetLoopPoints(Sample* sample, int start, int end) {
  record_call("FSOUND_Sample_SetLoopPoints", sample, start, end);
  State& s = state();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  // end must be a frame inside the sample and not before start; a single-frame loop with start
  // equal to end is allowed.
  if (!live(s, sample) || start < 0 || end < start || std::uint32_t(end) >= sample->data->frames())
    return 0;
  sample->loop_start = std::uint32_t(start);
  // end is inclusive in the call but stored exclusive: loop points 0 and 99 give loop_end 100.
  sample->loop_end = std::uint32_t(end) + 1;
  return 1;
}

unsigned FSOUND_Sample_GetLength(Sample* sample) {
  record_call("FSOUND_Sample_GetLength", sample);
  State& s = state();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  return live(s, sample) ? sample->data->frames() : 0;
}

Bool FSOUND_Sample_GetDefaults(Sample* sample, int* frequency, int* volume, int* pan,
                               int* priority) {
  record_call("FSOUND_Sample_GetDefaults", sample);
  State& s = state();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  if (!live(s, sample)) return 0;
  if (frequency) *frequency = sample->frequency;
  if (volume) *volume = sample->volume;
  if (pan) *pan = sample->pan;
  if (priority) *priority = sample->priority;
  return 1;
}

unsigned FSOUND_Sample_GetMode(Sample* sample) {
  record_call("FSOUND_Sample_GetMode", sample);
  State& s = state();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  return live(s, sample) ? sample->mode : 0;
}

int FSOUND_PlaySound(int channel, Sample* sample) {
  sound::catch_up_output();
  record_call("FSOUND_PlaySound", channel, sample);
  State& s = state();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  if (!s.initialised || !live(s, sample)) return -1;
  const int at = pick_channel(s, channel);
  if (at < 0) return -1;
  Channel& c = s.channels[std::size_t(at)];
  // Whatever held the slot is removed from the mixer, or stopped if it was a stream.
  clear(c);
  // Each play gets a fresh voice over the sample's data, carrying the sample's rate, loop flag,
  // loop points, volume and pan.
  auto voice = std::make_shared<sound::PcmVoice>(sample->data);
  voice->state.kind = "sample";
  voice->frequency = std::uint32_t(sample->frequency);
  voice->looping = (sample->mode & FSOUND_LOOP_NORMAL) != 0;
  voice->set_loop(sample->loop_start, sample->loop_end);
  voice->playing = true;
  c.voice = voice;
  c.sample = sample;
  c.volume = sample->volume;
  c.pan = sample->pan;
  apply(c);
  // The gains are set before the voice joins the mixer already marked as playing.
  mixer().add(voice);
  return at;
}

Bool FSOUND_StopSound(int channel) {
  record_call("FSOUND_StopSound", channel);
  // Stopping empties the channel: a sample's voice leaves the mixer, and a stream is stopped where
  // it is.
  return with_voice(channel, [](Channel& c) -> Bool {
    clear(c);
    return 1;
  });
}

Bool FSOUND_SetVolume(int channel, int volume) {
  record_call("FSOUND_SetVolume", channel, volume);
  return with_voice(channel, [volume](Channel& c) -> Bool {
    c.volume = std::clamp(volume, 0, 255);
    apply(c);
    return 1;
  });
}

Bool FSOUND_SetPaused(int channel, Bool paused) {
  record_call("FSOUND_SetPaused", channel, paused);
  return with_voice(channel, [paused](Channel& c) -> Bool {
    std::lock_guard<std::mutex> lock(mixer().lock());
    c.voice->paused = paused != 0;
    return 1;
  });
}

Bool FSOUND_SetLoopMode(int channel, unsigned mode) {
  record_call("FSOUND_SetLoopMode", channel, mode);
  return with_voice(channel, [mode](Channel& c) -> Bool {
    std::lock_guard<std::mutex> lock(mixer().lock());
    c.voice->looping = (mode & FSOUND_LOOP_NORMAL) != 0;
    return 1;
  });
}

Bool FSOUND_IsPlaying(int channel) {
  record_call("FSOUND_IsPlaying", channel);
  return with_voice(channel, [](Channel& c) -> Bool {
    std::lock_guard<std::mutex> lock(mixer().lock());
    return c.voice->playing ? 1 : 0;
  });
}

Stream* FSOUND_Stream_OpenFile(const char* name, unsigned mode, int memory_length) {
  sound::catch_up_output();
  record_call("FSOUND_Stream_OpenFile", (mode & load_from_memory) ? nullptr : name, mode,
              memory_length);
  if (!name) return nullptr;
  if (mode & load_from_memory) {
    say("streams are read from files only");
    return nullptr;
  }
  std::string error;
  std::unique_ptr<sound::Decoder> decoder = sound::open_decoder(name, &error);
  if (!decoder) {
    say(std::string("cannot stream \"") + name + "\": " + error);
    return nullptr;
  }
  auto* stream = new Stream;
  // The voice takes ownership of the decoder. The stream's voice is added to the mixer here,
  // although FSOUND_Stream_Play is what sets it playing.
  stream->voice = std::make_shared<sound::RingVoice>(std::move(decoder));
  stream->voice->state.kind = "stream";
  stream->voice->state.name = name;
  stream->voice->looping = (mode & FSOUND_LOOP_NORMAL) != 0;
  mixer().add(stream->voice);
  State& s = state();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  s.streams.insert(stream);
  return stream;
}

Bool FSOUND_Stream_Close(Stream* stream) {
  sound::catch_up_output();
  record_call("FSOUND_Stream_Close", stream);
  State& s = state();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  if (!stream || !s.streams.count(stream)) return 0;
  for (Channel& c : s.channels) {
    // Channels drop the stream without going through clear, because its voice is removed from the
    // mixer just below.
    if (c.stream == stream) c = Channel{};
  }
  mixer().remove(stream->voice.get());
  s.streams.erase(stream);
  delete stream;
  return 1;
}

int FSOUND_Stream_Play(int channel, Stream* stream) {
  sound::catch_up_output();
  record_call("FSOUND_Stream_Play", channel, stream);
  State& s = state();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  if (!s.initialised || !stream || !s.streams.count(stream)) return -1;
  const int at = pick_channel(s, channel);
  if (at < 0) return -1;
  // A stream is held by one channel at a time. Any channel that already held it is emptied without
  // stopping the voice, which carries on from the new channel.
  for (Channel& other : s.channels) {
    if (other.stream == stream) other = Channel{};
  }
  Channel& c = s.channels[std::size_t(at)];
  clear(c);
  c.voice = stream->voice;
  c.stream = stream;
  apply(c);
  // playing and paused are set under the mixer lock, and only after the channel holds the stream
  // and its gains.
  std::lock_guard<std::mutex> mix(mixer().lock());
  stream->voice->playing = true;
  stream->voice->paused = false;
  return at;
}

bool live(State& s, Module* module) { return module && s.modules.count(module) != 0; }

Module* FMUSIC_LoadSong(const char* name) {
  sound::catch_up_output();
  record_call("FMUSIC_LoadSong", name);
  if (!name) return nullptr;
  std::string error;
  std::unique_ptr<sound::ModuleDecoder> decoder = sound::ModuleDecoder::open(name, &error);
  if (!decoder) {
    say(std::string("cannot load the module \"") + name + "\": " + error);
    return nullptr;
  }
  auto* module = new Module;
  module->voice = std::make_shared<sound::RingVoice>(std::move(decoder));
  module->voice->state.kind = "module";
  module->voice->state.name = name;
  // 256 is full volume on the 0..256 scale that FMUSIC_SetMasterVolume uses.
  module->voice->state.volume = 256;
  // Modules loop by default; FMUSIC_SetLooping changes this.
  module->voice->looping = true;
  mixer().add(module->voice);
  State& s = state();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  s.modules.insert(module);
  return module;
}

template <class F>
Bool with_module(Module* module, F f) {
  sound::catch_up_output();
  State& s = state();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  if (!live(s, module)) return 0;
  // f receives the module's voice while the library lock is held for the whole call.
  return f(*module->voice);
}

Bool FMUSIC_PlaySong(Module* module) {
  record_call("FMUSIC_PlaySong", module);
  return with_module(module, [](sound::RingVoice& v) -> Bool {
    if (!state().initialised) return 0;
    // Playing restarts from order 0, row 0 with a fresh player state. If repositioning fails, the
    // call returns 0 without setting playing.
    const bool started = v.reposition(mixer().lock(), [](sound::Decoder& d) {
      // The cast holds because FMUSIC_LoadSong builds every module voice over a ModuleDecoder.
      return static_cast<sound::ModuleDecoder&>(d).set_position(0, 0, true);
    });
    if (!started) return 0;
    std::lock_guard<std::mutex> lock(mixer().lock());
    v.playing = true;
    v.paused = false;
    return 1;
  });
}

Bool FMUSIC_StopSong(Module* module) {
  record_call("FMUSIC_StopSong", module);
  return with_module(module, [](sound::RingVoice& v) -> Bool {
    std::lock_guard<std::mutex> lock(mixer().lock());
    v.playing = false;
    return 1;
  });
}

Bool FMUSIC_SetLooping(Module* module, Bool looping) {
  record_call("FMUSIC_SetLooping", module, looping);
  return with_module(module, [looping](sound::RingVoice& v) -> Bool {
    std::lock_guard<std::mutex> lock(mixer().lock());
    v.looping = looping != 0;
    return 1;
  });
}

Bool FMUSIC_SetOrder(Module* module, int order) {
  record_call("FMUSIC_SetOrder", module, order);
  return with_module(module, [order](sound::RingVoice& v) -> Bool {
    if (order < 0) return 0;
    return v.reposition(mixer().lock(), [order](sound::Decoder& d) {
      // Jumps to the first row of the order while keeping the player's state; playing and paused
      // are left as they are.
      return static_cast<sound::ModuleDecoder&>(d).set_position(order, 0, false);
    });
  });
}

Bool FMUSIC_SetPaused(Module* module, Bool paused) {
  record_call("FMUSIC_SetPaused", module, paused);
  return with_module(module, [paused](sound::RingVoice& v) -> Bool {
    std::lock_guard<std::mutex> lock(mixer().lock());
    v.paused = paused != 0;
    return 1;
  });
}

Bool FMUSIC_SetMasterVolume(Module* module, int volume) {
  record_call("FMUSIC_SetMasterVolume", module, volume);
  return with_module(module, [volume](sound::RingVoice& v) -> Bool {
    if (volume < 0 || volume > 256) return 0;
    std::lock_guard<std::mutex> lock(mixer().lock());
    // Volume 128 gives a gain of 0.5 on both sides; modules have no pan here.
    v.gain_left = v.gain_right = float(volume) / 256.0f;
    v.state.volume = volume;
    return 1;
  });
}

Bool FMUSIC_IsPlaying(Module* module) {
  record_call("FMUSIC_IsPlaying", module);
  return with_module(module, [](sound::RingVoice& v) -> Bool {
    std::lock_guard<std::mutex> lock(mixer().lock());
    return v.playing ? 1 : 0;
  });
}

template <class F>
Proc entry(F f) {
  // Casts any entry to the table's generic pointer type; whoever calls it must use the entry's
  // real signature.
  return reinterpret_cast<Proc>(f);
}

// Each name is the decorated form: an underscore, the function name, and @ with the argument
// bytes. For example, FSOUND_Init's three 4-byte arguments give @12.
const Export fmod_entries[] = {
    {"_FSOUND_SetBufferSize@4", entry(&FSOUND_SetBufferSize)},
    {"_FSOUND_SetHWND@4", entry(&FSOUND_SetHWND)},
    {"_FSOUND_Init@12", entry(&FSOUND_Init)},
    {"_FSOUND_Close@0", entry(&FSOUND_Close)},
    {"_FSOUND_Sample_Load@16", entry(&FSOUND_Sample_Load)},
    {"_FSOUND_Sample_Alloc@28", entry(&FSOUND_Sample_Alloc)},
    {"_FSOUND_Sample_Free@4", entry(&FSOUND_Sample_Free)},
    {"_FSOUND_Sample_Lock@28", entry(&FSOUND_Sample_Lock)},
    {"_FSOUND_Sample_Unlock@20", entry(&FSOUND_Sample_Unlock)},
    {"_FSOUND_Sample_SetLoopPoints@12", entry(&FSOUND_Sample_SetLoopPoints)},
    {"_FSOUND_Sample_GetLength@4", entry(&FSOUND_Sample_GetLength)},
    {"_FSOUND_Sample_GetDefaults@20", entry(&FSOUND_Sample_GetDefaults)},
    {"_FSOUND_Sample_GetMode@4", entry(&FSOUND_Sample_GetMode)},
    {"_FSOUND_PlaySound@8", entry(&FSOUND_PlaySound)},
    {"_FSOUND_StopSound@4", entry(&FSOUND_StopSound)},
    {"_FSOUND_SetVolume@8", entry(&FSOUND_SetVolume)},
    {"_FSOUND_SetPaused@8", entry(&FSOUND_SetPaused)},
    {"_FSOUND_SetLoopMode@8", entry(&FSOUND_SetLoopMode)},
    {"_FSOUND_IsPlaying@4", entry(&FSOUND_IsPlaying)},
    {"_FSOUND_Stream_OpenFile@12", entry(&FSOUND_Stream_OpenFile)},
    {"_FSOUND_Stream_Close@4", entry(&FSOUND_Stream_Close)},
    {"_FSOUND_Stream_Play@8", entry(&FSOUND_Stream_Play)},
    {"_FMUSIC_LoadSong@4", entry(&FMUSIC_LoadSong)},
    {"_FMUSIC_PlaySong@4", entry(&FMUSIC_PlaySong)},
    {"_FMUSIC_StopSong@4", entry(&FMUSIC_StopSong)},
    {"_FMUSIC_SetLooping@8", entry(&FMUSIC_SetLooping)},
    {"_FMUSIC_SetOrder@8", entry(&FMUSIC_SetOrder)},
    {"_FMUSIC_SetPaused@8", entry(&FMUSIC_SetPaused)},
    {"_FMUSIC_SetMasterVolume@8", entry(&FMUSIC_SetMasterVolume)},
    {"_FMUSIC_IsPlaying@4", entry(&FMUSIC_IsPlaying)},
};

const ExportTable fmod_table = {"fmod.dll", fmod_entries, std::size(fmod_entries)};

} // namespace

} // namespace platform::music::fmod

namespace platform::music {
const ExportTable& fmod_exports() { return fmod::fmod_table; }
} // namespace platform::music

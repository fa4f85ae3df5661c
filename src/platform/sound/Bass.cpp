// "bass.dll": modules and streams over our mixer. Streams are recognised by
// content and decoded ahead into their voice's ring; modules render through
// libxmp the same way.
#include "platform/headless/audio.h"
#include "platform/music.h"
#include "platform/process.h"
#include "platform/sound/CallLog.h"
#include "platform/sound/CompressedDecoders.h"
#include "platform/sound/Output.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>

namespace platform::music {

namespace {

using namespace bass;
using sound::mixer;

// One loaded module or stream. volume 0..100 and pan -100..100 come from the attribute calls.
// amplify 0..100 applies to modules only.
struct Channel {
  bool module = false;
  std::shared_ptr<sound::RingVoice> voice;
  int volume = 100;
  int pan = 0;
  int amplify = 100;
};

// One mutex guards everything below. next hands out channel handles; channels maps them to their
// voices.
struct State {
  std::mutex mutex;
  bool initialised = false;
  bool started = false;
  int music_volume = 100;
  int stream_volume = 100;
  int sample_volume = 100;
  int output_volume = 100;
  std::uint32_t buffer_ms = 500;
  Handle next = 1;
  std::map<Handle, Channel> channels;

  // What a freshly loaded library starts with; handles keep counting so a
  // stale one never names a channel of the next session.
  void reset_settings() {
    music_volume = stream_volume = sample_volume = output_volume = 100;
    buffer_ms = 500;
  }
};

State& state() {
  static State* s = new State; // freed channels may outlive static destruction order
  return *s;
}

// -1 for "not set"; the next successful init applies any value of 0 or more.
std::atomic<int> g_wave_out_after_init{-1};

// Under the state's lock; takes the mixer's.
void apply(State& s, Channel& c) {
  // Example: volume 80, stream volume 50, output 100 gives 0.8 * 0.5 * 1 = 0.4. Pan 50 makes the
  // left 0.2 and leaves the right at 0.4. A module at amplify 50 halves that.
  const int global = c.module ? s.music_volume : s.stream_volume;
  float gain = float(c.volume) / 100.0f * float(global) / 100.0f * float(s.output_volume) / 100.0f;
  if (c.module) gain *= float(c.amplify) / 100.0f;
  std::lock_guard<std::mutex> lock(mixer().lock());
  c.voice->gain_left = c.pan > 0 ? gain * float(100 - c.pan) / 100.0f : gain;
  c.voice->gain_right = c.pan < 0 ? gain * float(100 + c.pan) / 100.0f : gain;
  // Every voice is held while the library is stopped, and IsActive reports that as paused.
  c.voice->held = !s.started;
  c.voice->state.volume = c.volume;
  c.voice->state.pan = c.pan;
}

void apply_all(State& s) {
  for (auto& [handle, c] : s.channels) apply(s, c);
}

// The pointer stays valid while the state's lock is held and the channel is not freed.
Channel* find(State& s, Handle h) {
  auto it = s.channels.find(h);
  return it == s.channels.end() ? nullptr : &it->second;
}

void say(const std::string& text) { process::debug_output("bass.dll: " + text + "\n"); }

// The new voice gets its gains and held flag before the mixer sees it, and plays only after a play
// call. Handles wrap past the largest value to 1, so 0 stays the failure value.
Handle add_channel(State& s, std::unique_ptr<sound::Decoder> decoder, bool module, const char* name,
                   std::uint32_t flags) {
  Channel c;
  c.module = module;
  c.voice = std::make_shared<sound::RingVoice>(std::move(decoder));
  c.voice->state.kind = module ? "module" : "stream";
  c.voice->state.name = name;
  c.voice->looping = (flags & flag_loop) != 0;
  const Handle h = s.next++;
  if (s.next == 0) s.next = 1;
  apply(s, c);
  mixer().add(c.voice);
  s.channels[h] = std::move(c);
  return h;
}

// The voice leaves the mixer before the channel, and with it this map's share of the voice, goes.
void free_channel(State& s, Handle h) {
  auto it = s.channels.find(h);
  if (it == s.channels.end()) return;
  mixer().remove(it->second.voice.get());
  s.channels.erase(it);
}

// Only device -1 or 1, once until freed, and only when the output can be had. A wave-out volume
// set in advance is applied now.
Bool init(int device, std::uint32_t, std::uint32_t, window::Handle) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.initialised || (device != -1 && device != 1)) return 0;
  if (!sound::acquire_output()) return 0;
  s.initialised = true;
  s.started = true;
  const int wave_out = g_wave_out_after_init.load();
  if (wave_out >= 0) mixer().set_wave_out(std::uint16_t(wave_out));
  return 1;
}

Bool BASS_Init(int device, std::uint32_t frequency, std::uint32_t flags, window::Handle window,
               const void* clsid) {
  // Both variants log under the one name "BASS_Init".
  sound::record_call("BASS_Init", device, frequency, flags, window, clsid);
  return init(device, frequency, flags, window);
}

Bool BASS_InitOlder(int device, std::uint32_t frequency, std::uint32_t flags,
                    window::Handle window) {
  sound::record_call("BASS_Init", device, frequency, flags, window);
  return init(device, frequency, flags, window);
}

// Frees every channel, restores default settings and releases the output; 0 when never
// initialised.
Bool BASS_Free() {
  sound::record_call("BASS_Free");
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.initialised) return 0;
  while (!s.channels.empty()) free_channel(s, s.channels.begin()->first);
  s.initialised = false;
  s.reset_settings(); // the next BASS_Init starts as a freshly loaded library
  sound::release_output();
  return 1;
}

// Stop and Start only re-apply the held flag of every channel; positions and playing flags stay.
Bool set_started(const char* name, bool started) {
  sound::catch_up_output();
  sound::record_call(name);
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.initialised) return 0;
  s.started = started;
  apply_all(s);
  return 1;
}

Bool BASS_Stop() { return set_started("BASS_Stop", false); }
Bool BASS_Start() { return set_started("BASS_Start", true); }

Bool BASS_SetGlobalVolumes(int music, int sample, int stream) {
  sound::catch_up_output();
  sound::record_call("BASS_SetGlobalVolumes", music, sample, stream);
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  // A negative value keeps the current one, and anything above 100 is capped.
  if (music >= 0) s.music_volume = std::min(music, 100);
  if (sample >= 0) s.sample_volume = std::min(sample, 100);
  if (stream >= 0) s.stream_volume = std::min(stream, 100);
  apply_all(s);
  return 1;
}

// Above 100 is refused, not capped.
Bool BASS_SetVolume(std::uint32_t volume) {
  sound::catch_up_output();
  sound::record_call("BASS_SetVolume", volume);
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (volume > 100) return 0;
  s.output_volume = int(volume);
  apply_all(s);
  return 1;
}

Bool BASS_SetConfig(std::uint32_t option, std::uint32_t value) {
  sound::catch_up_output();
  sound::record_call("BASS_SetConfig", option, value);
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Volume options are capped at 100. buffer_ms is stored as given, and an unknown option returns
  // 0 untouched.
  const int volume = int(std::min<std::uint32_t>(value, 100));
  switch (option) {
    case config_buffer_ms:
      s.buffer_ms = value; // the mixer decodes ahead on its own terms
      return 1;
    case config_stream_volume:
      s.stream_volume = volume;
      break;
    case config_music_volume:
      s.music_volume = volume;
      break;
    default:
      return 0;
  }
  apply_all(s);
  return 1;
}

// Refused for streams and unknown handles.
Bool BASS_MusicSetAmplify(Handle music, std::uint32_t amplify) {
  sound::catch_up_output();
  sound::record_call("BASS_MusicSetAmplify", music, amplify);
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  Channel* c = find(s, music);
  if (!c || !c->module) return 0;
  c->amplify = int(std::min<std::uint32_t>(amplify, 100));
  apply(s, *c);
  return 1;
}

Bool BASS_ChannelStop(Handle channel) {
  sound::catch_up_output();
  sound::record_call("BASS_ChannelStop", channel);
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  Channel* c = find(s, channel);
  if (!c) return 0;
  std::lock_guard<std::mutex> mix(mixer().lock());
  // Stopping also clears paused, so a later Resume fails until the channel is played again.
  c->voice->playing = false;
  c->voice->paused = false;
  return 1;
}

Bool BASS_ChannelPause(Handle channel) {
  sound::catch_up_output();
  sound::record_call("BASS_ChannelPause", channel);
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  Channel* c = find(s, channel);
  if (!c) return 0;
  std::lock_guard<std::mutex> mix(mixer().lock());
  // Only a playing channel can be paused.
  if (!c->voice->playing) return 0;
  c->voice->paused = true;
  return 1;
}

Bool BASS_ChannelResume(Handle channel) {
  sound::catch_up_output();
  sound::record_call("BASS_ChannelResume", channel);
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  Channel* c = find(s, channel);
  if (!c) return 0;
  std::lock_guard<std::mutex> mix(mixer().lock());
  if (!c->voice->playing || !c->voice->paused) return 0;
  c->voice->paused = false;
  return 1;
}

Bool BASS_ChannelSetAttributes(Handle channel, int frequency, int volume, int pan) {
  sound::catch_up_output();
  sound::record_call("BASS_ChannelSetAttributes", channel, frequency, volume, pan);
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  Channel* c = find(s, channel);
  if (!c) return 0;
  // -1 for volume, -101 for pan and -1 for frequency keep the current value.
  if (volume != -1) c->volume = std::clamp(volume, 0, 100);
  if (pan != -101) c->pan = std::clamp(pan, -100, 100);
  apply(s, *c);
  if (frequency != -1) {
    std::lock_guard<std::mutex> mix(mixer().lock());
    // 0 means the source's own rate. Other values are clamped, so 50 becomes 100 Hz.
    c->voice->frequency = frequency == 0 ? c->voice->source_rate()
                                         : std::uint32_t(std::clamp(frequency, 100, 100000));
  }
  return 1;
}

Bool BASS_ChannelSetPosition(Handle channel, QWord position) {
  sound::catch_up_output();
  sound::record_call("BASS_ChannelSetPosition", channel, position);
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  Channel* c = find(s, channel);
  if (!c) return 0;
  if (c->module) {
    // Modules take order in the low 16 bits and row in the next 16: 0x00050003 is order 3, row 5.
    const int order = int(position & 0xFFFF);
    const int row = int((position >> 16) & 0xFFFF);
    return c->voice->reposition(mixer().lock(), [&](sound::Decoder& d) {
      return static_cast<sound::ModuleDecoder&>(d).set_position(order, row, false);
    });
  }
  // Streams take a byte position over 16-bit samples. For stereo, 4000 bytes is 4000 / 4 = 1000
  // frames.
  const QWord frame = position / QWord(c->voice->source_channels() * 2);
  return c->voice->reposition(mixer().lock(), [&](sound::Decoder& d) { return d.seek(frame); });
}

std::uint32_t BASS_ChannelIsActive(Handle channel) {
  sound::catch_up_output();
  sound::record_call("BASS_ChannelIsActive", channel);
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  Channel* c = find(s, channel);
  // An unknown handle reads as stopped.
  if (!c) return active_stopped;
  std::lock_guard<std::mutex> mix(mixer().lock());
  if (!c->voice->playing) return active_stopped;
  return c->voice->paused || c->voice->held ? active_paused : active_playing;
}

Handle music_load(Bool memory, const void* file, std::uint32_t flags) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  // file is taken as a path; loads from memory are refused and logged.
  if (!s.initialised || !file) return 0;
  const char* name = static_cast<const char*>(file);
  if (memory) {
    say("modules are loaded from files only");
    return 0;
  }
  std::string error;
  std::unique_ptr<sound::ModuleDecoder> decoder = sound::ModuleDecoder::open(name, &error);
  if (!decoder) {
    say(std::string("cannot load the module \"") + name + "\": " + error);
    return 0;
  }
  return add_channel(s, std::move(decoder), true, name, flags);
}

Handle BASS_MusicLoad(Bool memory, const void* file, QWord offset, std::uint32_t length,
                      std::uint32_t flags, std::uint32_t frequency) {
  sound::catch_up_output();
  // A memory load logs a null name, since file is then not a string.
  sound::record_call("BASS_MusicLoad", memory, memory ? nullptr : static_cast<const char*>(file),
                     offset, length, flags, frequency);
  return music_load(memory, file, flags);
}

Handle BASS_MusicLoadOlder(Bool memory, const void* file, std::uint32_t offset,
                           std::uint32_t length, std::uint32_t flags) {
  sound::catch_up_output();
  sound::record_call("BASS_MusicLoad", memory, memory ? nullptr : static_cast<const char*>(file),
                     offset, length, flags);
  return music_load(memory, file, flags);
}

Bool BASS_MusicPlay(Handle music) {
  sound::catch_up_output();
  sound::record_call("BASS_MusicPlay", music);
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  Channel* c = find(s, music);
  if (!c || !c->module) return 0;
  std::lock_guard<std::mutex> mix(mixer().lock());
  c->voice->playing = true;
  c->voice->paused = false;
  return 1;
}

Bool BASS_MusicPlayEx(Handle music, std::uint32_t position, int flags, Bool reset) {
  sound::catch_up_output();
  sound::record_call("BASS_MusicPlayEx", music, position, flags, reset);
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  Channel* c = find(s, music);
  if (!c || !c->module) return 0;
  // position_current keeps the place. Otherwise the low 16 bits are the order and the rest the
  // row, and reset goes to the decoder. A failed move returns 0 without playing.
  if (position != position_current) {
    const int order = int(position & 0xFFFF);
    const int row = int(position >> 16);
    const bool moved = c->voice->reposition(mixer().lock(), [&](sound::Decoder& d) {
      return static_cast<sound::ModuleDecoder&>(d).set_position(order, row, reset != 0);
    });
    if (!moved) return 0;
  }
  std::lock_guard<std::mutex> mix(mixer().lock());
  // -1 keeps the looping flag as it is.
  if (flags != -1) c->voice->looping = (std::uint32_t(flags) & flag_loop) != 0;
  c->voice->playing = true;
  c->voice->paused = false;
  return 1;
}

void BASS_MusicFree(Handle music) {
  sound::catch_up_output();
  sound::record_call("BASS_MusicFree", music);
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  Channel* c = find(s, music);
  // Only modules are freed here; a stream handle is ignored.
  if (c && c->module) free_channel(s, music);
}

Handle BASS_StreamCreateFile(Bool memory, const void* file, QWord offset, QWord length,
                             std::uint32_t flags) {
  sound::catch_up_output();
  sound::record_call("BASS_StreamCreateFile", memory,
                     memory ? nullptr : static_cast<const char*>(file), offset, length, flags);
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.initialised || !file) return 0;
  const char* name = static_cast<const char*>(file);
  if (memory) {
    say("streams are read from files only");
    return 0;
  }
  std::string error;
  std::unique_ptr<sound::Decoder> decoder = sound::open_decoder(name, &error);
  if (!decoder) {
    say(std::string("cannot stream \"") + name + "\": " + error);
    return 0;
  }
  return add_channel(s, std::move(decoder), false, name, flags);
}

void BASS_StreamFree(Handle stream) {
  sound::catch_up_output();
  sound::record_call("BASS_StreamFree", stream);
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  Channel* c = find(s, stream);
  // Only streams are freed here; a module handle is ignored.
  if (c && !c->module) free_channel(s, stream);
}

Bool BASS_StreamPlay(Handle stream, Bool flush, std::uint32_t flags) {
  sound::catch_up_output();
  sound::record_call("BASS_StreamPlay", stream, flush, flags);
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  Channel* c = find(s, stream);
  if (!c || c->module) return 0;
  // flush rewinds to the start, and a failed seek returns 0 without playing. Looping is set anew
  // from flags on every play.
  if (flush && !c->voice->reposition(mixer().lock(), [](sound::Decoder& d) { return d.seek(0); }))
    return 0;
  std::lock_guard<std::mutex> mix(mixer().lock());
  c->voice->looping = (flags & flag_loop) != 0;
  c->voice->playing = true;
  c->voice->paused = false;
  return 1;
}

template <class F>
Proc entry(F f) {
  return reinterpret_cast<Proc>(f);
}

const Export bass_entries[] = {
    {"BASS_Init", entry(&BASS_Init)},
    {"BASS_Free", entry(&BASS_Free)},
    {"BASS_Stop", entry(&BASS_Stop)},
    {"BASS_Start", entry(&BASS_Start)},
    {"BASS_SetGlobalVolumes", entry(&BASS_SetGlobalVolumes)},
    {"BASS_SetVolume", entry(&BASS_SetVolume)},
    {"BASS_SetConfig", entry(&BASS_SetConfig)},
    {"BASS_MusicSetAmplify", entry(&BASS_MusicSetAmplify)},
    {"BASS_ChannelStop", entry(&BASS_ChannelStop)},
    {"BASS_ChannelPause", entry(&BASS_ChannelPause)},
    {"BASS_ChannelResume", entry(&BASS_ChannelResume)},
    {"BASS_ChannelSetAttributes", entry(&BASS_ChannelSetAttributes)},
    {"BASS_ChannelSetPosition", entry(&BASS_ChannelSetPosition)},
    {"BASS_ChannelIsActive", entry(&BASS_ChannelIsActive)},
    {"BASS_MusicLoad", entry(&BASS_MusicLoad)},
    {"BASS_MusicPlay", entry(&BASS_MusicPlay)},
    {"BASS_MusicPlayEx", entry(&BASS_MusicPlayEx)},
    {"BASS_MusicFree", entry(&BASS_MusicFree)},
    {"BASS_StreamCreateFile", entry(&BASS_StreamCreateFile)},
    {"BASS_StreamFree", entry(&BASS_StreamFree)},
    {"BASS_StreamPlay", entry(&BASS_StreamPlay)},
};

// The library before "BASS_SetConfig": shorter BASS_Init and BASS_MusicLoad.
const Export bass_older_entries[] = {
    {"BASS_Init", entry(&BASS_InitOlder)},
    {"BASS_MusicLoad", entry(&BASS_MusicLoadOlder)},
};

// Names the DLL and its entries, with the older entries and the export the older library lacks.
const ExportTable bass_table = {
    "bass.dll",       bass_entries,       std::size(bass_entries),
    "BASS_SetConfig", bass_older_entries, std::size(bass_older_entries)};

} // namespace

const ExportTable& bass_exports() { return bass_table; }

} // namespace platform::music

namespace platform::headless {

// Atomic so it can be set apart from the state's lock. Only a later successful init reads it.
void set_wave_out_volume_after_bass_init(int value) { music::g_wave_out_after_init.store(value); }

} // namespace platform::headless

// "dsound.dll": the device and its buffers over our mixer.
#include "platform/dsound.h"
#include "platform/fault_points.h"
#include "platform/sound/Output.h"

#include <algorithm>
#include <atomic>
#include <new>

namespace platform::dsound {

namespace {

using sound::mixer;

// Turns the fault planted for this call name into an HRESULT. Callers treat any nonzero value as
// the call's result and return it at once.
HRESULT injected(const char* call) { return HRESULT(faults::take(call)); }

// What a PCM format must be for a buffer or for the output.
HRESULT check_format(const WaveFormat* f) {
  if (!f) return DSERR_INVALIDPARAM;
  if (f->format_tag != WAVE_FORMAT_PCM) return DSERR_BADFORMAT;
  if (f->channels < 1 || f->channels > 2) return DSERR_INVALIDPARAM;
  if (f->bits_per_sample != 8 && f->bits_per_sample != 16) return DSERR_INVALIDPARAM;
  if (f->samples_per_sec < DSBFREQUENCY_MIN || f->samples_per_sec > DSBFREQUENCY_MAX)
    return DSERR_INVALIDPARAM;
  // The block size must match the layout exactly: 2 channels of 16 bits need 4 bytes, and mono
  // 8-bit needs 1.
  if (f->block_align != f->channels * f->bits_per_sample / 8) return DSERR_INVALIDPARAM;
  return DS_OK;
}

// The device object. Its reference count starts at 1 and it deletes itself on the last Release;
// its destructor gives back the output that direct_sound_create acquired before making it.
class Device final : public DirectSound {
public:
  std::uint32_t AddRef() override { return ++refs_; }
  std::uint32_t Release() override {
    const std::uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT SetCooperativeLevel(window::Handle, std::uint32_t level) override;
  HRESULT CreateSoundBuffer(const BufferDesc* desc, DirectSoundBuffer** buffer) override;
  HRESULT DuplicateSoundBuffer(DirectSoundBuffer* original, DirectSoundBuffer** duplicate) override;

  std::uint32_t level() const { return level_.load(); }

private:
  ~Device() { sound::release_output(); }

  std::atomic<std::uint32_t> refs_{1};
  std::atomic<std::uint32_t> level_{0};
};

// Buffers keep their device, and so the output, alive.
class BufferBase : public DirectSoundBuffer {
public:
  // Each buffer holds a device reference from construction to destruction. Releasing the device
  // while buffers remain therefore does not run the device destructor, and the output stays
  // acquired.
  explicit BufferBase(Device* device) : device_(device) { device_->AddRef(); }
  std::uint32_t AddRef() override { return ++refs_; }
  std::uint32_t Release() override {
    const std::uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
  }

protected:
  virtual ~BufferBase() { device_->Release(); }
  Device* device_;

private:
  std::atomic<std::uint32_t> refs_{1};
};

// The output's own buffer: it only carries the output format.
class PrimaryBuffer final : public BufferBase {
public:
  using BufferBase::BufferBase;

  HRESULT GetFormat(WaveFormat* format) override {
    if (!format) return DSERR_INVALIDPARAM;
    *format = format_;
    return DS_OK;
  }
  // The level check, the planted fault and the format check run in that order, so a low
  // cooperative level is reported even when a fault is planted. A valid format changes only what
  // GetFormat reports.
  HRESULT SetFormat(const WaveFormat* format) override {
    sound::catch_up_output();
    if (device_->level() < DSSCL_PRIORITY) return DSERR_PRIOLEVELNEEDED;
    if (HRESULT code = injected("SetFormat")) return code;
    if (HRESULT code = check_format(format)) return code;
    format_ = *format; // the mixer keeps its own 44100 Hz stereo 16-bit out
    return DS_OK;
  }
  HRESULT GetStatus(std::uint32_t* status) override {
    if (!status) return DSERR_INVALIDPARAM;
    *status = 0;
    return DS_OK;
  }
  // A primary buffer has no frequency, volume, pan, data or position of its own, so these calls
  // fail; Play and Stop succeed without doing anything.
  HRESULT GetFrequency(std::uint32_t*) override { return DSERR_INVALIDCALL; }
  HRESULT SetFrequency(std::uint32_t) override { return DSERR_INVALIDCALL; }
  HRESULT GetVolume(std::int32_t*) override { return DSERR_INVALIDCALL; }
  HRESULT SetVolume(std::int32_t) override { return DSERR_INVALIDCALL; }
  HRESULT GetPan(std::int32_t*) override { return DSERR_INVALIDCALL; }
  HRESULT SetPan(std::int32_t) override { return DSERR_INVALIDCALL; }
  HRESULT Lock(std::uint32_t, std::uint32_t, void**, std::uint32_t*, void**, std::uint32_t*,
               std::uint32_t) override {
    return DSERR_PRIOLEVELNEEDED;
  }
  HRESULT Unlock(void*, std::uint32_t, void*, std::uint32_t) override { return DSERR_INVALIDCALL; }
  HRESULT Play(std::uint32_t, std::uint32_t, std::uint32_t) override { return DS_OK; }
  HRESULT Stop() override { return DS_OK; }
  HRESULT SetCurrentPosition(std::uint32_t) override { return DSERR_INVALIDCALL; }
  HRESULT GetCurrentPosition(std::uint32_t*, std::uint32_t*) override { return DSERR_INVALIDCALL; }

private:
  // Reported until SetFormat succeeds: PCM, stereo, 44100 Hz, 16-bit, 4-byte blocks and 176400
  // bytes per second.
  WaveFormat format_{WAVE_FORMAT_PCM, 2, 44100, 44100 * 4, 4, 16};
};

// A secondary buffer backed by a PCM voice that is in the mixer from construction until
// destruction. Lock hands out pointers into the bytes of that voice's data, so what the caller
// writes there is what the voice reads.
class SoundBuffer final : public BufferBase {
public:
  SoundBuffer(Device* device, std::shared_ptr<sound::SampleData> data, const WaveFormat& format)
      : BufferBase(device), format_(format), voice_(std::make_shared<sound::PcmVoice>(data)) {
    voice_->state.kind = "buffer";
    mixer().add(voice_);
  }

  // A duplicate: the source's bytes with its settings, stopped at the start.
  SoundBuffer(Device* device, const SoundBuffer& source)
      : SoundBuffer(device, source.voice_->data(), source.format_) {
    // The settings are copied and the gains applied under the mixer lock, so the mixer never sees
    // a volume and pan copied only halfway.
    std::lock_guard<std::mutex> lock(mixer().lock());
    volume_ = source.volume_;
    pan_ = source.pan_;
    voice_->frequency = source.voice_->frequency;
    apply_gains();
  }

  HRESULT GetFormat(WaveFormat* format) override {
    if (!format) return DSERR_INVALIDPARAM;
    *format = format_;
    return DS_OK;
  }
  HRESULT SetFormat(const WaveFormat*) override { return DSERR_INVALIDCALL; }

  HRESULT GetFrequency(std::uint32_t* hz) override {
    if (!hz) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(mixer().lock());
    *hz = voice_->frequency;
    return DS_OK;
  }
  HRESULT SetFrequency(std::uint32_t hz) override {
    sound::catch_up_output();
    // DSBFREQUENCY_ORIGINAL restores the rate from the creation format. Other values are clamped
    // into range rather than rejected, and so are volume and pan below.
    if (hz == DSBFREQUENCY_ORIGINAL) hz = format_.samples_per_sec;
    std::lock_guard<std::mutex> lock(mixer().lock());
    voice_->frequency = std::clamp(hz, DSBFREQUENCY_MIN, DSBFREQUENCY_MAX);
    return DS_OK;
  }
  HRESULT GetVolume(std::int32_t* volume) override {
    if (!volume) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(mixer().lock());
    *volume = volume_;
    return DS_OK;
  }
  HRESULT SetVolume(std::int32_t volume) override {
    sound::catch_up_output();
    std::lock_guard<std::mutex> lock(mixer().lock());
    volume_ = std::clamp(volume, DSBVOLUME_MIN, DSBVOLUME_MAX);
    apply_gains();
    return DS_OK;
  }
  HRESULT GetPan(std::int32_t* pan) override {
    if (!pan) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(mixer().lock());
    *pan = pan_;
    return DS_OK;
  }
  HRESULT SetPan(std::int32_t pan) override {
    sound::catch_up_output();
    std::lock_guard<std::mutex> lock(mixer().lock());
    pan_ = std::clamp(pan, DSBPAN_LEFT, DSBPAN_RIGHT);
    apply_gains();
    return DS_OK;
  }

  HRESULT Lock(std::uint32_t offset, std::uint32_t bytes, void** part1, std::uint32_t* bytes1,
               void** part2, std::uint32_t* bytes2, std::uint32_t flags) override {
    if (!part1 || !bytes1) return DSERR_INVALIDPARAM;
    if (HRESULT code = injected("Lock")) return code;
    std::vector<std::uint8_t>& data = voice_->data()->bytes;
    const std::uint32_t size = std::uint32_t(data.size());
    // With ENTIREBUFFER, the given offset and size are ignored and the whole buffer is locked from
    // 0.
    if (flags & DSBLOCK_ENTIREBUFFER) {
      offset = 0;
      bytes = size;
    }
    if (offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
    // A range running past the end wraps to the start: with size 100, offset 80 and 50 bytes, part
    // one is 20 bytes at 80 and part two is 30 bytes at 0.
    const std::uint32_t first = std::min(bytes, size - offset);
    *part1 = data.data() + offset;
    *bytes1 = first;
    if (part2) *part2 = first < bytes ? data.data() : nullptr;
    if (bytes2) *bytes2 = bytes - first;
    // A range that wraps is refused when no second pointer was given, after the output values
    // above have been written.
    if (!part2 && first < bytes) return DSERR_INVALIDPARAM;
    return DS_OK;
  }
  HRESULT Unlock(void* part1, std::uint32_t bytes1, void* part2, std::uint32_t bytes2) override {
    if (HRESULT code = injected("Unlock")) return code;
    const std::vector<std::uint8_t>& data = voice_->data()->bytes;
    // Each part must be null with zero length, or lie wholly inside the buffer's bytes. Nothing is
    // copied here, because Lock gave out pointers into the live data.
    auto inside = [&](void* p, std::uint32_t n) {
      if (!p) return n == 0;
      const std::uint8_t* b = static_cast<const std::uint8_t*>(p);
      return b >= data.data() && std::size_t(b - data.data()) + n <= data.size();
    };
    return inside(part1, bytes1) && inside(part2, bytes2) ? DS_OK : DSERR_INVALIDPARAM;
  }

  HRESULT Play(std::uint32_t, std::uint32_t, std::uint32_t flags) override {
    sound::catch_up_output();
    if (HRESULT code = injected("Play")) return code;
    std::lock_guard<std::mutex> lock(mixer().lock());
    // Every Play sets the loop flag again from its flags; the first two arguments are not used.
    voice_->looping = (flags & DSBPLAY_LOOPING) != 0;
    voice_->playing = true;
    return DS_OK;
  }
  HRESULT Stop() override {
    sound::catch_up_output();
    std::lock_guard<std::mutex> lock(mixer().lock());
    voice_->playing = false;
    return DS_OK;
  }
  HRESULT SetCurrentPosition(std::uint32_t position) override {
    sound::catch_up_output();
    std::lock_guard<std::mutex> lock(mixer().lock());
    // A byte position becomes a frame by dividing by block_align, so a position inside a frame
    // rounds down: byte 10 in a buffer with 4-byte blocks starts at frame 2.
    if (position >= voice_->data()->bytes.size()) return DSERR_INVALIDPARAM;
    voice_->set_position(position / format_.block_align);
    return DS_OK;
  }
  HRESULT GetCurrentPosition(std::uint32_t* play, std::uint32_t* write) override {
    sound::catch_up_output();
    std::lock_guard<std::mutex> lock(mixer().lock());
    // The play and write cursors are reported as the same value: the voice's frame times
    // block_align.
    const std::uint32_t at = voice_->position() * format_.block_align;
    if (play) *play = at;
    if (write) *write = at;
    return DS_OK;
  }
  HRESULT GetStatus(std::uint32_t* status) override {
    if (!status) return DSERR_INVALIDPARAM;
    sound::catch_up_output();
    std::lock_guard<std::mutex> lock(mixer().lock());
    *status = 0;
    if (voice_->playing) *status = DSBSTATUS_PLAYING | (voice_->looping ? DSBSTATUS_LOOPING : 0);
    return DS_OK;
  }

private:
  // The voice leaves the mixer here; the base destructor then releases the device, so the output
  // outlives this voice.
  ~SoundBuffer() override { mixer().remove(voice_.get()); }

  // Under the mixer's lock.
  void apply_gains() {
    const float gain = sound::centibel_gain(volume_);
    // Pan lowers only the opposite side. A positive pan scales the left by centibel_gain(-pan), a
    // negative pan scales the right by centibel_gain(pan), and the side panned toward keeps the
    // plain volume gain.
    voice_->gain_left = pan_ > 0 ? gain * sound::centibel_gain(-pan_) : gain;
    voice_->gain_right = pan_ < 0 ? gain * sound::centibel_gain(pan_) : gain;
    voice_->state.volume = volume_;
    voice_->state.pan = pan_;
  }

  WaveFormat format_;
  std::shared_ptr<sound::PcmVoice> voice_;
  std::int32_t volume_ = 0;
  std::int32_t pan_ = 0;
};

HRESULT Device::SetCooperativeLevel(window::Handle, std::uint32_t level) {
  if (HRESULT code = injected("SetCooperativeLevel")) return code;
  // Levels below DSSCL_NORMAL or above 3 are rejected. The stored level is what
  // PrimaryBuffer::SetFormat compares against DSSCL_PRIORITY.
  if (level < DSSCL_NORMAL || level > 3) return DSERR_INVALIDPARAM;
  level_.store(level);
  return DS_OK;
}

HRESULT Device::CreateSoundBuffer(const BufferDesc* desc, DirectSoundBuffer** buffer) {
  if (!desc || !buffer) return DSERR_INVALIDPARAM;
  *buffer = nullptr;
  sound::catch_up_output();
  if (HRESULT code = injected("CreateSoundBuffer")) return code;
  if (desc->flags & DSBCAPS_PRIMARYBUFFER) {
    // A primary buffer request must carry neither a size nor a format; its format is set later
    // through SetFormat.
    if (desc->buffer_bytes != 0 || desc->format) return DSERR_INVALIDPARAM;
    *buffer = new PrimaryBuffer(this);
    return DS_OK;
  }
  if (HRESULT code = check_format(desc->format)) return code;
  if (desc->buffer_bytes < DSBSIZE_MIN || desc->buffer_bytes > DSBSIZE_MAX)
    return DSERR_INVALIDPARAM;
  const WaveFormat& f = *desc->format;
  // If allocating the bytes or the buffer object fails, the call returns DSERR_OUTOFMEMORY instead
  // of letting the exception escape.
  try {
    auto data = std::make_shared<sound::SampleData>();
    data->format.channels = f.channels;
    data->format.bits = f.bits_per_sample;
    data->format.rate = f.samples_per_sec;
    // New bytes start as silence: 0x80 is the midpoint of unsigned 8-bit samples, and 0 is the
    // midpoint of signed 16-bit samples.
    data->bytes.assign(desc->buffer_bytes, f.bits_per_sample == 8 ? 0x80 : 0);
    *buffer = new SoundBuffer(this, std::move(data), f);
  } catch (const std::bad_alloc&) {
    return DSERR_OUTOFMEMORY;
  }
  return DS_OK;
}

HRESULT Device::DuplicateSoundBuffer(DirectSoundBuffer* original, DirectSoundBuffer** duplicate) {
  if (!original || !duplicate) return DSERR_INVALIDPARAM;
  *duplicate = nullptr;
  sound::catch_up_output();
  if (HRESULT code = injected("DuplicateSoundBuffer")) return code;
  // Only secondary buffers made by this file can be duplicated; a primary buffer or any other
  // object gets DSERR_INVALIDCALL.
  auto* source = dynamic_cast<SoundBuffer*>(original);
  if (!source) return DSERR_INVALIDCALL;
  try {
    *duplicate = new SoundBuffer(this, *source);
  } catch (const std::bad_alloc&) {
    return DSERR_OUTOFMEMORY;
  }
  return DS_OK;
}

// Aggregation through outer is refused. The output is acquired before the Device is made, and the
// Device's destructor releases it again.
HRESULT direct_sound_create(const void*, DirectSound** device, void* outer) {
  if (!device) return DSERR_INVALIDPARAM;
  *device = nullptr;
  if (outer) return DSERR_INVALIDPARAM;
  if (HRESULT code = injected("DirectSoundCreate")) return code;
  if (!sound::acquire_output()) return DSERR_NODRIVER;
  *device = new Device;
  return DS_OK;
}

// Maps the exported name to direct_sound_create cast to the generic Proc type; whoever looks it up
// must call it with its real signature.
const Export dsound_entries[] = {
    {"DirectSoundCreate", reinterpret_cast<Proc>(&direct_sound_create)},
};

const ExportTable dsound_table = {"dsound.dll", dsound_entries, std::size(dsound_entries)};

} // namespace

const ExportTable& dsound_exports() { return dsound_table; }

// A planted mixerOpen fault makes both wave-out volume calls fail without touching the mixer.
bool get_wave_out_volume(std::uint16_t* value) {
  if (!value || faults::take("mixerOpen")) return false;
  *value = mixer().wave_out();
  return true;
}

// Like the buffer setters, this calls catch_up_output before the mixer's level changes.
bool set_wave_out_volume(std::uint16_t value) {
  if (faults::take("mixerOpen")) return false;
  sound::catch_up_output();
  mixer().set_wave_out(value);
  return true;
}

} // namespace platform::dsound

#pragma once
// The sound device: a device object, sound buffers played by our own mixer
// (44100 Hz, stereo, 16 bits out), and the system mixer's wave-out volume.
// Plain C++ interfaces with a reference count; results are the codes of
// platform/dxresult.h.
#include "platform/dxresult.h"
#include "platform/exports.h"
#include "platform/window.h"

#include <cstdint>

namespace platform::dsound {

// Cooperative levels.
constexpr std::uint32_t DSSCL_NORMAL = 1;
constexpr std::uint32_t DSSCL_PRIORITY = 2;

// Buffer capabilities.
constexpr std::uint32_t DSBCAPS_PRIMARYBUFFER = 0x00000001;
constexpr std::uint32_t DSBCAPS_STATIC = 0x00000002;
constexpr std::uint32_t DSBCAPS_LOCSOFTWARE = 0x00000008;
constexpr std::uint32_t DSBCAPS_CTRLFREQUENCY = 0x00000020;
constexpr std::uint32_t DSBCAPS_CTRLPAN = 0x00000040;
constexpr std::uint32_t DSBCAPS_CTRLVOLUME = 0x00000080;
constexpr std::uint32_t DSBCAPS_GLOBALFOCUS = 0x00008000;

constexpr std::uint32_t DSBPLAY_LOOPING = 1;
constexpr std::uint32_t DSBSTATUS_PLAYING = 1;
constexpr std::uint32_t DSBSTATUS_LOOPING = 4;
constexpr std::uint32_t DSBLOCK_ENTIREBUFFER = 2;

constexpr std::int32_t DSBVOLUME_MIN = -10000;
constexpr std::int32_t DSBVOLUME_MAX = 0;
constexpr std::int32_t DSBPAN_LEFT = -10000;
constexpr std::int32_t DSBPAN_RIGHT = 10000;
constexpr std::uint32_t DSBFREQUENCY_ORIGINAL = 0;
constexpr std::uint32_t DSBFREQUENCY_MIN = 100;
constexpr std::uint32_t DSBFREQUENCY_MAX = 100000;
constexpr std::uint32_t DSBSIZE_MIN = 4;
constexpr std::uint32_t DSBSIZE_MAX = 0x0FFFFFFF;

constexpr std::uint16_t WAVE_FORMAT_PCM = 1;

struct WaveFormat {
  std::uint16_t format_tag = WAVE_FORMAT_PCM;
  std::uint16_t channels = 0;
  std::uint32_t samples_per_sec = 0;
  std::uint32_t avg_bytes_per_sec = 0;
  std::uint16_t block_align = 0;
  std::uint16_t bits_per_sample = 0;
};

struct BufferDesc {
  std::uint32_t flags = 0;
  std::uint32_t buffer_bytes = 0;     // 0 for the primary buffer
  const WaveFormat* format = nullptr; // null for the primary buffer
};

// A sound buffer. Volume in hundredths of a decibel (-10000 silent .. 0),
// pan -10000 (left only) .. 10000 (right only); out-of-range values are
// clamped. A duplicate shares its source's bytes and has its own position,
// volume, pan, frequency and status.
class DirectSoundBuffer {
public:
  virtual std::uint32_t AddRef() = 0;
  virtual std::uint32_t Release() = 0;

  virtual HRESULT GetFormat(WaveFormat* format) = 0;
  // The primary buffer's output format; sound buffers refuse it.
  virtual HRESULT SetFormat(const WaveFormat* format) = 0;
  virtual HRESULT GetFrequency(std::uint32_t* hz) = 0;
  // 100..100000 Hz (clamped); DSBFREQUENCY_ORIGINAL restores the format's rate.
  virtual HRESULT SetFrequency(std::uint32_t hz) = 0;
  virtual HRESULT GetVolume(std::int32_t* volume) = 0;
  virtual HRESULT SetVolume(std::int32_t volume) = 0;
  virtual HRESULT GetPan(std::int32_t* pan) = 0;
  virtual HRESULT SetPan(std::int32_t pan) = 0;
  // Direct access to the bytes: offset and count (wrapping into the second
  // part), or the whole buffer with DSBLOCK_ENTIREBUFFER.
  virtual HRESULT Lock(std::uint32_t offset, std::uint32_t bytes, void** part1,
                       std::uint32_t* bytes1, void** part2, std::uint32_t* bytes2,
                       std::uint32_t flags) = 0;
  virtual HRESULT Unlock(void* part1, std::uint32_t bytes1, void* part2, std::uint32_t bytes2) = 0;
  virtual HRESULT Play(std::uint32_t reserved, std::uint32_t priority, std::uint32_t flags) = 0;
  virtual HRESULT Stop() = 0;
  virtual HRESULT SetCurrentPosition(std::uint32_t position) = 0;
  virtual HRESULT GetCurrentPosition(std::uint32_t* play, std::uint32_t* write) = 0;
  virtual HRESULT GetStatus(std::uint32_t* status) = 0;

protected:
  ~DirectSoundBuffer() = default;
};

class DirectSound {
public:
  virtual std::uint32_t AddRef() = 0;
  virtual std::uint32_t Release() = 0;

  virtual HRESULT SetCooperativeLevel(window::Handle window, std::uint32_t level) = 0;
  virtual HRESULT CreateSoundBuffer(const BufferDesc* desc, DirectSoundBuffer** buffer) = 0;
  virtual HRESULT DuplicateSoundBuffer(DirectSoundBuffer* original,
                                       DirectSoundBuffer** duplicate) = 0;

protected:
  ~DirectSound() = default;
};

// "DirectSoundCreate" of "dsound.dll": the default device (null guid).
// Opens the audio output; DSERR_NODRIVER when there is no device.
using DirectSoundCreateProc = HRESULT (*)(const void* device_guid, DirectSound** device,
                                          void* outer);

// The built-in "dsound.dll".
const ExportTable& dsound_exports();

// The system mixer's wave-out volume (mixer device 0, the wave-out source
// line, its volume control, one channel): one process-wide value, 65535 at
// start, the last gain of everything the mixer outputs. False when the mixer
// cannot be opened.
bool get_wave_out_volume(std::uint16_t* value);
bool set_wave_out_volume(std::uint16_t value);

} // namespace platform::dsound

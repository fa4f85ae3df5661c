/*
 * Plays sound effects through a DirectSound library loaded at run time. The constructor opens the
 * device and, optionally, FMOD. LoadSound fills one static buffer per id from a cached or source
 * file. GetSoundInstance gives out duplicates of that buffer into a fixed table of channels, and
 * FindFreeChannel reclaims those channels. Each loader parses its own format, makes the buffer
 * through CreateBuffer, locks it, copies PCM in and drops the buffer when it fails, while Refuse
 * keeps the first reason a load failed. Decoded mp3, ogg or au data is written back as a cache
 * wave file whose dep chunk records the source's path and write time.
 */
#include "framework/sound/DSoundManager.h"

#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/app/StringUtils.h"
#include "framework/sound/DSoundInstance.h"
#include "framework/sound/FMOD_INSTANCE.h"
#include "framework/sound/WaveHeader.h"
#include "platform/crt.h"
#include "platform/dxresult.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/time.h"

namespace Kit {

using namespace platform::dsound;
using platform::DS_OK;

using namespace wave;

namespace {

// Each effect buffer is static and mixed in software, keeps playing under global focus, and
// accepts volume, pan and frequency changes, which DSoundInstance uses on its duplicates.
constexpr std::uint32_t kBufferCaps = DSBCAPS_GLOBALFOCUS | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN |
                                      DSBCAPS_CTRLFREQUENCY | DSBCAPS_LOCSOFTWARE | DSBCAPS_STATIC;

void Log(const std::string& text) { platform::process::debug_output("sound: " + text + "\n"); }

// Lets unique_ptr close a loader's file on every return path; a null pointer is not passed to
// fclose.
struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File OpenFile(const std::string& path, const char* mode) {
  return File(platform::crt::fopen(path, mode));
}

// A short read, at end of file or on error, counts as failure, so callers never use a partly read
// value.
bool ReadBytes(std::FILE* f, void* out, std::size_t n) { return std::fread(out, 1, n, f) == n; }

// Little-endian, as RIFF stores it: the bytes 0x34 0x12 give 0x1234.
bool ReadU16(std::FILE* f, std::uint16_t* v) {
  std::uint8_t b[2];
  if (!ReadBytes(f, b, 2)) return false;
  *v = std::uint16_t(b[0] | (b[1] << 8));
  return true;
}

bool ReadU32(std::FILE* f, std::uint32_t* v) {
  std::uint8_t b[4];
  if (!ReadBytes(f, b, 4)) return false;
  *v = std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16) |
       (std::uint32_t(b[3]) << 24);
  return true;
}

// Big-endian, as the Sun audio header stores it: the bytes 00 00 00 18 give 24.
bool ReadU32BigEndian(std::FILE* f, std::uint32_t* v) {
  std::uint8_t b[4];
  if (!ReadBytes(f, b, 4)) return false;
  *v = (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) |
       std::uint32_t(b[3]);
  return true;
}

// Bytes from the current position to the end; -1 when unknown.
long BytesLeft(std::FILE* f) {
  const long here = std::ftell(f);
  if (here < 0 || std::fseek(f, 0, SEEK_END) != 0) return -1;
  const long end = std::ftell(f);
  // Seeks back so the caller's read position is kept.
  std::fseek(f, here, SEEK_SET);
  return end < here ? -1 : end - here;
}

WaveFormat PcmFormat(unsigned channels, std::uint32_t rate, unsigned bits) {
  WaveFormat format;
  format.format_tag = WAVE_FORMAT_PCM;
  format.channels = std::uint16_t(channels);
  format.samples_per_sec = rate;
  format.bits_per_sample = std::uint16_t(bits);
  // Two channels of 16 bits give 4 bytes per frame, and at 44100 Hz that is 176400 bytes per
  // second.
  format.block_align = std::uint16_t(channels * bits / 8);
  format.avg_bytes_per_sec = format.block_align * rate;
  return format;
}

// What every loader refuses before asking the device for a buffer.
bool UsableFormat(unsigned channels, std::uint32_t rate, unsigned bits) {
  return (channels == 1 || channels == 2) && (bits == 8 || bits == 16) && rate > 0;
}

// The whole buffer locked; unlocks on destruction unless Unlock was asked.
class BufferLock {
public:
  // DSBLOCK_ENTIREBUFFER ignores the offset and size and returns the whole buffer in the first
  // part, so the second part goes unused. When the lock fails, Locked is false.
  explicit BufferLock(DirectSoundBuffer* buffer) : mBuffer(buffer) {
    std::uint32_t bytes2 = 0;
    void* part2 = nullptr;
    if (mBuffer->Lock(0, 0, &mData, &mBytes, &part2, &bytes2, DSBLOCK_ENTIREBUFFER) != DS_OK)
      mData = nullptr;
  }
  ~BufferLock() { Unlock(); }
  bool Locked() const { return mData != nullptr; }
  std::uint8_t* Data() const { return static_cast<std::uint8_t*>(mData); }
  std::uint32_t Bytes() const { return mBytes; }
  // Clears mData whether or not the unlock succeeds, so the destructor never unlocks a second
  // time.
  bool Unlock() {
    if (!mData) return false;
    const bool ok = mBuffer->Unlock(mData, mBytes, nullptr, 0) == DS_OK;
    mData = nullptr;
    return ok;
  }

private:
  DirectSoundBuffer* mBuffer;
  void* mData = nullptr;
  std::uint32_t mBytes = 0;
};

// One 8-bit mu-law code as a 16-bit sample. Code 128 continues its segment
// (7904): the table's lone 255 there would make the loudest samples quiet.
int16_t MuLawSample(std::uint8_t b) {
  const int sign = b >= 128 ? 1 : -1;
  // Forcing the top bit makes both halves share magnitudes, while the sign comes from the original
  // top bit. So 0x00 and 0x80 both give magnitude 7904, with opposite signs.
  const int c = b | 128;
  int magnitude;
  if (c >= 240)
    magnitude = (255 - c) * 2;
  else if (c >= 224)
    magnitude = (247 - c) * 4;
  else if (c >= 208)
    magnitude = (235 - c) * 8;
  else if (c >= 192)
    magnitude = (221 - c) * 16;
  else if (c >= 176)
    magnitude = (206 - c) * 32;
  else if (c >= 160)
    magnitude = 12192 - 64 * c;
  else if (c >= 144)
    magnitude = 22368 - 128 * c;
  else
    magnitude = 40672 - 256 * c;
  // Scales the magnitude up to 16 bits: code 128 gives 7904 * 4 = 31616, code 0 gives -31616, and
  // code 255 gives 0.
  return int16_t(magnitude * sign * 4);
}

} // namespace

DSoundManager::DSoundManager(platform::window::Handle window, bool useFMod) {
  // Base volumes start at full even when no device opens, because GetSoundInstance applies them
  // either way.
  for (double& v : mBaseVolumes) v = 1.0;
  if (!window) return;

  mDSoundModule = platform::modules::load_library("dsound.dll");
  auto create = mDSoundModule
                    ? platform::proc_cast<DirectSoundCreateProc>(
                          platform::modules::get_proc_address(mDSoundModule, "DirectSoundCreate"))
                    : nullptr;
  // Any failure here leaves mDirectSound null, which Initialized reports and which the other
  // methods treat as sound being off.
  if (!create || create(nullptr, &mDirectSound, nullptr) != DS_OK) {
    mDirectSound = nullptr;
    return;
  }

  // FMOD is set up only after the device exists. Only then is mUsingFMod set, and mp3 loading
  // depends on that flag.
  if (useFMod) {
    mFMod = FMOD_INSTANCE::Acquire();
    mUsingFMod = true;
    mFMod->FSOUND_SetHWND(window);
    mFMod->FSOUND_SetBufferSize(200);
    mFMod->FSOUND_Init(44100, 64, 2);
  }

  // The primary buffer's format can be set only at priority level. When priority is refused, the
  // manager falls back to normal level and makes no primary buffer.
  if (mDirectSound->SetCooperativeLevel(window, DSSCL_PRIORITY) != DS_OK) {
    mDirectSound->SetCooperativeLevel(window, DSSCL_NORMAL);
    return;
  }
  BufferDesc primary;
  primary.flags = DSBCAPS_PRIMARYBUFFER;
  // A primary buffer failure does not stop sound; effects still play in the device's default
  // format.
  if (mDirectSound->CreateSoundBuffer(&primary, &mPrimaryBuffer) == DS_OK) {
    const WaveFormat format = PcmFormat(2, 44100, 16);
    mPrimaryBuffer->SetFormat(&format);
  } else {
    mPrimaryBuffer = nullptr;
  }
}

DSoundManager::~DSoundManager() {
  // Instances are deleted first because they hold duplicates of the source buffers. The device is
  // released only after both are gone.
  ReleaseChannels();
  ReleaseSounds();
  if (mPrimaryBuffer) mPrimaryBuffer->Release();
  if (mDirectSound) {
    if (mUsingFMod) mFMod->FSOUND_Close();
    mDirectSound->Release();
    if (mFMod) FMOD_INSTANCE::Release();
  }
  if (mDSoundModule) platform::modules::free_library(mDSoundModule);
}

bool DSoundManager::Initialized() { return mDirectSound != nullptr; }

// A file that is already loaded gets its old id back. Otherwise the highest empty slot is loaded.
// Returns -1 when every slot holds a buffer or the load fails.
int DSoundManager::GetFreeSoundId(const std::string& fileName) {
  for (int id = 0; id < kMaxSounds; ++id) {
    if (mSourceFileNames[id] == fileName) return id;
  }
  for (int id = kMaxSounds - 1; id >= 0; --id) {
    if (!mSourceSounds[id]) return LoadSound(unsigned(id), fileName) ? id : -1;
  }
  return -1;
}

bool DSoundManager::Refuse(const std::string& path, const std::string& why) {
  Log("\"" + path + "\": " + why);
  // Only the first refusal of a load is kept, so the reported reason names the earliest file that
  // existed but could not be used.
  if (mLoadFailure.empty()) mLoadFailure = "\"" + path + "\": " + why;
  return false;
}

bool DSoundManager::LoadSound(unsigned int id, const std::string& fileName) {
  // Cleared first, so GetLoadFailure describes only this call.
  mLoadFailure.clear();
  if (id >= unsigned(kMaxSounds)) return false;
  ReleaseSound(id);
  // With no device, the id counts as loaded but keeps no buffer and no name.
  if (!mDirectSound) return true;
  mSourceFileNames[id] = fileName;

  // Relative names only: an absolute one would make a path outside the cache.
  std::string cachePath;
  // For "sounds\hit" the cache is "cached\sounds\hit.wav". Names of two characters or fewer get no
  // cache.
  if (fileName.size() > 2 && fileName[0] != '\\' && fileName[0] != '/' && fileName[1] != ':') {
    cachePath = "cached\\" + fileName + ".wav";
    if (ReadWaveFile(id, cachePath)) return true;
    // A cache file that cannot be used is only made again.
    mLoadFailure.clear();
    // Creates the cache's folder so that WriteCachedSound can open its file after decoding.
    MkDir(GetFileDir(cachePath));
  }

  // A source wave file is read as it is and is never cached.
  if (ReadWaveFile(id, fileName + ".wav")) return true;

  std::string decoded;
  // Formats are tried in this order and the first that loads wins. mp3 is tried only with FMOD.
  if (mUsingFMod && LoadMp3Sound(id, fileName + ".mp3")) {
    decoded = fileName + ".mp3";
  } else if (LoadOggSound(id, fileName + ".ogg")) {
    decoded = fileName + ".ogg";
  } else if (LoadAuSound(id, fileName + ".au")) {
    decoded = fileName + ".au";
  } else {
    // For "hit" without FMOD this reads "there is no file hit.wav, .ogg or .au". It is set only if
    // no file existed and was refused.
    if (mLoadFailure.empty())
      mLoadFailure = "there is no file " + fileName + (mUsingFMod ? ".wav, .mp3" : ".wav") +
                     ", .ogg or .au";
    return false;
  }

  // The cache write's result does not change the load's result; a failed write only means decoding
  // again next time.
  if (!cachePath.empty()) WriteCachedSound(id, cachePath, decoded);
  // A refusal by an earlier format whose file existed must not be reported once a later format has
  // loaded.
  mLoadFailure.clear();
  return true;
}

void DSoundManager::ReleaseSound(unsigned int id) {
  if (id >= unsigned(kMaxSounds)) return;
  DropBuffer(id);
  mSourceFileNames[id].clear();
}

void DSoundManager::SetVolume(double volume) {
  mMasterVolume = volume;
  // Each instance that has a buffer recomputes its level as master times instance times base
  // volume.
  for (DSoundInstance* instance : mPlayingSounds) {
    if (instance && instance->mSoundBuffer) instance->RehupVolume();
  }
}

bool DSoundManager::SetBaseVolume(unsigned int id, double volume) {
  if (id >= unsigned(kMaxSounds)) return false;
  mBaseVolumes[id] = volume;
  return true;
}

bool DSoundManager::SetBasePan(unsigned int id, int pan) {
  if (id >= unsigned(kMaxSounds)) return false;
  mBasePans[id] = pan;
  return true;
}

int DSoundManager::FindFreeChannel() {
  // Unsigned subtraction keeps the one-second test correct when the tick count wraps.
  const std::uint32_t now = platform::time::tick_count();
  // At most once a second, every finished auto-release instance is deleted. Between these sweeps,
  // only the slots the loop below reaches are reclaimed.
  if (now - mLastReleaseTick > 1000) {
    for (DSoundInstance*& instance : mPlayingSounds) {
      if (instance && instance->IsReleased()) {
        delete instance;
        instance = nullptr;
      }
    }
    mLastReleaseTick = now;
  }
  // Takes the first empty slot or the first released instance, and -1 when all kMaxChannels slots
  // hold live instances.
  for (int i = 0; i < kMaxChannels; ++i) {
    DSoundInstance*& instance = mPlayingSounds[i];
    if (!instance) return i;
    if (instance->IsReleased()) {
      delete instance;
      instance = nullptr;
      return i;
    }
  }
  return -1;
}

SoundInstance* DSoundManager::GetSoundInstance(unsigned int id) {
  if (id >= unsigned(kMaxSounds)) return nullptr;
  const int channel = FindFreeChannel();
  if (channel < 0) return nullptr;
  // With a device, an id without a buffer has nothing to duplicate. Without a device, a bufferless
  // instance is still made, so callers get an object.
  if (mDirectSound && !mSourceSounds[id]) return nullptr;

  auto* instance = new DSoundInstance(this, mDirectSound ? mSourceSounds[id] : nullptr);
  if (!instance->Valid()) {
    // No sound is better than ending the game over one effect.
    const char* name = platform::dx_result_name(instance->mDuplicateResult);
    Log("DuplicateSoundBuffer failed for sound " + std::to_string(id) + ": " +
        (name ? std::string(name) : std::to_string(instance->mDuplicateResult)));
    delete instance;
    return nullptr;
  }
  // The table owns the instance and deletes it once it is released, or in ReleaseChannels.
  mPlayingSounds[channel] = instance;
  // Base pan and volume are copied from the id now, so later SetBasePan or SetBaseVolume calls on
  // the manager do not reach this instance.
  instance->SetBasePan(mBasePans[id]);
  instance->SetBaseVolume(mBaseVolumes[id]);
  return instance;
}

void DSoundManager::ReleaseSounds() {
  for (unsigned id = 0; id < unsigned(kMaxSounds); ++id) DropBuffer(id);
}

void DSoundManager::ReleaseChannels() {
  // Deletes every instance, so pointers returned by GetSoundInstance must not be used after this
  // call.
  for (DSoundInstance*& instance : mPlayingSounds) {
    delete instance;
    instance = nullptr;
  }
}

double DSoundManager::GetMasterVolume() {
  std::uint16_t value = 0;
  get_wave_out_volume(&value);
  // Maps the wave-out level 0..65535 to 0..1.
  return double(value) / 65535.0;
}

void DSoundManager::SetMasterVolume(double volume) {
  // Clamped, so a volume of 1.5 sends 65535 and a negative or NaN volume sends 0.
  double value = volume * 65535.0;
  if (!(value >= 0)) value = 0;
  if (value > 65535) value = 65535;
  set_wave_out_volume(std::uint16_t(value));
}

void DSoundManager::Flush() {}

void DSoundManager::SetCooperativeWindow(platform::window::Handle window, bool) {
  if (mDirectSound) mDirectSound->SetCooperativeLevel(window, DSSCL_NORMAL);
}

void DSoundManager::StopAllSounds() {
  for (DSoundInstance* instance : mPlayingSounds) {
    if (!instance) continue;
    // Stop clears auto-release. Restoring it lets finished one-shot instances still be reclaimed
    // by FindFreeChannel.
    const bool autoRelease = instance->mAutoRelease;
    instance->Stop();
    instance->mAutoRelease = autoRelease;
  }
}

bool DSoundManager::CreateBuffer(unsigned int id, const WaveFormat& format, std::uint32_t bytes) {
  // The old buffer goes first, so a failure leaves the id empty rather than holding the previous
  // sound.
  DropBuffer(id);
  if (!mDirectSound) return false;
  BufferDesc desc;
  desc.flags = kBufferCaps;
  desc.buffer_bytes = bytes;
  desc.format = &format;
  DirectSoundBuffer* buffer = nullptr;
  if (mDirectSound->CreateSoundBuffer(&desc, &buffer) != DS_OK || !buffer) return false;
  mSourceSounds[id] = buffer;
  mSourceDataSizes[id] = bytes;
  return true;
}

void DSoundManager::DropBuffer(unsigned int id) {
  // Leaves the slot empty with size 0, and also works on a slot that is already empty.
  if (mSourceSounds[id]) mSourceSounds[id]->Release();
  mSourceSounds[id] = nullptr;
  mSourceDataSizes[id] = 0;
}

bool DSoundManager::ReadWaveFile(unsigned int id, const std::string& path) {
  if (id >= unsigned(kMaxSounds)) return false;
  File file = OpenFile(path, "rb");
  if (!file) return false;
  std::FILE* f = file.get();

  char tag[4];
  std::uint32_t size = 0;
  // The RIFF size is read but not used; chunks are walked until a data chunk is found.
  if (!ReadBytes(f, tag, 4) || std::memcmp(tag, "RIFF", 4) != 0 || !ReadU32(f, &size) ||
      !ReadBytes(f, tag, 4) || std::memcmp(tag, "WAVE", 4) != 0)
    return Refuse(path, "not a RIFF WAVE file");

  // These defaults apply only when a data chunk comes before any fmt chunk.
  std::uint16_t channels = 1, bits = 16;
  std::uint32_t rate = 22050;
  for (;;) {
    if (!ReadBytes(f, tag, 4) || !ReadU32(f, &size)) break;
    // Marks where the chunk body begins, so the seek at the end of the loop skips whatever part of
    // the body was not read.
    const long start = std::ftell(f);
    if (start < 0) break;

    if (std::memcmp(tag, "fmt ", 4) == 0) {
      std::uint16_t formatTag = 0, blockAlign = 0;
      std::uint32_t bytesPerSecond = 0;
      if (!ReadU16(f, &formatTag) || !ReadU16(f, &channels) || !ReadU32(f, &rate) ||
          !ReadU32(f, &bytesPerSecond) || !ReadU16(f, &blockAlign) || !ReadU16(f, &bits))
        return Refuse(path, "the format chunk is cut short");
      if (formatTag != WAVE_FORMAT_PCM) return Refuse(path, "not PCM");
    } else if (std::memcmp(tag, "dep ", 4) == 0) {
      std::uint16_t length = 0;
      if (!ReadU16(f, &length)) return Refuse(path, "the source chunk is cut short");
      if (length > 255) length = 255;
      char name[256];
      std::uint32_t low = 0, high = 0;
      if (!ReadBytes(f, name, length) || !ReadU32(f, &low) || !ReadU32(f, &high))
        return Refuse(path, "the source chunk is cut short");
      std::uint64_t now = 0;
      GetSourceFileTime(std::string(name, length), &now);
      // A different time, or a source that no longer opens and so reads as 0, returns false
      // without Refuse. LoadSound then decodes the source again.
      if (now != ((std::uint64_t(high) << 32) | low)) return false; // the cache is stale
    } else if (std::memcmp(tag, "data", 4) == 0) {
      // The declared size must fit in what remains of the file, so a cut file is refused before
      // any buffer is made.
      const long left = BytesLeft(f);
      if (left < 0 || size > std::uint64_t(left))
        return Refuse(path, "the data chunk is longer than the file");
      if (!UsableFormat(channels, rate, bits)) return Refuse(path, "unusable format");
      if (!CreateBuffer(id, PcmFormat(channels, rate, bits), size))
        return Refuse(path, "the device takes no buffer of this size");
      // The new buffer is exactly the chunk's size, so the lock covers just the samples.
      BufferLock lock(mSourceSounds[id]);
      if (!lock.Locked()) {
        DropBuffer(id);
        return false;
      }
      const bool read = ReadBytes(f, lock.Data(), size);
      // The file is closed before unlocking, and only the read's result is kept.
      file.reset();
      if (!lock.Unlock() || !read) {
        DropBuffer(id);
        return Refuse(path, "the data cannot be read");
      }
      return true;
    }
    // Moves on from the body's start to the next chunk header; a failed seek or header read ends
    // the walk.
    if (std::fseek(f, start + long(size), SEEK_SET) != 0) break;
  }
  return Refuse(path, "no data chunk");
}

bool DSoundManager::LoadMp3Sound(unsigned int id, const std::string& path) {
  using namespace platform::music::fmod;
  if (id >= unsigned(kMaxSounds) || !mUsingFMod) return false;
  Sample* sample = mFMod->FSOUND_Sample_Load(FSOUND_FREE, path.c_str(), 0, 0);
  if (!sample) return false;
  const unsigned mode = mFMod->FSOUND_Sample_GetMode(sample);
  // FMOD's mode bits give the layout, mono or stereo and 8 or 16 bits.
  const unsigned channels = (mode & FSOUND_MONO) ? 1 : 2;
  const unsigned bits = (mode & FSOUND_8BITS) ? 8 : 16;
  int frequency = 0;
  mFMod->FSOUND_Sample_GetDefaults(sample, &frequency, nullptr, nullptr, nullptr);
  // The length is in samples per channel, so 1000 stereo 16-bit samples make 1000 * 4 = 4000
  // bytes.
  const std::uint64_t bytes =
      std::uint64_t(mFMod->FSOUND_Sample_GetLength(sample)) * (channels * bits / 8);
  if (frequency <= 0 || bytes > DSBSIZE_MAX ||
      !CreateBuffer(id, PcmFormat(channels, std::uint32_t(frequency), bits),
                    std::uint32_t(bytes))) {
    mFMod->FSOUND_Sample_Free(sample);
    return false;
  }
  BufferLock lock(mSourceSounds[id]);
  if (lock.Locked()) {
    void *part1 = nullptr, *part2 = nullptr;
    unsigned bytes1 = 0, bytes2 = 0;
    if (mFMod->FSOUND_Sample_Lock(sample, 0, int(bytes), &part1, &part2, &bytes1, &bytes2)) {
      // Copies only the first part of FMOD's lock, capped at the device buffer's size.
      std::memcpy(lock.Data(), part1, std::min<std::size_t>(bytes1, lock.Bytes()));
      mFMod->FSOUND_Sample_Unlock(sample, part1, part2, bytes1, bytes2);
    }
    lock.Unlock();
  }
  mFMod->FSOUND_Sample_Free(sample);
  return true;
}

bool DSoundManager::LoadOggSound(unsigned int id, const std::string& path) {
  if (id >= unsigned(kMaxSounds)) return false;
  // A raw FILE is used because a successful ov_open takes it over.
  std::FILE* f = platform::crt::fopen(path, "rb");
  if (!f) return false;
  OggVorbis_File vorbis;
  if (ov_open(f, &vorbis, nullptr, 0) != 0) {
    std::fclose(f);
    return Refuse(path, "not an Ogg Vorbis stream");
  }
  // From here ov_clear closes the file.
  bool ok = false;
  const vorbis_info* info = ov_info(&vorbis, -1);
  const ogg_int64_t frames = ov_pcm_total(&vorbis, -1);
  // Tremor's ov_read yields 16-bit samples, so only the channels and rate are checked.
  if (info && frames > 0 && UsableFormat(unsigned(info->channels), std::uint32_t(info->rate), 16)) {
    const WaveFormat format = PcmFormat(unsigned(info->channels), std::uint32_t(info->rate), 16);
    // For example, 44100 stereo frames make 44100 * 4 = 176400 bytes.
    const std::uint64_t bytes = std::uint64_t(frames) * format.block_align;
    if (bytes <= DSBSIZE_MAX && CreateBuffer(id, format, std::uint32_t(bytes))) {
      BufferLock lock(mSourceSounds[id]);
      std::uint32_t filled = 0;
      if (lock.Locked()) {
        while (filled < lock.Bytes()) {
          int section = 0;
          // Reads at most 64 KiB per call. ov_read may return less, so the loop runs until the
          // buffer is full or the stream ends or fails.
          const std::uint32_t want = std::min<std::uint32_t>(lock.Bytes() - filled, 1 << 16);
          const long got =
              ov_read(&vorbis, reinterpret_cast<char*>(lock.Data() + filled), int(want), &section);
          if (got <= 0) break;
          filled += std::uint32_t(got);
        }
        // Success needs every byte decoded; a stream that ends before the length ov_pcm_total
        // reported has its buffer dropped.
        ok = lock.Unlock() && filled == std::uint32_t(bytes);
      }
      if (!ok) DropBuffer(id);
    }
  }
  ov_clear(&vorbis);
  // Refuse always returns false, so a failed decode is logged and still returns false.
  return ok || Refuse(path, "the stream cannot be decoded whole");
}

bool DSoundManager::LoadAuSound(unsigned int id, const std::string& path) {
  if (id >= unsigned(kMaxSounds)) return false;
  File file = OpenFile(path, "rb");
  if (!file) return false;
  std::FILE* f = file.get();
  char magic[4];
  std::uint32_t offset = 0, size = 0, encoding = 0, rate = 0, channels = 0;
  if (!ReadBytes(f, magic, 4) || std::memcmp(magic, ".snd", 4) != 0 ||
      !ReadU32BigEndian(f, &offset) || !ReadU32BigEndian(f, &size) ||
      !ReadU32BigEndian(f, &encoding) || !ReadU32BigEndian(f, &rate) ||
      !ReadU32BigEndian(f, &channels))
    return Refuse(path, "not a Sun audio file");
  // Offsets past the range of long are refused before the cast.
  if (offset > 0x7FFFFFFF || std::fseek(f, long(offset), SEEK_SET) != 0)
    return Refuse(path, "the data offset is beyond the file");
  unsigned bits;
  // Encoding 1 is 8-bit mu-law, widened here to 16-bit samples. Encoding 2 is 8-bit signed linear
  // PCM.
  if (encoding == 1)
    bits = 16;
  else if (encoding == 2)
    bits = 8;
  else
    return Refuse(path, "encoding " + std::to_string(encoding) + " is not read");
  const long left = BytesLeft(f);
  if (left < 0 || size > std::uint64_t(left))
    return Refuse(path, "the data is longer than the file");
  if (!UsableFormat(channels, rate, bits)) return Refuse(path, "unusable format");
  // size counts file bytes, and mu-law doubles it: 1000 codes become 2000 bytes of 16-bit PCM.
  const std::uint64_t bytes = std::uint64_t(size) * bits / 8;
  if (bytes > DSBSIZE_MAX ||
      !CreateBuffer(id, PcmFormat(channels, rate, bits), std::uint32_t(bytes)))
    return Refuse(path, "the device takes no buffer of this size");
  BufferLock lock(mSourceSounds[id]);
  if (!lock.Locked()) {
    DropBuffer(id);
    return false;
  }
  // Read into a separate vector because each byte is converted on its way into the buffer.
  std::vector<std::uint8_t> data(size);
  const bool read = ReadBytes(f, data.data(), size);
  if (read) {
    if (bits == 8) {
      // The file's bytes are signed, the device's 8-bit samples are not.
      for (std::uint32_t i = 0; i < size; ++i) lock.Data()[i] = std::uint8_t(data[i] ^ 0x80);
    } else {
      for (std::uint32_t i = 0; i < size; ++i) {
        const int16_t s = MuLawSample(data[i]);
        std::memcpy(lock.Data() + 2 * std::size_t(i), &s, 2);
      }
    }
  }
  if (!lock.Unlock() || !read) {
    DropBuffer(id);
    return Refuse(path, "the data cannot be read");
  }
  return true;
}

bool DSoundManager::WriteCachedSound(unsigned int id, const std::string& cachePath,
                                     const std::string& sourcePath) {
  if (cachePath.empty() || id >= unsigned(kMaxSounds) || !mSourceSounds[id]) return false;
  // Keeps the dep chunk's 16-bit name length, and its size of n + 10, within range.
  if (sourcePath.size() > 0xFFFF - 10) return false;
  BufferLock lock(mSourceSounds[id]);
  if (!lock.Locked()) return false;
  WaveFormat format;
  if (mSourceSounds[id]->GetFormat(&format) != DS_OK) return false;

  const std::uint32_t n = std::uint32_t(sourcePath.size());
  const std::uint32_t length = lock.Bytes();
  std::uint64_t sourceTime = 0;
  GetSourceFileTime(sourcePath, &sourceTime);

  std::vector<std::uint8_t> head;
  // The first value is 54 + n + length. It matches 4 bytes for WAVE, 24 for a 16-byte fmt chunk,
  // 18 + n for dep and 8 for the data header, then the samples. A 5-byte path with 1000 bytes of
  // samples gives 1059.
  PutPcmHead(head, 54 + n + length, format.channels, format.samples_per_sec,
             format.bits_per_sample);
  PutTag(head, "dep ");
  // 2 bytes for the length, n for the path and 8 for the time.
  PutU32(head, n + 10);
  PutU16(head, n);
  head.insert(head.end(), sourcePath.begin(), sourcePath.end());
  // Low word first, the order ReadWaveFile reads it back in.
  PutU32(head, std::uint32_t(sourceTime));
  PutU32(head, std::uint32_t(sourceTime >> 32));
  PutTag(head, "data");
  PutU32(head, length);

  File file = OpenFile(cachePath, "wb");
  if (!file) return false;
  const bool written = std::fwrite(head.data(), 1, head.size(), file.get()) == head.size() &&
                       std::fwrite(lock.Data(), 1, length, file.get()) == length;
  // fclose's result is checked because buffered writes can first fail on close.
  const bool closed = std::fclose(file.release()) == 0;
  // A cut file would only cost a decode, but there is no reason to keep it.
  if (!written || !closed) platform::files::delete_file(cachePath.c_str());
  // The buffer stays locked until the file is written, since the samples are read straight from
  // the lock.
  return lock.Unlock();
}

// Opening the file first checks that it can be read, so a missing or locked file gives 0.
bool DSoundManager::GetSourceFileTime(const std::string& path, std::uint64_t* fileTime) {
  *fileTime = 0;
  const platform::files::Handle h = platform::files::create_file(
      path.c_str(), platform::files::access_read, 0, platform::files::open_existing, 0);
  if (h == platform::files::invalid_handle) return false;
  *fileTime = platform::files::last_write_time(path.c_str());
  platform::files::close_handle(h);
  return true;
}

} // namespace Kit

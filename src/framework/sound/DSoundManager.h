#pragma once
#include <cstdint>
#include <string>

#include "framework/sound/SoundManager.h"
#include "platform/dsound.h"
#include "platform/modules.h"

namespace Kit {

class DSoundInstance;
class FMOD_INSTANCE;

// Sound effects on the sound device: one static buffer per loaded id, one
// duplicate of it per playing instance. Compressed sounds are decoded once
// into a wave file under "cached\" and read from there while their source
// keeps its modification time.
class DSoundManager : public SoundManager {
public:
  static constexpr int kMaxSounds = 256;
  static constexpr int kMaxChannels = 32;

  // Without a window sound is off: loads succeed and instances play nothing.
  DSoundManager(platform::window::Handle window, bool useFMod);
  ~DSoundManager() override;
  DSoundManager(const DSoundManager&) = delete;
  DSoundManager& operator=(const DSoundManager&) = delete;

  bool Initialized() override;
  int GetFreeSoundId(const std::string& fileName) override;
  bool LoadSound(unsigned int id, const std::string& fileName) override;
  std::string GetLoadFailure() const override { return mLoadFailure; }
  void ReleaseSound(unsigned int id) override;
  void SetVolume(double volume) override;
  bool SetBaseVolume(unsigned int id, double volume) override;
  bool SetBasePan(unsigned int id, int pan) override;
  SoundInstance* GetSoundInstance(unsigned int id) override;
  void ReleaseSounds() override;
  void ReleaseChannels() override;
  double GetMasterVolume() override;
  void SetMasterVolume(double volume) override;
  void Flush() override;
  void SetCooperativeWindow(platform::window::Handle window, bool windowed) override;
  void StopAllSounds() override;

  // The loaders LoadSound tries; each makes the id's buffer from a whole file
  // and leaves the id without one when it fails.
  bool ReadWaveFile(unsigned int id, const std::string& path);
  bool LoadMp3Sound(unsigned int id, const std::string& path);
  bool LoadOggSound(unsigned int id, const std::string& path);
  bool LoadAuSound(unsigned int id, const std::string& path);
  // The id's PCM as a cache file that names its source and the source's time.
  bool WriteCachedSound(unsigned int id, const std::string& cachePath,
                        const std::string& sourcePath);
  // Last-write time as 100 ns units since 1601; 0 and false when the file
  // cannot be opened.
  static bool GetSourceFileTime(const std::string& path, std::uint64_t* fileTime);

  platform::dsound::DirectSoundBuffer* mSourceSounds[kMaxSounds] = {};
  std::string mSourceFileNames[kMaxSounds];
  platform::dsound::DirectSoundBuffer* mPrimaryBuffer = nullptr;
  std::uint32_t mSourceDataSizes[kMaxSounds] = {};
  double mBaseVolumes[kMaxSounds];
  int32_t mBasePans[kMaxSounds] = {};
  DSoundInstance* mPlayingSounds[kMaxChannels] = {};
  double mMasterVolume = 1.0;
  std::uint32_t mLastReleaseTick = 0;
  platform::dsound::DirectSound* mDirectSound = nullptr;
  bool mUsingFMod = false;

private:
  // A file that exists but cannot be used: logged, and kept as the load's
  // failure unless an earlier file of the load was refused; always false.
  bool Refuse(const std::string& path, const std::string& why);
  // A new buffer in the id's slot (the old one released); false when the
  // device refuses the format or size.
  bool CreateBuffer(unsigned int id, const platform::dsound::WaveFormat& format,
                    std::uint32_t bytes);
  void DropBuffer(unsigned int id);
  int FindFreeChannel();

  platform::modules::Handle mDSoundModule = nullptr;
  FMOD_INSTANCE* mFMod = nullptr;
  std::string mLoadFailure;
};

} // namespace Kit

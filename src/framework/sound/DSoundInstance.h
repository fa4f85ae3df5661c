#pragma once
#include <cstdint>

#include "framework/sound/SoundInstance.h"
#include "platform/dsound.h"

namespace Kit {

class DSoundManager;

// A duplicate of a loaded sound's buffer with its own volume, pan, pitch and
// position. Without a device it has no buffer and does nothing.
class DSoundInstance : public SoundInstance {
public:
  DSoundInstance(DSoundManager* manager, platform::dsound::DirectSoundBuffer* sourceSound);
  ~DSoundInstance() override;
  DSoundInstance(const DSoundInstance&) = delete;
  DSoundInstance& operator=(const DSoundInstance&) = delete;

  // False when the device could not duplicate the source buffer; the code is
  // in mDuplicateResult.
  bool Valid() const { return mSoundBuffer != nullptr || mSourceSoundBuffer == nullptr; }

  void Release() override;
  void SetBaseVolume(double volume) override;
  void SetBasePan(int pan) override;
  void AdjustPitch(double semitones) override;
  void SetVolume(double volume) override;
  void SetPan(int pan) override;
  bool Play(bool looping, bool autoRelease) override;
  void Stop() override;
  bool IsPlaying() override;
  bool IsReleased() override;
  double GetVolume() override;

  // The buffer's attenuation from master, instance and base volume.
  void RehupVolume();

  DSoundManager* mSoundManagerP;
  platform::dsound::DirectSoundBuffer* mSourceSoundBuffer; // not owned
  platform::dsound::DirectSoundBuffer* mSoundBuffer = nullptr;
  bool mAutoRelease = false;
  bool mHasPlayed = false;
  bool mReleased = false;
  int32_t mBasePan = 0;
  double mBaseVolume = 1.0;
  int32_t mPan = 0;
  double mVolume = 1.0;
  std::uint32_t mDefaultFrequency = 44100;
  platform::HRESULT mDuplicateResult = platform::DS_OK;
};

// Hundredths of a decibel for a volume 0..1: a logarithmic curve whose quiet
// end (below -2000) is cut to silence.
int32_t SoundAttenuation(double volume);

} // namespace Kit

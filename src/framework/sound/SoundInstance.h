#pragma once

#include <cstdint>

namespace Kit {

// One playing copy of a loaded sound. The sound manager owns every instance:
// callers let it go with Release, or by playing it with auto release.
class SoundInstance {
public:
  SoundInstance();
  SoundInstance(const SoundInstance& other);
  SoundInstance& operator=(const SoundInstance&) = default;
  virtual ~SoundInstance();

  // Instances alive in the process, for tests that look for leaks.
  static int32_t GetLiveCount();

  virtual void Release() = 0;
  virtual void SetBaseVolume(double volume) = 0;
  // Hundredths of a decibel, -10000 (left) .. 10000 (right).
  virtual void SetBasePan(int pan) = 0;
  // Semitones from the sound's own frequency; calls do not add up.
  virtual void AdjustPitch(double semitones) = 0;
  virtual void SetVolume(double volume) = 0;
  virtual void SetPan(int pan) = 0;
  virtual bool Play(bool looping, bool autoRelease) = 0;
  virtual void Stop() = 0;
  virtual bool IsPlaying() = 0;
  virtual bool IsReleased() = 0;
  virtual double GetVolume() = 0;
};

} // namespace Kit

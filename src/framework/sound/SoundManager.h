#pragma once
#include <string>

#include "platform/messages.h"

namespace Kit {

class SoundInstance;

// Sound effects by id (0..255), played through short-lived instances.
class SoundManager {
public:
  virtual ~SoundManager() = default;

  virtual bool Initialized() = 0;
  // The id already loaded under this name, else a free id loaded with it; -1
  // when none is free or the load fails.
  virtual int GetFreeSoundId(const std::string& fileName) = 0;
  // The name is a path without extension.
  virtual bool LoadSound(unsigned int id, const std::string& fileName) = 0;
  // Why the last load failed, with the file ("\"a.ogg\": not an Ogg Vorbis
  // stream"); empty when it did not, or when the manager cannot say.
  virtual std::string GetLoadFailure() const { return std::string(); }
  virtual void ReleaseSound(unsigned int id) = 0;
  virtual void SetVolume(double volume) = 0;
  virtual bool SetBaseVolume(unsigned int id, double volume) = 0;
  virtual bool SetBasePan(unsigned int id, int pan) = 0;
  // Null when the id holds no sound or every channel is busy.
  virtual SoundInstance* GetSoundInstance(unsigned int id) = 0;
  virtual void ReleaseSounds() = 0;
  virtual void ReleaseChannels() = 0;
  // The system mixer's wave-out volume, 0..1.
  virtual double GetMasterVolume() = 0;
  virtual void SetMasterVolume(double volume) = 0;
  virtual void Flush() = 0;
  virtual void SetCooperativeWindow(platform::window::Handle window, bool windowed) = 0;
  virtual void StopAllSounds() = 0;
};

} // namespace Kit

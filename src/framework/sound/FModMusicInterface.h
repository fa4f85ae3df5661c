#pragma once
#include <cstdint>
#include <map>

#include "framework/sound/MusicInterface.h"
#include "platform/music.h"

namespace Kit {

class FMOD_INSTANCE;

// Modules and whole-file samples through "fmod.dll"; a sample song plays on
// the channel whose number is its song id. The library itself is started by
// the sound manager.
class FModMusicInterface : public MusicInterface {
public:
  struct MusicInfo {
    platform::music::fmod::Sample* mHSample = nullptr;
    platform::music::fmod::Module* mHMusic = nullptr;
    double mVolume = 0.0;
    double mVolumeAdd = 0.0; // per update
    double mVolumeCap = 1.0;
    bool mStopOnFade = false;
    bool mRepeats = false;
  };

  FModMusicInterface();
  ~FModMusicInterface() override;
  FModMusicInterface(const FModMusicInterface&) = delete;
  FModMusicInterface& operator=(const FModMusicInterface&) = delete;

  bool LoadMusic(int songId, const std::string& fileName) override;
  void PlayMusic(int songId, int offset, bool noLoop) override;
  void StopMusic(int songId) override;
  void PauseMusic(int songId) override;
  void ResumeMusic(int songId) override;
  void StopAllMusic() override;
  void FadeIn(int songId, int offset, double speed, bool noLoop) override;
  void FadeOut(int songId, bool stopSong, double speed) override;
  void FadeOutAll(bool stopSong, double speed) override;
  void SetSongVolume(int songId, double volume) override;
  bool IsPlaying(int songId) override;
  void SetVolume(double volume) override;
  void Update() override;

  // A looping sample of the intro followed by the loop part.
  virtual bool LoadSampleWithIntro(int songId, const std::string& introFile,
                                   const std::string& loopFile, bool repeat);
  virtual bool LoadSample(int songId, const std::string& fileName, bool repeat);

  std::map<int, MusicInfo> mMusicMap;
  double mMasterVolume = 1.0;
  int32_t mMaxMusicVolume = 100;
  int32_t mMaxSampleVolume = 100;

private:
  MusicInfo* Find(int songId);
  void ApplyVolume(int songId, const MusicInfo& info);
  void StartSample(int songId, const MusicInfo& info);
  // The sample from "cached_<name>.wav" beside the file, else decoded from
  // the file's ".ogg" and written there.
  platform::music::fmod::Sample* LoadSampleFromCache(const std::string& path);

  FMOD_INSTANCE* mFMod;
};

} // namespace Kit

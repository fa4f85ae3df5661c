/*
 * Declares a MusicInterface implementation that keeps one MusicInfo per song id in mMusicMap,
 * holding the song's handles and the volume state that the fade and volume calls change. Private
 * helpers look up a song, push its volume and start playback. Copying is deleted, so each object
 * alone holds its BASS_INSTANCE pointer.
 */
#pragma once
#include <cstdint>
#include <map>

#include "framework/sound/MusicInterface.h"
#include "platform/messages.h"
#include "platform/music.h"

namespace Kit {

class BASS_INSTANCE;

// Modules and streams through "bass.dll". Each song keeps its own volume,
// which Update moves towards the cap or to 0 for fades.
class BassMusicInterface : public MusicInterface {
public:
  struct MusicInfo {
    platform::music::bass::Handle mHMusic = 0;
    platform::music::bass::Handle mHStream = 0;
    double mVolume = 0.0;
    double mVolumeAdd = 0.0; // per update
    double mVolumeCap = 1.0;
    bool mStopOnFade = false;

    // Returns mHMusic when it is nonzero and mHStream otherwise, so an entry where both are 0 has
    // no handle at all.
    platform::music::bass::Handle GetHandle() const { return mHMusic ? mHMusic : mHStream; }
  };

  explicit BassMusicInterface(platform::window::Handle window);
  ~BassMusicInterface() override;
  BassMusicInterface(const BassMusicInterface&) = delete;
  BassMusicInterface& operator=(const BassMusicInterface&) = delete;

  bool LoadMusic(int songId, const std::string& fileName) override;
  void PlayMusic(int songId, int offset, bool noLoop) override;
  void StopMusic(int songId) override;
  void PauseMusic(int songId) override;
  void ResumeMusic(int songId) override;
  void StopAllMusic() override;
  void UnloadMusic(int songId) override;
  void UnloadAllMusic() override;
  void PauseAllMusic() override;
  void ResumeAllMusic() override;
  void FadeIn(int songId, int offset, double speed, bool noLoop) override;
  void FadeOut(int songId, bool stopSong, double speed) override;
  void FadeOutAll(bool stopSong, double speed) override;
  void SetSongVolume(int songId, double volume) override;
  void SetSongMaxVolume(int songId, double volume) override;
  bool IsPlaying(int songId) override;
  void SetVolume(double volume) override;
  void SetMusicAmplify(int songId, double amplify) override;
  void Update() override;

  // Keyed by song id and public, so code outside the class can read or change entries directly.
  std::map<int, MusicInfo> mMusicMap;
  int32_t mMaxMusicVolume = 40;

private:
  MusicInfo* Find(int songId);
  void ApplyVolume(const MusicInfo& info);
  void StartPlaying(const MusicInfo& info, int offset, bool noLoop);

  BASS_INSTANCE* mBass;
};

} // namespace Kit

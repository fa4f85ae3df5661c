#pragma once
#include <string>

namespace Kit {

// Music by song id. This base plays nothing, so an application without music
// uses it as it is. Volumes are 0..1; an offset of -1 keeps the position.
class MusicInterface {
public:
  virtual ~MusicInterface();

  virtual bool LoadMusic(int songId, const std::string& fileName);
  virtual void PlayMusic(int songId, int offset, bool noLoop);
  virtual void StopMusic(int songId);
  virtual void PauseMusic(int songId);
  virtual void ResumeMusic(int songId);
  virtual void StopAllMusic();
  virtual void UnloadMusic(int songId);
  virtual void UnloadAllMusic();
  virtual void PauseAllMusic();
  virtual void ResumeAllMusic();
  virtual void FadeIn(int songId, int offset, double speed, bool noLoop);
  virtual void FadeOut(int songId, bool stopSong, double speed);
  virtual void FadeOutAll(bool stopSong, double speed);
  virtual void SetSongVolume(int songId, double volume);
  virtual void SetSongMaxVolume(int songId, double volume);
  virtual bool IsPlaying(int songId);
  virtual void SetVolume(double volume);
  virtual void SetMusicAmplify(int songId, double amplify);
  // Once per update frame: the fades move.
  virtual void Update();
};

} // namespace Kit

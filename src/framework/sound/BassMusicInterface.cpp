/*
 * Plays songs through the shared library binding, keyed by song id. Each id holds either a stream
 * handle or a music handle, along with a current volume, a cap, a per-update volume step and a
 * stop-on-fade flag. Play, stop and pause act on the channel directly. Fades only set the step,
 * and each Update call moves the volume by it, clamps it to the range 0 to cap, and may stop the
 * channel. The constructor acquires the binding and starts output; the destructor stops, frees and
 * releases it.
 */
#include "framework/sound/BassMusicInterface.h"

#include "framework/app/StringUtils.h"
#include "framework/sound/BASS_INSTANCE.h"
#include "platform/dsound.h"

namespace Kit {

using namespace platform::music::bass;

namespace {

// Volumes in the library's 0..100.
int Percent(double v) { return int(v * 100.0); }

} // namespace

BassMusicInterface::BassMusicInterface(platform::window::Handle window)
    : mBass(BASS_INSTANCE::Acquire()) {
  // Starting the library may change the system's wave-out volume; the
  // player's setting is put back afterwards.
  std::uint16_t waveOut = 0;
  const bool haveWaveOut = platform::dsound::get_wave_out_volume(&waveOut);
  if (mBass->mVersion2) {
    mBass->BASS_Init(1, 44100, 0, window, nullptr);
    mBass->BASS_SetConfig(config_buffer_ms, 2000);
  } else {
    mBass->BASS_InitOlder(-1, 44100, 0, window);
  }
  // The saved volume is written back only when it could be read.
  if (haveWaveOut) platform::dsound::set_wave_out_volume(waveOut);
  mBass->BASS_Start();
}

BassMusicInterface::~BassMusicInterface() {
  // Stop and Free run before Release because Release may delete the binding when this is its last
  // user.
  mBass->BASS_Stop();
  mBass->BASS_Free();
  BASS_INSTANCE::Release();
  mMusicMap.clear();
}

BassMusicInterface::MusicInfo* BassMusicInterface::Find(int songId) {
  auto it = mMusicMap.find(songId);
  return it == mMusicMap.end() ? nullptr : &it->second;
}

void BassMusicInterface::ApplyVolume(const MusicInfo& info) {
  // Only the volume attribute is meant to change, sent as a percent of mVolume; for example, 0.75
  // is sent as 75.
  mBass->BASS_ChannelSetAttributes(info.GetHandle(), -1, Percent(info.mVolume), -101);
}

bool BassMusicInterface::LoadMusic(int songId, const std::string& fileName) {
  // The extension is the lowercased text after the last dot. For example, "Song.MP3" becomes "mp3"
  // and is loaded as a stream, while a name with no dot gets an empty extension and is loaded as
  // music.
  const std::size_t dot = fileName.rfind('.');
  const std::string ext =
      dot == std::string::npos ? std::string() : Lower(fileName.substr(dot + 1));
  MusicInfo info;
  if (ext == "wav" || ext == "ogg" || ext == "mp3") {
    info.mHStream = mBass->BASS_StreamCreateFile(0, fileName.c_str(), 0, 0, 0);
  } else if (mBass->mVersion2) {
    info.mHMusic = mBass->BASS_MusicLoad(0, fileName.c_str(), 0, 0, 516, 0);
  } else {
    info.mHMusic = mBass->BASS_MusicLoadOlder(0, fileName.c_str(), 0, 0, 4);
  }
  // A zero handle leaves the map untouched. A successful load under an existing id replaces that
  // id's entry.
  if (!info.GetHandle()) return false;
  mMusicMap[songId] = info;
  return true;
}

void BassMusicInterface::StartPlaying(const MusicInfo& info, int offset, bool noLoop) {
  if (info.mHMusic) {
    // Music handles take their play flags from both the interface version and noLoop.
    const int flags = mBass->mVersion2 ? (noLoop ? 512 : 516) : (noLoop ? 0 : 4);
    mBass->BASS_MusicPlayEx(info.mHMusic, std::uint32_t(offset), flags, 1);
  } else {
    // Any offset other than -1 is passed as true here. Only a positive offset also seeks, so an
    // offset of 0 does not seek.
    mBass->BASS_StreamPlay(info.mHStream, offset != -1, noLoop ? 0 : flag_loop);
    if (offset > 0) mBass->BASS_ChannelSetPosition(info.mHStream, QWord(std::int64_t(offset)));
  }
}

void BassMusicInterface::PlayMusic(int songId, int offset, bool noLoop) {
  MusicInfo* info = Find(songId);
  if (!info) return;
  // Playing starts at the cap volume and cancels any fade in progress.
  info->mVolume = info->mVolumeCap;
  info->mVolumeAdd = 0.0;
  info->mStopOnFade = noLoop;
  ApplyVolume(*info);
  // Stopping first makes the play restart from the offset rather than continue.
  mBass->BASS_ChannelStop(info->GetHandle());
  StartPlaying(*info, offset, noLoop);
}

void BassMusicInterface::StopMusic(int songId) {
  MusicInfo* info = Find(songId);
  if (!info) return;
  // Zeroing the volume makes a later FadeIn start from silence.
  info->mVolume = 0.0;
  mBass->BASS_ChannelStop(info->GetHandle());
}

void BassMusicInterface::PauseMusic(int songId) {
  if (MusicInfo* info = Find(songId)) mBass->BASS_ChannelPause(info->GetHandle());
}

void BassMusicInterface::ResumeMusic(int songId) {
  if (MusicInfo* info = Find(songId)) mBass->BASS_ChannelResume(info->GetHandle());
}

void BassMusicInterface::StopAllMusic() {
  for (auto& [id, info] : mMusicMap) {
    info.mVolume = 0.0;
    mBass->BASS_ChannelStop(info.GetHandle());
  }
}

void BassMusicInterface::UnloadMusic(int songId) {
  MusicInfo* info = Find(songId);
  if (!info) return;
  StopMusic(songId);
  // The stream handle is freed when it is set; otherwise the music handle is freed.
  if (info->mHStream)
    mBass->BASS_StreamFree(info->mHStream);
  else
    mBass->BASS_MusicFree(info->mHMusic);
  mMusicMap.erase(songId);
}

void BassMusicInterface::UnloadAllMusic() {
  // Every channel is stopped before any handle is freed.
  StopAllMusic();
  for (auto& [id, info] : mMusicMap) {
    if (info.mHStream)
      mBass->BASS_StreamFree(info.mHStream);
    else
      mBass->BASS_MusicFree(info.mHMusic);
  }
  mMusicMap.clear();
}

void BassMusicInterface::PauseAllMusic() {
  for (auto& [id, info] : mMusicMap) mBass->BASS_ChannelPause(info.GetHandle());
}

void BassMusicInterface::ResumeAllMusic() {
  for (auto& [id, info] : mMusicMap) mBass->BASS_ChannelResume(info.GetHandle());
}

void BassMusicInterface::FadeIn(int songId, int offset, double speed, bool noLoop) {
  MusicInfo* info = Find(songId);
  if (!info) return;
  // The step is positive, so Update raises the volume by speed each call. For example, from 0 with
  // speed 0.01 it takes about 100 calls to reach a cap of 1.0.
  info->mVolumeAdd = speed;
  info->mStopOnFade = noLoop;
  mBass->BASS_ChannelStop(info->GetHandle());
  // The volume stays where it was: a stopped song starts from silence.
  ApplyVolume(*info);
  // Music at offset -1 is started with BASS_MusicPlay and bypasses the noLoop flag choice in
  // StartPlaying.
  if (info->mHMusic && offset == -1)
    mBass->BASS_MusicPlay(info->mHMusic);
  else
    StartPlaying(*info, offset, noLoop);
}

void BassMusicInterface::FadeOut(int songId, bool stopSong, double speed) {
  MusicInfo* info = Find(songId);
  if (!info) return;
  info->mStopOnFade = stopSong;
  // At zero volume only mStopOnFade changes and the step is left as it was.
  if (info->mVolume != 0.0) info->mVolumeAdd = -speed;
}

void BassMusicInterface::FadeOutAll(bool stopSong, double speed) {
  for (auto& [id, info] : mMusicMap) {
    // Unlike FadeOut, every song gets the step. With a positive speed, a song already at zero
    // clamps on the next Update and stops when stopSong is set.
    info.mVolumeAdd = -speed;
    info.mStopOnFade = stopSong;
  }
}

void BassMusicInterface::SetSongVolume(int songId, double volume) {
  MusicInfo* info = Find(songId);
  if (!info) return;
  info->mVolume = volume;
  ApplyVolume(*info);
}

void BassMusicInterface::SetSongMaxVolume(int songId, double volume) {
  MusicInfo* info = Find(songId);
  if (!info) return;
  info->mVolumeCap = volume;
  // Lowering the cap pulls the current volume down to it, while raising the cap leaves the volume
  // unchanged.
  if (info->mVolume > volume) info->mVolume = volume;
  ApplyVolume(*info);
}

bool BassMusicInterface::IsPlaying(int songId) {
  MusicInfo* info = Find(songId);
  // An unknown id reports false.
  return info && mBass->BASS_ChannelIsActive(info->GetHandle()) == active_playing;
}

void BassMusicInterface::SetVolume(double volume) {
  if (mBass->mVersion2) {
    // Music and stream volumes are both set to the same percent.
    mBass->BASS_SetConfig(config_music_volume, std::uint32_t(Percent(volume)));
    mBass->BASS_SetConfig(config_stream_volume, std::uint32_t(Percent(volume)));
  } else if (mBass->BASS_SetGlobalVolumes) {
    // All three global volumes get the same value, scaled by mMaxMusicVolume.
    const int a = int(mMaxMusicVolume * volume);
    mBass->BASS_SetGlobalVolumes(a, a, a);
  } else {
    // A library with only the output volume: that is all there is to set.
    mBass->BASS_SetVolume(std::uint32_t(Percent(volume)));
  }
}

void BassMusicInterface::SetMusicAmplify(int songId, double amplify) {
  if (MusicInfo* info = Find(songId))
    mBass->BASS_MusicSetAmplify(info->GetHandle(), std::uint32_t(Percent(amplify)));
}

// For example, with volume 0.5 and step -0.2, successive calls give 0.3, then 0.1, then -0.1. That
// last value is clamped to 0, the step is cleared, and the channel stops if mStopOnFade is set.
void BassMusicInterface::Update() {
  for (auto& [id, info] : mMusicMap) {
    // Songs with no step are skipped and their volume is not resent.
    if (info.mVolumeAdd == 0.0) continue;
    info.mVolume += info.mVolumeAdd;
    if (info.mVolume > info.mVolumeCap) {
      info.mVolume = info.mVolumeCap;
      info.mVolumeAdd = 0.0;
    } else if (info.mVolume < 0.0) {
      info.mVolume = 0.0;
      info.mVolumeAdd = 0.0;
      if (info.mStopOnFade) mBass->BASS_ChannelStop(info.GetHandle());
    }
    ApplyVolume(info);
  }
}

} // namespace Kit

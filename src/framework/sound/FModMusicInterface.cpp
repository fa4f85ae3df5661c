/*
 * Plays songs through the shared FMOD binding, keyed by song id in mMusicMap. Each MusicInfo holds
 * either a module handle from LoadMusic or a sample from LoadSample or LoadSampleWithIntro. Every
 * operation branches on whether mHMusic is set, and a sample song plays on the channel numbered by
 * its song id. A fade is stored as a per-update step in mVolumeAdd; Update moves each song's
 * volume by that step and pushes the result to the library through ApplyVolume.
 */
#include "framework/sound/FModMusicInterface.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "framework/sound/FMOD_INSTANCE.h"
#include "framework/sound/WaveHeader.h"
#include "platform/crt.h"
#include "platform/files.h"

namespace Kit {

using namespace platform::music::fmod;

using namespace wave;

namespace {

// Bytes per sample frame from the mode flags: channels times bytes per channel. For example,
// stereo 16-bit gives 2 * 2 = 4.
unsigned BytesPerSample(unsigned mode) {
  return ((mode & FSOUND_MONO) ? 1u : 2u) * ((mode & FSOUND_8BITS) ? 1u : 2u);
}

} // namespace

// Holds one use of the library for this object's lifetime; the destructor gives it back.
FModMusicInterface::FModMusicInterface() : mFMod(FMOD_INSTANCE::Acquire()) {}

FModMusicInterface::~FModMusicInterface() {
  FMOD_INSTANCE::Release();
  mMusicMap.clear();
}

FModMusicInterface::MusicInfo* FModMusicInterface::Find(int songId) {
  auto it = mMusicMap.find(songId);
  return it == mMusicMap.end() ? nullptr : &it->second;
}

// Scales the song's 0..1 volume by the master volume and by the maximum for its kind. For example,
// 0.5 * 100 * 0.8 gives 40; the int cast drops any fraction.
void FModMusicInterface::ApplyVolume(int songId, const MusicInfo& info) {
  if (info.mHMusic)
    mFMod->FMUSIC_SetMasterVolume(info.mHMusic,
                                  int(info.mVolume * mMaxMusicVolume * mMasterVolume));
  else
    mFMod->FSOUND_SetVolume(songId, int(mMaxSampleVolume * mMasterVolume * info.mVolume));
}

Sample* FModMusicInterface::LoadSampleFromCache(const std::string& path) {
  // Splits at the last slash of either kind, so "music\\a" gives the dir "music\\", the name "a"
  // and the cache "music\\cached_a.wav".
  const std::size_t sep = path.find_last_of("\\/");
  const std::string dir = sep == std::string::npos ? std::string() : path.substr(0, sep + 1);
  const std::string name = sep == std::string::npos ? path : path.substr(sep + 1);
  const std::string cachePath = dir + "cached_" + name + ".wav";

  // A readable cache wins; otherwise the ".ogg" is decoded and written out below for next time.
  if (Sample* cached = mFMod->FSOUND_Sample_Load(FSOUND_FREE, cachePath.c_str(), 0, 0))
    return cached;
  Sample* sample = mFMod->FSOUND_Sample_Load(FSOUND_FREE, (path + ".ogg").c_str(), 0, 0);
  if (!sample) return nullptr;

  const unsigned mode = mFMod->FSOUND_Sample_GetMode(sample);
  const unsigned channels = (mode & FSOUND_MONO) ? 1 : 2;
  const unsigned bits = (mode & FSOUND_8BITS) ? 8 : 16;
  int rate = 0;
  mFMod->FSOUND_Sample_GetDefaults(sample, &rate, nullptr, nullptr, nullptr);
  const unsigned blockAlign = channels * bits / 8;
  // The length is in frames, so the bytes are frames times block align: 44100 stereo 16-bit frames
  // give 176400. The 64-bit product cannot wrap before the range check.
  const std::uint64_t length = std::uint64_t(mFMod->FSOUND_Sample_GetLength(sample)) * blockAlign;
  void *part1 = nullptr, *part2 = nullptr;
  unsigned bytes1 = 0, bytes2 = 0;
  // A length beyond int's range or a failed lock still returns the decoded sample, just without
  // writing a cache.
  if (length > 0x7FFFFFFF ||
      !mFMod->FSOUND_Sample_Lock(sample, 0, int(length), &part1, &part2, &bytes1, &bytes2))
    return sample;

  std::vector<std::uint8_t> head;
  // The RIFF size counts what follows it: 4 for "WAVE", 24 for the fmt chunk and 8 for the data
  // header, so 36 plus the data. The file holds only the first locked region, bytes1 long.
  PutPcmHead(head, bytes1 + 36, channels, std::uint32_t(rate), bits);
  PutTag(head, "data");
  PutU32(head, bytes1);
  if (std::FILE* f = platform::crt::fopen(cachePath, "wb")) {
    const bool written = std::fwrite(head.data(), 1, head.size(), f) == head.size() &&
                         std::fwrite(part1, 1, bytes1, f) == bytes1;
    // A cut cache would be read as a shorter song next time.
    if (std::fclose(f) != 0 || !written) platform::files::delete_file(cachePath.c_str());
  }
  // The sample stays loaded after the write and goes back to the caller.
  mFMod->FSOUND_Sample_Unlock(sample, part1, part2, bytes1, bytes2);
  return sample;
}

bool FModMusicInterface::LoadMusic(int songId, const std::string& fileName) {
  Module* module = mFMod->FMUSIC_LoadSong(fileName.c_str());
  if (!module) return false;
  MusicInfo info;
  info.mHMusic = module;
  // Overwrites any entry already stored under this id.
  mMusicMap[songId] = info;
  return true;
}

bool FModMusicInterface::LoadSample(int songId, const std::string& fileName, bool repeat) {
  Sample* sample = LoadSampleFromCache(fileName);
  if (!sample) return false;
  MusicInfo info;
  info.mHSample = sample;
  info.mRepeats = repeat;
  mMusicMap[songId] = info;
  return true;
}

bool FModMusicInterface::LoadSampleWithIntro(int songId, const std::string& introFile,
                                             const std::string& loopFile, bool repeat) {
  // Both files are loaded before either is checked, so freeBoth can release whichever one
  // succeeded.
  Sample* intro = LoadSampleFromCache(introFile);
  Sample* loop = LoadSampleFromCache(loopFile);
  auto freeBoth = [&] {
    if (intro) mFMod->FSOUND_Sample_Free(intro);
    if (loop) mFMod->FSOUND_Sample_Free(loop);
  };
  if (!intro || !loop) {
    freeBoth();
    return false;
  }
  int introRate = 0, loopRate = 0;
  mFMod->FSOUND_Sample_GetDefaults(intro, &introRate, nullptr, nullptr, nullptr);
  mFMod->FSOUND_Sample_GetDefaults(loop, &loopRate, nullptr, nullptr, nullptr);
  const unsigned mode = mFMod->FSOUND_Sample_GetMode(intro);
  // The parts are copied byte for byte into one buffer, so their rate and mode must match exactly;
  // otherwise nothing is joined.
  if (introRate != loopRate || mode != mFMod->FSOUND_Sample_GetMode(loop)) {
    freeBoth();
    return false;
  }
  const unsigned introLength = mFMod->FSOUND_Sample_GetLength(intro);
  const unsigned loopLength = mFMod->FSOUND_Sample_GetLength(loop);
  const unsigned bytesPerSample = BytesPerSample(mode);
  // The length is in frames. The joined sample loops and uses the intro's rate and mode.
  Sample* joined = mFMod->FSOUND_Sample_Alloc(FSOUND_FREE, int(introLength + loopLength),
                                              mode | FSOUND_LOOP_NORMAL, introRate, 255, 128, 0);
  if (!joined) {
    freeBoth();
    return false;
  }
  // The byte position where the next part goes: 0 for the intro, then the intro's byte count. For
  // example, 1000 stereo 16-bit intro frames put the loop at byte 4000.
  unsigned offset = 0;
  for (Sample* part : {intro, loop}) {
    const unsigned bytes = mFMod->FSOUND_Sample_GetLength(part) * bytesPerSample;
    void *from1 = nullptr, *from2 = nullptr, *to1 = nullptr, *to2 = nullptr;
    unsigned fromBytes1 = 0, fromBytes2 = 0, toBytes1 = 0, toBytes2 = 0;
    if (mFMod->FSOUND_Sample_Lock(part, 0, int(bytes), &from1, &from2, &fromBytes1, &fromBytes2)) {
      if (mFMod->FSOUND_Sample_Lock(joined, int(offset), int(bytes), &to1, &to2, &toBytes1,
                                    &toBytes2)) {
        // Copies no more than either first locked region holds, so a shorter lock on either side
        // cannot be overrun.
        std::memcpy(to1, from1, std::min(fromBytes1, toBytes1));
        mFMod->FSOUND_Sample_Unlock(joined, to1, to2, toBytes1, toBytes2);
      }
      mFMod->FSOUND_Sample_Unlock(part, from1, from2, fromBytes1, fromBytes2);
    }
    offset += bytes;
  }
  // The parts are freed once copied; only the joined sample is kept.
  freeBoth();
  // The library takes the loop's first and last sample, not its length.
  mFMod->FSOUND_Sample_SetLoopPoints(joined, int(introLength), int(introLength + loopLength) - 1);
  MusicInfo info;
  info.mHSample = joined;
  info.mRepeats = repeat;
  mMusicMap[songId] = info;
  return true;
}

void FModMusicInterface::StartSample(int songId, const MusicInfo& info) {
  mFMod->FSOUND_PlaySound(songId, info.mHSample);
  // The channel's loop mode follows mRepeats each time the sample starts.
  mFMod->FSOUND_SetLoopMode(songId, info.mRepeats ? FSOUND_LOOP_NORMAL : FSOUND_LOOP_OFF);
}

void FModMusicInterface::PlayMusic(int songId, int offset, bool noLoop) {
  MusicInfo* info = Find(songId);
  if (!info) return;
  // Play starts at the song's cap and cancels any fade, so a pending fade cannot change the volume
  // afterwards.
  info->mVolume = info->mVolumeCap;
  info->mVolumeAdd = 0.0;
  if (info->mHMusic) {
    ApplyVolume(songId, *info);
    mFMod->FMUSIC_SetLooping(info->mHMusic, !noLoop);
    mFMod->FMUSIC_PlaySong(info->mHMusic);
    // Jumps to the given order after play starts; unlike FadeIn, this passes -1 on as is.
    mFMod->FMUSIC_SetOrder(info->mHMusic, offset);
  } else {
    // A sample's volume is applied to its channel after StartSample has played the sample there.
    StartSample(songId, *info);
    ApplyVolume(songId, *info);
  }
}

void FModMusicInterface::StopMusic(int songId) {
  MusicInfo* info = Find(songId);
  if (!info) return;
  // Zero volume means a later FadeIn climbs from silence.
  info->mVolume = 0.0;
  if (info->mHMusic)
    mFMod->FMUSIC_StopSong(info->mHMusic);
  else
    mFMod->FSOUND_StopSound(songId);
}

void FModMusicInterface::StopAllMusic() {
  // Goes through StopMusic, so every entry's volume is also set to 0.
  for (auto& [id, info] : mMusicMap) StopMusic(id);
}

void FModMusicInterface::PauseMusic(int songId) {
  MusicInfo* info = Find(songId);
  if (!info) return;
  if (info->mHMusic)
    mFMod->FMUSIC_SetPaused(info->mHMusic, 1);
  else
    mFMod->FSOUND_SetPaused(songId, 1);
}

void FModMusicInterface::ResumeMusic(int songId) {
  MusicInfo* info = Find(songId);
  if (!info) return;
  if (info->mHMusic)
    mFMod->FMUSIC_SetPaused(info->mHMusic, 0);
  else
    mFMod->FSOUND_SetPaused(songId, 0);
}

void FModMusicInterface::FadeIn(int songId, int offset, double speed, bool noLoop) {
  MusicInfo* info = Find(songId);
  if (!info) return;
  // Only the step is set; Update raises the volume from its current value until it reaches
  // mVolumeCap.
  info->mVolumeAdd = speed;
  if (info->mHMusic) {
    ApplyVolume(songId, *info);
    mFMod->FMUSIC_SetLooping(info->mHMusic, !noLoop);
    // A song already playing is not restarted, so the fade-in simply raises it.
    if (!mFMod->FMUSIC_IsPlaying(info->mHMusic)) mFMod->FMUSIC_PlaySong(info->mHMusic);
    if (offset != -1) mFMod->FMUSIC_SetOrder(info->mHMusic, offset);
  } else {
    if (!mFMod->FSOUND_IsPlaying(songId)) StartSample(songId, *info);
    ApplyVolume(songId, *info);
  }
}

void FModMusicInterface::FadeOut(int songId, bool stopSong, double speed) {
  MusicInfo* info = Find(songId);
  if (!info) return;
  // The step is stored negative; Update lowers the volume by speed on each call.
  info->mVolumeAdd = -speed;
  info->mStopOnFade = stopSong;
}

void FModMusicInterface::FadeOutAll(bool stopSong, double speed) {
  for (auto& [id, info] : mMusicMap) {
    // Same as FadeOut, but for every loaded song, playing or not.
    info.mVolumeAdd = -speed;
    info.mStopOnFade = stopSong;
  }
}

void FModMusicInterface::SetSongVolume(int songId, double volume) {
  MusicInfo* info = Find(songId);
  if (!info) return;
  // Sets the volume outright with no check against mVolumeCap; a running fade continues from this
  // value.
  info->mVolume = volume;
  ApplyVolume(songId, *info);
}

bool FModMusicInterface::IsPlaying(int songId) {
  MusicInfo* info = Find(songId);
  if (!info) return false;
  // A sample song has no module to ask: its channel answers.
  if (!info->mHMusic) return mFMod->FSOUND_IsPlaying(songId) != 0;
  return mFMod->FMUSIC_IsPlaying(info->mHMusic) != 0;
}

void FModMusicInterface::SetVolume(double volume) {
  mMasterVolume = volume;
  // Each song is pushed again because the master volume is part of every song's effective volume.
  for (auto& [id, info] : mMusicMap) ApplyVolume(id, info);
}

void FModMusicInterface::Update() {
  for (auto& [id, info] : mMusicMap) {
    // Songs with no fade running are skipped and make no library calls.
    if (info.mVolumeAdd == 0.0) continue;
    info.mVolume += info.mVolumeAdd;
    // Clamps at the cap and ends the fade: a volume of 0.95 with a step of 0.1 and a cap of 1
    // becomes 1, and the step becomes 0.
    if (info.mVolume > info.mVolumeCap) {
      info.mVolume = info.mVolumeCap;
      info.mVolumeAdd = 0.0;
    } else if (info.mVolume < 0.0) {
      // A fade-out ends at 0 and stops the song only if FadeOut asked for that; otherwise the song
      // keeps playing silently.
      info.mVolume = 0.0;
      info.mVolumeAdd = 0.0;
      if (info.mStopOnFade) {
        if (info.mHMusic)
          mFMod->FMUSIC_StopSong(info.mHMusic);
        else
          mFMod->FSOUND_StopSound(id);
      }
    }
    ApplyVolume(id, info);
  }
}

} // namespace Kit

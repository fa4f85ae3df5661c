/*
 * Declares the shared binding of the FMOD library: a module handle plus one function pointer per
 * library call the sound code uses. All of them are public, so callers invoke them directly
 * through the pointer Acquire returns. Construction and destruction are private, so Acquire is the
 * only way to get the instance and Release the only way to end it, which keeps one loaded copy for
 * all users. The fields start null and the constructor fills them in one pass, so each is set once
 * Acquire has returned.
 */
#pragma once
#include "platform/modules.h"
#include "platform/music.h"

namespace Kit {

// The run-time binding of "fmod.dll", shared by the sound manager and the FMOD
// music player and counted by their uses. A missing library or entry point
// ends the process after a message box.
class FMOD_INSTANCE {
public:
  // One use more; the first loads the library.
  static FMOD_INSTANCE* Acquire();
  // One use less; the last frees the library.
  static void Release();

  // The handle the library was loaded under; the destructor frees it.
  platform::modules::Handle mModule = nullptr;

  // Each pointer has the type the platform layer declares for that call; the constructor fills it
  // from the export of the same name.
  platform::music::fmod::FSOUND_SetBufferSizeProc FSOUND_SetBufferSize = nullptr;
  platform::music::fmod::FSOUND_SetHWNDProc FSOUND_SetHWND = nullptr;
  platform::music::fmod::FSOUND_InitProc FSOUND_Init = nullptr;
  platform::music::fmod::FSOUND_CloseProc FSOUND_Close = nullptr;
  platform::music::fmod::FSOUND_Sample_LoadProc FSOUND_Sample_Load = nullptr;
  platform::music::fmod::FSOUND_Sample_AllocProc FSOUND_Sample_Alloc = nullptr;
  platform::music::fmod::FSOUND_Sample_FreeProc FSOUND_Sample_Free = nullptr;
  platform::music::fmod::FSOUND_Sample_LockProc FSOUND_Sample_Lock = nullptr;
  platform::music::fmod::FSOUND_Sample_UnlockProc FSOUND_Sample_Unlock = nullptr;
  platform::music::fmod::FSOUND_Sample_SetLoopPointsProc FSOUND_Sample_SetLoopPoints = nullptr;
  platform::music::fmod::FSOUND_Sample_GetLengthProc FSOUND_Sample_GetLength = nullptr;
  platform::music::fmod::FSOUND_Sample_GetDefaultsProc FSOUND_Sample_GetDefaults = nullptr;
  platform::music::fmod::FSOUND_Sample_GetModeProc FSOUND_Sample_GetMode = nullptr;
  platform::music::fmod::FSOUND_PlaySoundProc FSOUND_PlaySound = nullptr;
  platform::music::fmod::FSOUND_StopSoundProc FSOUND_StopSound = nullptr;
  platform::music::fmod::FSOUND_SetVolumeProc FSOUND_SetVolume = nullptr;
  platform::music::fmod::FSOUND_SetPausedProc FSOUND_SetPaused = nullptr;
  platform::music::fmod::FSOUND_SetLoopModeProc FSOUND_SetLoopMode = nullptr;
  platform::music::fmod::FSOUND_IsPlayingProc FSOUND_IsPlaying = nullptr;
  platform::music::fmod::FSOUND_Stream_OpenFileProc FSOUND_Stream_OpenFile = nullptr;
  platform::music::fmod::FSOUND_Stream_CloseProc FSOUND_Stream_Close = nullptr;
  platform::music::fmod::FSOUND_Stream_PlayProc FSOUND_Stream_Play = nullptr;
  // The FMUSIC calls take Module handles; the FSOUND calls above take Sample handles or channel
  // numbers.
  platform::music::fmod::FMUSIC_LoadSongProc FMUSIC_LoadSong = nullptr;
  platform::music::fmod::FMUSIC_PlaySongProc FMUSIC_PlaySong = nullptr;
  platform::music::fmod::FMUSIC_StopSongProc FMUSIC_StopSong = nullptr;
  platform::music::fmod::FMUSIC_SetLoopingProc FMUSIC_SetLooping = nullptr;
  platform::music::fmod::FMUSIC_SetOrderProc FMUSIC_SetOrder = nullptr;
  platform::music::fmod::FMUSIC_SetPausedProc FMUSIC_SetPaused = nullptr;
  platform::music::fmod::FMUSIC_SetMasterVolumeProc FMUSIC_SetMasterVolume = nullptr;
  platform::music::fmod::FMUSIC_IsPlayingProc FMUSIC_IsPlaying = nullptr;

private:
  // Private, so only Acquire creates an instance and only Release destroys it.
  FMOD_INSTANCE();
  ~FMOD_INSTANCE();
  // Copying is removed so the shared instance cannot be duplicated and its library freed twice.
  FMOD_INSTANCE(const FMOD_INSTANCE&) = delete;
  FMOD_INSTANCE& operator=(const FMOD_INSTANCE&) = delete;
};

} // namespace Kit

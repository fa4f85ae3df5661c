#pragma once
#include "platform/modules.h"
#include "platform/music.h"

namespace Kit {

// The run-time binding of "bass.dll", shared by the music players and
// counted by their uses. A missing library or entry point ends the process
// after a message box.
class BASS_INSTANCE {
public:
  // One use more; the first loads the library.
  static BASS_INSTANCE* Acquire();
  // One use less; the last frees the library.
  static void Release();

  platform::modules::Handle mModule = nullptr;
  // "BASS_SetConfig" exists: BASS_Init and BASS_MusicLoad take their longer forms.
  bool mVersion2 = false;

  platform::music::bass::BASS_InitProc BASS_Init = nullptr; // the longer form
  platform::music::bass::BASS_InitOlderProc BASS_InitOlder = nullptr;
  platform::music::bass::BASS_FreeProc BASS_Free = nullptr;
  platform::music::bass::BASS_StopProc BASS_Stop = nullptr;
  platform::music::bass::BASS_StartProc BASS_Start = nullptr;
  platform::music::bass::BASS_SetGlobalVolumesProc BASS_SetGlobalVolumes = nullptr; // may be null
  platform::music::bass::BASS_SetVolumeProc BASS_SetVolume = nullptr;               // may be null
  platform::music::bass::BASS_SetConfigProc BASS_SetConfig = nullptr;               // may be null
  platform::music::bass::BASS_MusicSetAmplifyProc BASS_MusicSetAmplify = nullptr;
  platform::music::bass::BASS_ChannelStopProc BASS_ChannelStop = nullptr;
  platform::music::bass::BASS_ChannelPauseProc BASS_ChannelPause = nullptr;
  platform::music::bass::BASS_ChannelResumeProc BASS_ChannelResume = nullptr;
  platform::music::bass::BASS_ChannelSetAttributesProc BASS_ChannelSetAttributes = nullptr;
  platform::music::bass::BASS_ChannelSetPositionProc BASS_ChannelSetPosition = nullptr;
  platform::music::bass::BASS_ChannelIsActiveProc BASS_ChannelIsActive = nullptr;
  platform::music::bass::BASS_MusicLoadProc BASS_MusicLoad = nullptr; // the longer form
  platform::music::bass::BASS_MusicLoadOlderProc BASS_MusicLoadOlder = nullptr;
  platform::music::bass::BASS_MusicPlayProc BASS_MusicPlay = nullptr;
  platform::music::bass::BASS_MusicPlayExProc BASS_MusicPlayEx = nullptr;
  platform::music::bass::BASS_MusicFreeProc BASS_MusicFree = nullptr;
  platform::music::bass::BASS_StreamCreateFileProc BASS_StreamCreateFile = nullptr;
  platform::music::bass::BASS_StreamFreeProc BASS_StreamFree = nullptr;
  platform::music::bass::BASS_StreamPlayProc BASS_StreamPlay = nullptr;

private:
  BASS_INSTANCE();
  ~BASS_INSTANCE();
  BASS_INSTANCE(const BASS_INSTANCE&) = delete;
  BASS_INSTANCE& operator=(const BASS_INSTANCE&) = delete;
};

} // namespace Kit

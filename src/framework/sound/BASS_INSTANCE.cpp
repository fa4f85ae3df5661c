/*
 * Loads the sound library at run time and binds its entry points into the function fields of one
 * shared instance. Acquire and Release keep a use count that decides when that instance is created
 * and deleted. Required entries go through BindEntry and three optional ones through FindEntry.
 * Whether BASS_SetConfig is present then decides which signature the init and music-load entries
 * are given.
 */
#include "framework/sound/BASS_INSTANCE.h"

#include <atomic>
#include <type_traits>

#include "framework/sound/LibraryBinding.h"

namespace Kit {

namespace {

// gUses counts Acquire calls not yet matched by Release, and gInstance exists only while that
// count is above zero.
std::atomic<int> gUses{0};
BASS_INSTANCE* gInstance = nullptr;

// The message handed to BindEntry for each required entry.
constexpr const char* kMissingEntry = "%s function not found in bass.dll";

} // namespace

BASS_INSTANCE::BASS_INSTANCE() {
  mModule = platform::modules::load_library("bass.dll");
  if (!mModule) FatalLibraryError("Can't find bass.dll.");
  // Both lambdas take the function-pointer type from the field itself, so one call form serves
  // every entry point.
  auto bind = [this](auto& field, const char* name) {
    field = BindEntry<std::remove_reference_t<decltype(field)>>(mModule, name, kMissingEntry);
  };
  auto find = [this](auto& field, const char* name) {
    field = FindEntry<std::remove_reference_t<decltype(field)>>(mModule, name);
  };
  // Init and music load are held untyped because their signatures differ between the two
  // interfaces, and that choice can only be made after BASS_SetConfig has been looked up.
  platform::Proc init = nullptr, musicLoad = nullptr;
  bind(init, "BASS_Init");
  bind(BASS_Free, "BASS_Free");
  bind(BASS_Stop, "BASS_Stop");
  bind(BASS_Start, "BASS_Start");
  find(BASS_SetGlobalVolumes, "BASS_SetGlobalVolumes");
  find(BASS_SetVolume, "BASS_SetVolume");
  find(BASS_SetConfig, "BASS_SetConfig");
  bind(BASS_MusicSetAmplify, "BASS_MusicSetAmplify");
  bind(BASS_ChannelStop, "BASS_ChannelStop");
  bind(BASS_ChannelPause, "BASS_ChannelPause");
  bind(BASS_ChannelResume, "BASS_ChannelResume");
  bind(BASS_ChannelSetAttributes, "BASS_ChannelSetAttributes");
  bind(BASS_ChannelSetPosition, "BASS_ChannelSetPosition");
  bind(BASS_ChannelIsActive, "BASS_ChannelIsActive");
  bind(musicLoad, "BASS_MusicLoad");
  bind(BASS_MusicPlay, "BASS_MusicPlay");
  bind(BASS_MusicPlayEx, "BASS_MusicPlayEx");
  bind(BASS_MusicFree, "BASS_MusicFree");
  bind(BASS_StreamCreateFile, "BASS_StreamCreateFile");
  bind(BASS_StreamFree, "BASS_StreamFree");
  bind(BASS_StreamPlay, "BASS_StreamPlay");
  // SetVolume in BassMusicInterface falls back to one of these two entries, so at least one is
  // required.
  if (!BASS_SetGlobalVolumes && !BASS_SetVolume)
    FatalLibraryError("Neither BASS_SetGlobalVolumes or BASS_SetVolume found in bass.dll");

  // The same two entries answer in their longer forms while the newer
  // interface is there.
  mVersion2 = BASS_SetConfig != nullptr;
  using namespace platform::music::bass;
  // Only one field of each pair is set and the other stays null, so callers must test mVersion2
  // before calling either.
  if (mVersion2) {
    BASS_Init = platform::proc_cast<BASS_InitProc>(init);
    BASS_MusicLoad = platform::proc_cast<BASS_MusicLoadProc>(musicLoad);
  } else {
    BASS_InitOlder = platform::proc_cast<BASS_InitOlderProc>(init);
    BASS_MusicLoadOlder = platform::proc_cast<BASS_MusicLoadOlderProc>(musicLoad);
  }
}

BASS_INSTANCE::~BASS_INSTANCE() {
  if (mModule) platform::modules::free_library(mModule);
}

// The count goes up on every call, but the library is loaded only by the call that finds no
// instance.
BASS_INSTANCE* BASS_INSTANCE::Acquire() {
  ++gUses;
  if (!gInstance) gInstance = new BASS_INSTANCE();
  return gInstance;
}

// Resetting the count to 0 keeps an extra Release from leaving it negative. Deleting a null
// gInstance does nothing.
void BASS_INSTANCE::Release() {
  if (--gUses <= 0) {
    delete gInstance;
    gInstance = nullptr;
    gUses = 0;
  }
}

} // namespace Kit

/*
 * Loads "fmod.dll" once for all its users and resolves each entry point the sound code calls into
 * the function-pointer fields of one shared FMOD_INSTANCE. Acquire and Release keep a use count in
 * gUses. The first Acquire builds the instance, whose constructor loads the library and binds each
 * name, and the Release that brings the count to zero deletes it, which frees the library. A
 * missing library or entry point ends the process through FatalLibraryError, so a constructed
 * instance has every field bound.
 */
#include "framework/sound/FMOD_INSTANCE.h"

#include <atomic>
#include <type_traits>

#include "framework/sound/LibraryBinding.h"

namespace Kit {

namespace {

// Counts Acquire calls not yet matched by a Release; the pointer below is the one instance they
// all share.
std::atomic<int> gUses{0};
FMOD_INSTANCE* gInstance = nullptr;

// The format for BindEntry's fatal message; %s receives the entry name that was not found.
constexpr const char* kMissingEntry = "\"%s\" function not found in fmod.dll";

} // namespace

FMOD_INSTANCE::FMOD_INSTANCE() {
  mModule = platform::modules::load_library("fmod.dll");
  // FatalLibraryError does not return, so the binding below only ever runs on a loaded module.
  if (!mModule) FatalLibraryError("Can't find fmod.dll.");
  using namespace platform::music::fmod;
  // Each field's pointer type is deduced from the field itself, so the cast inside BindEntry
  // always matches the type the header declares.
  auto bind = [this](auto& field, const char* name) {
    field = BindEntry<std::remove_reference_t<decltype(field)>>(mModule, name, kMissingEntry);
  };
  // The names are the library's decorated exports; a name that does not match ends the process
  // here, not at the first call.
  bind(FSOUND_SetBufferSize, "_FSOUND_SetBufferSize@4");
  bind(FSOUND_SetHWND, "_FSOUND_SetHWND@4");
  bind(FSOUND_Init, "_FSOUND_Init@12");
  bind(FSOUND_Close, "_FSOUND_Close@0");
  bind(FSOUND_Sample_Load, "_FSOUND_Sample_Load@16");
  bind(FSOUND_Sample_Alloc, "_FSOUND_Sample_Alloc@28");
  bind(FSOUND_Sample_Free, "_FSOUND_Sample_Free@4");
  bind(FSOUND_Sample_Lock, "_FSOUND_Sample_Lock@28");
  bind(FSOUND_Sample_Unlock, "_FSOUND_Sample_Unlock@20");
  bind(FSOUND_Sample_SetLoopPoints, "_FSOUND_Sample_SetLoopPoints@12");
  bind(FSOUND_Sample_GetLength, "_FSOUND_Sample_GetLength@4");
  bind(FSOUND_Sample_GetDefaults, "_FSOUND_Sample_GetDefaults@20");
  bind(FSOUND_Sample_GetMode, "_FSOUND_Sample_GetMode@4");
  bind(FSOUND_PlaySound, "_FSOUND_PlaySound@8");
  bind(FSOUND_StopSound, "_FSOUND_StopSound@4");
  bind(FSOUND_SetVolume, "_FSOUND_SetVolume@8");
  bind(FSOUND_SetPaused, "_FSOUND_SetPaused@8");
  bind(FSOUND_SetLoopMode, "_FSOUND_SetLoopMode@8");
  bind(FSOUND_IsPlaying, "_FSOUND_IsPlaying@4");
  bind(FSOUND_Stream_OpenFile, "_FSOUND_Stream_OpenFile@12");
  bind(FSOUND_Stream_Close, "_FSOUND_Stream_Close@4");
  bind(FSOUND_Stream_Play, "_FSOUND_Stream_Play@8");
  bind(FMUSIC_LoadSong, "_FMUSIC_LoadSong@4");
  bind(FMUSIC_PlaySong, "_FMUSIC_PlaySong@4");
  bind(FMUSIC_StopSong, "_FMUSIC_StopSong@4");
  bind(FMUSIC_SetLooping, "_FMUSIC_SetLooping@8");
  bind(FMUSIC_SetOrder, "_FMUSIC_SetOrder@8");
  bind(FMUSIC_SetPaused, "_FMUSIC_SetPaused@8");
  bind(FMUSIC_SetMasterVolume, "_FMUSIC_SetMasterVolume@8");
  bind(FMUSIC_IsPlaying, "_FMUSIC_IsPlaying@4");
}

FMOD_INSTANCE::~FMOD_INSTANCE() {
  if (mModule) platform::modules::free_library(mModule);
}

FMOD_INSTANCE* FMOD_INSTANCE::Acquire() {
  ++gUses;
  // The instance is built on the first use; later Acquires return the same pointer.
  if (!gInstance) gInstance = new FMOD_INSTANCE();
  return gInstance;
}

void FMOD_INSTANCE::Release() {
  // The count is clamped so it cannot go negative: going from 1 to 0 frees the library, and an
  // extra Release takes it to -1, deletes null and resets it to 0.
  if (--gUses <= 0) {
    delete gInstance;
    gInstance = nullptr;
    gUses = 0;
  }
}

} // namespace Kit

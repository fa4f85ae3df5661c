/*
 * Plays sounds by file path through the current application's sound manager and keeps each playing
 * instance under an integer handle in a per-application table. Music calls go to the application's
 * music player under ids from a process-wide counter. Every sound call goes through playing(),
 * which empties the table when the global application pointer changes, so handles from an earlier
 * application become unknown. A sound that fails to load is logged once per name and leaves a
 * silent WAVE file at its path, built with the little-endian helpers below.
 */
#include "vorsk/app/Sound.h"

#include <map>
#include <set>
#include <string>

#include "framework/app/AppBase.h"
#include "framework/app/LookupRecorder.h"
#include "framework/sound/MusicInterface.h"
#include "framework/sound/SoundInstance.h"
#include "framework/sound/SoundManager.h"
#include "platform/files.h"
#include "vorsk/FileSystem.h"
#include "vorsk/Log.h"

namespace vorsk::app {

namespace {

// The playing sounds of one application: instances belong to its sound
// manager, so a new application starts with an empty map.
struct PlayingSounds {
  // The application the table was built for; it is compared with the global pointer on every
  // access.
  Kit::AppBase* app = nullptr;
  std::map<int, Kit::SoundInstance*> instances;
  // Next handle to hand out; it starts at 1 because 0 is the value for a sound that cannot play.
  int counter = 1;
  // Sounds whose failure to load has been logged: a damaged one fails at
  // every play.
  std::set<std::string> told;
};

// Returns the single table, clearing it first when the application has changed; that reset drops
// the old instances without calling Release on them.
PlayingSounds& playing() {
  static PlayingSounds sounds;
  if (sounds.app != Kit::gApplication) {
    sounds.app = Kit::gApplication;
    sounds.instances.clear();
    sounds.counter = 1;
    sounds.told.clear();
  }
  return sounds;
}

// Null for any handle not in the table, including 0 and handles of sounds that were already pruned
// or stopped.
Kit::SoundInstance* find_instance(int handle) {
  auto& instances = playing().instances;
  const auto it = instances.find(handle);
  return it == instances.end() ? nullptr : it->second;
}

// Not reset per application, so music ids keep rising for the life of the process.
int& music_counter() {
  static int counter = 0;
  return counter;
}

Kit::MusicInterface* music() {
  return Kit::gApplication != nullptr ? Kit::gApplication->mMusicInterface : nullptr;
}

// Little-endian, low byte first: 0x1234 is stored as 34 then 12.
void put_u16(unsigned char* at, unsigned value) {
  at[0] = static_cast<unsigned char>(value);
  at[1] = static_cast<unsigned char>(value >> 8);
}

void put_u32(unsigned char* at, std::uint32_t value) {
  put_u16(at, value & 0xFFFF);
  put_u16(at + 2, value >> 16);
}

} // namespace

// Scales percent to a fraction, so 75 becomes 0.75; nothing happens without an application.
void set_sound_volume(int percent) {
  if (Kit::gApplication != nullptr) Kit::gApplication->SetSfxVolume(percent * 0.01);
}

void set_music_volume(int percent) {
  if (Kit::gApplication != nullptr) Kit::gApplication->SetMusicVolume(percent * 0.01);
}

int play_sound_file(const std::string& path, bool looping) {
  Kit::AppBase* app = Kit::gApplication;
  if (app == nullptr || app->mSoundManager == nullptr) return 0;
  // Separators as every path the system opens has them.
  const std::string file = platform::files::normalize(path);
  std::string name = file;

  PlayingSounds& sounds = playing();
  // Releases and drops every instance that has finished, so a finished sound's handle stops
  // working at the next play call.
  for (auto it = sounds.instances.begin(); it != sounds.instances.end();) {
    if (!it->second->IsPlaying()) {
      it->second->Release();
      it = sounds.instances.erase(it);
    } else {
      ++it;
    }
  }

  // Strips the extension only when the last dot comes after the last slash: 'a/click.ogg' becomes
  // 'a/click', while 'a.dir/click' is kept as it is.
  const std::size_t slash = name.find_last_of('/');
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.erase(dot);

  // -1 means the sound manager has no sound for the name; the lookup is recorded either way,
  // together with whether it was found.
  const int id = app->mSoundManager->GetFreeSoundId(name);
  Kit::LookupRecorder::Record(Kit::LookupRecorder::Kind::Sound, file, id != -1);
  if (id == -1) {
    // insert reports true only for a name not yet in the set, so each failing sound is logged once
    // per application.
    if (sounds.told.insert(name).second) {
      const std::string why = app->mSoundManager->GetLoadFailure();
      channels::warning().entry() << "Sound " << file << " is not played: "
                                  << (why.empty() ? "it cannot be loaded" : why) << std::endl;
    }
    // The placeholder goes at the extensionless name plus .wav, and 0 tells the caller that
    // nothing plays.
    write_silent_wav(name + ".wav");
    return 0;
  }
  Kit::SoundInstance* instance = app->mSoundManager->GetSoundInstance(unsigned(id));
  if (instance == nullptr) return 0;

  // Both checks keep 0, the failure value, from ever being handed out as a handle.
  if (sounds.counter == 0) sounds.counter = 1;
  const int handle = sounds.counter++;
  if (sounds.counter == 0) sounds.counter = 1;
  instance->Play(looping, false);
  sounds.instances[handle] = instance;
  return handle;
}

void set_sound_instance_volume(int handle, int percent) {
  if (Kit::SoundInstance* instance = find_instance(handle)) instance->SetVolume(percent * 0.01);
}

void set_sound_instance_value(int handle, double value) {
  if (Kit::SoundInstance* instance = find_instance(handle)) instance->SetVolume(value);
}

void stop_sound_instance(int handle) {
  auto& instances = playing().instances;
  const auto it = instances.find(handle);
  if (it == instances.end()) return;
  it->second->Stop();
  it->second->Release();
  instances.erase(it);
}

void release_sound_instances() {
  PlayingSounds& sounds = playing();
  // Releases without stopping, then starts handles again at 1.
  for (auto& entry : sounds.instances) entry.second->Release();
  sounds.instances.clear();
  sounds.counter = 1;
  // The next application may come to the same address.
  sounds.app = nullptr;
}

void write_silent_wav(const std::string& path) {
  namespace files = platform::files;
  // Creates the missing folders of the path first, so the file itself can be created.
  make_directories_text(path.c_str());
  const files::Handle file = files::create_file(path.c_str(), files::access_write,
                                                files::share_read, files::create_new, 0);
  // An existing file is never overwritten.
  if (file == files::invalid_handle) return;
  // Zero-initialised, so every byte not written below stays 0, including the four sample bytes
  // after the data size.
  unsigned char bytes[50] = {};
  std::copy_n("RIFF", 4, bytes);
  // 42 is the 50 bytes less the 8 taken by the RIFF id and this size; the 18 at offset 16 covers
  // offsets 20 through 37, up to the data id.
  put_u32(bytes + 4, 42);
  std::copy_n("WAVE", 4, bytes + 8);
  std::copy_n("fmt ", 4, bytes + 12);
  put_u32(bytes + 16, 18);
  put_u16(bytes + 20, 1);
  put_u16(bytes + 22, 1);
  put_u32(bytes + 24, 22050);
  put_u32(bytes + 28, 44100);
  put_u16(bytes + 32, 2);
  put_u16(bytes + 34, 16);
  put_u16(bytes + 36, 0);
  std::copy_n("data", 4, bytes + 38);
  put_u32(bytes + 42, 4);
  std::uint32_t written = 0;
  // The written count is not checked; the handle is closed either way.
  files::write_file(file, bytes, sizeof bytes, &written);
  files::close_handle(file);
}

int load_music(const std::string& file_name) { return load_music(file_name, nullptr); }

int load_music(const std::string& file_name, bool* loaded) {
  if (loaded != nullptr) *loaded = false;
  Kit::MusicInterface* player = music();
  if (player == nullptr) return -1;
  // The id is taken before the load, and the counter advances whether or not the load succeeds, so
  // a failed load still uses up an id.
  const int id = music_counter();
  const bool ok = player->LoadMusic(id, file_name);
  if (loaded != nullptr) *loaded = ok;
  ++music_counter();
  return id;
}

void play_music(int id, int offset, bool no_loop) {
  if (Kit::MusicInterface* player = music()) player->PlayMusic(id, offset, no_loop);
}

void stop_music(int id) {
  if (Kit::MusicInterface* player = music()) player->StopMusic(id);
}

void unload_music(int id) {
  if (Kit::MusicInterface* player = music()) player->UnloadMusic(id);
}

bool is_music_playing(int id) {
  Kit::MusicInterface* player = music();
  return player != nullptr && player->IsPlaying(id);
}

} // namespace vorsk::app

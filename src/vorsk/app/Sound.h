#pragma once
// Sounds and music by file name over the application's sound manager and
// music player. A sound that cannot be loaded leaves a silent placeholder
// file of its name, so the missing asset shows in the data folder.
#include <cstdint>
#include <string>

namespace vorsk::app {

// Percent, 0..100.
void set_sound_volume(int percent);
void set_music_volume(int percent);

// Plays the sound of the path (extension ignored); the handle for the calls
// below, 0 when it cannot play. Finished sounds are let go first.
int play_sound_file(const std::string& path, bool looping = false);
// Unknown handles (0 too) are ignored by these three.
void set_sound_instance_volume(int handle, int percent);
// Unscaled, 0..1 (fades).
void set_sound_instance_value(int handle, double value);
void stop_sound_instance(int handle);
// Lets go of every sound a handle names; the application calls it before
// its sound manager goes.
void release_sound_instances();
// The 50-byte silent WAVE file, with its folders; an existing file is left
// as it is.
void write_silent_wav(const std::string& path);

// A new id for every call; -1 without an application or music player.
int load_music(const std::string& file_name);
// The same, telling whether the music player could load the file.
int load_music(const std::string& file_name, bool* loaded);
void play_music(int id, int offset, bool no_loop);
void stop_music(int id);
void unload_music(int id);
bool is_music_playing(int id);

} // namespace vorsk::app

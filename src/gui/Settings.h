#pragma once
// The working copy of the five settings the options screen edits: volumes
// apply at once, the rest when the player confirms.
#include <cstdint>

namespace vorsk::zv::gui {

class ScreenSystem;

class Settings {
public:
  // Loads the settings, then applies both volumes.
  Settings(Settings** handle, ScreenSystem* screen_system);
  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;

  // Stores a missing key's default first, then reads every key.
  void load();

  bool full_screen() const { return full_screen_; }
  bool acceleration() const { return acceleration_; }
  bool custom_cursors() const { return custom_cursors_; }
  std::int32_t sound_volume() const { return sound_volume_; }
  std::int32_t music_volume() const { return music_volume_; }

  void set_full_screen(bool on) { full_screen_ = on; }
  void set_acceleration(bool on) { acceleration_ = on; }
  void set_custom_cursors(bool on) { custom_cursors_ = on; }
  // These two are heard at once.
  void set_sound_volume(std::int32_t percent);
  void set_music_volume(std::int32_t percent);

  // Switches the screen mode only when full screen or 3-D changed, sets the
  // cursors, and stores the five values.
  void apply();

private:
  [[maybe_unused]] Settings** handle_;
  [[maybe_unused]] ScreenSystem* screen_system_;
  bool full_screen_ = false;
  bool acceleration_ = false;
  bool custom_cursors_ = false;
  std::int32_t sound_volume_ = 50;
  std::int32_t music_volume_ = 50;
};

} // namespace vorsk::zv::gui

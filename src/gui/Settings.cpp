/*
 * Keeps the options in fields loaded from the config store under five keys. The constructor loads
 * them and sends both volumes to the sound system. The setters change only the fields, except the
 * two volume setters, which are also applied at once. apply writes all five back and switches the
 * screen mode only when full screen or 3-D changed.
 */
#include "gui/Settings.h"

#include "vorsk/app/ConfigStore.h"
#include "vorsk/app/ScreenSystem.h"
#include "vorsk/app/Sound.h"

namespace vorsk::zv::gui {

namespace {

const char* const full_screen_key = "screen/@full_screen";
const char* const acceleration_key = "screen/@acceleration_3d";
const char* const custom_cursors_key = "screen/@custom_cursors";
const char* const sound_volume_key = "sound/@volume";
const char* const music_volume_key = "music/@volume";

bool load_bool(const char* key, bool default_value) {
  app::ConfigStore& store = app::ConfigStore::instance();
  // A missing key has its default written, so the store holds every key after load.
  if (!store.has(key)) store.set_bool(key, default_value);
  return store.get_bool(key, default_value);
}

int load_int(const char* key, int default_value) {
  app::ConfigStore& store = app::ConfigStore::instance();
  if (!store.has(key)) store.set_int(key, default_value);
  return store.get_int(key, default_value);
}

} // namespace

Settings::Settings(Settings** handle, ScreenSystem* screen_system)
    : handle_(handle), screen_system_(screen_system) {
  load();
  app::set_sound_volume(sound_volume_);
  app::set_music_volume(music_volume_);
}

void Settings::load() {
  full_screen_ = load_bool(full_screen_key, false);
  acceleration_ = load_bool(acceleration_key, false);
  custom_cursors_ = load_bool(custom_cursors_key, false);
  // Both volumes default to 50 when their key is missing.
  sound_volume_ = load_int(sound_volume_key, 50);
  music_volume_ = load_int(music_volume_key, 50);
}

void Settings::set_sound_volume(std::int32_t percent) {
  sound_volume_ = percent;
  app::set_sound_volume(percent);
}

void Settings::set_music_volume(std::int32_t percent) {
  music_volume_ = percent;
  app::set_music_volume(percent);
}

void Settings::apply() {
  app::ConfigStore& store = app::ConfigStore::instance();
  // The stored values still hold the last applied ones, because the store is written only further
  // down. Example: full screen stored false and now true calls the switch; changing only the
  // cursors does not.
  const bool stored_full_screen = store.get_bool(full_screen_key, false);
  const bool stored_acceleration = store.get_bool(acceleration_key, false);
  if (full_screen_ != stored_full_screen || acceleration_ != stored_acceleration)
    app::app_switch_screen_mode(!full_screen_, acceleration_);
  // The cursor setting is applied on every call, changed or not.
  app::app_enable_custom_cursors(custom_cursors_);
  store.set_bool(full_screen_key, full_screen_);
  store.set_bool(acceleration_key, acceleration_);
  store.set_bool(custom_cursors_key, custom_cursors_);
  store.set_int(sound_volume_key, sound_volume_);
  store.set_int(music_volume_key, music_volume_);
}

} // namespace vorsk::zv::gui

#pragma once
// The synthesised sounds of the data set: the four button states, the
// options' measuring sound and the eighteen sounds of the play field.
#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

struct GameSound {
  // The skin's name for it ("shoot", "button_activated", "measure").
  std::string name;
  // Path below the data folder, with its extension ("sounds/game/shoot.wav").
  std::string path;
  // Played in a loop, so its end must join its start.
  bool loops = false;
};

constexpr int kSoundRate = 22050;

// Every sound, in a fixed order.
const std::vector<GameSound>& game_sounds();
// The eighteen sounds the play field names in "menu/game/sounds".
std::vector<GameSound> play_field_sounds();
// The skin's template for the button sounds ("sounds/ui/button_%state%.wav").
const char* button_sound_template();

// The sound's samples (mono, kSoundRate); throws std::out_of_range for a
// name not in the table.
std::vector<std::int16_t> synthesise_sound(const std::string& name);

} // namespace datagen

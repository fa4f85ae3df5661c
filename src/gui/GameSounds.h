#pragma once
// Every sound of the play screen goes through here: a skin entry under
// "menu/game/sounds/" names the file.
#include <functional>
#include <string>

namespace vorsk::zv::gui {

// Plays "menu/game/sounds/" + name; the sound instance's handle, 0 when
// nothing plays. A name the skin lacks plays nothing (logged once per name)
// rather than a placeholder named after the data folder.
int play_game_sound(const std::string& name, bool loop = false);

// Hears the name of every sound asked for, heard or not (tests, sound logs);
// an empty function stops listening.
void set_game_sound_listener(const std::function<void(const std::string&)>& listener);

} // namespace vorsk::zv::gui

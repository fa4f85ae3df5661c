#pragma once
// A warning box over the game, for what the player must know about their
// files: a save that could not be loaded, read or written.
#include <string>

#include "platform/window.h"

namespace vorsk::zv::gui {

// The game's window, which every box of the game opens over; null while
// there is none.
platform::window::Handle game_window();

// Shown by the application when there is one, else by the platform alone.
void tell_player(const std::string& text, const std::string& caption);

} // namespace vorsk::zv::gui

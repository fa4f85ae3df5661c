#pragma once
// A warning box over the game, for what the player must know about their
// files: a save that could not be loaded, read or written.
#include <string>

namespace vorsk::zv::gui {

// Shown by the application when there is one, else by the platform alone.
void tell_player(const std::string& text, const std::string& caption);

} // namespace vorsk::zv::gui

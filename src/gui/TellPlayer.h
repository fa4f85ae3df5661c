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

// Tells the player, under the caption, that `what` could not be saved to the
// file and why, unless the application's notes say the player knows.
void tell_save_failure(const std::string& caption, const std::string& what, const std::string& path,
                       const std::string& why);

// Tells the player that a save file read damaged and was copied aside, and
// where (`copy`), so that what it held is not lost unseen. `file` names it
// ("The players file").
void tell_kept_aside(const std::string& caption, const std::string& file, const std::string& path,
                     const std::string& damage, const std::string& copy);

} // namespace vorsk::zv::gui

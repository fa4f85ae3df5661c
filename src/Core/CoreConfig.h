#pragma once
// The configuration keys of the game data, read where the files are loaded.
#include <string>

namespace vorsk::zv::core {

// "levels/@dir": the directory scanned for level directories.
std::string levels_dir();
// "levels/@sublevels_graphics_settings_dir": graphics settings and frame files.
std::string graphics_settings_dir();
// "saves/@results-manager-path": the best-results file.
std::string results_path();
// "saves/@autosave": the directory of the running-game saves.
std::string autosave_dir();

} // namespace vorsk::zv::core

/*
 * Each accessor returns the text of one read-only configuration value, which is built with its key
 * and a relative path such as "saves/results.bin".
 */
#include "Core/CoreConfig.h"

#include "vorsk/app/ConfigValue.h"

namespace vorsk::zv::core {

namespace {

using Text = app::ConfigValueReadOnly<std::string>;

// The values live at namespace scope, so they exist before any accessor is called and last for the
// whole run.
Text levels_dir_value("levels/@dir", "data/levels-xml");
Text graphics_settings_dir_value("levels/@sublevels_graphics_settings_dir",
                                 "data/levels-xml/GraphicsSettings");
Text results_path_value("saves/@results-manager-path", "saves/results.bin");
Text autosave_dir_value("saves/@autosave", "saves/autosave");

} // namespace

std::string levels_dir() { return levels_dir_value.value(); }
std::string graphics_settings_dir() { return graphics_settings_dir_value.value(); }
std::string results_path() { return results_path_value.value(); }
std::string autosave_dir() { return autosave_dir_value.value(); }

} // namespace vorsk::zv::core

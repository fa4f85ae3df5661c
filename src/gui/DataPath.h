#pragma once
// The game's data folder, process-wide and normalised: way and contour
// files are opened relative to it.
#include <string>

namespace vorsk::zv::gui {

// Stores the folder and normalises it.
void set_data_path(const std::string& path);
const std::string& data_path();
// A leading '.' gets the current directory put in front; lower case,
// forward slashes, a closing slash, parent references folded. A folder that
// folds away entirely becomes "./", so joining a name to it still works.
std::string data_path_normalize(const std::string& path);
// The data folder followed by the name, nothing inserted between them.
std::string data_path_join(const std::string& name);

} // namespace vorsk::zv::gui

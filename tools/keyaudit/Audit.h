#pragma once
// Checks a generated game folder with the program's own readers: the skin,
// the text table and the manifest through the application's skin, group
// "Common" loaded by its resource manager in a headless application, and the
// files the program opens by name.
#include <ostream>
#include <string>
#include <vector>

#include "AuditList.h"

namespace keyaudit {

// Runs from inside the game folder (the working directory is changed there,
// as the program's own paths are relative to its folder). Prints one line
// per check, "<state>  <kind>  <key>[: why]", and answers the number of
// misses (a missing optional item is reported but not counted).
int run_audit(const std::string& game_folder, const std::vector<Item>& items, std::ostream& out);

} // namespace keyaudit

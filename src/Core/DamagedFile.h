#pragma once
// A save file that did not read whole is copied aside before the program
// writes over it, so what could not be read is not lost.
#include <string>

namespace vorsk::zv::core {

// Copies the file to path + ".damaged" (replacing an older copy); false when
// the copy could not be made.
bool keep_damaged_copy(const std::string& path);

} // namespace vorsk::zv::core

#pragma once
// A save file that did not read whole is copied aside before the program
// writes over it, so what could not be read is not lost. One that cannot be
// read at all, or cannot be copied aside, is held: left as it is for the rest
// of the run. The copy is the base library's, which the configuration file
// shares.
#include <string>

namespace vorsk::zv::core {

// Where the damaged file's copy goes: path + ".damaged".
std::string damaged_copy_path(const std::string& path);

// Copies the file to its damaged copy's path (replacing an older copy); false
// when the copy could not be made, with the system's reason in `why`.
bool keep_damaged_copy(const std::string& path, std::string* why = nullptr);

// Before reading an existing save file: empty when it opens, else why it
// must be held ("cannot be read: Access is denied.").
std::string hold_if_unreadable(const std::string& path);

// After a save file read damaged (`damage` says how): empty once it is
// copied aside, else why it must be held.
std::string hold_unless_kept_aside(const std::string& path, const std::string& damage);

} // namespace vorsk::zv::core

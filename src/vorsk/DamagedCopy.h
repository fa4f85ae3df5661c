#pragma once
// A file that did not read whole is copied aside before the program writes
// over it, so that what could not be read is not lost. One that cannot be
// read at all, or cannot be copied aside, is held: left as it is for the rest
// of the run.
#include <string>

namespace vorsk {

// Where a damaged file's copy goes: path + ".damaged".
std::string damaged_copy_path(const std::string& path);

// Copies the file to path + ".damaged" (replacing an older copy); false when
// no whole copy could be made (the file did not read to the end, say), with
// the reason in `why` and no part of a copy left.
bool keep_damaged_copy(const std::string& path, std::string* why = nullptr);

// Before reading an existing file: empty when it opens, else why it must be
// held ("cannot be read: Access is denied.").
std::string hold_if_unreadable(const std::string& path);

// After a file read damaged (`damage` says how): empty once it is copied
// aside, else why it must be held, left as it is for the rest of the run.
std::string hold_unless_kept_aside(const std::string& path, const std::string& damage);

} // namespace vorsk

#pragma once
// Files and folders on disk: opening with fallback locations, a kept previous
// file and numbered names; creating folders; existence and removal.
#include <string>

namespace vorsk {

class File;

// Opens `name` in its own directory or, for a bare name, beside the executable,
// then (for writing) the program's private folder in place of the temporary
// one (platform::process::private_directory), then the current directory.
// `opened_path` receives the path the file was opened at.
bool open_with_fallbacks(File& file, const char* name, int mode,
                         std::string* opened_path = nullptr);
bool open_with_backup(File& file, const std::string& directory, const std::string& base,
                      const std::string& extension, int mode, std::string* opened_path = nullptr);
// Creates the first of prefix + 1, 2, … (base 36) + extension that does not
// exist yet; an existing file is never opened.
bool create_unique_file(File& file, const std::string& directory, const std::string& prefix,
                        const std::string& extension, int mode, std::string* opened_path = nullptr);

// Creates every directory of the path; the last component of a path that does
// not end in a separator is a file name and is not created.
bool make_directories(const std::string& path);
bool make_directories_text(const char* path);

// True as well for a path whose links cannot be followed to their end (a
// loop, more links than the system follows): something is there, though it
// cannot be read.
bool file_exists(const std::string& path);
bool is_directory(const std::string& path);
bool delete_file(const std::string& path);

// Why a file cannot be opened for reading, in the system's words ("Access is
// denied."); empty when it can.
std::string unreadable_reason(const std::string& path);

// Removes the temporary files ("*.tmp") that writers killed mid-write left in
// the folder; one that another running instance is writing stays. The count
// removed.
int remove_abandoned_temporaries(const std::string& folder);

} // namespace vorsk

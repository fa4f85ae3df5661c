#pragma once
// Test controls of the registry: which file it keeps.
#include <string>

namespace platform::headless {

// Points the registry at another file: what memory holds is dropped
// unwritten, and the next call reads the file. An empty path goes back to
// the location the environment names. Open keys stay open.
void use_registry_file(const std::string& path);
// The file the registry reads and writes.
std::string registry_file();

} // namespace platform::headless

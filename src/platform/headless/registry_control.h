#pragma once
// Test controls of the registry: which file it keeps, and how long it waits
// for another process's turn on it.
#include <chrono>
#include <string>

namespace platform::headless {

// Points the registry at another file: what memory holds is dropped
// unwritten, and the next call reads the file. An empty path goes back to
// the location the environment names. Open keys stay open.
void use_registry_file(const std::string& path);
// The file the registry reads and writes.
std::string registry_file();
// The longest wait for a turn another process keeps (two seconds unless set):
// a test that holds the turn itself may need to know it is waited for.
void set_registry_turn_wait(std::chrono::milliseconds wait);

} // namespace platform::headless

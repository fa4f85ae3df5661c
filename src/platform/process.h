#pragma once
// The running process: its executable, folders, debugger and debug output.
#include <string>

namespace platform::process {

// Full path of the executable; empty when it cannot be read.
std::string executable_path();
std::string current_directory();
bool set_current_directory(const std::string& path);
// The temporary folder, ending with a separator.
std::string temp_directory();
// Page size of the system's memory.
unsigned page_size();

// Whether a debugger traces this process.
bool debugger_present();
// Debug output: goes to standard error when GORVATH_DEBUG_OUTPUT is set.
void debug_output(const std::string& text);

// Breaks into an attached debugger; does nothing without one.
void debug_break();

} // namespace platform::process

#pragma once
// The running process: its executable, folders, debugger and debug output.
#include <functional>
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

// What the platform met and worked around (a damaged registry file set
// aside, say) goes to this handler, which the base library installs to log
// it; without one it goes to standard error. Null to remove.
void set_warning_handler(std::function<void(const std::string&)> handler);

} // namespace platform::process

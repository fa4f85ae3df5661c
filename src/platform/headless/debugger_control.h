#pragma once
// Lets tests pretend a debugger is attached and read what is written to it.
#include <functional>
#include <string>

namespace platform::process {

// 1 or 0 answers debugger_present (and debug_break then does nothing); -1
// asks the system again.
void set_debugger_present_override(int present);
// Debug output goes to the hook instead; null to remove.
void set_debug_output_hook(std::function<void(const std::string&)> hook);

} // namespace platform::process

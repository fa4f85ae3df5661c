#pragma once
// Where the process service asks whether a test stands in for the debugger
// (tests set this through platform/headless/debugger_control.h). Internal to
// the platform.
#include <string>

namespace platform::process {

// 1 or 0 when a test pretends a debugger is or is not attached; -1 otherwise.
int debugger_present_override();
// Hands the text to a test's hook; false when none is installed.
bool send_to_debug_output_hook(const std::string& text);

} // namespace platform::process

#pragma once
// Test controls of the built-in modules: make one absent, or one entry point.
#include <string>

namespace platform::headless {

void remove_module(const std::string& module);
void remove_export(const std::string& module, const std::string& name);
// Every module and entry point back.
void restore_exports();

} // namespace platform::headless

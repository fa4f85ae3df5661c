#pragma once
// Test controls of the built-in modules: make one absent, or one entry point.
#include <string>

namespace platform::headless {

void remove_module(const std::string& module);
// That module back (its entry points removed one by one stay removed).
void restore_module(const std::string& module);
void remove_export(const std::string& module, const std::string& name);
// Removes what a list in GORVATH_ABSENT_MODULES' form names
// ("ddraw.dll,bass.dll!BASS_SetConfig").
void remove_listed(const std::string& list);
// Every module and entry point back, those the environment removed included.
void restore_exports();

} // namespace platform::headless

#pragma once
// Run-time libraries by name. The system's libraries do not exist here: a
// table of built-in modules stands in for them. Module names compare without
// case, entry points exactly.
//
// GORVATH_ABSENT_MODULES makes modules or single entry points absent for the
// whole run: "ddraw.dll,bass.dll!BASS_SetConfig" removes the first module and
// one entry of the second. Tests do the same through
// platform/headless/modules_control.h.
#include <cstdint>

#include "platform/exports.h"

namespace platform::modules {

// A loaded module; null for none.
using Handle = const ExportTable*;

// Codes the calls leave in files::last_error when they fail.
enum : std::uint32_t {
  error_invalid_handle = 6,
  error_mod_not_found = 126,
  error_proc_not_found = 127,
};

// Loads a module: one more use of it, or null when it is absent.
Handle load_library(const char* name);
// An entry point of a loaded module; null when it is absent.
Proc get_proc_address(Handle module, const char* name);
// One use less; false for a handle that is not loaded.
bool free_library(Handle module);

} // namespace platform::modules

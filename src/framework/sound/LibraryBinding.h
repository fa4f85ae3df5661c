#pragma once
// What the two music libraries' bindings share: a fatal box when the library
// or one of its entry points is missing.
#include <cstdio>
#include <string>

#include "platform/exports.h"
#include "platform/modules.h"

namespace Kit {

// Shows the text in an "Error" box with no owner and ends the process with 1.
[[noreturn]] void FatalLibraryError(const std::string& text);

// The entry point, or the fatal box naming it.
template <class F>
F BindEntry(platform::modules::Handle module, const char* name, const char* format) {
  platform::Proc p = platform::modules::get_proc_address(module, name);
  if (!p) {
    char text[512];
    std::snprintf(text, sizeof text, format, name);
    FatalLibraryError(text);
  }
  return platform::proc_cast<F>(p);
}

// The entry point or null.
template <class F>
F FindEntry(platform::modules::Handle module, const char* name) {
  return platform::proc_cast<F>(platform::modules::get_proc_address(module, name));
}

} // namespace Kit

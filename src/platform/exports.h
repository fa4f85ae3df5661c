#pragma once
// Entry points of a built-in module, found by name as a run-time library's
// exports would be. Each stand-in library offers one table; modules.h loads
// them by name.
#include <cstddef>

namespace platform {

// The generic shape of an entry point; cast to its own type before calling.
using Proc = void (*)();

template <class F>
F proc_cast(Proc p) {
  return reinterpret_cast<F>(p);
}

struct Export {
  const char* name;
  Proc proc;
};

struct ExportTable {
  const char* module;
  const Export* exports;
  std::size_t count;
  // An older build of the library: when `older_when_missing` has been removed,
  // these entries answer in place of the newer ones of the same name.
  const char* older_when_missing = nullptr;
  const Export* older = nullptr;
  std::size_t older_count = 0;
};

// Whether the module is there (tests and GORVATH_ABSENT_MODULES may remove it).
bool module_present(const ExportTable& table);
// The entry point of that name (exact, case-sensitive), or null when the
// module or the entry was removed or never existed.
Proc find_export(const ExportTable& table, const char* name);

} // namespace platform

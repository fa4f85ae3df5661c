#pragma once
// Where the registry lives on disk, and reading and writing it there.
// Internal to the platform.
#include <string>

#include "platform/registry_store.h"

namespace platform::registry {

struct FileLocation {
  std::string path; // empty when there is nowhere to keep it
  // The default location's folders are made when missing; a file named by
  // the environment or a test must have its folder.
  bool make_folders = false;
};

// GORVATH_REGISTRY, else ${XDG_CONFIG_HOME:-~/.config}/gorvath/registry.
FileLocation location_from_environment();

struct LoadResult {
  // False when the file exists but could not be read or set aside: writing
  // would then destroy it.
  bool writable = true;
  std::string warning; // empty when all went well
};

// Reads the file into an empty store. A missing file gives an empty store; a
// damaged one is moved aside ("registry.damaged", then ".damaged.2" …) and
// gives an empty store.
LoadResult load_file(const FileLocation& where, Store* store);

// Writes the text to a temporary file beside the target and puts it in the
// target's place; false with the reason when that failed, the old file then
// whole.
bool save_file(const FileLocation& where, const std::string& text, std::string* error);

} // namespace platform::registry

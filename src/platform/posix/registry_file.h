#pragma once
// Where the registry lives on disk, and reading and writing it there.
// Internal to the platform.
#include <chrono>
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

// The longest a reader or a saver waits for another's turn on the file.
constexpr std::chrono::milliseconds k_turn_wait{2000};

// Reads the file into an empty store. A missing file gives an empty store; a
// damaged one is moved aside ("registry.damaged", then ".damaged.2" …) and
// gives an empty store, in turn with savers when the turn comes within
// `wait`.
LoadResult load_file(const FileLocation& where, Store* store, std::chrono::milliseconds wait);

struct SaveResult {
  // False when the file still holds what it held, the changes still to save.
  bool saved = false;
  bool busy = false;   // another process kept its turn throughout the wait
  std::string error;   // why it was not saved
  std::string warning; // a damaged file met and set aside
};

// Lays the store's changes over the file as it is now (other processes share
// it) and puts the result in its place through a temporary file beside it.
// Savers take turns on a lock file beside the file ("registry.lock"), each
// waiting at most `wait` for its turn. A file that cannot be read is left as
// it is; a damaged one is set aside as at load, and the store's whole content
// takes its place.
SaveResult save_changes(const FileLocation& where, const Store& own,
                        std::chrono::milliseconds wait);

} // namespace platform::registry

/*
 * Thin wrappers over the base library's damaged-copy functions, plus one that turns the reason a
 * file cannot be opened into the text that holds it.
 */
#include "Core/DamagedFile.h"

#include "vorsk/DamagedCopy.h"
#include "vorsk/FileSystem.h"

namespace vorsk::zv::core {

std::string damaged_copy_path(const std::string& path) { return vorsk::damaged_copy_path(path); }

bool keep_damaged_copy(const std::string& path, std::string* why) {
  return vorsk::keep_damaged_copy(path, why);
}

std::string hold_if_unreadable(const std::string& path) {
  const std::string reason = unreadable_reason(path);
  // An empty reason is returned as it is, so an empty result still means the file opens.
  return reason.empty() ? reason : "cannot be read: " + reason;
}

std::string hold_unless_kept_aside(const std::string& path, const std::string& damage) {
  return vorsk::hold_unless_kept_aside(path, damage);
}

} // namespace vorsk::zv::core

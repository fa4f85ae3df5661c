#include "vorsk/DamagedCopy.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/files.h"
#include "vorsk/Exception.h"
#include "vorsk/File.h"
#include "vorsk/FileSystem.h"

namespace vorsk {

namespace {

// The system's words for a failure of a file call.
std::string system_reason(const SystemErrorInfo& error) {
  const std::string text = error.text();
  return text.empty() ? std::string("The file cannot be written.") : text;
}

bool failed(std::string* why, const std::string& reason) {
  if (why != nullptr) *why = reason;
  return false;
}

} // namespace

std::string damaged_copy_path(const std::string& path) { return path + ".damaged"; }

bool keep_damaged_copy(const std::string& path, std::string* why) {
  File source;
  if (!source.open(path.c_str(), mode_in | mode_binary))
    return failed(why, system_reason(*source.last_error()));
  // No further than the file reached when it was opened: one that grows while
  // it is copied, or never ends, would fill the disk.
  std::int64_t left = platform::files::get_file_size(source.handle());
  if (left < 0) return failed(why, system_reason(SystemErrorInfo()));
  const std::string copy_path = damaged_copy_path(path);
  const std::string written = platform::files::temporary_beside(copy_path);
  std::string reason;
  {
    File copy;
    if (!copy.open(written.c_str(), mode_out | mode_truncate | mode_binary))
      return failed(why, system_reason(*copy.last_error()));
    std::vector<char> buffer(65536);
    while (left > 0) {
      const std::uint32_t wanted = static_cast<std::uint32_t>(
          std::min<std::int64_t>(left, static_cast<std::int64_t>(buffer.size())));
      const std::uint32_t got = source.read(buffer.data(), wanted);
      if (got == 0) break;
      if (copy.write(buffer.data(), got) != got) {
        reason = system_reason(*copy.last_error());
        break;
      }
      left -= got;
    }
    if (!copy.close() && reason.empty()) reason = system_reason(SystemErrorInfo());
  }
  // On the disk before the file is written over.
  if (reason.empty() && !platform::files::replace_file(written.c_str(), copy_path.c_str()))
    reason = system_reason(SystemErrorInfo());
  if (reason.empty()) return true;
  delete_file(written);
  return failed(why, reason);
}

std::string hold_if_unreadable(const std::string& path) {
  const std::string reason = unreadable_reason(path);
  return reason.empty() ? reason : "cannot be read: " + reason;
}

std::string hold_unless_kept_aside(const std::string& path, const std::string& damage) {
  std::string why;
  if (keep_damaged_copy(path, &why)) return std::string();
  return "is damaged" + (damage.empty() ? std::string() : " (" + damage + ")") +
         " and cannot be copied aside: " + why;
}

} // namespace vorsk

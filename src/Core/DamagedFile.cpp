#include "Core/DamagedFile.h"

#include <vector>

#include "platform/files.h"
#include "vorsk/File.h"
#include "vorsk/FileSystem.h"

namespace vorsk::zv::core {

namespace {

// The system's words for the last failure of a file call.
std::string system_reason(SystemErrorInfo* error = nullptr) {
  SystemErrorInfo last;
  if (error == nullptr) error = &last;
  char text[512];
  error->format(text, sizeof text);
  return text[0] != 0 ? std::string(text) : std::string("The file cannot be written.");
}

bool failed(std::string* why, const std::string& reason) {
  if (why != nullptr) *why = reason;
  return false;
}

} // namespace

std::string damaged_copy_path(const std::string& path) { return path + ".damaged"; }

bool keep_damaged_copy(const std::string& path, std::string* why) {
  File source;
  if (!source.open(path.c_str(), mode_in | mode_binary)) return failed(why, system_reason(source.last_error()));
  const std::string copy_path = damaged_copy_path(path);
  const std::string written = copy_path + ".tmp";
  std::string reason;
  {
    File copy;
    if (!copy.open(written.c_str(), mode_out | mode_truncate | mode_binary))
      return failed(why, system_reason(copy.last_error()));
    std::vector<char> buffer(65536);
    for (;;) {
      std::uint32_t got = source.read(buffer.data(), static_cast<std::uint32_t>(buffer.size()));
      if (got == 0) break;
      if (copy.write(buffer.data(), got) != got) {
        reason = system_reason(copy.last_error());
        break;
      }
    }
    if (!copy.close() && reason.empty()) reason = system_reason();
  }
  // On the disk before the save is written over.
  if (reason.empty() && !platform::files::replace_file(written.c_str(), copy_path.c_str()))
    reason = system_reason();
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

} // namespace vorsk::zv::core

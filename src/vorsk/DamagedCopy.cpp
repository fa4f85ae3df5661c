#include "vorsk/DamagedCopy.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/files.h"
#include "vorsk/Exception.h"
#include "vorsk/File.h"
#include "vorsk/FileSystem.h"

namespace vorsk {

namespace {

constexpr std::uint32_t k_chunk = 65536;

// The system's words for a failed read or write.
std::string system_reason(const SystemErrorInfo& error, const char* otherwise) {
  const std::string text = error.text();
  return text.empty() ? std::string(otherwise) : text;
}
std::string read_reason(const SystemErrorInfo& error) {
  return system_reason(error, "The file cannot be read.");
}
std::string write_reason(const SystemErrorInfo& error) {
  return system_reason(error, "The file cannot be written.");
}

bool failed(std::string* why, const std::string& reason) {
  if (why != nullptr) *why = reason;
  return false;
}

// The next `wanted` bytes of the file, all of them: a read that fails, or
// ends early, is no end of the file.
bool read_chunk(const File& file, char* buffer, std::uint32_t wanted, std::string* why) {
  std::uint32_t got = 0;
  if (!platform::files::read_file(file.handle(), buffer, wanted, &got))
    return failed(why, read_reason(SystemErrorInfo()));
  if (got != wanted) return failed(why, "The file grew shorter while it was copied.");
  return true;
}

// Whether `earlier` is a copy of the file open as `source` holding the bytes
// `copy` holds; false when either cannot be read. The file itself, whatever
// name or link leads to it, is no copy: it is about to be written over.
bool copied_before(const File& source, const std::string& copy, const std::string& earlier) {
  File one, other;
  if (!one.open(copy.c_str(), mode_in | mode_binary) ||
      !other.open(earlier.c_str(), mode_in | mode_binary) ||
      platform::files::same_file(source.handle(), other.handle()))
    return false;
  std::int64_t left = platform::files::get_file_size(one.handle());
  if (left < 0 || left != platform::files::get_file_size(other.handle())) return false;
  std::vector<char> x(k_chunk), y(k_chunk);
  while (left > 0) {
    const std::uint32_t wanted = static_cast<std::uint32_t>(std::min<std::int64_t>(left, k_chunk));
    if (!read_chunk(one, x.data(), wanted, nullptr) || !read_chunk(other, y.data(), wanted, nullptr) ||
        std::memcmp(x.data(), y.data(), wanted) != 0)
      return false;
    left -= wanted;
  }
  return true;
}

} // namespace

bool keep_damaged_copy(const std::string& path, std::string* why, std::string* kept) {
  File source;
  if (!source.open(path.c_str(), mode_in | mode_binary))
    return failed(why, read_reason(*source.last_error()));
  // No further than the file reached when it was opened: one that grows while
  // it is copied, or never ends, would fill the disk.
  std::int64_t left = platform::files::get_file_size(source.handle());
  if (left < 0) return failed(why, read_reason(SystemErrorInfo()));
  std::string latest;
  const std::string copy_path = platform::files::aside_name(path, &latest);
  if (copy_path.empty())
    return failed(why, "Every name for a copy beside it is taken, up to \"" + latest + "\".");
  const std::string written = platform::files::temporary_beside(copy_path);
  std::string reason;
  {
    File copy;
    if (!copy.open(written.c_str(), mode_out | mode_truncate | mode_binary))
      return failed(why, write_reason(*copy.last_error()));
    std::vector<char> buffer(k_chunk);
    while (left > 0) {
      const std::uint32_t wanted = static_cast<std::uint32_t>(std::min<std::int64_t>(left, k_chunk));
      if (!read_chunk(source, buffer.data(), wanted, &reason)) break;
      if (copy.write(buffer.data(), wanted) != wanted) {
        reason = write_reason(*copy.last_error());
        break;
      }
      left -= wanted;
    }
    if (!copy.close() && reason.empty())
      reason = write_reason(SystemErrorInfo());
  }
  // A file that stays damaged from run to run is copied once.
  if (reason.empty() && !latest.empty() && copied_before(source, written, latest)) {
    delete_file(written);
    if (kept != nullptr) *kept = latest;
    return true;
  }
  // On the disk before the file is written over.
  if (reason.empty() && !platform::files::replace_file(written.c_str(), copy_path.c_str()))
    reason = write_reason(SystemErrorInfo());
  if (reason.empty()) {
    if (kept != nullptr) *kept = copy_path;
    return true;
  }
  delete_file(written);
  return failed(why, reason);
}

std::string hold_if_unreadable(const std::string& path) {
  const std::string reason = unreadable_reason(path);
  return reason.empty() ? reason : "cannot be read: " + reason;
}

std::string hold_unless_kept_aside(const std::string& path, const std::string& damage,
                                   std::string* kept) {
  std::string why;
  if (keep_damaged_copy(path, &why, kept)) return std::string();
  return "is damaged" + (damage.empty() ? std::string() : " (" + damage + ")") +
         " and cannot be copied aside: " + why;
}

} // namespace vorsk

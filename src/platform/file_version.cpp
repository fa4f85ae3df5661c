/*
 * Serves the three version-block entries of the built-in version.dll. None of them finds a block:
 * the two file calls return 0 after setting the last error from whether the path exists, and the
 * query clears its outputs and returns 0.
 */
#include "platform/file_version.h"

#include "platform/files.h"

#include <iterator>

namespace platform::file_version {

namespace {

std::uint32_t no_block(const char* path) {
  // A null path counts as missing, giving error_file_not_found.
  const bool exists = path && files::get_file_attributes(path) != files::invalid_file_attributes;
  // An existing file gets 1813, so callers see a file without a version block rather than a
  // missing file.
  files::set_last_error(exists ? std::uint32_t(error_resource_type_not_found)
                               : std::uint32_t(files::error_file_not_found));
  return 0;
}

std::uint32_t get_file_version_info_size(const char* path, std::uint32_t* handle) {
  if (handle) *handle = 0;
  return no_block(path);
}

int get_file_version_info(const char* path, std::uint32_t, std::uint32_t, void*) {
  return int(no_block(path));
}

// Both outputs are zeroed when given, so a caller that ignores the 0 result reads a null buffer of
// length 0.
int ver_query_value(const void*, const char*, void** buffer, std::uint32_t* length) {
  if (buffer) *buffer = nullptr;
  if (length) *length = 0;
  return 0;
}

const Export version_entries[] = {
    {"GetFileVersionInfoSizeA", reinterpret_cast<Proc>(&get_file_version_info_size)},
    {"GetFileVersionInfoA", reinterpret_cast<Proc>(&get_file_version_info)},
    {"VerQueryValueA", reinterpret_cast<Proc>(&ver_query_value)},
};

// No older build is given, so these entries answer whenever the module is present.
const ExportTable version_table = {"version.dll", version_entries, std::size(version_entries)};

} // namespace

const ExportTable& version_exports() { return version_table; }

} // namespace platform::file_version

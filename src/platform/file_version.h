#pragma once
// The built-in "version.dll": the version-block calls a program uses to read
// its own product version. No file here carries a version block, so every
// file answers that it has none.
#include <cstdint>

#include "platform/exports.h"

namespace platform::file_version {

enum : std::uint32_t { error_resource_type_not_found = 1813 };

// "GetFileVersionInfoSizeA": the size of the file's version block; 0 without
// one (last error 2 for a missing file, else 1813). *handle becomes 0.
using GetFileVersionInfoSizeProc = std::uint32_t (*)(const char* path, std::uint32_t* handle);
// "GetFileVersionInfoA": copies the version block; 0 without one.
using GetFileVersionInfoProc = int (*)(const char* path, std::uint32_t handle,
                                       std::uint32_t length, void* data);
// "VerQueryValueA": a value of a version block; 0 when it is not there.
using VerQueryValueProc = int (*)(const void* block, const char* sub_block, void** buffer,
                                  std::uint32_t* length);

const ExportTable& version_exports();

} // namespace platform::file_version

#pragma once
// Programs of this build that tests run, found from the running test's own
// folder: no build path is compiled into a test, so its object is the same
// wherever the checkout lies.
#include <filesystem>
#include <string>

#include "platform/process.h"

namespace testsupport {

// relative: the program's path from the test executable's folder.
inline std::string built_program(const std::string& relative) {
  const std::filesystem::path self(platform::process::executable_path());
  return (self.parent_path() / relative).lexically_normal().string();
}

} // namespace testsupport

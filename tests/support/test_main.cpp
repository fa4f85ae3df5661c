#include <gtest/gtest.h>

#include "platform/backend.h"
#include "platform/registry.h"
#include "support/TempDir.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  platform::set_backend(platform::Backend::headless);
  // Before anything logs or asks for the temporary folder.
  testsupport::ProcessFiles files;
  // Never the user's registry or instance locks: processes side by side would
  // see each other's.
  if (!std::getenv("GORVATH_REGISTRY"))
    ::setenv("GORVATH_REGISTRY", (files.folder() + "/registry").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", files.folder().c_str(), 1);
  ::testing::InitGoogleTest(&argc, argv);
  int result = RUN_ALL_TESTS();
  // Written now, so that exit has nothing left to write.
  platform::registry::flush_if_changed();
  if (result == 0)
    files.remove();
  else
    std::fprintf(stderr, "this process's log and temporary files stay in %s\n",
                 files.folder().c_str());
  return result;
}

#include <gtest/gtest.h>

#include "platform/backend.h"
#include "support/TempDir.h"

#include <cstdio>

int main(int argc, char** argv) {
  platform::set_backend(platform::Backend::headless);
  // Before anything logs or asks for the temporary folder.
  testsupport::ProcessFiles files;
  ::testing::InitGoogleTest(&argc, argv);
  int result = RUN_ALL_TESTS();
  if (result == 0)
    files.remove();
  else
    std::fprintf(stderr, "this process's log and temporary files stay in %s\n",
                 files.folder().c_str());
  return result;
}

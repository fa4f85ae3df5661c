#include <gtest/gtest.h>

#include "platform/backend.h"
#include "platform/process.h"
#include "platform/registry.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

int main(int argc, char** argv) {
  platform::set_backend(platform::Backend::headless);
  // Each test process keeps a registry of its own, never the user's.
  std::string registry;
  if (!std::getenv("GORVATH_REGISTRY")) {
    registry = platform::process::temp_directory() + "gorvath-test-registry-" +
               std::to_string(::getpid());
    ::setenv("GORVATH_REGISTRY", registry.c_str(), 1);
  }
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  if (!registry.empty()) {
    // Written now, so that exit has nothing left to write.
    platform::registry::flush_if_changed();
    std::remove(registry.c_str());
  }
  return result;
}

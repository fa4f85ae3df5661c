#include <gtest/gtest.h>

#include "platform/backend.h"

int main(int argc, char** argv) {
  platform::set_backend(platform::Backend::headless);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

// The program's own environment variables: each one it reads is one a
// maintainer can look up.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/environment.h"

namespace {

TEST(Environment, EveryVariableTheProgramReadsIsListedInTheReadme) {
  std::ifstream in(PROJECT_README);
  ASSERT_TRUE(in) << PROJECT_README;
  std::stringstream text;
  text << in.rdbuf();
  const std::string readme = text.str();
  for (const platform::environment::Entry* e = platform::environment::begin();
       e != platform::environment::end(); ++e) {
    const std::string listed = std::string("`") + e->name + "`";
    if (e->test_only)
      EXPECT_NE(readme.find("| " + listed + " |"), std::string::npos)
          << e->name << " is missing from the README's table of test controls";
    else
      EXPECT_NE(readme.find(listed), std::string::npos) << e->name << " is missing from the README";
  }
}

} // namespace

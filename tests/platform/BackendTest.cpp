/*
 * Checks how the platform backend is chosen, either by name or from GORVATH_PLATFORM at start-up,
 * and that the time service answers through the chosen driver. The fixture saves the variable
 * before each test. Afterwards it restores the variable and switches back to headless, so each
 * test may change both freely. The time service is probed by setting the headless virtual clock
 * and reading the performance counter back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/backend.h"
#include "platform/driver.h"
#include "platform/headless/clock_control.h"
#include "platform/time.h"

namespace {

// Restores GORVATH_PLATFORM and the headless choice every test runs with.
class BackendChoice : public ::testing::Test {
protected:
  void SetUp() override {
    // getenv gives null for an unset variable, so saved_ stays empty and TearDown then unsets the
    // variable instead of setting an empty value.
    if (const char* env = std::getenv("GORVATH_PLATFORM")) saved_ = env;
  }
  void TearDown() override {
    if (saved_)
      setenv("GORVATH_PLATFORM", saved_->c_str(), 1);
    else
      unsetenv("GORVATH_PLATFORM");
    platform::set_backend(platform::Backend::headless);
  }

  // Whether the time service answers from the virtual clock.
  static bool reads_virtual_clock() {
    // A distinctive value: only a driver that reads the virtual clock returns it exactly from the
    // performance counter.
    const std::int64_t mark = 42'000'000'000'123;
    platform::headless::set_virtual_clock_ns(mark);
    return platform::time::performance_counter() == mark;
  }

private:
  std::optional<std::string> saved_;
};

TEST_F(BackendChoice, ANameChoosesItsDriverAndTheServicesAnswerThroughIt) {
  // The list goes from sdl to headless and back twice, so each switch is checked in both
  // directions and not only from the starting state.
  const struct {
    const char* name;
    bool virtual_clock;
  } cases[] = {{"sdl", false}, {"headless", true}, {"sdl", false}, {"headless", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    ASSERT_TRUE(platform::set_backend_by_name(c.name, &error)) << error;
    EXPECT_STREQ(platform::current_driver().name, c.name);
    EXPECT_EQ(reads_virtual_clock(), c.virtual_clock);
  }
}

TEST_F(BackendChoice, GorvathPlatformChoosesAtStartUpWithSdlByDefault) {
  const struct {
    const char* env; // null: unset
    const char* chosen;
  } cases[] = {{"headless", "headless"}, {"sdl", "sdl"}, {"", "sdl"}, {nullptr, "sdl"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.env ? c.env : "(unset)");
    platform::set_backend(platform::Backend::headless);
    if (c.env)
      setenv("GORVATH_PLATFORM", c.env, 1);
    else
      unsetenv("GORVATH_PLATFORM");
    EXPECT_STREQ(platform::choose_driver_from_environment().name, c.chosen);
    EXPECT_STREQ(platform::current_driver().name, c.chosen);
  }
}

TEST_F(BackendChoice, AnUnknownNameIsRefusedWithTheAcceptedNames) {
  ASSERT_TRUE(platform::set_backend_by_name("sdl"));
  // Matching is exact: another case, a suffix, a leading space and the empty name are all refused,
  // and each refusal leaves sdl current.
  for (const std::string name : {"dummy", "Headless", "sdl2", " sdl", ""}) {
    SCOPED_TRACE(name);
    std::string error;
    EXPECT_FALSE(platform::set_backend_by_name(name, &error));
    EXPECT_EQ(error, "unknown platform backend \"" + name + "\" (accepted: headless, sdl)");
    EXPECT_STREQ(platform::current_driver().name, "sdl");
  }
}

using BackendChoiceDeathTest = BackendChoice;

TEST_F(BackendChoiceDeathTest, AnUnknownGorvathPlatformEndsStartUpNamingTheAcceptedValues) {
  setenv("GORVATH_PLATFORM", "dummy", 1);
  // The pattern is a regular expression, so the message's parentheses are escaped; the call runs
  // in a child that must exit with EXIT_FAILURE.
  EXPECT_EXIT(platform::choose_driver_from_environment(), ::testing::ExitedWithCode(EXIT_FAILURE),
              "GORVATH_PLATFORM: unknown platform backend \"dummy\" \\(accepted: headless, sdl\\)");
}

} // namespace

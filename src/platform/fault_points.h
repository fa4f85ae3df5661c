#pragma once
// Where a platform call asks whether a test made it fail (tests arm the faults
// through platform/headless/faults.h). Internal to the platform.
#include <cstdint>
#include <string>

namespace platform::faults {

// Counts one call of the operation; returns the code to fail with, or 0.
std::uint32_t take(const char* operation);
std::uint32_t take(const char* operation, const std::string& path);
// Whether any fault is armed at all, before building operation names.
bool armed();

} // namespace platform::faults

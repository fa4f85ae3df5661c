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
// Whether a read of `count` bytes from the offset of the file (its full
// path) takes in a bad spot.
bool bad_spot(const std::string& path, std::int64_t offset, std::uint32_t count);

} // namespace platform::faults

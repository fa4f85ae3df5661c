/*
 * Hands out 16-byte ids from an installed function when one is set, and from std::random_device
 * otherwise.
 */
#include "Core/GuidSource.h"

#include <random>
#include <utility>

namespace vorsk::zv::core {

namespace {

GuidSource& installed() {
  // A function-local static exists on its first call, whatever order static objects start in.
  static GuidSource source;
  return source;
}

} // namespace

Guid random_guid() {
  std::random_device device;
  Guid guid{};
  for (std::size_t i = 0; i < guid.size(); i += 4) {
    // Each random word fills four bytes, lowest byte first: 0x0A0B0C0D gives 0D 0C 0B 0A.
    std::uint32_t word = device();
    for (std::size_t b = 0; b < 4; ++b) guid[i + b] = static_cast<std::uint8_t>(word >> (8 * b));
  }
  return guid;
}

Guid new_guid() {
  const GuidSource& source = installed();
  // An empty std::function tests false, which is how installing an empty source brings back the
  // random default.
  return source ? source() : random_guid();
}

GuidSource set_guid_source(GuidSource source) {
  return std::exchange(installed(), std::move(source));
}

} // namespace vorsk::zv::core

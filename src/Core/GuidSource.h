#pragma once
// Where new campaign-player ids come from: 16 random bytes by default;
// tests put in a fixed source.
#include <array>
#include <cstdint>
#include <functional>

namespace vorsk::zv::core {

using Guid = std::array<std::uint8_t, 16>;
using GuidSource = std::function<Guid()>;

Guid new_guid();
// 16 bytes from the system's random source, whatever source is installed.
Guid random_guid();
// Installs a source (an empty one goes back to the random default) and
// returns the one installed before.
GuidSource set_guid_source(GuidSource source);

} // namespace vorsk::zv::core

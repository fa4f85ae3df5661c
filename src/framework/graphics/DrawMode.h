#pragma once

#include <cstdint>

namespace Kit {

enum class DrawMode : int32_t {
  Normal = 0,   // source over destination, alpha-blended
  Additive = 1, // source scaled by its alpha, added with saturation
};

} // namespace Kit

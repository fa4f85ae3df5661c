#pragma once
// The play field's random draws, all from the platform's 15-bit generator so
// that a seeded run shows the same stars.
#include "platform/crt.h"

namespace vorsk::zv::gui {

// lo + rand() × (hi − lo) / 32767.
inline float uniform(float lo, float hi) {
  return lo + static_cast<float>(platform::crt::rand()) * (hi - lo) / 32767.0f;
}

// An angle in [0, 2π]: rand() × (2π / 32767).
inline float random_direction() {
  return static_cast<float>(platform::crt::rand()) * (6.2831855f / 32767.0f);
}

} // namespace vorsk::zv::gui

#pragma once
// Which backend serves the platform: headless for tests and CI, SDL for a real window.

namespace platform {

enum class Backend { headless, sdl };

// Chosen once from GORVATH_PLATFORM ("headless" selects the headless backend).
Backend backend();
bool is_headless();

// Tests may force a backend before first use.
void set_backend(Backend b);

} // namespace platform

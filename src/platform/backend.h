#pragma once
// Which backend serves the platform: headless for tests and CI, SDL for a real
// window. Chosen once at start-up; nothing above the platform asks which runs.
#include <string>

namespace platform {

enum class Backend { headless, sdl };

// Chooses the backend before the first platform call.
void set_backend(Backend b);

// Chooses the backend by its name ("headless", "sdl"). An unknown name keeps
// the current choice and answers false, with a message naming the accepted
// values in *error.
bool set_backend_by_name(const std::string& name, std::string* error = nullptr);

} // namespace platform

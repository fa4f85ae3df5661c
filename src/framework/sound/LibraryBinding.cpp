/*
 * Shows a library failure in an error box and ends the process with exit status 1.
 */
#include "framework/sound/LibraryBinding.h"

#include <cstdlib>

#include "platform/window.h"

namespace Kit {

void FatalLibraryError(const std::string& text) {
  platform::window::message_box(nullptr, text.c_str(), "Error",
                                platform::window::mb_ok | platform::window::mb_iconerror);
  std::exit(1);
}

} // namespace Kit

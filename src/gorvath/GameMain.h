#pragma once
// The program's body, shared by `gorvath` and test programs built on the same
// start-up: from the folder that holds the executable (data/, config/ and
// saves/ sit beside it), the application `make` returns is initialised, given
// its icon and caption, run and let go.
#include <functional>
#include <memory>

#include "gui/GameApp.h"

namespace vorsk::zv {

// The status to exit with: 0, or 255 when the application raised.
int run_game(const std::function<std::unique_ptr<GameApp>()>& make);

} // namespace vorsk::zv

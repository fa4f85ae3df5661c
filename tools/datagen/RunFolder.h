#pragma once
// The run folder <build>/game/: data/ is generated into a staging folder and
// swapped in whole, so an interrupted or failed run leaves the previous set;
// config/Zelvar.cfg.xml is copied only when absent, so a player's settings
// survive a rebuild.
#include <string>

namespace datagen {

struct RunOptions {
  std::string game_folder;   // receives data/ and config/
  std::string only_step;     // empty: every step (a test may run one)
};

// Runs every step; throws std::runtime_error with the cause on any failure,
// after removing the staging folder.
void generate(const RunOptions& options);

} // namespace datagen

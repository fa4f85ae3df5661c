#pragma once
// Registers the factories of the game data's persistent classes. Idempotent;
// the readers of profiles and results call it, the program calls it at start.
namespace vorsk::zv::core {

void register_core_classes();

} // namespace vorsk::zv::core

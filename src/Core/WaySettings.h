#pragma once
// The per-way tuning of a sub-level as the level files give it: the logic's
// own record, which the play screen's game creator scales and hands over.
#include "logic/WaySettings.h"

namespace vorsk::zv::core {

using SpeedRecord = logic::SpeedRecord;
using WaySettings = logic::WaySettings;

} // namespace vorsk::zv::core

/*
 * Creates the factories of profiles, campaign players and score results, so their objects can be
 * read back from streams by type.
 */
#include "Core/CoreClasses.h"

#include "Core/CampaignPlayer.h"
#include "Core/LevelResult.h"
#include "Core/Profile.h"
#include "vorsk/Factory.h"

namespace vorsk::zv::core {

void register_core_classes() {
  factory_of<Profile>();
  factory_of<CampaignPlayer>();
  factory_of<ScoreLevelResult>();
}

} // namespace vorsk::zv::core

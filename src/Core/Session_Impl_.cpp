/*
 * Builds a session's state, checks the level catalogue's ids while building it, and makes a
 * profile current on login. Because the check throws on a broken catalogue, construction does not
 * finish with ids missing or repeated. Login records the last name in the config store and gives a
 * new campaign player to a profile that lacks one.
 */
#include "Core/Session_Impl_.h"

#include <set>

#include "Core/CampaignPlayer.h"
#include "Core/CoreConfig.h"
#include "vorsk/Failure.h"
#include "vorsk/Log.h"
#include "vorsk/app/ConfigStore.h"

namespace vorsk::zv::core {

namespace {

LogChannel& session_log() {
  static LogChannel channel("Core.Session_Impl_", log_flag_info);
  return channel;
}

} // namespace

// Members are built in declaration order, so the catalogue and the results file are read before
// check_levels_invariant runs, and a throw from the check ends the construction. Each best-results
// table keeps at most 10 entries.
Session_Impl_::Session_Impl_(Session* owner_, Profiles* profiles_)
    : owner(owner_), profiles(profiles_), levels(levels_dir()), results(results_path(), 10) {
  check_levels_invariant(levels);
}

Session_Impl_::~Session_Impl_() = default;

void Session_Impl_::login(const boost::shared_ptr<Profile>& new_profile) {
  profile = new_profile;
  // An empty profile logs out and leaves the stored last name as it was.
  if (!profile) return;
  app::ConfigStore::instance().set<std::string>("profiles/@last_logged", profile->name());
  if (profile->has_campaign_player()) return;
  boost::shared_ptr<CampaignPlayer> player(new CampaignPlayer);
  // The id names the player's autosave file: make it now, so that it is in
  // the file written below rather than made again after a crash.
  player->id();
  profile->set_campaign_player(player);
  // The profiles are saved only when a player was made here; without a profiles list, the new
  // player exists in memory alone.
  if (profiles) profiles->try_save();
}

void Session_Impl_::check_levels_invariant(const Levels& levels) {
  session_log().entry() << "Levels invariant check begin" << std::endl;
  session_log().entry() << "Whether to check up all levels have guids" << std::endl;
  for (unsigned i = 0; i < levels.size(); ++i) {
    const LevelDescriptor& level = levels.get(i);
    // Example: level 2 with no id and one sub-level without an id gives "Found 2 error(s) during
    // loading level: 2"; the index is named because the level's own id is empty.
    unsigned errors = level.id().empty() ? 1 : 0;
    for (unsigned s = 0; s < level.sub_level_count(); ++s)
      errors += level.get(s).id().empty() ? 1 : 0;
    if (errors > 0)
      throw_runtime_error(VORSK_HERE("vorsk::zv::core::Session_Impl_::check_levels_invariant"),
                          "Found " + std::to_string(errors) + " error(s) during loading level: " +
                              (level.id().empty() ? std::to_string(i) : level.id()));
  }

  session_log().entry() << "Whether to check up guids of levels and sub-levels are unique"
                        << std::endl;
  // This pass runs after the first one, so no empty id reaches the set. Levels and sub-levels
  // share one set, so a sub-level that reuses its level's id also throws.
  std::set<std::string> ids;
  auto insert = [&](const std::string& id) {
    if (!ids.insert(id).second)
      throw_runtime_error(VORSK_HERE("vorsk::zv::core::Session_Impl_::check_levels_invariant"),
                          "Guid " + id + " duplicated");
  };
  for (unsigned i = 0; i < levels.size(); ++i) {
    const LevelDescriptor& level = levels.get(i);
    insert(level.id());
    for (unsigned s = 0; s < level.sub_level_count(); ++s) insert(level.get(s).id());
  }
  session_log().entry() << "Levels invariant check end" << std::endl;
}

SingleSession_Impl_::~SingleSession_Impl_() = default;

} // namespace vorsk::zv::core

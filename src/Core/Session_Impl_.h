#pragma once
// What a session holds. Built in this order: catalogue, results, statistics,
// then the catalogue is checked.
#include <map>
#include <string>

#include <boost/shared_ptr.hpp>

#include "Core/Levels.h"
#include "Core/Profiles.h"
#include "Core/ResultsManager.h"
#include "Core/SubLevelStatistics.h"

namespace vorsk::zv::core {

class Session;

class Session_Impl_ {
public:
  Session_Impl_(Session* owner, Profiles* profiles);
  virtual ~Session_Impl_();

  void login(const boost::shared_ptr<Profile>& profile);

  // Every level and sub-level has an id, and no id is used twice.
  static void check_levels_invariant(const Levels& levels);

  Session* owner;
  Profiles* profiles;
  boost::shared_ptr<Profile> profile;
  Levels levels;
  ResultsManager results;
  std::map<std::string, SubLevelStatistics> sub_level_statistics;
  SubLevelStatistics statistics;
  float play_time = 0;
  // Autosave files held for the run, with why.
  std::map<std::string, std::string> held_autosaves;
};

class SingleSession_Impl_ : public Session_Impl_ {
public:
  using Session_Impl_::Session_Impl_;
  ~SingleSession_Impl_() override;
};

} // namespace vorsk::zv::core

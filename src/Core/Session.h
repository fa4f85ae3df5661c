#pragma once
// The game data of one run of the menus: the level catalogue, the best
// results, the session's statistics, the play time and the logged-in player.
#include <map>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "Core/Levels.h"
#include "Core/Profile.h"
#include "Core/Profiles.h"
#include "Core/ResultsManager.h"
#include "Core/SubLevelStatistics.h"

namespace vorsk::zv::core {

class Session_Impl_;

class Session {
public:
  virtual ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  Profiles* profiles() const;

  // Makes the profile current (an empty one logs out), gives it a campaign
  // player when it has none, and starts the play time again.
  void login(const boost::shared_ptr<Profile>& profile);
  // The play time stays.
  void logout();
  bool is_logged_in() const;
  boost::shared_ptr<Profile> profile() const;
  // The name stored as the last one logged in; empty when none.
  std::string last_logged_name() const;

  // Returns the new total.
  float add_play_time(float dt);
  float play_time() const;

  Levels& levels();
  LevelDescriptor& level_descriptor(unsigned index);

  // Places the entry in the game-wide table (and saves it); its 1-based place.
  int add_game_result(const ResultEntry& entry);
  std::vector<ResultEntry> game_results(std::size_t n) const;
  // Empties every best-results table and saves the file.
  void clear_results();
  const ResultsManager& results() const;
  ResultsManager& results();

  SubLevelStatistics& statistics();
  SubLevelStatistics& sub_level_statistics(const std::string& key);
  void write_statistics(io::OStream& out) const;
  void read_statistics(io::IStream& in);

  // The current player's autosave file of the current game mode. Without a
  // logged-in player there is none. A held file is not removed.
  bool has_autosave() const;
  void remove_autosave();
  std::string autosave_path() const;
  // Holds the current autosave file for the rest of the run: what it holds
  // could not be read, so nothing may write over it or remove it.
  void hold_autosave(const std::string& why);
  // Why the current autosave file is held; empty when it is not.
  std::string autosave_held() const;

  Session_Impl_& impl() { return *impl_; }

protected:
  explicit Session(Session_Impl_* impl) : impl_(impl) {}

private:
  Session_Impl_* impl_;
};

// The single-player session, the only kind there is.
class SingleSession : public Session {
public:
  explicit SingleSession(Profiles* profiles);
  ~SingleSession() override;
};

// Fills the game-wide best results with the skin's default entries
// "menu/best-results/default/player1", "...player2", ... while they have a score.
void load_default_best_results(Session& session);

// The key of the game-wide best-results table.
extern const char* const game_results_key;

} // namespace vorsk::zv::core

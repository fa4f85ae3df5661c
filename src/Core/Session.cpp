/*
 * Passes the session's calls on to its Session_Impl_, which the session owns and deletes.
 * Game-wide best results go into one ResultsManager table under game_results_key. Statistics are
 * streamed as a version byte, the session record and then the keyed sub-level records. Autosaves
 * are files named by the logged-in player's campaign id, and a path recorded as held cannot be
 * removed for the rest of the run.
 */
#include "Core/Session.h"

#include "Core/CampaignPlayer.h"
#include "Core/CoreConfig.h"
#include "Core/Session_Impl_.h"
#include "vorsk/FileSystem.h"
#include "vorsk/Log.h"
#include "vorsk/SkinLookup.h"
#include "vorsk/Stream.h"
#include "vorsk/app/ConfigStore.h"

namespace vorsk::zv::core {

const char* const game_results_key = "A7CCE641-3829-4cbb-B7FA-0FEA98260907";

namespace {

LogChannel& session_warning() {
  static LogChannel channel("Core.Session_Impl_", log_flag_warning);
  return channel;
}

} // namespace

// Deleting through the base pointer is enough because Session_Impl_ declares its destructor
// virtual.
Session::~Session() { delete impl_; }

// The session stores this pointer but does not delete it.
Profiles* Session::profiles() const { return impl_->profiles; }

void Session::login(const boost::shared_ptr<Profile>& profile) {
  impl_->login(profile);
  // Play time resets on every login, including an empty one, while logout() keeps it.
  impl_->play_time = 0;
}

void Session::logout() { impl_->profile.reset(); }
bool Session::is_logged_in() const { return static_cast<bool>(impl_->profile); }
boost::shared_ptr<Profile> Session::profile() const { return impl_->profile; }

std::string Session::last_logged_name() const {
  // The name is written by Session_Impl_::login, and logging out does not clear it.
  return app::ConfigStore::instance().get<std::string>("profiles/@last_logged", std::string());
}

float Session::add_play_time(float dt) { return impl_->play_time += dt; }
float Session::play_time() const { return impl_->play_time; }

Levels& Session::levels() { return impl_->levels; }
LevelDescriptor& Session::level_descriptor(unsigned index) { return impl_->levels.get(index); }

int Session::add_game_result(const ResultEntry& entry) {
  // The results file is saved each time; a held file keeps the change only in memory.
  return impl_->results.add(game_results_key, entry);
}

std::vector<ResultEntry> Session::game_results(std::size_t n) const {
  return impl_->results.results(game_results_key, n);
}

const ResultsManager& Session::results() const { return impl_->results; }
ResultsManager& Session::results() { return impl_->results; }

void Session::clear_results() {
  impl_->results.clear();
  // A held file refuses the save, so the cleared tables then last only for this run.
  impl_->results.save();
}

SubLevelStatistics& Session::statistics() { return impl_->statistics; }

SubLevelStatistics& Session::sub_level_statistics(const std::string& key) {
  // An unknown key creates an empty record, which write_statistics then writes too.
  return impl_->sub_level_statistics[key];
}

void Session::write_statistics(io::OStream& out) const {
  const std::uint8_t version = 0;
  out.write_byte(version);
  impl_->statistics.write(out);
  const std::int32_t count = static_cast<std::int32_t>(impl_->sub_level_statistics.size());
  out.write_int32(count);
  // Records are written in key order, as the map holds them.
  for (const auto& [key, record] : impl_->sub_level_statistics) {
    io::write_string(out, key);
    record.write(out);
  }
}

void Session::read_statistics(io::IStream& in) {
  std::uint8_t version = 0;
  // The version is read only to step past it.
  io::read_byte(in, version);
  impl_->statistics.read(in);
  // The map is emptied first, so a failed read leaves only the records read before the failure.
  // Example: a count of 3 with the stream failing inside the second record keeps the first record
  // alone.
  impl_->sub_level_statistics.clear();
  std::int32_t count = 0;
  io::read_int32(in, count);
  for (std::int32_t i = 0; i < count && in.good(); ++i) {
    std::string key;
    io::read_string(in, key);
    SubLevelStatistics record;
    record.read(in);
    if (!in.good()) break;
    impl_->sub_level_statistics[key] = record;
  }
}

std::string Session::autosave_path() const {
  // The path is empty without a logged-in profile or when the profile has no campaign player; the
  // other autosave calls treat an empty path as no autosave.
  boost::shared_ptr<CampaignPlayer> player =
      impl_->profile ? impl_->profile->campaign_player() : boost::shared_ptr<CampaignPlayer>();
  if (!player) return std::string();
  return autosave_dir() + "/" + player->id();
}

bool Session::has_autosave() const {
  const std::string path = autosave_path();
  if (path.empty()) {
    session_warning().entry() << "No autosave without a logged-in player" << std::endl;
    return false;
  }
  return file_exists(path);
}

void Session::remove_autosave() {
  const std::string path = autosave_path();
  if (path.empty()) {
    session_warning().entry() << "No autosave to remove without a logged-in player" << std::endl;
    return;
  }
  // A held file stays on disk, whatever state it is in.
  if (!autosave_held().empty()) {
    session_warning().entry() << "The autosave " << path << " is held and stays" << std::endl;
    return;
  }
  if (file_exists(path)) delete_file(path);
}

void Session::hold_autosave(const std::string& why) {
  const std::string path = autosave_path();
  // An empty reason, or no player, records nothing; a second call for the same path replaces the
  // reason.
  if (!path.empty() && !why.empty()) impl_->held_autosaves[path] = why;
}

std::string Session::autosave_held() const {
  // With no player the path is empty, and hold_autosave never records an empty path, so the answer
  // is empty.
  const auto held = impl_->held_autosaves.find(autosave_path());
  return held != impl_->held_autosaves.end() ? held->second : std::string();
}

// The implementation only keeps its owner's address while the owner is built.
SingleSession::SingleSession(Profiles* profiles)
    : Session(new SingleSession_Impl_(this, profiles)) {}

SingleSession::~SingleSession() = default;

void load_default_best_results(Session& session) {
  const SkinLookup& skin = SkinLookup::instance();
  // The loop counts up from 1 and stops at the first section without a score, so a gap ends the
  // list. Each entry goes through add_game_result, so the file is saved once per entry and the
  // table is trimmed to its capacity; three sections give three saves.
  for (unsigned n = 1;; ++n) {
    const std::string section = "menu/best-results/default/player" + std::to_string(n);
    if (!skin.has_attribute(section, "score")) break;
    boost::shared_ptr<LevelResultI> result(
        new ScoreLevelResult(skin.int_attribute(section, "score"), GameStage()));
    session.add_game_result(ResultEntry(skin.text(section), result));
  }
}

} // namespace vorsk::zv::core

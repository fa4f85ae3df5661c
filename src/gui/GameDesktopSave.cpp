// The running-game save: the stream header, a version byte, the stage, the
// logic's game and the medal row.
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>

#include "Core/CampaignPlayer.h"
#include "Core/LevelDescriptor.h"
#include "Core/Levels.h"
#include "Core/Profile.h"
#include "Core/Session.h"
#include "Core/SubLevelDescriptor.h"
#include "Core/SubLevelSettings.h"
#include "gui/GameDesktop.h"
#include "gui/GameDesktop_Impl_.h"
#include "gui/SimpleGameCreator.h"
#include "gui/TellPlayer.h"
#include "logic/GameAction.h"
#include "logic/GameBuilder.h"
#include "logic/Medals.h"
#include "vorsk/DamagedCopy.h"
#include "vorsk/FStream.h"
#include "vorsk/FileSystem.h"
#include "vorsk/Log.h"

namespace vorsk::zv::gui {

namespace {

constexpr std::uint8_t save_version = 2;

boost::shared_ptr<core::CampaignPlayer> player_of(core::Session* session) {
  boost::shared_ptr<core::Profile> profile = session ? session->profile() : nullptr;
  return profile ? profile->campaign_player() : nullptr;
}

void refuse(bool bad, const char* why) {
  if (bad) throw std::runtime_error(why);
}

// Reads the version byte and the stage; a stage the catalogue does not hold
// is refused here rather than by the first lookup after loading.
std::uint8_t read_head(io::IStream& in, core::Session& session, core::GameStage& stage) {
  std::uint8_t version = 0;
  io::read_byte(in, version);
  refuse(!in.good(), "the file ends before its version");
  refuse(version > save_version, "the file is of a later version");
  core::Levels& levels = session.levels();
  if (version == 0) {
    std::string name;
    io::read_string(in, name);
    refuse(!in.good(), "the file ends in the stage name");
    core::SubLevelDescriptor& sub_level = levels.sub_level_descriptor(name);
    core::LevelDescriptor& level = levels.level_descriptor(sub_level);
    stage.set(static_cast<std::int32_t>(levels.index_of(level)),
              static_cast<std::int32_t>(level.index_of(sub_level)));
  } else {
    stage.read(in);
    refuse(!in.good(), "the file ends in the stage");
  }
  refuse(stage.level() < 0 || static_cast<unsigned>(stage.level()) >= levels.size(),
         "the stage names no level of the catalogue");
  const core::LevelDescriptor& level = levels.get(static_cast<unsigned>(stage.level()));
  refuse(stage.sub_level() < 0 ||
             static_cast<unsigned>(stage.sub_level()) >= level.sub_level_count(),
         "the stage names no sub-level of its level");
  return version;
}

// The whole file read into a game of its own, so a damaged save is found
// before the running game is touched.
void check_save(const std::string& path, core::Session& session) {
  // Made before the stream: the stream's table still holds the loaded
  // objects, which leave their game when the stream lets them go.
  logic::Game scratch;
  scratch.set_obj_added_callback([](boost::weak_ptr<logic::Obj>) {});
  scratch.set_obj_changed_callback([](logic::Obj*) {});
  scratch.set_obj_removed_callback([](boost::weak_ptr<logic::Obj>) {});
  scratch.set_game_action_callback([](boost::shared_ptr<logic::GameAction>) {});
  scratch.set_aim_point_callback([] { return math::Point2<float>(0, 0); });
  io::IFStream in(path, std::ios_base::in, io::Stream::default_exceptions);
  core::GameStage stage;
  const std::uint8_t version = read_head(in, session, stage);
  // Wired as the real load will be, so that the check speaks only of
  // settings the game will really lack.
  logic::GameBuilder builder(&scratch);
  set_way_settings(builder, session.levels()
                                .get(static_cast<unsigned>(stage.level()))
                                .get(static_cast<unsigned>(stage.sub_level()))
                                .settings());
  scratch.load(in);
  refuse(!in.good(), "the game in it is damaged");
  if (version >= 2) {
    std::uint8_t row_version = 0;
    io::read_byte(in, row_version);
    std::int32_t value = 0;
    for (int i = 0; i < 1 + logic::medal_kind_count * MedalRow::grade_count * 3; ++i)
      io::read_int32(in, value);
    refuse(!in.good(), "the file ends in the medal row");
  }
}

} // namespace

std::string GameDesktop::Impl_::save_path() const {
  return session != nullptr ? session->autosave_path() : std::string();
}

void GameDesktop::Impl_::save_game() {
  const boost::shared_ptr<core::CampaignPlayer> player = player_of(session);
  const std::string path = save_path();
  if (!player || path.empty()) {
    desktop_log().entry() << "No logged-in player to save the game for";
    return;
  }
  const std::string held = session->autosave_held();
  if (!held.empty()) {
    desktop_log().entry() << "The game is not saved over \"" << path << "\", which " << held
                          << std::endl;
    return;
  }
  // The stream writes beside the file and replaces it only once complete.
  io::OFStream out;
  io::open_ofstream_with_dirs(out, path, std::ios_base::out | std::ios_base::trunc,
                              io::Stream::default_exceptions);
  if (!out.is_open()) out.open(path); // raises the failure to open
  out.write_byte(save_version);
  const core::GameStage at = player->stage();
  at.write(out);
  game.save(out);
  medal_row.save(out);
  out.close();
  const int mode = player->mode_index();
  player->autosave_points[mode] = game.points();
  player->autosave_stage[mode] = core::GameStage(at.level() + 1, at.sub_level() + 1);
}

void GameDesktop::Impl_::try_save_game() {
  try {
    save_game();
  } catch (const std::exception& e) {
    desktop_log().entry() << "The running game was not saved: " << e.what() << std::endl;
    tell_save_failure("Saved game", "game", save_path(), e.what());
  }
}

bool GameDesktop::Impl_::load_game(bool* kept_aside) {
  if (kept_aside) *kept_aside = false;
  const std::string path = save_path();
  if (path.empty() || !file_exists(path)) return false;
  // Nothing the player asked for may be lost: a file that cannot be read, or
  // not copied aside, stays as it is for the run.
  const auto hold = [&](const std::string& why) {
    session->hold_autosave(why);
    desktop_log().entry() << "The saved game \"" << path << "\" " << why
                          << " It is left as it is for this run." << std::endl;
    tell_player("The saved game \"" + path + "\" " + why +
                    " It is left untouched, and no game is saved over it in this run.",
                "Saved game");
  };
  const std::string unreadable = hold_if_unreadable(path);
  if (!unreadable.empty()) {
    hold(unreadable);
    return false;
  }
  try {
    check_save(path, *session);
  } catch (const std::exception& e) {
    // The next save would write over the bytes: they go aside first.
    std::string aside;
    const std::string held = hold_unless_kept_aside(path, e.what(), &aside);
    if (!held.empty()) {
      hold(held);
      return false;
    }
    if (kept_aside) *kept_aside = true;
    desktop_log().entry() << "The saved game \"" << path << "\" cannot be loaded (kept as \"" << aside
                          << "\"): " << e.what() << std::endl;
    // The player asked for the saved game and gets something else.
    tell_player("The saved game could not be loaded (" + std::string(e.what()) + "). Its file is kept as \"" +
                    aside + "\".",
                "Saved game");
    return false;
  }

  io::IFStream in(path, std::ios_base::in, io::Stream::default_exceptions);
  renderers.clear();
  bonus_names.clear();
  current_bonus_name.reset();
  core::GameStage at;
  const std::uint8_t version = read_head(in, *session, at);
  player_of(session)->set_stage(at);
  stage.set(at.level() + 1, at.sub_level() + 1);
  logic::GameBuilder builder(&game);
  creator.connect(builder);
  game.load(in);
  if (version >= 2) medal_row.load(in);
  else medal_row.reset();
  // The loaded game waits paused behind its pause screen: the display must
  // show its figures now, not when play resumes.
  refresh_interface();
  if (pause_callback) pause_callback();
  return true;
}

} // namespace vorsk::zv::gui

#pragma once
// The game's application: names the product, owns the player profiles, the
// game's screen system and the music playlist, sets up the skin, cursors and
// volumes, and turns a close request into a confirmation.
#include <memory>
#include <string>

#include "Core/GuidSource.h"
#include "Core/Profiles.h"
#include "vorsk/app/App.h"
#include "vorsk/app/MusicPlaylist.h"

namespace vorsk::zv {

namespace gui {
class ScreenSystem;
} // namespace gui

class GameApp : public app::App {
public:
  GameApp();
  // Saves the statistics, then lets the skin, the playlist, the screen system
  // and the profiles (writing their file) go. A save that fails is logged and
  // told to the player as every failed save of the run is.
  ~GameApp() override;

  void Init() override;
  void GotFocus() override;
  void LostFocus() override;
  // The application's pass, then the playlist's; always true.
  bool RunUntilUpdate() override;

  bool is_finished() override;
  app::ScreenSystem* create_screen_system() override;
  // Asks first: shows the close confirmation, unless it is shown (or about to
  // be) already.
  bool can_close() override;

  void request_quit();
  bool quit_requested() const { return quit_requested_; }

  // Byte 0, then the session's statistics; raises the stream's failure.
  // Writes nothing while the file is held.
  void save_stats();
  // Leaves the statistics as they are when the file is missing or damaged.
  // A file that cannot be read, or a damaged one that cannot be copied aside,
  // is held for the rest of the run, and the player is told.
  void load_stats();

  // Read once the run folder is held (from Init on).
  core::Profiles& profiles() { return *profiles_; }
  gui::ScreenSystem* game_screen_system() const { return screen_system_.get(); }
  app::MusicPlaylist& playlist() { return playlist_; }

private:
  void hold_stats(const std::string& path, const std::string& why);

  bool quit_requested_ = false;
  // Why the statistics file is left as it is for this run; empty when not.
  std::string stats_held_;
  std::unique_ptr<core::Profiles> profiles_;
  // Destroyed after the playlist and before the profiles.
  std::unique_ptr<gui::ScreenSystem> screen_system_;
  // The id source in place before a demo's own, put back at the end.
  core::GuidSource previous_guid_source_;
  bool guid_source_installed_ = false;
  app::MusicPlaylist playlist_;
};

} // namespace vorsk::zv

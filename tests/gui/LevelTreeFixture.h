#pragma once
// The desktop over a level tree in the test's folder: one level of two
// sub-levels (and a second level of one) with a graphics file naming a
// background, frame sprites, sprites, an animated sprite and a portal; way
// and contour files written with the way writer; a skin with the play
// screen's size, a background shift of (14, 10) and the heads-up display; a
// logged-in player. Every game is built by the desktop's own creator.
#include <cstdint>
#include <string>
#include <vector>

#include "DesktopFixture.h"
#include "gui/Interface.h"
#include "logic/WayFile.h"

namespace gui_test {

// The background's pixel at (x, y): every pixel differs.
inline std::uint32_t background_pixel(int x, int y) {
  return 0xFF000000u | (std::uint32_t(x) << 12) | std::uint32_t(y);
}
constexpr int background_width = 40;
constexpr int background_height = 40;
constexpr int shift_x = 14;
constexpr int shift_y = 10;

class LevelTreeFixture : public DesktopFixture {
protected:
  LevelTreeFixture();
  ~LevelTreeFixture() override;

  // The way files' geometry, before the creator scales and moves it.
  static std::vector<logic::WayFile> file_ways(int count);
  static logic::WayFile file_contour();
  void write_ways(const std::string& name, int count);

  // Session and desktop made again over the files as they are now.
  void reopen();
  // Rewrites the tree for whole games, then reopens: 1-1 and 2-1 (the
  // campaign's last) are won with a few shots — one way straight across the
  // field above the platform, chains of one colour, a mission of a few balls;
  // 1-2 is lost — fast chains on a short way reach its end at once.
  void use_play_sub_levels();
  // The play sub-levels with the dialog and menu skins written, and the
  // fixture's own session, desktop and profiles let go (the profiles saved),
  // for an application that reads the files itself.
  void hand_files_to_an_application();
  // The winnable way's height on the play field, where a shot from the
  // platform meets its chain.
  static constexpr int play_way_y = 210;
  core::CampaignPlayer& player();
  gui::Interface& hud() { return desktop->interface(); }
  std::string save_path() const;

private:
  void write_level_tree();
  void write_pictures();
  void extend_skin();
};

} // namespace gui_test

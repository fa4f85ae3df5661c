#pragma once
// The generated data set played on the real game desktop, headless: an
// application started in a run folder that holds the set's "data/", the
// skin loaded as the game loads it, a profile list and a session with one
// logged-in player, the screen system the desktop takes its step and the
// pointer from, and the desktop, whose own creator builds every game from
// the catalogue. The scripted player plays through the desktop's input.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Core/GameStage.h"
#include "logic/GameAction.h"
#include "vorsk/math/Point2.h"

namespace Kit {
class MemoryImage;
} // namespace Kit

namespace vorsk::zv::core {
class CampaignPlayer;
class Session;
} // namespace vorsk::zv::core

namespace vorsk::zv::logic {
class Game;
} // namespace vorsk::zv::logic

namespace vorsk::zv::gui {
class GameDesktop;
} // namespace vorsk::zv::gui

namespace testsupport {

// What the game reported through its game actions.
struct GameActionCounts {
  std::array<int, vorsk::zv::logic::game_action_type_count> by_type{};
  int of(vorsk::zv::logic::GameActionType type) const { return by_type[static_cast<int>(type)]; }
};

struct PlaythroughResult {
  bool won = false;
  bool finished = false; // the mission completed or failed
  int steps = 0;
  float game_time = 0;
  int shots = 0;
  int aimed_shots = 0;
  int swaps = 0;
  int lives_lost = 0;
  int points = 0;
  GameActionCounts actions;
  // The game and the player at the end, for failure messages.
  std::string state;
};

// Makes run_folder hold the game folder's data set: "data" links to it, or,
// with copy set, is a copy of it (for tests that look for files written
// into it).
void prepare_run_folder(const std::string& run_folder, const std::string& game_folder, bool copy);

class DesktopGame {
public:
  // The play screen's fixed step.
  static constexpr float step_dt = 0.033f;

  struct Options {
    bool three_d = true;
    // A headless audio device, so that sounds are loaded and played.
    bool sound = false;
  };

  // Changes into run_folder (prepared by prepare_run_folder) until destroyed.
  DesktopGame(const std::string& run_folder, Options options);
  ~DesktopGame();
  DesktopGame(const DesktopGame&) = delete;
  DesktopGame& operator=(const DesktopGame&) = delete;

  vorsk::zv::gui::GameDesktop& desktop();
  vorsk::zv::logic::Game& game();
  vorsk::zv::core::Session& session();
  vorsk::zv::core::CampaignPlayer& player();
  void set_3d(bool on);

  // Puts the player at the stage (counted from 0) and starts its game there;
  // the platform's clock, which seeds the game, reads seed. Without carry the
  // campaign's lives, coins and points are not carried into the game.
  void start(vorsk::zv::core::GameStage stage, std::uint32_t seed, bool carry = false);
  // The game the player's stage names now, with the campaign's carry.
  void start_next(std::uint32_t seed);

  // Lets the scripted player play through the desktop's input, one desktop
  // step a frame, until the mission ends or max_steps pass. A lost life
  // restarts the sub-level as the desktop does by itself. Every
  // draw_every steps (0: never) a frame is drawn, so finished renderers go
  // as they do on screen.
  PlaythroughResult play(int max_steps, int draw_every = 15);
  // Steps without a player.
  void run(int steps);

  // The desktop and the heads-up display drawn into an 800 x 600 frame.
  Kit::MemoryImage& draw_frame();
  // The pointer, in the window's client coordinates.
  void move_pointer(vorsk::math::Point2<float> at);

  // Counts of the game actions so far (every action the desktop received).
  const GameActionCounts& actions() const;

  class Impl_;

private:
  std::unique_ptr<Impl_> impl_;
};

// One line on the game: phase, lives, progress, the chains per way.
std::string describe_game(vorsk::zv::logic::Game& game);

} // namespace testsupport

#pragma once
// Games of the catalogue's sub-levels for tests, built as the play screen's
// creator builds them, without a screen: gameplay values through the builder,
// ways and contour read from the data folder, scaled by 0.78125 and moved by
// the background shift; the platform moved by the shift's y only. Scenery is
// not drawn. Also a playthrough loop that lets the scripted player play a
// sub-level to its end as the play screen would run it.
#include <array>
#include <cstdint>
#include <string>

#include <boost/function.hpp>

#include "Core/SubLevelDescriptor.h"
#include "logic/GameAction.h"
#include "logic/GameBuilder.h"
#include "vorsk/math/Point2.h"

namespace testsupport {

// What the game reported through its game actions.
struct GameActionCounts {
  std::array<int, vorsk::zv::logic::game_action_type_count> by_type{};
  int of(vorsk::zv::logic::GameActionType type) const { return by_type[static_cast<int>(type)]; }
};

class CatalogueGameCreator : public vorsk::zv::logic::GameCreator {
public:
  using Point = vorsk::math::Point2<float>;

  // data_folder: the folder the way file names are relative to ("data/");
  // shift: the skin's background shift.
  CatalogueGameCreator(const vorsk::zv::core::SubLevelDescriptor& sub_level,
                       std::string data_folder, Point shift, std::uint32_t seed);

  // Raises std::runtime_error naming the file when a way file does not load.
  void create(vorsk::zv::logic::GameBuilder& builder) override;

  // The mouse position the game asks for when a ball is aimed.
  boost::function<Point()> aim_point;
  GameActionCounts actions;

private:
  const vorsk::zv::core::SubLevelDescriptor& sub_level_;
  std::string data_folder_;
  Point shift_;
  std::uint32_t seed_;
};

struct PlaythroughResult {
  bool won = false;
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

// Starts a game of the sub-level with the seed and lets the scripted player
// play it with the fixed step until the mission completes or fails or
// max_steps pass; a lost life restarts the sub-level as the play screen does.
PlaythroughResult play_sub_level(const vorsk::zv::core::SubLevelDescriptor& sub_level,
                                 const std::string& data_folder, CatalogueGameCreator::Point shift,
                                 std::uint32_t seed, float dt, int max_steps);

// One line on the game: phase, lives, progress, the chains per way.
std::string describe_game(vorsk::zv::logic::Game& game);

} // namespace testsupport

// The scripted player's aim, on games of the campaign's sub-levels: where it
// says the loaded colour completes a group, a shot from there removes balls;
// a colour that matches nothing on the field goes past the chains.
#include <boost/shared_ptr.hpp>

#include "CampaignFixture.h"
#include "logic/Ball.h"
#include "logic/BallKind.h"
#include "logic/Game.h"
#include "logic/Mission.h"
#include "logic/Platform.h"
#include "support/ScriptedPlayer.h"

namespace levelstest {
namespace {

namespace logic = vorsk::zv::logic;

class ScriptedPlayerTest : public CampaignTest {
protected:
  // A game of the sub-level on the desktop, run until the platform holds a
  // ball and chains have rolled onto the field.
  void start(const Entry& e) {
    desktop_game().start(stage_of(e), 1u);
    game_ = &desktop_game().game();
    player_ = std::make_unique<testsupport::ScriptedPlayer>(*game_, step_dt);
    desktop_game().run(150);
    ASSERT_TRUE(game_->platform()->loaded()) << e.name();
  }
  int consumptions() {
    return desktop_game().actions().of(logic::GameActionType::consuming_balls);
  }

  void load_colour(logic::Color c) {
    game_->platform()->loaded()->set_type(
        logic::BallType(static_cast<int>(logic::BallKind::plain), static_cast<int>(c)));
  }

  logic::Game* game_ = nullptr;
  std::unique_ptr<testsupport::ScriptedPlayer> player_;
};

TEST_F(ScriptedPlayerTest, AShotWhereTheLoadedColourCompletesAGroupRemovesIt) {
  for (const Entry& e : sub_levels()) {
    start(e);
    testsupport::ScriptedPlayer::Target target;
    for (logic::Color c : logic::colors_in_play()) {
      load_colour(c);
      target = player_->best_target(static_cast<int>(logic::BallKind::plain), static_cast<int>(c));
      if (target.completes) break;
    }
    ASSERT_TRUE(target.completes) << e.name() << ": no colour completes a group; "
                                  << testsupport::describe_game(*game_);
    const int consumed = consumptions();
    game_->move_platform(target.x);
    game_->fire();
    desktop_game().run(60);
    EXPECT_GT(consumptions(), consumed)
        << e.name() << ": the shot at x " << target.x << " removed nothing";
    EXPECT_GT(game_->mission()->progress(), 0) << e.name();
  }
}

TEST_F(ScriptedPlayerTest, AColourThatMatchesNothingGoesPastTheChains) {
  for (const Entry& e : sub_levels()) {
    start(e);
    // White is in no sub-level's colours, so it matches no ball on the field.
    load_colour(logic::Color::white);
    const testsupport::ScriptedPlayer::Target target =
        player_->best_target(static_cast<int>(logic::BallKind::plain),
                             static_cast<int>(logic::Color::white));
    EXPECT_FALSE(target.hits) << e.name() << ": aimed into a chain at x " << target.x;
    EXPECT_FALSE(target.completes) << e.name();
  }
}

} // namespace
} // namespace levelstest

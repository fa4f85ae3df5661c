// The scripted player's aim, on games of the campaign's sub-levels: where it
// says the loaded colour completes a group, a shot from there removes balls;
// a colour that matches nothing on the field goes past the chains. Its hands
// on a mouse point, fire and swap as a player's would.
#include <string>
#include <vector>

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

// What a player does with a mouse: the pointer rounded to the pixel and kept
// below the heads-up strip, a click of the left button to fire, of the right
// to swap.
TEST(ScriptedPlayerMouse, PointsFiresAndSwapsAsClicks) {
  using testsupport::ScriptedPlayer;
  std::vector<std::string> done;
  ScriptedPlayer::Mouse mouse;
  mouse.move = [&](int x, int y) { done.push_back("move " + std::to_string(x) + " " + std::to_string(y)); };
  mouse.button = [&](ScriptedPlayer::Button b, bool down) {
    done.push_back(std::string(b == ScriptedPlayer::Button::left ? "left" : "right") + (down ? " down" : " up"));
  };
  const ScriptedPlayer::Hands hands = ScriptedPlayer::mouse_hands(mouse, 48);
  const struct {
    float x, y;
    const char* move;
  } points[] = {
      {300.4f, 250.6f, "move 300 251"}, // inside the field
      {120.0f, 0.0f, "move 120 48"},    // a straight shot's point, up in the strip
      {700.0f, 47.4f, "move 700 48"},   // just inside the strip
      {60.0f, 48.0f, "move 60 48"},     // on its edge
  };
  for (const auto& p : points) {
    done.clear();
    hands.point(ScriptedPlayer::Point(p.x, p.y));
    EXPECT_EQ(done, std::vector<std::string>{p.move}) << p.x << " " << p.y;
  }
  done.clear();
  hands.fire();
  hands.swap();
  EXPECT_EQ(done, (std::vector<std::string>{"left down", "left up", "right down", "right up"}));
}

} // namespace
} // namespace levelstest

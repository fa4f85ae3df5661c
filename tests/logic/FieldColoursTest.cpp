// The store keeps the colours seen at the ways' fronts and on the main ways
// from one frame to the next; whatever happens in a game, what it keeps must
// equal a fresh scan whenever the next frame would reuse it.
#include <random>

#include "SubLevelFixture.h"

namespace {

namespace logic = vorsk::zv::logic;
using logic_test::SubLevelFixture;

class FieldColoursTest : public SubLevelFixture {
protected:
  // A player aiming and firing at random, swapping now and then.
  static void random_input(logic::Game& g, std::mt19937& rng) {
    g.move_platform(static_cast<float>(60 + rng() % 680));
    if (rng() % 4 == 0) g.fire();
    if (rng() % 40 == 0) g.change_ball();
  }
};

TEST_F(FieldColoursTest, KeptColoursEqualAFreshScanEveryFrameOfRandomGames) {
  struct Case {
    std::uint32_t seed;
    bool player;
    bool reload; // a save loaded into the running game now and then
  };
  const Case cases[] = {{3, true, false}, {11, true, true}, {29, false, false}, {57, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    logic::Game& g = start_game(c.seed);
    std::mt19937 rng(c.seed);
    std::size_t restarts = 0;
    int kept = 0, frame = 0;
    recorder.clear();
    for (; frame < 2500 && !g.mission()->is_finished(); ++frame) {
      if (c.player) random_input(g, rng);
      logic_test::step(g);
      if (recorder.count(logic::GameActionType::roll_in_finished) > restarts) {
        g.restart();
        ++restarts;
      }
      if (c.reload && frame % 400 == 200) load_into(g, save_of(g));
      if (g.field_colours_kept()) ++kept;
      ASSERT_TRUE(g.field_colours_current()) << "frame " << frame;
    }
    // Most frames change nothing the flags depend on, so the check is not idle.
    EXPECT_GT(kept, frame / 4);
  }
}

TEST_F(FieldColoursTest, ARecolouredBallIsSeenByTheNextFrame) {
  logic::Game& g = start_game(5);
  logic_test::step(g, 30);
  const auto main_ball = [&]() -> logic::Ball* {
    for (const auto& s : g.sequences())
      if (g.is_main_way(s->way()) && !g.is_dropped(s.get()) && !s->empty()) return s->front_ball();
    return nullptr;
  };
  // Every real colour in turn, so at least one change adds or drops a colour.
  for (int colour = logic::first_real_color; colour <= logic::last_real_color; ++colour) {
    logic::Ball* b = main_ball();
    ASSERT_NE(b, nullptr);
    b->set_type(logic::BallType(b->kind(), colour));
    EXPECT_TRUE(g.field_colours_current()) << "colour " << colour;
    logic_test::step(g);
    EXPECT_TRUE(g.field_colours_current()) << "colour " << colour;
  }
}

} // namespace

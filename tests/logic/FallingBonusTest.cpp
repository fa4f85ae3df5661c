// Falling bonuses: flight, walls, loss at the bottom, the catch and the
// effect of each of the fifteen kinds.
#include <functional>
#include <string>
#include <vector>

#include "BonusFixture.h"
#include "logic/BallKind.h"
#include "logic/BonusWord.h"
#include "logic/PowerBalls.h"

namespace logic_test {
namespace {

using logic::BonusKind;

class FallingBonusTest : public BonusFixture {
protected:
  // Clears the recorder after spawning, so a test sees only the events of the steps that follow
  // the drop.
  logic::BonusFall* drop(BonusKind kind, Point at) {
    logic::BonusFall* b = bonuses().spawn_kind(kind, at);
    recorder.clear();
    return b;
  }
  // Counts the medals_stats records whose event equals e; each comparison adds 0 or 1.
  int medal_events(logic::MedalsStatsEvent e) const {
    int n = 0;
    for (const auto& a : recorder.actions_of(logic::GameActionType::medals_stats))
      n += a->record<logic::GameActionMedalsStats>()->event == static_cast<int>(e);
    return n;
  }
};

TEST_F(FallingBonusTest, FlightMovesWithTheOldVelocityThenFallsAndSpins) {
  start_field();
  logic::BonusFall* b = drop(BonusKind::coin, {400, 100});
  b->set_velocity(10, -30);
  b->set_rotation(6.2f);
  // Over half a second, x = 400 + 10 × 0.5 = 405 and y = 100 − 30 × 0.5 = 85, using the old
  // velocity; vy then gains 15 and becomes −15. The spin adds π, and the result wraps below two
  // pi.
  b->update(0.5f);
  EXPECT_FLOAT_EQ(b->position().x, 405);
  EXPECT_FLOAT_EQ(b->position().y, 85);
  EXPECT_FLOAT_EQ(b->vy(), -15);
  EXPECT_NEAR(b->rotation(), 6.2f + 3.14159f - logic::two_pi, 1e-4);
}

TEST_F(FallingBonusTest, WallsTurnOnlyAVelocityIntoThem) {
  start_field();
  struct Case {
    float x, vx, expected_vx;
  };
  // Leftwards at x 0, −50 becomes 40, and at x −3, −10 becomes 8. A velocity pointing away from a
  // wall, or any velocity in mid-field, is kept.
  const Case cases[] = {
      {0, -50, 40},
      {0, 50, 50},
      {-3, -10, 8},
      {field_width - 1, 50, -40},
      {field_width - 1, -50, -50},
      {400, -50, -50},
  };
  for (const Case& c : cases) {
    logic::BonusFall* b = drop(BonusKind::coin, {c.x, 100});
    b->set_velocity(c.vx, 0);
    step(*game, 1, 0);
    EXPECT_FLOAT_EQ(b->vx(), c.expected_vx) << "x " << c.x << " vx " << c.vx;
    // Clears the bonuses between cases, so each drop is the only one on the field.
    bonuses().restart();
  }
}

TEST_F(FallingBonusTest, ABonusBelowTheFieldIsLostBeforeTheCatchTest) {
  start_field();
  // The platform is put at 620, below the field's 600, and the bonus at 616 falls out before it
  // can reach the platform.
  platform().set_position(field_height + 20, 0, field_width);
  drop(BonusKind::slowing, {400, field_height + 16});
  step(*game);
  EXPECT_TRUE(bonuses().falling().empty());
  EXPECT_EQ(recorder.count(logic::GameActionType::catch_bonus), 0u);
  EXPECT_EQ(medal_events(logic::MedalsStatsEvent::bonus_missed), 1);
  EXPECT_FALSE(bonuses().is_slowing_active());

  // A lost acceleration is not counted as missed.
  drop(BonusKind::sequence_acceleration, {400, field_height + 16});
  step(*game);
  EXPECT_TRUE(bonuses().falling().empty());
  // The recorder was cleared by this drop, so the zero counts only the lost acceleration.
  EXPECT_EQ(medal_events(logic::MedalsStatsEvent::bonus_missed), 0);
}

TEST_F(FallingBonusTest, TheCatchTestsTheCentreOnlyAndACaughtBonusDoesNotMove) {
  start_field();
  // Only the bonus at x 400 on the rail line is caught; the one 200 to the right keeps falling.
  logic::BonusFall* inside = drop(BonusKind::coin, {400, rail_y});
  logic::BonusFall* beside = drop(BonusKind::coin, {400 + 200, rail_y});
  (void)inside;
  const Point before = beside->position();
  recorder.clear();
  step(*game);
  ASSERT_EQ(bonuses().falling().size(), 1u);
  EXPECT_EQ(bonuses().falling().front().get(), beside);
  EXPECT_NE(beside->position().y, before.y);
  const auto caught = recorder.actions_of(logic::GameActionType::catch_bonus);
  ASSERT_EQ(caught.size(), 1u);
  const auto* record = caught[0]->record<logic::GameActionCatchBonus>();
  // The coin's name is its payout, 250 points, and catching it also adds one coin.
  EXPECT_EQ(record->name, "250");
  EXPECT_FLOAT_EQ(record->x, 400);
  EXPECT_FLOAT_EQ(record->y, rail_y);
  EXPECT_EQ(medal_events(logic::MedalsStatsEvent::bonus_caught), 1);
  EXPECT_EQ(game->points(), 250);
  EXPECT_EQ(game->coins(), 1);
}

// Every kind, caught on the platform, and what a player sees afterwards.
TEST_F(FallingBonusTest, EachKindCaughtHasItsEffect) {
  struct Case {
    BonusKind kind;
    const char* name;
    std::function<void()> check;
  };
  // Gives the loaded ball's kind, or −1 when nothing is loaded, so a kind that loads nothing fails
  // the comparison instead of dereferencing null.
  const auto loaded_kind = [this]() {
    return this->platform().loaded() ? this->platform().loaded()->kind() : -1;
  };
  const Case cases[] = {
      {BonusKind::wild_ball, "Wild ball",
       [this]() {
         ASSERT_TRUE(this->platform().loaded());
         EXPECT_EQ(this->platform().loaded()->color(), static_cast<int>(logic::Color::wild));
         EXPECT_EQ(this->platform().loaded()->kind(), 0);
       }},
      {BonusKind::slowing, "Slowing",
       [this]() { EXPECT_TRUE(this->bonuses().is_slowing_active()); }},
      {BonusKind::go_back, "Go back",
       [this]() { EXPECT_TRUE(this->bonuses().is_go_back_active()); }},
      {BonusKind::stop, "Stop", [this]() { EXPECT_TRUE(this->bonuses().is_stop_active()); }},
      {BonusKind::bomb, "Bomb", [&]() { EXPECT_EQ(loaded_kind(), 1); }},
      {BonusKind::lightning, "Lightning", [&]() { EXPECT_EQ(loaded_kind(), 2); }},
      {BonusKind::aiming_hit, "Aiming hit", [&]() { EXPECT_EQ(loaded_kind(), 3); }},
      {BonusKind::pull_in, "Pull in",
       [this]() { EXPECT_TRUE(this->bonuses().is_active(logic::TimedBonusSlot::pull_in)); }},
      {BonusKind::intensifier, "Intensifier",
       [this]() { EXPECT_TRUE(this->bonuses().is_intensifier_active()); }},
      {BonusKind::progress, "Progress",
       [this]() { EXPECT_FLOAT_EQ(this->game->mission_progress(), 10); }},
      {BonusKind::coin, "250",
       [this]() {
         EXPECT_EQ(this->game->points(), 250);
         EXPECT_EQ(this->game->coins(), 1);
       }},
      {BonusKind::sequence_acceleration, "Acceleration",
       // 100 at the catch, then a frame of friction.
       [this]() { EXPECT_GT(this->chains_on(0).front()->speed().speed, 90); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts a fresh game with a still chain of three at x 300, which gives the
    // acceleration something to speed up.
    game.reset(new logic::Game);
    start_field();
    line({1, 2, 3}, 300);
    drop(c.kind, {400, rail_y});
    step(*game);
    EXPECT_TRUE(bonuses().falling().empty());
    const auto caught = recorder.actions_of(logic::GameActionType::catch_bonus);
    ASSERT_EQ(caught.size(), 1u);
    // The name in the catch record must equal the case's name.
    EXPECT_EQ(caught[0]->record<logic::GameActionCatchBonus>()->name, c.name);
    c.check();
  }
}

TEST_F(FallingBonusTest, AJewelPaysByItsGradeAndALetterLightsTheWordAndPays) {
  start_field();
  // The seed makes the first rand() return 1; the jewel caught with that draw must pay 2000
  // points.
  seed(seed_for_first_rand(1));
  bonuses().spawn_jewel({400, rail_y});
  step(*game);
  EXPECT_EQ(game->points(), 2000);

  // BONUS with B, O, U and S lit: the only unlit letter is N.
  for (char c : std::string("BOUS")) bonuses().offer_letter(c);
  logic::BonusFall* letter = drop(BonusKind::letter, {400, rail_y});
  ASSERT_TRUE(letter);
  // N is the only unlit letter, so the drop must be an N. Catching it pays 1000 (2000 to 3000),
  // lights N and completes the word for a life.
  EXPECT_EQ(static_cast<logic::BonusLetter*>(letter)->letter(), 'N');
  EXPECT_EQ(letter->name(), "1000");
  const int lives = game->lives();
  step(*game);
  EXPECT_EQ(game->points(), 3000);
  EXPECT_EQ(game->lives(), lives + 1);
  EXPECT_EQ(recorder.count(logic::GameActionType::word_complete), 1u);
}

TEST_F(FallingBonusTest, ColorBombTakesItsColourFromTheFieldAndClearsThatColour) {
  start_field();
  line({3, 1, 3, 3}, 300);
  logic::BonusFall* bomb = drop(BonusKind::color_bomb, {400, rail_y});
  ASSERT_TRUE(bomb);
  const int colour = static_cast<logic::BonusColorBomb*>(bomb)->color();
  // The bomb may take only a colour that is on the field, and the chain holds just 1 and 3.
  ASSERT_TRUE(colour == 1 || colour == 3);
  step(*game);
  for (const auto& b : chains_on(0).front()->balls()) EXPECT_NE(b->color(), colour);
  EXPECT_GE(recorder.count(logic::GameActionType::consuming_balls), 1u);
}

TEST_F(FallingBonusTest, SequenceAccelerationWaitsForPlayAndUsesTheIntensifier) {
  start_field();
  logic::Sequence* s = line({1, 2, 3}, 300);
  // While a life is being lost nothing speeds up and a waiting intensifier stays.
  drop(BonusKind::intensifier, {400, rail_y});
  step(*game);
  ASSERT_TRUE(bonuses().is_intensifier_active());
  // While a life is being lost, a caught acceleration leaves the speed at 0 and the intensifier
  // unused.
  game->set_phase(logic::losing);
  drop(BonusKind::sequence_acceleration, {400, rail_y})->on_catch();
  EXPECT_FLOAT_EQ(s->speed().speed, 0);
  EXPECT_TRUE(bonuses().is_intensifier_active());
  // In play it doubles with the intensifier and uses it up.
  game->set_phase(logic::playing);
  // on_catch is called directly, so no frame of friction follows: 100 doubled by the intensifier
  // gives exactly 200.
  drop(BonusKind::sequence_acceleration, {400, rail_y})->on_catch();
  EXPECT_FLOAT_EQ(s->speed().speed, 200);
  EXPECT_FALSE(bonuses().is_intensifier_active());
}

TEST_F(FallingBonusTest, LettersAreDrawnFromTheUnlitLettersOfTheWord) {
  skin.set_text("menu/bonus_word", "ABBA");
  game.reset(new logic::Game);
  start_field();
  bonuses().offer_letter('A');
  bonuses().offer_letter('A');
  // Left unlit: B, B. Every draw is a B.
  for (unsigned r : {0u, 16383u, 32767u}) {
    seed(seed_for_first_rand(r));
    auto* letter =
        static_cast<logic::BonusLetter*>(bonuses().spawn_kind(BonusKind::letter, {400, 100}));
    ASSERT_TRUE(letter);
    EXPECT_EQ(letter->letter(), 'B');
  }
}

TEST_F(FallingBonusTest, AnEmptyBonusWordDropsNoLetter) {
  skin.set_text("menu/bonus_word", "");
  game.reset(new logic::Game);
  start_field();
  // With letter as the only weighted kind and an empty word, no letter can be drawn, so nothing
  // spawns.
  bonuses().set_weights({{BonusKind::letter, 1}});
  EXPECT_EQ(bonuses().spawn_bonus({400, 100}), nullptr);
  EXPECT_TRUE(bonuses().falling().empty());
}

TEST_F(FallingBonusTest, NamesComeFromTheSkinOrAreTheKeyWhenMissing) {
  // With the stop key erased, the name falls back to the key itself. Bomb still reads its skin
  // text, letter has an empty key, and empty_type spawns nothing.
  skin.erase_text("menu/bonuses/stop");
  start_field();
  EXPECT_EQ(bonuses().spawn_kind(BonusKind::stop, {400, 100})->name(), "menu/bonuses/stop");
  EXPECT_EQ(bonuses().spawn_kind(BonusKind::bomb, {400, 100})->name(), "Bomb");
  EXPECT_EQ(logic::bonus_name_key(BonusKind::letter), "");
  EXPECT_EQ(bonuses().spawn_kind(BonusKind::empty_type, {400, 100}), nullptr);
}

} // namespace
} // namespace logic_test

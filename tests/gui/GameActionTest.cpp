/*
 * Tests how the desktop answers each logic game action: the sounds it plays, the renderers it
 * adds, and what it books into the player's statistics, medal runs and results. Every test starts
 * from a running game in the tree fixture. Sound names reach the `sounds` vector through the
 * global listener. `added_by` finds new renderers by comparing the renderer list before and after
 * one action. `flown` finds newly booked medals by comparing against a stored snapshot, so a test
 * calls it once first to set its baseline.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Core/CampaignPlayer.h"
#include "Core/LevelResult.h"
#include "Core/ResultsManager.h"
#include "LevelTreeFixture.h"
#include "gui/EffectRenderer.h"
#include "gui/GameSounds.h"
#include "gui/Interface.h"
#include "gui/PortalRenderer.h"
#include "gui/SpotRenderer.h"
#include "gui/TextRenderer.h"
#include "logic/Ball.h"
#include "logic/GameAction.h"
#include "logic/Way.h"

namespace {

using namespace gui_test;
using logic::GameActionType;
using Action = boost::shared_ptr<logic::GameAction>;

// Each test begins with the game already started and `sounds` holding only what was played after
// the start.
class GameActionTest : public LevelTreeFixture {
protected:
  // The listener is installed before `start_game`, and the start's own sounds are cleared
  // afterwards, so the expectations see only sounds caused by the test's actions.
  void SetUp() override {
    gui::set_game_sound_listener([this](const std::string& name) { sounds.push_back(name); });
    desktop->start_game();
    sounds.clear();
  }
  // The listener lambda captures `this`, so it is reset here; no sound played after the test can
  // then reach a destroyed fixture.
  void TearDown() override { gui::set_game_sound_listener(nullptr); }

  // Sends the action through the same entry point the game uses for its logic events.
  void act(const Action& action) { desktop->on_game_action(action); }
  // Runs the action; the renderers it added.
  std::vector<boost::shared_ptr<gui::BasicRenderer>> added_by(const Action& action) {
    // This relies on the action only appending renderers. Everything from the old size to the end
    // is then what this one action added.
    const std::size_t before = renderers().size();
    act(action);
    std::vector<boost::shared_ptr<gui::BasicRenderer>> out(std::next(renderers().begin(), before),
                                                           renderers().end());
    return out;
  }
  template <class R>
  static int count_of(const std::vector<boost::shared_ptr<gui::BasicRenderer>>& rs) {
    int n = 0;
    for (const auto& r : rs) n += dynamic_cast<R*>(r.get()) != nullptr ? 1 : 0;
    return n;
  }
  // The medals booked since the last call, as "medal/grade".
  std::vector<std::string> flown() {
    // Returns one entry per increase of each medal/grade count. For example, a count at medal 3,
    // grade 1 going from 0 to 2 yields "3/1" twice. The snapshot is then updated, so the next call
    // reports only newer bookings.
    std::vector<std::string> out;
    for (int m = 0; m < core::CampaignPlayer::medal_count_total; ++m)
      for (int g = 0; g < core::CampaignPlayer::grade_count; ++g) {
        const int now = player().medal_count(m, g);
        for (int k = medal_counts[m][g]; k < now; ++k)
          out.push_back(std::to_string(m) + "/" + std::to_string(g));
        medal_counts[m][g] = now;
      }
    return out;
  }
  // The statistics and medal run of the current mode. Switching `player().mode` makes these
  // helpers point at a different slot.
  core::SubLevelStatistics& statistics() { return player().run_statistics[player().mode_index()]; }
  core::MedalRun& run() { return player().medal_runs[player().mode_index()]; }
  // Builds a points action at (120, 240) with colour 3 and 150 points. A bonus counts as present
  // when its count is above 0, so points(3, 0, 2, true, true) gives chain {true, 3}, combo {false,
  // 0} and indirect {true, 2}. Sniper shot and high speed carry only a flag, with count 0.
  static Action points(int chain, int combo, int indirect, bool sniper, bool high_speed) {
    auto a = logic::make_game_action<logic::GameActionPoints>(GameActionType::points, 120.f, 240.f,
                                                              3, 150);
    auto* p = static_cast<logic::GameActionPoints*>(a->data.get());
    p->chain = {chain > 0, chain};
    p->combo = {combo > 0, combo};
    p->indirect = {indirect > 0, indirect};
    p->sniper_shot = {sniper, 0};
    p->high_speed = {high_speed, 0};
    return a;
  }

  std::vector<std::string> sounds;
  // Starts at zero, so the first `flown()` call of a test reports, and then absorbs, every medal
  // booked before it.
  int medal_counts[core::CampaignPlayer::medal_count_total][core::CampaignPlayer::grade_count] = {};
};

// A ball at (x, y) with the given colour; the type's first argument is always 0 here.
boost::shared_ptr<logic::Ball> ball(int colour, float x, float y) {
  return boost::shared_ptr<logic::Ball>(
      new logic::Ball(vorsk::math::Point2<float>(x, y), 7, logic::BallType(0, colour)));
}

// One row of the table: `make` builds a fresh action for the row, and `sounds` is the exact
// sequence expected.
struct SoundCase {
  const char* what;
  std::function<Action()> make;
  std::vector<std::string> sounds;
  int effects; // EffectRendererSimple and other renderers added
};

// Each row clears `sounds` before it runs, so a row's expectation covers only its own action, even
// though the renderers from earlier rows stay in the list.
TEST_F(GameActionTest, EachActionPlaysItsSoundsAndAddsItsEffects) {
  // The roll-in case needs a way the game actually has, so it takes the first one.
  const logic::Way* way = impl().game.ways().front().get();
  const std::vector<SoundCase> cases = {
      {"consuming, colour 0 skipped",
       [] {
         // Three balls, one of colour 0. One sound plays for the whole group, and two renderers
         // are expected, which matches one for each ball of a nonzero colour.
         return logic::make_game_action<logic::GameActionConsumingBalls>(
             GameActionType::consuming_balls,
             std::vector<boost::shared_ptr<logic::Ball>>{ball(1, 10, 10), ball(0, 20, 20),
                                                         ball(2, 30, 30)});
       },
       {"ball_consuming"},
       2},
      {"only colour 0",
       [] {
         // A lone ball of colour 0 still plays the sound but adds no renderer.
         return logic::make_game_action<logic::GameActionConsumingBalls>(
             GameActionType::consuming_balls,
             std::vector<boost::shared_ptr<logic::Ball>>{ball(0, 20, 20)});
       },
       {"ball_consuming"},
       0},
      {"roll-in complete",
       [way] {
         // The action's constructor takes a non-const `Way*`, hence the cast; the test does not
         // change the way.
         return logic::make_game_action<logic::GameActionSequenceRollInComplete>(
             GameActionType::sequence_roll_in_complete, const_cast<logic::Way*>(way));
       },
       {"sequence_roll_in_complete"},
       1},
      {"lightning",
       [] {
         return logic::make_game_action<logic::GameActionLightning>(GameActionType::lightning, 5.f,
                                                                    6.f, false);
       },
       {"lightning"},
       1},
      {"intensive lightning",
       [] {
         return logic::make_game_action<logic::GameActionLightning>(GameActionType::lightning, 5.f,
                                                                    6.f, true);
       },
       {"lightning_intensive"},
       1},
      {"intensify",
       [] {
         return logic::make_game_action<logic::GameActionIntensify>(GameActionType::intensify, 5.f,
                                                                    6.f);
       },
       {"intensify"},
       1},
      {"free ball hit",
       [] { return logic::make_game_action(GameActionType::ball_free_hit); },
       {"ballfree_hit"},
       0},
      {"bomb",
       [] {
         return logic::make_game_action<logic::GameActionExplosion>(GameActionType::explosion, 5.f,
                                                                    6.f, false);
       },
       {"bomb"},
       1},
      {"intensive bomb",
       [] {
         return logic::make_game_action<logic::GameActionExplosion>(GameActionType::explosion, 5.f,
                                                                    6.f, true);
       },
       {"bomb_intensive"},
       1},
      {"connection",
       [] { return logic::make_game_action(GameActionType::sequences_connection); },
       {"sequences_connection"},
       0},
      {"shot", [] { return logic::make_game_action(GameActionType::shoot); }, {"shoot"}, 0},
      {"closing explosion",
       [] {
         return logic::make_game_action<logic::GameActionLevelCompleteEffect>(
             GameActionType::level_complete_effect, 2, 50.f, 60.f, 0, 0);
       },
       {"complete_effect"},
       1},
      {"a way's last closing explosion with its points",
       [] {
         // The same closing explosion as the row above, but its last two arguments are 1 and 700,
         // and it adds a second renderer.
         return logic::make_game_action<logic::GameActionLevelCompleteEffect>(
             GameActionType::level_complete_effect, 2, 50.f, 60.f, 1, 700);
       },
       {"complete_effect"},
       2},
      {"head and tail, silent",
       [] {
         // The one row that plays no sound yet still adds renderers: two of them.
         return logic::make_game_action<logic::GameActionHeadAndTailDestroing>(
             GameActionType::head_and_tail_destroing, 1.f, 2.f, 3.f, 4.f);
       },
       {},
       2},
      {"aiming hit",
       [] {
         return logic::make_game_action<logic::GameActionAimingHit>(GameActionType::aiming_hit, 0);
       },
       {"aiming_hit"},
       1},
      {"intensive aiming hit",
       [] {
         return logic::make_game_action<logic::GameActionAimingHit>(GameActionType::aiming_hit, 1);
       },
       {"aiming_hit_intensive"},
       1},
      {"a portal the sub-level lacks",
       [] {
         // Index 99 is beyond the sub-level's portals, so neither a sound nor a renderer follows.
         return logic::make_game_action<logic::GameActionTeleportation>(
             GameActionType::teleportation, 99);
       },
       {},
       0},
      {"an unknown code",
       [] { return Action(new logic::GameAction(23, boost::shared_ptr<logic::GameActionData>())); },
       {},
       0},
  };
  for (const SoundCase& c : cases) {
    sounds.clear();
    const auto added = added_by(c.make());
    EXPECT_EQ(sounds, c.sounds) << c.what;
    // The expected count covers every renderer the action added, not only effect renderers.
    EXPECT_EQ(static_cast<int>(added.size()), c.effects) << c.what;
  }
}

TEST_F(GameActionTest, EffectsArePlacedWhereTheActionSays) {
  // Checks that an explosion's effect appears at the coordinates carried by the action.
  const auto explosion = added_by(logic::make_game_action<logic::GameActionExplosion>(
      GameActionType::explosion, 210.f, 320.f, false));
  ASSERT_EQ(count_of<gui::EffectRendererSimple>(explosion), 1);
  // The table shows an explosion adds a single renderer, so element 0 is the one `count_of` found.
  const auto* e = static_cast<gui::EffectRendererSimple*>(explosion[0].get());
  ASSERT_FALSE(e->entries().empty());
  // The effect's first entry is expected to hold the star spot whose centre is tested.
  const auto* star = dynamic_cast<gui::SpotRenderer*>(e->entries().front().child.get());
  ASSERT_NE(star, nullptr);
  EXPECT_FLOAT_EQ(star->centre().x, 210.f);
  EXPECT_FLOAT_EQ(star->centre().y, 320.f);

  // The aiming hit's record has no place: it explodes under the pointer.
  const auto hit =
      added_by(logic::make_game_action<logic::GameActionAimingHit>(GameActionType::aiming_hit, 0));
  ASSERT_EQ(count_of<gui::EffectRendererSimple>(hit), 1);
  const auto* h = static_cast<gui::EffectRendererSimple*>(hit[0].get());
  const auto* hit_star = dynamic_cast<gui::SpotRenderer*>(h->entries().front().child.get());
  ASSERT_NE(hit_star, nullptr);
  // The spot's centre must equal the pointer position at the moment of the action.
  EXPECT_EQ(hit_star->centre(), desktop->mouse_position());
}

TEST_F(GameActionTest, ACaughtBonusQueuesItsName) {
  // Two catches, two sounds, and the later name ends the queue.
  act(logic::make_game_action<logic::GameActionCatchBonus>(GameActionType::catch_bonus, 5.f, 6.f,
                                                           std::string("Slow down")));
  act(logic::make_game_action<logic::GameActionCatchBonus>(GameActionType::catch_bonus, 5.f, 6.f,
                                                           std::string("Bomb")));
  EXPECT_EQ(sounds, (std::vector<std::string>{"catch_bonus", "catch_bonus"}));
  // Asserting first keeps `back()` from running on an empty queue.
  ASSERT_FALSE(impl().bonus_names.empty());
  EXPECT_EQ(impl().bonus_names.back(), "Bomb");
}

TEST_F(GameActionTest, ThePointsPopUpListsItsLinesInOrder) {
  struct Case {
    int chain, combo, indirect;
    bool sniper, high_speed;
    std::vector<std::string> lines;
  };
  // The rows fix the order of the lines: the points first, then Chain ahead of Combo and of
  // Indirect, then Sniper shot and High speed. The flags print without a count, yet high speed
  // shows "+20" although its count is 0.
  const std::vector<Case> cases = {
      {0, 0, 0, false, false, {"150"}},
      {3, 0, 2, true, true, {"150", "Chain x3", "Indirect x2", "Sniper shot", "High speed +20"}},
      {2, 5, 0, false, false, {"150", "Chain x2", "Combo x5"}},
  };
  for (const Case& c : cases) {
    const auto added = added_by(points(c.chain, c.combo, c.indirect, c.sniper, c.high_speed));
    const gui::TextRenderer* text = nullptr;
    // If several text renderers were added, the last one is the one tested.
    for (const auto& r : added)
      if (auto* t = dynamic_cast<gui::TextRenderer*>(r.get())) text = t;
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->lines(), c.lines);
    // x is taken from the action's 120; y is not checked.
    EXPECT_FLOAT_EQ(text->position().x, 120.f);
    // Colour 3 is blue, the fixture's third colour entry.
    EXPECT_EQ(text->colour(), Kit::Color(30, 0, 0));
  }
}

TEST_F(GameActionTest, PointsCountIntoTheStatisticsAndFlyTheirMedals) {
  // Sets the baseline, so only this test's medals are compared.
  flown();
  act(points(3, 0, 2, true, true));

  // The `_num` counters count the actions that carried the bonus; the `_max` values keep the
  // largest count seen.
  EXPECT_EQ(statistics().chain_num().value, 1u);
  EXPECT_EQ(statistics().chain_max().value, 3u);
  EXPECT_EQ(statistics().combo_num().value, 0u);
  EXPECT_EQ(statistics().indirect_num().value, 1u);
  EXPECT_EQ(statistics().indirect_max().value, 2u);
  EXPECT_EQ(statistics().sniper_num().value, 1u);
  // By these checks, medal 3 keeps the best chain and medal 11 the best combo. A combo of 0 is not
  // present, so it books nothing.
  EXPECT_EQ(player().medal_best(3), 3u);
  EXPECT_EQ(player().medal_best(11), 0u) << "no combo line, no combo medal";
  // A chain of 3 reaches grade 1 of medal 3.
  EXPECT_EQ(flown(), (std::vector<std::string>{"3/1"}));

  act(points(0, 4, 0, false, false));
  EXPECT_EQ(statistics().combo_num().value, 1u);
  EXPECT_EQ(statistics().combo_max().value, 4u);
  EXPECT_EQ(player().medal_best(11), 4u);
  EXPECT_EQ(flown(), (std::vector<std::string>{"11/1"}));

  act(points(5, 3, 0, false, false)); // neither value is a norm
  EXPECT_TRUE(flown().empty());
  // No medal flies, yet the best chain still rises from 3 to 5.
  EXPECT_EQ(player().medal_best(3), 5u);
}

TEST_F(GameActionTest, ATeleportationStartsItsPortalAndAnIndexOutsideIsIgnored) {
  // The fixture's sub-level has exactly one portal, so its only valid index is 0.
  ASSERT_EQ(impl().portals.size(), 1u);
  gui::PortalRenderManager& portal = *impl().portals[0];
  EXPECT_FALSE(portal.first()->spot().is_playing());
  // -1, 1 and 99 all fall outside that one portal, and none of them starts it.
  for (int index : {-1, 1, 99})
    act(logic::make_game_action<logic::GameActionTeleportation>(GameActionType::teleportation,
                                                                index));
  EXPECT_FALSE(portal.first()->spot().is_playing());
  act(logic::make_game_action<logic::GameActionTeleportation>(GameActionType::teleportation, 0));
  EXPECT_TRUE(portal.first()->spot().is_playing());
  // A valid index starts both ends of the portal.
  EXPECT_TRUE(portal.second()->spot().is_playing());
}

TEST_F(GameActionTest, LettersLightAndACompletedWordCountsAndClearsThem) {
  // Only the named letter lights up; completing a word turns it off and counts one word.
  act(logic::make_game_action<logic::GameActionLetterActivate>(GameActionType::letter_activate, 2));
  EXPECT_TRUE(hud().is_letter_lit(2));
  EXPECT_FALSE(hud().is_letter_lit(1));
  act(logic::make_game_action(GameActionType::word_complete));
  EXPECT_FALSE(hud().is_letter_lit(2));
  EXPECT_EQ(statistics().words_num().value, 1u);
}

TEST_F(GameActionTest, AChainRollReportTurnsTheRollingSoundOn) {
  act(logic::make_game_action<logic::GameActionSequenceRoll>(GameActionType::sequence_roll, 80.f));
  EXPECT_TRUE(impl().rolling);
  EXPECT_EQ(impl().rolling_speeds, std::vector<float>{80.f});
  // The rolling sound is scheduled to stop half a second after the current game time.
  EXPECT_FLOAT_EQ(impl().rolling_stop_time, impl().game.time() + 0.5f);
}

TEST_F(GameActionTest, AMedalActionFliesItAndKeepsTheBestValue) {
  flown();
  // Medal 5 at grade 2 with the value 77: it flies once, sets the best value and plays the fly
  // sound.
  act(logic::make_game_action<logic::GameActionMedal>(GameActionType::medal, 5, 2, 77));
  EXPECT_EQ(flown(), (std::vector<std::string>{"5/2"}));
  EXPECT_EQ(player().medal_best(5), 77u);
  EXPECT_EQ(sounds, std::vector<std::string>{"medal_start_fly"});
}

TEST_F(GameActionTest, MedalRunCountersCountClearAndFly) {
  struct Step {
    int kind;
    std::vector<std::string> flown;
    int counter0, counter1;
  };
  // Traced: kind 0 raises counter0 and flies 14 at grade counter0−1 (1 → "14/0", 2 → "14/1"); kind
  // 1 clears both counters; kind 2 raises counter1, and at 2 flies "18/0"; kind 3 clears counter1
  // only; kinds 7 and −1 change nothing. The best values end at 2, the highest each counter
  // reached.
  const std::vector<Step> steps = {
      {0, {"14/0"}, 1, 0}, {0, {"14/1"}, 2, 0}, {1, {}, 0, 0}, {0, {"14/0"}, 1, 0}, {2, {}, 1, 1},
      {2, {"18/0"}, 1, 2}, {3, {}, 1, 0},       {2, {}, 1, 1}, {7, {}, 1, 1},       {-1, {}, 1, 1},
  };
  flown();
  for (std::size_t i = 0; i < steps.size(); ++i) {
    act(logic::make_game_action<logic::GameActionMedalsStats>(GameActionType::medals_stats,
                                                              steps[i].kind));
    EXPECT_EQ(flown(), steps[i].flown) << "step " << i;
    EXPECT_EQ(run().counter0(), steps[i].counter0) << "step " << i;
    EXPECT_EQ(run().counter1(), steps[i].counter1) << "step " << i;
  }
  EXPECT_EQ(player().medal_best(14), 2u);
  EXPECT_EQ(player().medal_best(18), 2u);
}

TEST_F(GameActionTest, ARestartBooksThePlayTimeUpToTheLastDrawnFrame) {
  // 50 steps of 0.02 bring the game time to about 1.0.
  for (int i = 0; i < 50; ++i) impl().game.update(0.02f);
  const float now = impl().game.time();
  ASSERT_GT(now, 0.9f);
  impl().last_draw_time = now - 0.3f;
  statistics().set_last_time(0.2f);
  act(logic::make_game_action(GameActionType::restart));
  // The play time is booked from the last recorded time up to the last drawn frame: (now − 0.3) −
  // 0.2 = now − 0.5. Both marks then move to now.
  EXPECT_NEAR(statistics().time_expend().value, now - 0.5f, 1e-4f);
  EXPECT_FLOAT_EQ(statistics().last_time(), now);
  EXPECT_FLOAT_EQ(impl().last_draw_time, now);
}

TEST_F(GameActionTest, WithoutALoseLifeScreenTheSubLevelRestartsAtOnce) {
  // With no lose-life screen, the end of the roll-in directly costs one life.
  act(logic::make_game_action(GameActionType::roll_in_finished));
  EXPECT_EQ(statistics().lifes_expend().value, 1u);
}

TEST_F(GameActionTest, AQuickFinishCountsForItsGradeAndEverySlowerOne) {
  flown();
  // A time of 15 misses grade 0 (10) but meets grade 1 (20), so grades 1 and 2 count and grade 0
  // does not.
  statistics().time_expend().value = 15; // time grade 1 of 10;20;30
  statistics().set_last_time(impl().game.time());
  act(logic::make_game_action<logic::GameActionLevelCompleteEffectStart>(
      GameActionType::level_complete_effect_start, 2.5f));
  EXPECT_EQ(run().count_at(0), 0);
  EXPECT_EQ(run().count_at(1), 1);
  EXPECT_EQ(run().count_at(2), 1);
  EXPECT_EQ(player().grade_best(0), 0u);
  EXPECT_EQ(player().grade_best(1), 1u);
  EXPECT_EQ(player().grade_best(2), 1u);
  // counter2 counts completed sub-levels; its value of 1 books medal 17 at grade 0.
  EXPECT_EQ(run().counter2(), 1);
  // One completed sub-level meets the first completing norm; the counts of
  // one meet no grade above 0 of the quick norm.
  EXPECT_EQ(flown(), (std::vector<std::string>{"17/0"}));
  EXPECT_EQ(player().medal_best(17), 1u);
  EXPECT_EQ(sounds.back(), "complete_effect_start");
  // The fade runs from the current game time for the duration carried by the action, here 2.5.
  EXPECT_FLOAT_EQ(impl().fade_start, impl().game.time());
  EXPECT_FLOAT_EQ(impl().fade_end, impl().game.time() + 2.5f);

  // Too slow for any grade: the quick counts stay.
  statistics().time_expend().value = 31;
  act(logic::make_game_action<logic::GameActionLevelCompleteEffectStart>(
      GameActionType::level_complete_effect_start, 1.f));
  EXPECT_EQ(run().count_at(1), 1);
  EXPECT_EQ(run().count_at(2), 1);
  // The second completion raises counter2 to 2, which flies medal 17 at grade 1.
  EXPECT_EQ(flown(), (std::vector<std::string>{"17/1"}));
}

TEST_F(GameActionTest, AQuickestFinishFliesTheQuickMedalOfItsGrade) {
  flown();
  // A time of 5 meets grade 0, which also flies medal 19 at grade 0 besides 17.
  statistics().time_expend().value = 5;
  statistics().set_last_time(impl().game.time());
  act(logic::make_game_action<logic::GameActionLevelCompleteEffectStart>(
      GameActionType::level_complete_effect_start, 1.f));
  EXPECT_EQ(flown(), (std::vector<std::string>{"17/0", "19/0"}));
}

TEST_F(GameActionTest, TheCampaignsLastSubLevelFliesTheGameMedals) {
  struct Case {
    core::GameStage stage;
    int mode;
    bool no_continue, no_life_lost;
    std::vector<std::string> flown;
  };
  // Only stage (1, 0) in mode 0 flies 20. The run's no-continue mark adds 21, and its no-life-lost
  // mark adds 22; another stage or mode flies only 17.
  const std::vector<Case> cases = {
      {core::GameStage(1, 0), 0, true, true, {"17/0", "20/0", "21/0", "22/0"}},
      {core::GameStage(1, 0), 0, false, true, {"17/0", "20/0", "22/0"}},
      {core::GameStage(1, 0), 0, true, false, {"17/0", "20/0", "21/0"}},
      {core::GameStage(0, 1), 0, true, true, {"17/0"}},
      {core::GameStage(1, 0), 1, true, true, {"17/0"}},
  };
  for (const Case& c : cases) {
    player().mode = c.mode;
    player().set_stage(c.stage);
    // A fresh run each case keeps counter2 at 1, so every case books "17/0" and nothing carries
    // over from the case before.
    run() = core::MedalRun();
    if (!c.no_continue) run().clear_no_continue();
    if (!c.no_life_lost) run().clear_no_life_lost();
    // A time of 100 is above every time grade, so no quick medal joins the list.
    statistics().time_expend().value = 100;
    statistics().set_last_time(impl().game.time());
    flown();
    act(logic::make_game_action<logic::GameActionLevelCompleteEffectStart>(
        GameActionType::level_complete_effect_start, 1.f));
    EXPECT_EQ(flown(), c.flown) << c.stage.level() << "/" << c.stage.sub_level() << " mode "
                                << c.mode;
  }
}

TEST_F(GameActionTest, GameOverRecordsTheResultAndThePodiumFliesTheirMedal) {
  flown();
  act(logic::make_game_action(GameActionType::game_over));
  // With 0 points, game over stores no result and books no medal.
  EXPECT_TRUE(session->game_results(10).empty()) << "0 points record nothing";
  EXPECT_TRUE(flown().empty());

  const std::vector<std::pair<int, std::vector<std::string>>> games = {
      {500, {"23/0"}}, {400, {"23/1"}}, {300, {"23/2"}}, {200, {}}};
  int total = 0;
  for (const auto& [points, medals] : games) {
    // Points add up across the loop, so only the difference to the next total is added.
    impl().game.add_points(points - total);
    total = points;
    act(logic::make_game_action(GameActionType::game_over));
    EXPECT_EQ(flown(), medals) << points;
  }
  const auto results = session->game_results(10);
  // All four scored games are recorded, with the best first.
  ASSERT_EQ(results.size(), 4u);
  EXPECT_EQ(results[0].name(), "Ann");
  const auto* best = dynamic_cast<const core::ScoreLevelResult*>(results[0].result().get());
  ASSERT_NE(best, nullptr);
  EXPECT_EQ(best->score(), 500);
  EXPECT_EQ(best->stage().level(), impl().stage.level());
}

} // namespace

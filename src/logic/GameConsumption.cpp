// What follows when balls leave play as a group: points, mission progress,
// drop counters, jewels, medals and the actions the screen shows.
#include <boost/weak_ptr.hpp>

#include "logic/Ball.h"
#include "logic/Game.h"
#include "logic/GameAction.h"
#include "logic/GameBonuses.h"
#include "logic/GorvathRegion.h"
#include "logic/Medals.h"
#include "logic/MedalsStats.h"
#include "logic/Mission.h"
#include "logic/Platform.h"
#include "logic/Tunables.h"

namespace vorsk::zv::logic {
namespace {

// For one ball colour, the medal kinds it can earn and a pointer to the MedalsStats member that
// counts its sniper shots, so one loop can bump the right counter through stats.*c.sniper_count.
struct ColourMedal {
  Color colour;
  MedalKind consume;
  MedalKind sniper;
  std::int32_t MedalsStats::*sniper_count;
};

// In the order they are tested: a later grade overrides an earlier one.
constexpr ColourMedal colour_medals[] = {
    {Color::red, MedalKind::consume_red, MedalKind::sniper_shot_red, &MedalsStats::sniper_red},
    {Color::white, MedalKind::consume_white, MedalKind::sniper_shot_white,
     &MedalsStats::sniper_white},
    {Color::grey, MedalKind::consume_grey, MedalKind::sniper_shot_grey, &MedalsStats::sniper_grey},
};

// Strictly more than half, so at most one colour can pass: with 5 balls, 5 / 2 = 2 and 3 are
// needed; 2 red and 2 white out of 4 give no majority.
bool is_majority(const BallVector& balls, Color c) {
  std::size_t k = 0;
  for (const boost::shared_ptr<Ball>& b : balls)
    if (b->color() == static_cast<int>(c)) ++k;
  return k > balls.size() / 2;
}

void emit_medal(Game& game, int kind, int grade, int count) {
  game.emit(make_game_action<GameActionMedal>(GameActionType::medal, kind, grade, count));
}

// Adds one to the counter and grades it exactly; the grade or -1.
int count_and_grade(std::int32_t& counter, MedalKind kind) {
  // The counter grows before grading, so the first event is graded with a count of 1.
  ++counter;
  return medal_grade(static_cast<int>(kind), static_cast<unsigned>(counter), medal_exact);
}

} // namespace

// Order matters: medals first, then the combo and chain counters, the score, mission progress,
// drops, jewels and the points record, with the consuming action always emitted last.
void Game::consume_balls(const ConsumeInfo& info) {
  const BallVector& balls = *info.balls;
  // Leaving before any counter changes also keeps balls[n / 2] below from indexing an empty
  // vector.
  if (balls.empty()) return;
  const int n = static_cast<int>(balls.size());
  MedalsStats& stats = *medals_stats();
  GameBonuses& manager = bonuses();

  if (info.gorvath_destroyed) {
    emit(make_game_action<GameActionMedalsStats>(
        GameActionType::medals_stats, static_cast<int>(MedalsStatsEvent::gorvath_destroyed)));
    const int grade = count_and_grade(stats.gorvaths_destroying_sublevel,
                                      MedalKind::gorvaths_destroying_sublevel);
    if (grade >= 0)
      emit_medal(*this, static_cast<int>(MedalKind::gorvaths_destroying_sublevel), grade,
                 stats.gorvaths_destroying_sublevel);
  }

  // The colour medal is graded on the group's size n, not on a running count.
  if (info.by_player) {
    MedalGrade medal;
    for (const ColourMedal& c : colour_medals) {
      if (!is_majority(balls, c.colour)) continue;
      const int grade =
          medal_grade(static_cast<int>(c.consume), static_cast<unsigned>(n), medal_thresholds);
      if (grade >= 0) medal = MedalGrade{static_cast<int>(c.consume), grade};
    }
    if (medal.grade >= 0) emit_medal(*this, medal.kind, medal.grade, n);
  }

  // This must run before combo() and chain() are read; it counts as scoring only when points are
  // awarded and the player caused the group.
  const bool new_combo =
      manager.count_consumption(info.from_shot, info.award_points && info.by_player);
  const int combo = manager.combo();
  const int chain = manager.chain();

  // For example, 3 balls by the player with a new combo of 2, a chain of 2 and indirect 1: 300 +
  // 100 = 400, times 2 is 800, times 2 again is 1600.
  int score = 100 * n;
  if (info.by_player) {
    if (new_combo && combo > 1) score += 100 * (combo - 1);
    if (chain > 1) score *= chain;
    score *= info.indirect + 1;
    if (info.high_speed)
      score += n * static_cast<int>(tunables::bonuses_high_speed_bonus_increment.value());
  }

  if (info.advance_mission && mission()) mission()->add_progress(n);
  if (info.award_points) add_points(score);

  // The middle ball places the drops and the points; for 4 balls it is index 2.
  const Ball& middle = *balls[n / 2];
  const Point where = middle.position();

  if (info.by_player) {
    // On a main way, 2 tails ahead with an increment of 0.5 and 3 balls give (1 + 1) * 3 = 6;
    // other ways weigh just the ball count.
    const float weight =
        is_main_way(info.way)
            ? (info.tails_ahead * way_settings(info.way).bonus_increment_for_seqs + 1) * n
            : static_cast<float>(n);
    // A group at or below the platform's line loses the drop.
    const bool above = platform() && where.y < platform()->position().y;
    // advance runs even when the group is below the line, so the counter moves either way.
    if (bonus_counter().advance(weight) && above) manager.spawn_bonus(where);
    if (coin_counter().advance(weight) && above) manager.spawn_coin(where);
  }

  int jewel_grade = -1;
  // Each true flag drops its own jewel and counts once, but only the last grade reached is
  // emitted, with the final jewel count.
  for (bool jewel : {info.gorvath_destroyed, info.sniper_shot}) {
    if (!jewel) continue;
    manager.spawn_jewel(where);
    const int grade = count_and_grade(stats.jewels, MedalKind::jewels);
    if (grade >= 0) jewel_grade = grade;
  }
  if (jewel_grade >= 0)
    emit_medal(*this, static_cast<int>(MedalKind::jewels), jewel_grade, stats.jewels);

  if (info.award_points) {
    boost::shared_ptr<GameActionPoints> record(
        new GameActionPoints(where.x, where.y, middle.color(), score));
    // Only player-caused groups carry modifiers; the shown indirect factor is indirect + 1,
    // matching the multiplier applied to the score.
    if (info.by_player) {
      if (new_combo && combo > 1) record->combo = {true, combo};
      if (chain > 1) record->chain = {true, chain};
      if (info.indirect > 0) record->indirect = {true, info.indirect + 1};
      if (info.sniper_shot) record->sniper_shot = {true, 0};
      if (info.high_speed) record->high_speed = {true, 0};
    }
    emit(boost::shared_ptr<GameAction>(new GameAction(GameActionType::points, record)));
    // Present only for player-caused sniper shots that award points.
    if (record->sniper_shot.present) {
      MedalGrade medal;
      int count = 0;
      for (const ColourMedal& c : colour_medals) {
        if (!is_majority(balls, c.colour)) continue;
        const int grade = count_and_grade(stats.*c.sniper_count, c.sniper);
        if (grade >= 0) {
          medal = MedalGrade{static_cast<int>(c.sniper), grade};
          count = stats.*c.sniper_count;
        }
      }
      if (medal.grade >= 0) emit_medal(*this, medal.kind, medal.grade, count);
    }
    if (record->indirect.present) {
      const int grade = count_and_grade(stats.indirect, MedalKind::indirect);
      if (grade >= 0)
        emit_medal(*this, static_cast<int>(MedalKind::indirect), grade, stats.indirect);
    }
  }

  emit(make_game_action<GameActionConsumingBalls>(GameActionType::consuming_balls, balls));
}

// A lone shot ball only shows as consumed: no points, counters, drops or medals.
void Game::consume_shot_ball(const boost::shared_ptr<Ball>& b) {
  emit(make_game_action<GameActionConsumingBalls>(GameActionType::consuming_balls, BallVector{b}));
}

void Game::knock_gorvath(const boost::weak_ptr<GorvathRegion>& head,
                         const boost::weak_ptr<GorvathRegion>& tail, Color colour) {
  // With either region gone nothing is counted; a kind of -1 from knock means no medal was
  // reached.
  if (head.expired() || tail.expired()) return;
  std::int32_t count = 0;
  const MedalGrade medal = medals_stats()->knock(head, tail, colour, count);
  if (medal.kind != -1) emit_medal(*this, medal.kind, medal.grade, count);
}

} // namespace vorsk::zv::logic

/*
 * Implements the area queries in two steps that share the runs and shots vectors. run() scans the
 * game's live chains and shots and records what the subclass's test() accepts. consume() later
 * removes what was recorded through the game's consumption calls. consume() rechecks each chain
 * and shot before touching it, so anything removed in between, or by an earlier run in the same
 * pass, is skipped rather than removed twice. The three subclasses differ only in test(), and each
 * refuses balls of chains on the lift way before any geometry.
 */
#include "logic/FindBalls.h"

#include "logic/Ball.h"
#include "logic/BallFree.h"
#include "logic/Game.h"
#include "logic/Sequence.h"
#include "logic/Way.h"

namespace vorsk::zv::logic {

FindBalls::~FindBalls() = default;

bool FindBalls::on_entry_way(const Ball& ball) const {
  const Sequence* s = ball.sequence();
  // A game without a lift way finds nothing on it, and a ball with no chain is never on it.
  return s && game->lift_way() && s->way() == game->lift_way().get();
}

void FindBalls::run() {
  for (const boost::shared_ptr<Sequence>& s : game->sequences()) {
    if (game->is_dropped(s.get())) continue;
    const BallList& balls = s->balls();
    // There is no increment here: the inner loop leaves it on the first failing ball or at the
    // end, and the branch above then steps past that failing ball.
    for (BallList::const_iterator it = balls.begin(); it != balls.end();) {
      if (!test(**it)) {
        ++it;
        continue;
      }
      // Example: if test passes balls 2, 3, 4 and 7 of an eight-ball chain, two runs are appended,
      // (ball 2, 3) and (ball 7, 1).
      Run r{*it, 0};
      for (; it != balls.end() && test(**it); ++it) ++r.count;
      runs.push_back(r);
    }
  }
  // Shots are scanned after all chains, in the game's shot order, and a shot whose ball is gone is
  // passed over.
  for (const boost::shared_ptr<BallFree>& shot : game->shots())
    if (!game->is_dropped(shot.get()) && shot->ball && test(*shot->ball))
      shots.push_back(shot.get());
}

bool FindBalls::found_on_main_way() const {
  for (const Run& r : runs)
    if (r.first->sequence() && game->is_main_way(r.first->sequence()->way())) return true;
  return false;
}

void FindBalls::consume() {
  for (const Run& r : runs) {
    // The chain is taken from the ball at this point, not when the run was found, so removals made
    // earlier in this loop are accounted for.
    Sequence* c = r.first->sequence();
    // An earlier removal may have taken it already.
    if (!c || game->is_dropped(c)) continue;
    // Read before the removal, because gorvath_destroyed needs the chain to have had both a head
    // and a tail and then to end up empty.
    const bool gorvath = c->head() && c->tail();
    Way* way = c->way();
    BallVector removed;
    c->consume_from(r.first.get(), r.count, removed);
    // An empty result is skipped, so no consumption without balls is reported.
    if (removed.empty()) continue;
    ConsumeInfo info;
    info.balls = &removed;
    info.advance_mission = true;
    info.award_points = true;
    info.gorvath_destroyed = c->empty() && gorvath && game->is_main_way(way);
    info.way = way;
    game->consume_balls(info);
  }
  for (BallFree* shot : shots) {
    // A shot whose placeholder went with a run has gone already.
    if (game->is_dropped(shot) || !shot->ball) continue;
    // The ball is consumed before drop_shot, which releases it from the shot.
    game->consume_shot_ball(shot->ball);
    game->drop_shot(shot);
  }
  // Cleared so that a second consume does nothing and the next run starts from empty.
  runs.clear();
  shots.clear();
}

FindBallsInCircle_WithOutEntryWay::FindBallsInCircle_WithOutEntryWay(Game* game,
                                                                     math::Point2<float> centre,
                                                                     float radius)
    : FindBalls(game), cx(centre.x), cy(centre.y), radius2(radius * radius) {}

bool FindBallsInCircle_WithOutEntryWay::test(const Ball& ball) const {
  if (on_entry_way(ball)) return false;
  const float dx = ball.position().x - cx;
  const float dy = ball.position().y - cy;
  // Squared distances avoid a square root: with radius 10 (radius2 100), a ball 6 across and 8
  // down gives 36 + 64 = 100 and is inside.
  return dx * dx + dy * dy <= radius2;
}

FindBallsInRect_WithOutEntryWay::FindBallsInRect_WithOutEntryWay(Game* game, const AreaRect& rect)
    : FindBalls(game), rect(rect) {}

bool FindBallsInRect_WithOutEntryWay::test(const Ball& ball) const {
  return !on_entry_way(ball) && rect.contains(ball.position());
}

FindBallsWithColorInRect_WithOutEntryWay::FindBallsWithColorInRect_WithOutEntryWay(
    Game* game, const AreaRect& rect, Color colour)
    : FindBalls(game), rect(rect), colour(colour) {}

bool FindBallsWithColorInRect_WithOutEntryWay::test(const Ball& ball) const {
  return !on_entry_way(ball) && ball.color() == static_cast<int>(colour) &&
         rect.contains(ball.position());
}

} // namespace vorsk::zv::logic

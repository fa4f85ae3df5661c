/*
 * Flies a shot ball and lands it. The constructor aims it at its first crossing with the game's
 * contour way, or at the nearer end of that way. Each update calls resolve, which turns the
 * overlap candidates gathered by consider into one of three states. In inserting, a placeholder
 * stands in a chain and the ball rolls around its neighbour into it, and arrive scores the group.
 * In riding, the ball circles an anchor on the rim until it joins that chain. Otherwise it is in
 * plain flight. Every ending (consuming a group, exploding, joining, or starting a rim chain at
 * the target) removes the shot through the game's drop_shot.
 */
#include "logic/BallFree.h"

#include <cmath>

#include "logic/Ball.h"
#include "logic/BallKind.h"
#include "logic/FindBalls.h"
#include "logic/Game.h"
#include "logic/GameAction.h"
#include "logic/GorvathRegion.h"
#include "logic/PowerBalls.h"
#include "logic/SavedFields.h"
#include "logic/Sequence.h"
#include "logic/Tunables.h"
#include "logic/Way.h"
#include "vorsk/Ptr.h"

namespace vorsk::zv::logic {
namespace {

// Written ahead of each body. transfer_fields reads the fields each later version added only when
// the saved number is high enough.
constexpr std::uint8_t body_version = 5;

float dot(BallFree::Point a, BallFree::Point b) { return a.x * b.x + a.y * b.y; }

// Candidate contacts: a count, then each overlap with its ball.
void transfer(io::OStream& out, const std::multimap<float, boost::weak_ptr<Ball>>& candidates) {
  out.write_int32(static_cast<std::int32_t>(candidates.size()));
  for (const auto& c : candidates) {
    out.write_int32(c.first);
    io::write_weak(out, c.second);
  }
}

void transfer(io::IStream& in, std::multimap<float, boost::weak_ptr<Ball>>& candidates) {
  candidates.clear();
  // The loop ends once the stream fails, so a damaged count stops early, and an entry read after a
  // failure is not kept.
  for (std::int64_t n = io::read_length(in, true); n > 0 && in.good(); --n) {
    float key = 0;
    boost::weak_ptr<Ball> w;
    io::read_int32(in, key);
    io::read_weak(in, w);
    if (in.good()) candidates.emplace(key, w);
  }
}

// Scores a group the shot removed from chain s: the player's, one generation
// further along the shot's chain reaction.
void consume_for_shot(Game* game, Sequence* s, Way* w, BallVector& removed, bool whole,
                      int tails_ahead, std::int32_t generation, bool sniper) {
  ConsumeInfo info;
  info.balls = &removed;
  info.advance_mission = info.by_player = info.award_points = true;
  // Counts as a creature destroyed only when the chain had both a head and a tail before the hit
  // and is empty now.
  info.gorvath_destroyed = s->empty() && whole;
  info.from_shot = true;
  info.tails_ahead = tails_ahead;
  info.way = w;
  info.indirect = generation;
  info.sniper_shot = sniper;
  // High speed means the chain moved faster than its way's forward maximum at the moment of the
  // hit.
  info.high_speed = std::fabs(s->speed().speed) > game->way_settings(w).speed_forward.max;
  game->consume_balls(info);
}
} // namespace

BallFree::BallFree() = default;

BallFree::BallFree(Game* game_, const boost::shared_ptr<Ball>& ball_, const SpeedRecord& speed_,
                   Point direction_, bool collides_, std::int32_t generation_,
                   const boost::weak_ptr<GorvathRegion>& head,
                   const boost::weak_ptr<GorvathRegion>& tail)
    : game(game_),
      ball(ball_),
      speed(speed_),
      direction(direction_),
      collides(collides_),
      generation(generation_),
      head_ref(head),
      tail_ref(tail) {
  ball->set_layer(1000);
  const boost::shared_ptr<Way>& contour = game->contour();
  if (!contour) return;
  // When the flight line never crosses the rim, the shot turns toward whichever end of the rim
  // lies closer to its current direction, that is, the one with the larger dot product. A tie goes
  // to the start.
  if (!contour->first_crossing(ball->position(), direction, target)) {
    const WayPosition s = contour->start_position();
    const WayPosition e = contour->end_position();
    const Point us = (s.point() - ball->position()).normalized();
    const Point ue = (e.point() - ball->position()).normalized();
    if (dot(direction, ue) <= dot(direction, us)) {
      target = s;
      direction = us;
    } else {
      target = e;
      direction = ue;
    }
  }
}

// Removes any ball still held, and takes a live placeholder out of its chain, so a shot dropped
// mid-insertion leaves no empty slot behind.
BallFree::~BallFree() {
  if (!game) return;
  if (ball) game->remove_obj(ball);
  if (const boost::shared_ptr<BallEmpty> p = placeholder.lock()) {
    if (Sequence* chain = p->sequence()) {
      Sequence* part = nullptr;
      chain->take_out(*p, part);
    }
    game->remove_obj(p);
  }
}

void BallFree::release_ball() {
  if (ball && game) game->remove_obj(ball);
  // Clearing the ball means the destructor finds nothing more to remove.
  ball.reset();
}

void BallFree::finish() {
  if (game) game->drop_shot(this);
}

// --- Contacts ------------------------------------------------------------------

namespace {

constexpr float pi = 3.1415927f;

// The angle is measured from the +y axis (x first in atan2), matching placement with sin for x and
// cos for y in roll_around and ride.
float angle_of(BallFree::Point v) { return std::atan2(v.x, v.y); }

// One wrap is enough for the difference of two atan2 results, which lies within ±2π.
float wrap_once(float a) {
  if (a > pi) return a - two_pi;
  if (a < -pi) return a + two_pi;
  return a;
}

float sign_of(float v) { return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f); }

// Balls on different ways count as one section.
bool same_section(const Ball& a, const Ball& b) {
  const Way* wa = a.way();
  const Way* wb = b.way();
  // A free ball, or balls on different ways, count as one section, so section borders never block
  // a touch between them.
  if (!wa || !wb || wa != wb) return true;
  return wa->section_of(a.segment()) == wa->section_of(b.segment());
}

// A linear scan of the chain; it returns null when b is null or not in the chain.
boost::shared_ptr<Ball> handle_of(const Sequence& s, const Ball* b) {
  if (b)
    for (const boost::shared_ptr<Ball>& h : s.balls())
      if (h.get() == b) return h;
  return boost::shared_ptr<Ball>();
}

bool is_excluded(const std::vector<boost::weak_ptr<Ball>>& exclusions, const Ball* b) {
  for (const boost::weak_ptr<Ball>& w : exclusions)
    if (w.lock().get() == b) return true;
  return false;
}

} // namespace

void BallFree::consider(const boost::weak_ptr<Ball>& w) {
  if (!collides || !ball) return;
  const boost::shared_ptr<Ball> b = w.lock();
  // Empty-coloured balls (placeholders) and the excluded neighbours of a knocked ball never become
  // candidates.
  if (!b || b->color() == static_cast<int>(Color::empty) || is_excluded(exclusions, b.get()))
    return;
  // The multimap is keyed by overlap, so it iterates from the least overlap to the greatest, and
  // entries with equal overlap are all kept.
  candidates.emplace(ball_contact_overlap(*b, *ball), w);
}

void BallFree::resolve() {
  // Drops candidates whose ball died or left its chain since consider saw them.
  for (auto it = candidates.begin(); it != candidates.end();) {
    const boost::shared_ptr<Ball> b = it->second.lock();
    if (!b || !b->sequence())
      it = candidates.erase(it);
    else
      ++it;
  }
  if (inserting) {
    const boost::shared_ptr<BallEmpty> p = placeholder.lock();
    const auto touches = [&](const Ball& c) {
      return p && p->sequence() && p->sequence()->are_adjacent(c, *p) && same_section(c, *p);
    };
    const boost::shared_ptr<Ball> prev = previous_contact.lock();
    // Keeps the previous contact while it still touches the slot, so the rolling ball does not
    // jump between neighbours. Otherwise the last touching candidate in overlap order wins.
    if (prev && touches(*prev)) {
      contact = prev;
    } else {
      contact.reset();
      for (const auto& c : candidates)
        if (const boost::shared_ptr<Ball> b = c.second.lock())
          if (touches(*b)) contact = b;
    }
  } else if (riding) {
    const Way* rim = game->contour().get();
    // While riding, the rim contacts are only collected; ride uses them this frame to find another
    // chain to join.
    for (const auto& c : candidates)
      if (const boost::shared_ptr<Ball> b = c.second.lock())
        if (b->way() == rim) contour_contacts.push_back(b);
  } else if (!candidates.empty() && ball) {
    // In plain flight the first candidate in map order decides the hit, and all others are
    // discarded.
    const boost::shared_ptr<Ball> h = candidates.begin()->second.lock();
    candidates.clear();
    if (ball->kind() == static_cast<int>(BallKind::bomb)) {
      explode();
      return;
    }
    game->emit(make_game_action(GameActionType::ball_free_hit));
    // A consumed shot has already been dropped, so nothing more may be done here.
    if (consume_on_collision(*h)) return;
    Way* w = h->way();
    if (w == game->contour().get()) {
      riding = true;
      anchor = h;
      anchor_last = h->position();
      contour_contacts.push_back(h);
    } else if (game->is_main_way(w)) {
      // A hit on a way that is neither the rim nor a main way changes nothing, and the ball flies
      // on.
      take_place_of(*h);
    }
  }
  candidates.clear();
}

bool BallFree::consume_on_collision(Ball& h) {
  Sequence* s = h.sequence();
  Way* w = s->way();
  // Needs the tunable on, a main way and matching colours; otherwise the shot takes a place in the
  // chain instead.
  if (!tunables::ball_free_consume_when_collide.value() || !game->is_main_way(w) ||
      !Ball::matches(ball->color(), h.color()))
    return false;
  Ball* start = nullptr;
  int ahead = 0, behind = 0;
  s->group_bounds(h, start, ahead, behind);
  // ahead + behind + 1 balls are removed from start. So a hit ball with one same-coloured
  // neighbour removes 2 chain balls plus the shot, while a lone ball is not consumed.
  if (ahead + behind < 1) return false;
  if (ball->color() == static_cast<int>(Color::wild)) {
    // A wild shot also takes the run of another colour on the lone side.
    Ball* n = nullptr;
    Ball* n_start = nullptr;
    int n_ahead = 0, n_behind = 0;
    // For example, with behind 2, ahead 0 and a run ahead with n_ahead 1, ahead becomes 2, so 5
    // chain balls go. On the behind side, start moves back to the start of the neighbouring run.
    if (ahead == 0 && (n = s->neighbour(h, 1))) {
      s->group_bounds(*n, n_start, n_ahead, n_behind);
      ahead = n_ahead + 1;
    } else if (behind == 0 && (n = s->neighbour(h, -1))) {
      s->group_bounds(*n, n_start, n_ahead, n_behind);
      behind = n_behind + 1;
      start = n_start;
    }
  }
  // The tail count and the whole-creature test are read before consume changes the chain.
  const int t = game->tails_ahead(s);
  const bool whole = s->head() && s->tail();
  BallVector removed;
  s->consume(start, ahead + behind + 1, removed);
  // The shot ball is scored as part of the removed group.
  removed.push_back(ball);
  consume_for_shot(game, s, w, removed, whole, t, generation, false);
  game->drop_shot(this);
  return true;
}

void BallFree::take_place_of(Ball& h) {
  Sequence* s = h.sequence();
  // The placeholder takes h's slot, and the ball that stood there comes back as knocked.
  const boost::shared_ptr<Ball> knocked =
      s->insert_placeholder(h, game->shot_handle(this), placeholder);
  const boost::shared_ptr<BallEmpty> p = placeholder.lock();
  placeholder_last = p->position();
  // The knocked ball starts moving directly away from the shot, and ejection_direction then bends
  // that line past its old neighbours.
  const Point d0 = (knocked->position() - ball->position()).normalized();
  const boost::shared_ptr<Ball> prev = handle_of(*s, s->neighbour(*p, -1));
  const boost::shared_ptr<Ball> next = handle_of(*s, s->neighbour(*p, 1));
  const Point out =
      ejection_direction(knocked->position(), d0, prev.get(), next.get(), 1.6f * Ball::radius());
  // The creature the ball came from: the nearest head ahead, the nearest tail behind.
  Sequence* hs = s;
  while (hs && !hs->head()) hs = game->front_neighbour(hs);
  Sequence* ts = s;
  while (ts && !ts->tail()) ts = game->rear_neighbour(ts);
  // The knocked ball becomes its own shot, one generation further along the reaction. It carries
  // the nearest creature head ahead and tail behind for knock_gorvath.
  boost::shared_ptr<BallFree> k(new BallFree(
      game, knocked, speed, out, true, generation + 1,
      hs ? boost::weak_ptr<GorvathRegion>(hs->head()) : boost::weak_ptr<GorvathRegion>(),
      ts ? boost::weak_ptr<GorvathRegion>(ts->tail()) : boost::weak_ptr<GorvathRegion>()));
  // Its old neighbours and the shot are excluded, so it cannot hit them as it leaves.
  if (prev) k->exclusions.push_back(prev);
  if (next) k->exclusions.push_back(next);
  k->exclusions.push_back(ball);
  game->add_shot(k);
  inserting = true;
  const float v = tunables::ball_free_connection_speed.value();
  // The shot now approaches its slot at the connection speed, with no acceleration.
  speed = SpeedRecord(v, v, 0);
}

// The candidate directions are d0 plus, for each neighbour, the two rays from c that pass exactly
// r from it. The result is the unblocked candidate closest to d0, or d0 itself when every
// candidate is blocked.
BallFree::Point BallFree::ejection_direction(Point c, Point d0, const Ball* prev, const Ball* next,
                                             float r) {
  std::vector<Point> directions{d0};
  std::vector<Point> obstacles;
  for (const Ball* b : {prev, next}) {
    if (!b) continue;
    const Point p = b->position();
    const Point v = p - c;
    const float v2 = v.x * v.x + v.y * v.y;
    obstacles.push_back(p);
    // A neighbour closer than r has no tangent from c.
    if (v2 <= r * r) continue;
    // With this t, the ray through p ± n·t passes exactly r from p. For example, at distance 10
    // with r = 6, t = 7.5 and the ray passes 10·7.5/12.5 = 6 from p.
    const float t = std::sqrt(v2 * r * r / (v2 - r * r));
    const Point n = Point(-v.y, v.x).normalized();
    directions.push_back((p + n * t - c).normalized());
    directions.push_back((p - n * t - c).normalized());
  }
  const auto blocked = [&](Point u) {
    for (const Point& o : obstacles) {
      const Point w = o - c;
      const float wu = dot(w, u);
      // A direction is blocked when an obstacle lies ahead (wu ≥ 0) and the ray passes closer than
      // r. The small margin keeps the exact tangent rays unblocked.
      if (wu >= 0 && r * r > dot(w, w) - wu * wu + 0.001f) return true;
    }
    return false;
  };
  bool found = false;
  Point best = d0;
  float best_dot = 0;
  for (const Point& u : directions) {
    // Normalising a zero vector can give non-finite parts; such candidates are skipped.
    if (!std::isfinite(u.x) || !std::isfinite(u.y) || blocked(u)) continue;
    const float d = dot(u, d0);
    if (!found || d > best_dot) {
      found = true;
      best = u;
      best_dot = d;
    }
  }
  return best;
}

// --- Frame ---------------------------------------------------------------------

bool BallFree::reached(Point point, float dt) const {
  if (!ball) return false;
  const Point pos = ball->position();
  // True when the point is already behind along the direction, or will be after this frame's step.
  if (dot(point - pos, direction) <= 0) return true;
  return dot(point - (pos + direction * (dt * speed.speed)), direction) <= 0;
}

void BallFree::update(float dt) {
  // Resolving first makes this frame's contact and state current before any movement.
  resolve();
  if (!ball) return;
  if (inserting) {
    const boost::shared_ptr<BallEmpty> p = placeholder.lock();
    // The chain removed the placeholder, so the shot ends.
    if (!p) {
      game->drop_shot(this);
      return;
    }
    if (arrival_due_) {
      arrive();
      return;
    }
    const boost::shared_ptr<Ball> c = contact.lock();
    const boost::shared_ptr<Ball> prev = previous_contact.lock();
    // Moves the ball with its contact when the contact is the same as last frame, and with the
    // placeholder otherwise, so it travels with the chain beneath it.
    const bool same = c && c == prev;
    if (same)
      ball->position() += c->position() - contact_last;
    else
      ball->position() += p->position() - placeholder_last;
    // previous_contact is set again only when there is a contact this frame, so a lost contact
    // starts a fresh roll next time.
    previous_contact.reset();
    placeholder_last = p->position();
    direction = (p->position() - ball->position()).normalized();
    if (c) {
      previous_contact = c;
      contact_last = c->position();
      roll_around(*c, *p, same, dt);
    } else {
      // With no touching neighbour, the ball steps straight toward its slot at the connection
      // speed.
      ball->position() += direction * speed.step(dt);
    }
  }
  if (riding) ride(dt);
  if (ball && !inserting && !riding) ball->position() += direction * speed.step(dt);
  if (ball) {
    // Only a ball in free flight aims at the contour: one rolling into its
    // slot would otherwise jump to the rim.
    if (inserting) {
      const boost::shared_ptr<BallEmpty> p = placeholder.lock();
      if (p && reached(p->position(), dt)) arrive();
    } else if (!riding && reached(target.point(), dt)) {
      if (ball->kind() == static_cast<int>(BallKind::bomb))
        explode();
      else
        become_contour_chain();
    }
  }
  // These are rebuilt each frame from fresh candidates, so stale ones never carry over.
  contour_contacts.clear();
  contact.reset();
  if (ball) ball->update_all(dt);
}

void BallFree::roll_around(const Ball& c, const Ball& p, bool same_contact, float dt) {
  const Sequence* cs = c.sequence();
  const float forward = std::fabs(game->way_settings(cs->way()).speed_forward.max);
  // A faster chain makes the roll faster, while a slower one never slows it below the base rate.
  // For example, a chain at 1.5 times the maximum gives a step 1.5 times larger.
  const float ratio = forward > 0 ? std::fabs(cs->speed().speed) / forward : 1.0f;
  const float step = tunables::ball_free_angular_velocity.value() * std::max(1.0f, ratio) * dt;
  const float a1 = angle_of(ball->position() - c.position());
  const float a2 = angle_of(p.position() - c.position());
  float delta = wrap_once(a2 - a1);
  // Around the same contact the ball never rolls further than what was left last frame, so a
  // moving placeholder cannot start it the long way round.
  if (same_contact && std::fabs(delta) > std::fabs(roll_remaining)) delta = roll_remaining;
  float final_angle;
  if (std::fabs(delta) <= step) {
    ball->turn_by(a2 - a1);
    final_angle = a2;
    roll_remaining = 0;
  } else {
    final_angle = a1 + sign_of(delta) * step;
    ball->turn_by(sign_of(delta) * step);
    roll_remaining = delta - sign_of(delta) * step;
  }
  const float r2 = 2 * Ball::radius();
  // The ball is set exactly 2r from the contact at the new angle.
  ball->set_position(c.position() + Point(std::sin(final_angle), std::cos(final_angle)) * r2);
}

void BallFree::ride(float dt) {
  const Way* rim = game->contour().get();
  const boost::shared_ptr<Ball> a = anchor.lock();
  if (!a || !a->sequence() || a->way() != rim) {
    riding = false;
    direction = (target.point() - ball->position()).normalized();
    return;
  }
  // The side is chosen by which way the ball lies from the anchor along the rim's direction; an
  // exact zero is nudged toward ahead.
  float s_dot = dot(ball->position() - a->position(), rim->direction_at(a->segment()));
  if (s_dot == 0) s_dot = 0.001f;
  const int side = s_dot > 0 ? 1 : -1;
  if (Ball* n = a->sequence()->neighbour(*a, side))
    if (ball_contact_overlap(*n, *ball) != 0) a->sequence()->split_between(*a, *n);
  Sequence* s = a->sequence();
  Ball* k = nullptr;
  for (const boost::weak_ptr<Ball>& w : contour_contacts) {
    const boost::shared_ptr<Ball> x = w.lock();
    // A ball of another chain close across the gap is remembered for joining; the last one found
    // wins.
    if (x && x != a && x->sequence() && x->sequence() != s && game->balls_close_across_gap(*x, *a))
      k = x.get();
  }
  // The ball follows the anchor's movement since the last frame.
  ball->position() += a->position() - anchor_last;
  anchor_last = a->position();
  const float r2 = 2 * Ball::radius();
  WayPosition t = a->way_position();
  float covered = 0;
  std::int32_t portal = -1;
  // The slot is 2r + 0.1 along the chord on the chosen side. When that fails, for example at a rim
  // end, the other side is tried.
  if (!rim->move_chord(a->position(), side * (r2 + 0.1f), t, covered, portal)) {
    t = a->way_position();
    rim->move_chord(a->position(), -side * (r2 + 0.1f), t, covered, portal);
  }
  const float rim_max = std::fabs(game->contour_speed().max);
  const float ratio = rim_max > 0 ? std::fabs(s->speed().speed) / rim_max : 1.0f;
  const float step = tunables::ball_free_angular_velocity.value() * std::max(1.0f, ratio) * dt;
  const float a1 = angle_of(ball->position() - a->position());
  const float a2 = angle_of(t.point() - a->position());
  const float delta = wrap_once(a2 - a1);
  // Once the slot is reached, the creature is knocked, the ball joins the anchor's chain at the
  // end, and the shot lets go of it.
  if (std::fabs(delta) <= step) {
    game->knock_gorvath(head_ref, tail_ref, static_cast<Color>(ball->color()));
    ball->turn_by(delta);
    ball->set_segment(t.index);
    ball->set_position(t.point());
    s->add_ball_at_end(ball, *a);
    let_go();
    return;
  }
  const float angle = a1 + sign_of(delta) * step;
  ball->turn_by(sign_of(delta) * step);
  ball->set_position(a->position() + Point(std::sin(angle), std::cos(angle)) * r2);
  if (k) {
    Sequence* ks = k->sequence();
    const int side2 = game->is_before(s, ks) ? 1 : -1;
    // When attach_to returns false, the other chain's ball becomes the new anchor and the roll
    // continues around it.
    if (!ks->attach_to(*ball, side2)) {
      anchor = handle_of(*ks, k);
      anchor_last = k->position();
    }
  }
}

void BallFree::arrive() {
  arrival_due_ = false;
  const boost::shared_ptr<BallEmpty> p = placeholder.lock();
  if (!p || !p->sequence() || !ball) return;
  Sequence* s = p->sequence();
  const Ball* behind = s->neighbour(*p, -1);
  const Ball* ahead = s->neighbour(*p, 1);
  const int a = ball->color();
  bool sniper = false;
  if (behind && ahead) {
    const int b = behind->color();
    // A sniper shot matches the balls on both sides; a colour of 0 on the shot or the ball behind
    // never qualifies.
    sniper = a != 0 && b != 0 && (a == 9 || b == 9 || a == b) && Ball::matches(a, ahead->color());
  }
  boost::shared_ptr<Ball> b;
  // Swapping empties `ball` first, so the destructor does not remove the landed ball from the
  // game.
  b.swap(ball);
  landed_placeholder_ = p;
  // Clearing placeholder stops the destructor from taking it out of a chain it has already left;
  // landed_placeholder_ keeps a reference to it.
  placeholder.reset();
  p->give_place_to(b);
  p->detach_from_sequence();
  s = b->sequence();
  // The tail count, whole test and way are read before consume_group changes the chain.
  const int t = game->tails_ahead(s);
  const bool whole = s->head() && s->tail();
  Way* w = s->way();
  BallVector removed;
  s->consume_group(*b, removed);
  if (!removed.empty()) consume_for_shot(game, s, w, removed, whole, t, generation, sniper);
  // Ball::update turns the heading toward the way over the following frames.
  b->set_correcting_heading(true);
  game->drop_shot(this);
}

void BallFree::explode() {
  BallBomb* bomb = dynamic_cast<BallBomb*>(ball.get());
  if (!bomb) return;
  // Keeps the bomb alive while the query drops its own shot.
  const boost::shared_ptr<Ball> keep = ball;
  // A bomb not yet attached to a game is attached before it explodes.
  if (!bomb->game()) bomb->attach(game);
  bomb->explode();
  FindBallsInCircle_WithOutEntryWay query(game, bomb->position(), bomb->radius_explosion());
  query.run();
  query.consume();
  game->drop_shot(this);
}

void BallFree::become_contour_chain() {
  game->knock_gorvath(head_ref, tail_ref, static_cast<Color>(ball->color()));
  Way* rim = game->contour().get();
  // A field without a rim has nowhere to keep the ball.
  if (!rim) {
    game->drop_shot(this);
    return;
  }
  const SpeedRecord& rim_speed = game->contour_speed();
  // For example, with a rim 1000 long, a target at 600 gives the new chain a positive acceleration
  // and a target at 300 a negative one.
  const bool far_half = rim->distance_of(target) >= rim->distance_of(rim->end_position()) / 2;
  boost::shared_ptr<Sequence> s(new Sequence(
      game, rim,
      SpeedRecord(0, rim_speed.max, far_half ? rim_speed.acceleration : -rim_speed.acceleration)));
  ball->set_segment(target.index);
  ball->set_position(target.point());
  s->push_back(ball);
  game->add_sequence(s);
  let_go();
}

void BallFree::let_go() {
  ball->set_correcting_heading(true);
  // The ball is released before drop_shot, so the destructor leaves it in the game as a chain
  // member.
  ball.reset();
  game->drop_shot(this);
}

void BallFree::on_loaded(Game* game_) {
  game = game_;
  if (ball) {
    // After loading, the ball is relinked to the game and registered with it again; load itself
    // left game null.
    ball->relink(game);
    game->add_obj(ball);
  }
}

// One field list serves both save and load, so the order is fixed, and each newer field sits
// behind its version test.
template <class Stream, class Self>
void BallFree::transfer_fields(Stream& s, Self& self, std::uint8_t version) {
  transfer(s, self.ball);
  transfer(s, self.speed);
  transfer(s, self.direction);
  transfer(s, self.collides);
  transfer(s, self.inserting);
  transfer(s, self.riding);
  transfer(s, self.target);
  transfer(s, self.exclusions);
  transfer(s, self.placeholder);
  transfer(s, self.placeholder_last);
  transfer(s, self.contact);
  transfer(s, self.previous_contact);
  if (version > 2) transfer(s, self.contact_last);
  transfer(s, self.contour_contacts);
  transfer(s, self.anchor);
  transfer(s, self.anchor_last);
  transfer(s, self.candidates);
  if (version > 0) transfer(s, self.generation);
  if (version > 1) {
    transfer(s, self.head_ref);
    transfer(s, self.tail_ref);
  }
  if (version > 3) transfer(s, self.roll_remaining);
  if (version > 4) transfer(s, self.arrival_due_);
}

void BallFree::save(io::OStream& out) const {
  out.write_byte(body_version);
  transfer_fields(out, *this, body_version);
}

// What an older body does not hold starts as a new shot's.
void BallFree::load(io::IStream& in) {
  std::uint8_t v = 0;
  io::read_byte(in, v);
  game = nullptr;
  // Fields an older body lacks start at the values a new shot gets, and game waits for on_loaded.
  generation = 0;
  head_ref.reset();
  tail_ref.reset();
  roll_remaining = 0;
  arrival_due_ = false;
  transfer_fields(in, *this, v);
}

} // namespace vorsk::zv::logic

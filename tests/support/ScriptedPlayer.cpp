/*
 * Drives a game the way a player would, one decision per frame. Each act() call first runs look(),
 * which records where every ball on a live main-way chain is and estimates its velocity from how
 * far it moved since the previous call. It then scores vertical shots along the platform's rail
 * with score_at() and best_target(), and either swaps, fires at the best column, or moves under a
 * falling bonus. All input goes through the Hands callbacks, so the same decisions can drive the
 * game directly or as mouse events. The velocity estimates assume act() runs once per update with
 * the same dt.
 */
#include "support/ScriptedPlayer.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <sstream>
#include <utility>

#include "logic/Ball.h"
#include "logic/BallKind.h"
#include "logic/Color.h"
#include "logic/FallingBonus.h"
#include "logic/GameBonuses.h"
#include "logic/Platform.h"
#include "logic/Sequence.h"
#include "logic/Way.h"

namespace testsupport {

namespace logic = vorsk::zv::logic;

namespace {

// What a shot does (flight speed of the platform's balls, play units per second).
constexpr float shot_speed = 600;
// A ball that moved farther in one frame went through a portal or was re-laid.
constexpr float jump = 40;
// Candidate shot lines along the rail.
constexpr float x_step = 3;
// Balls within this distance of a bomb's contact are counted as its harvest.
constexpr float bomb_reach = 70;

// Fraction of its way the ball has already covered: 0 at the start, 1 at the finish. It is 0 when
// the ball has no way or the finish distance is not positive and finite. Example: finish 1000 and
// 250 left gives 0.75.
float urgency(const logic::Ball& b) {
  const logic::Way* w = b.way();
  if (!w || !(w->finish_distance() > 0) || !std::isfinite(w->finish_distance())) return 0;
  const float left = w->distance_to_finish(b.way_position());
  return std::clamp(1.0f - left / w->finish_distance(), 0.0f, 1.0f);
}

// Only balls on a segment their way marks hittable count as visible, so hidden parts of a way are
// never aimed at.
bool on_screen(const logic::Ball& b) {
  const logic::Way* w = b.way();
  return w && w->hittable_at(b.segment());
}

// Same-coloured balls touching the one at `at` in its chain, itself included
// when it matches.
int run_at(const logic::BallList& balls, logic::BallList::const_iterator at, int colour) {
  if (at == balls.end() || !logic::Ball::matches(colour, (*at)->color())) return 0;
  int run = 1;
  // Counts matching balls forward from the next one, then backward from the previous one, stopping
  // at the first mismatch each way. For colours A A [A] B A it returns 3.
  for (auto it = std::next(at); it != balls.end() && logic::Ball::matches(colour, (*it)->color());
       ++it)
    ++run;
  for (auto it = at; it != balls.begin();) {
    --it;
    if (!logic::Ball::matches(colour, (*it)->color())) break;
    ++run;
  }
  return run;
}

} // namespace

// The lambdas hold the game by reference, so the game must outlive the player.
ScriptedPlayer::ScriptedPlayer(logic::Game& game, float dt)
    : ScriptedPlayer(game, dt,
                     Hands{[&game](Point at) { game.move_platform(at.x); },
                           [&game] { game.fire(); }, [&game] { game.change_ball(); }}) {}

ScriptedPlayer::ScriptedPlayer(logic::Game& game, float dt, Hands hands)
    : game_(game), dt_(dt), hands_(std::move(hands)) {}

ScriptedPlayer::Hands ScriptedPlayer::mouse_hands(Mouse mouse, int top) {
  // The mouse is shared so that all three hands drive the same Mouse object; a click is a press
  // followed by a release.
  const auto m = std::make_shared<Mouse>(std::move(mouse));
  const auto click = [m](Button b) {
    m->button(b, true);
    m->button(b, false);
  };
  Hands hands;
  // Shots rise straight up: only the aiming-hit ball needs the height.
  hands.point = [m, top](Point at) {
    m->move(static_cast<int>(std::lround(at.x)), std::max(top, static_cast<int>(std::lround(at.y))));
  };
  hands.fire = [click] { click(Button::left); };
  hands.swap = [click] { click(Button::right); };
  return hands;
}

// aim_ is kept so aim_point() reports the last place pointed at, including bonus catches.
void ScriptedPlayer::point(Point at) {
  aim_ = at;
  hands_.point(at);
}

// Fresh maps are built each call and then swapped in, so a ball that has left the live chains is
// forgotten.
void ScriptedPlayer::look() {
  std::map<const void*, Point> seen;
  std::map<const void*, Point> velocity;
  for (const auto& s : game_.sequences()) {
    if (game_.is_dropped(s.get()) || !game_.is_main_way(s->way())) continue;
    for (const auto& b : s->balls()) {
      const Point p = b->position();
      seen[b.get()] = p;
      const auto last = last_seen_.find(b.get());
      if (last == last_seen_.end()) continue;
      const Point d = p - last->second;
      // A velocity is kept only for a ball seen last frame that moved less than `jump` (Manhattan
      // distance). Example: with dt 0.02, a 3-unit step gives 150 units per second.
      if (std::fabs(d.x) + std::fabs(d.y) < jump) velocity[b.get()] = Point(d.x / dt_, d.y / dt_);
    }
  }
  last_seen_.swap(seen);
  velocity_.swap(velocity);
}

ScriptedPlayer::Target ScriptedPlayer::score_at(float x, int kind, int colour) const {
  Target t;
  t.x = x;
  const auto& platform = game_.platform();
  const float r = logic::Ball::radius();
  // The shot starts from the loaded ball's height, or from the platform's when nothing is loaded.
  // Balls at or below that height are skipped.
  const float y0 = platform->loaded() ? platform->loaded()->position().y : platform->position().y;

  // The first chain ball the rising shot meets, where they will both be then.
  const logic::Sequence* hit_chain = nullptr;
  logic::BallList::const_iterator hit;
  // The contact y is where the shot's centre sits when it first touches a ball. The largest one is
  // the ball the rising shot meets first, and -1e9 lets any candidate win.
  float hit_y = -1e9f;
  float hit_dx = 0;
  for (const auto& s : game_.sequences()) {
    if (game_.is_dropped(s.get()) || !game_.is_main_way(s->way())) continue;
    for (auto it = s->balls().begin(); it != s->balls().end(); ++it) {
      const logic::Ball& b = **it;
      if (!on_screen(b)) continue;
      Point p = b.position();
      if (p.y >= y0) continue;
      const auto v = velocity_.find(&b);
      if (v != velocity_.end()) {
        // Closing speed is the shot speed plus the ball's vertical velocity, floored at a quarter
        // of the shot speed. This keeps the flight time finite, and the ball's position is
        // projected over that time.
        const float closing = std::max(shot_speed + v->second.y, shot_speed / 4);
        const float time = (y0 - p.y - 2 * r) / closing;
        if (time > 0) p = p + v->second * time;
      }
      const float dx = p.x - x;
      if (std::fabs(dx) >= 2 * r + 2) continue;
      const float contact = p.y + std::sqrt(std::max(0.0f, 4 * r * r - dx * dx));
      if (contact > hit_y) {
        hit_y = contact;
        hit_chain = s.get();
        hit = it;
        hit_dx = dx;
      }
    }
  }

  if (!hit_chain) {
    // Into the store: nothing gained, nothing lost but time; a special ball wasted.
    t.score = kind == static_cast<int>(logic::BallKind::plain) ? -5.0f : -60.0f;
    return t;
  }
  t.hits = true;
  const logic::Ball& h = **hit;
  const float u = urgency(h);
  const logic::BallList& balls = hit_chain->balls();

  if (kind == static_cast<int>(logic::BallKind::bomb)) {
    // Counts live balls within bomb_reach of the hit ball's current position, the hit ball
    // included. Example: 5 balls with urgency 0.5 score 30 + 50 + 30 = 110.
    int harvest = 0;
    for (const auto& s : game_.sequences())
      if (!game_.is_dropped(s.get()) && game_.is_main_way(s->way()))
        for (const auto& b : s->balls()) {
          const Point d = b->position() - h.position();
          if (d.x * d.x + d.y * d.y < bomb_reach * bomb_reach) ++harvest;
        }
    t.score = 30 + 10.0f * harvest + 60 * u;
    t.completes = true;
    return t;
  }
  if (kind == static_cast<int>(logic::BallKind::lightning)) {
    // Counts visible balls above the platform whose centres lie within 2r of the shot column.
    int harvest = 0;
    for (const auto& s : game_.sequences())
      if (!game_.is_dropped(s.get()) && game_.is_main_way(s->way()))
        for (const auto& b : s->balls())
          if (on_screen(*b) && b->position().y < y0 && std::fabs(b->position().x - x) < 2 * r)
            ++harvest;
    t.score = 20.0f * harvest + 60 * u;
    t.completes = true;
    return t;
  }

  // A wild ball joins whatever colour it meets.
  const int group = colour == static_cast<int>(logic::Color::wild) ? h.color() : colour;
  const int run = run_at(balls, hit, group);
  // A hit less than one radius off-centre counts as square; other hits lose 40 when completing or
  // 10 when joining a single match.
  const bool square = std::fabs(hit_dx) < r;
  if (run >= 2) {
    t.completes = true;
    // Example: a run of 3, urgency 0.5, hit square, scores 100 + 30 + 30 = 160. Runs longer than 5
    // score as 5.
    t.score = 100 + 10.0f * std::min(run, 5) + 60 * u - (square ? 0 : 40);
    return t;
  }
  if (run == 1) {
    t.score = 15 + 20 * u - (square ? 0 : 10);
    return t;
  }
  // The ball lands beside the one it meets: a matching neighbour may still take it.
  int beside = 0;
  if (hit != balls.begin()) beside = std::max(beside, run_at(balls, std::prev(hit), group));
  if (std::next(hit) != balls.end()) beside = std::max(beside, run_at(balls, std::next(hit), group));
  if (beside >= 2) {
    t.score = 30 + 30 * u;
    return t;
  }
  // The worst case is a colour with no match nearby, and it costs more the closer the hit ball is
  // to its finish.
  t.score = -20 - 60 * u;
  return t;
}

ScriptedPlayer::Target ScriptedPlayer::best_target(int kind, int colour) const {
  const auto& platform = game_.platform();
  Target best;
  best.score = -1e9f;
  // Only a strictly better score replaces the best, so ties keep the leftmost column. If rail_left
  // exceeds rail_right, the result has x 0 and score -1e9.
  for (float x = platform->rail_left(); x <= platform->rail_right(); x += x_step) {
    const Target t = score_at(x, kind, colour);
    if (t.score > best.score) best = t;
  }
  return best;
}

bool ScriptedPlayer::catch_bonus() {
  const auto& platform = game_.platform();
  const logic::BonusFall* lowest = nullptr;
  for (const auto& f : game_.bonuses().falling())
    if (f->position().y < platform->position().y && (!lowest || f->position().y > lowest->position().y))
      lowest = f.get();
  if (!lowest) return false;
  point(Point(lowest->position().x, aim_.y));
  return true;
}

void ScriptedPlayer::act() {
  const auto& platform = game_.platform();
  if (!platform || game_.phase() != logic::playing || game_.is_paused()) return;
  look();
  const boost::shared_ptr<logic::Ball> loaded = platform->loaded();
  if (!loaded) {
    catch_bonus();
    return;
  }
  // Before the fire time comes, the player chases bonuses instead of firing.
  const bool ready = game_.time() >= platform->next_fire_time();
  if (!ready) {
    catch_bonus();
    return;
  }

  if (loaded->kind() == static_cast<int>(logic::BallKind::aiming_hit)) {
    // The mouse goes to the ball nearest its finish.
    const logic::Ball* most = nullptr;
    // Points at the visible ball with the highest urgency; the shot is counted without checking
    // whether the fire took.
    for (const auto& s : game_.sequences())
      if (!game_.is_dropped(s.get()) && game_.is_main_way(s->way()))
        for (const auto& b : s->balls())
          if (on_screen(*b) && (!most || urgency(*b) > urgency(*most))) most = b.get();
    if (!most) return;
    point(most->position());
    hands_.fire();
    ++shots_;
    return;
  }

  const Target now = best_target(loaded->kind(), loaded->color());
  // Swapping is considered only for a plain loaded ball that is not the one just swapped in. It
  // needs the next plain ball's best score to beat the current one by more than 20.
  if (loaded->kind() == static_cast<int>(logic::BallKind::plain) && swapped_for_ != loaded.get()) {
    const logic::Ball* next = game_.next_ball_for_platform();
    if (next && next->kind() == static_cast<int>(logic::BallKind::plain)) {
      const Target other = best_target(next->kind(), next->color());
      if (other.score > now.score + 20) {
        hands_.swap();
        ++swaps_;
        // The ball swapped in is not swapped straight back.
        swapped_for_ = platform->loaded().get();
        return;
      }
    }
  }

  last_target_ = now;
  point(Point(now.x, 0));
  hands_.fire();
  // A shot is counted only when the platform is empty after firing, so a fire the game ignored is
  // not counted.
  if (!platform->loaded()) {
    ++shots_;
    if (now.completes) ++aimed_shots_;
  }
}

std::string ScriptedPlayer::describe() const {
  std::ostringstream out;
  out << "player: " << shots_ << " shots (" << aimed_shots_ << " aimed), " << swaps_
      << " swaps; last target x " << last_target_.x << " score " << last_target_.score
      << (last_target_.completes ? " completing" : "");
  return out.str();
}

} // namespace testsupport

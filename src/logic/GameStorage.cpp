// The game's ball store: its first fill, moving balls between the rim and
// the feed ways, taking in the lift's balls, and the upkeep of every frame.
#include <cstdint>
#include <vector>

#include <boost/bind/bind.hpp>

#include "logic/Ball.h"
#include "logic/BallColorSet.h"
#include "logic/BallFree.h"
#include "logic/BallKind.h"
#include "logic/Game.h"
#include "logic/Game_Impl_.h"
#include "logic/LiftSystem.h"
#include "logic/Platform.h"
#include "logic/Sequence.h"
#include "logic/Way.h"
#include "platform/crt.h"
#include "vorsk/Log.h"

namespace vorsk::zv::logic {

namespace {

LogChannel& storage_warning() {
  static LogChannel channel("Logic.Storage", log_flag_warning);
  return channel;
}

using Point = math::Point2<float>;

// Compares squared lengths, so no root is taken. The test is strict, so points exactly d apart
// fail: with a 3,4 offset and d = 5, 25 < 25 is false.
bool within(const Point& a, const Point& b, float d) {
  const float dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy < d * d;
}

// The colour a ball adds to the store's tally: 1..8 for a plain ball, else 0.
int store_color(const Ball& b) {
  // Any kind other than plain counts as no colour, and so does a plain ball whose colour lies
  // outside first_real_color..last_real_color; 0 doubles as false, which lets callers write if
  // (const int c = ...).
  if (b.kind() != static_cast<int>(BallKind::plain)) return 0;
  const int c = b.color();
  return c >= first_real_color && c <= last_real_color ? c : 0;
}

// One flag per colour code 0..8.
using ColorFlags = std::vector<bool>;

// Both sets are refilled from scratch. front takes the chains of every way, from its front chain
// rearward; field takes every listed chain on a main way.
void scan_field_colours(const Game& game, ColorFlags& front, ColorFlags& field) {
  front.assign(last_real_color + 1, false);
  field.assign(last_real_color + 1, false);
  for (const boost::shared_ptr<Way>& w : game.ways())
    for (Sequence* s = game.front_sequence_on(w.get()); s; s = game.rear_neighbour(s)) {
      for (const boost::shared_ptr<Ball>& b : s->balls())
        if (const int c = store_color(*b)) front[c] = true;
      // The walk stops after the first chain with a tail, whose balls are already counted, so
      // colours behind it never reach front.
      if (s->tail()) break;
    }
  for (const boost::shared_ptr<Sequence>& s : game.sequences()) {
    if (!game.is_main_way(s->way())) continue;
    for (const boost::shared_ptr<Ball>& b : s->balls())
      if (const int c = store_color(*b)) field[c] = true;
  }
}

} // namespace

// The cached scan counts as stale while field_scanned_at differs from this counter; starting them
// at 1 and 0 makes a scan due before any has run.
void Game::note_chains_changed() { ++impl_->chain_changes; }

bool Game::field_colours_kept() const { return impl_->field_scanned_at == impl_->chain_changes; }

// A stale cache holds nothing to check, and update_storage rescans it before use, so this reports
// true. Otherwise a fresh scan must match both held sets exactly.
bool Game::field_colours_current() const {
  const Impl_& m = *impl_;
  if (m.field_scanned_at != m.chain_changes) return true;
  ColorFlags front, field;
  scan_field_colours(*this, front, field);
  return front == m.front_colours && field == m.field_colours;
}

// Picks the live, non-empty main-way chain whose front ball is nearest the finish; on a tie the
// earlier chain stays, and when no chain qualifies the result is nullptr.
Sequence* Game::leading_sequence() const {
  Sequence* best = nullptr;
  float best_distance = 0;
  for (const boost::shared_ptr<Sequence>& s : sequences()) {
    if (is_dropped(s.get()) || !is_main_way(s->way()) || s->empty()) continue;
    const float d = s->way()->distance_to_finish(s->front_ball()->way_position());
    if (!best || d < best_distance) {
      best = s.get();
      best_distance = d;
    }
  }
  return best;
}

// With storage = 4 this lays 4 balls from the contour's start, 4 from its end and 1 at the start
// feed way's end: 9 in all, the same as update_storage's limit of 2 * storage + 1.
void Game::fill_storage() {
  if (!contour() || !start_feed_way()) return;
  Sequence* leading = leading_sequence();
  if (!leading) {
    storage_warning().entry() << "No chain on a main way to take the store's colours from"
                              << std::endl;
    return;
  }
  RandColorForInit source(BallColorSet(*leading).colours);
  const ColorSource colours = boost::bind(&RandColorForInit::next, &source);
  const SpeedRecord& cs = contour_speed();
  const int storage = rules().storage;
  if (storage > 0) {
    boost::shared_ptr<Sequence> a(
        new Sequence(this, contour().get(), SpeedRecord(0, cs.max, -cs.acceleration)));
    a->add_balls(storage, 1, contour()->start_position(), 1, colours, false);
    add_sequence(a);
    boost::shared_ptr<Sequence> b(
        new Sequence(this, contour().get(), SpeedRecord(0, cs.max, cs.acceleration)));
    b->add_balls(storage, 1, contour()->end_position(), -1, colours, false);
    add_sequence(b);
  }
  boost::shared_ptr<Sequence> c(new Sequence(this, start_feed_way().get(), cs));
  c->add_balls(1, 1, start_feed_way()->end_position(), -1, colours, false);
  add_sequence(c);
}

// Side 1 places the ball at w's start with the contour's speed record; any other side places it at
// w's end with the acceleration negated. A ball with no chain, or nothing taken out, gives
// nullptr.
Sequence* Game::move_storage_ball(Ball& b, Way* w, int side) {
  Sequence* from = b.sequence();
  if (!from) return nullptr;
  Sequence* part = nullptr;
  const boost::shared_ptr<Ball> ball = from->take_out(b, part);
  if (!ball) return nullptr;
  const WayPosition p = side == 1 ? w->start_position() : w->end_position();
  ball->set_segment(p.index);
  ball->set_position(p.point());
  const SpeedRecord& cs = contour_speed();
  boost::shared_ptr<Sequence> s(
      new Sequence(this, w, side == 1 ? cs : SpeedRecord(cs.speed, cs.max, -cs.acceleration)));
  s->push_back(ball);
  add_sequence(s);
  return s.get();
}

// Chains at the contour's ends are found before anything moves, so near_start and near_end refer
// only to chains already there; when several qualify, the last in list order wins.
void Game::receive_lift_ball(const boost::shared_ptr<Ball>& b) {
  const Way* c = contour().get();
  const Point s_point = c->start_position().point();
  const Point e_point = c->end_position().point();
  const float r2 = 2 * Ball::radius();
  Sequence* near_start = nullptr;
  Sequence* near_end = nullptr;
  for (const boost::shared_ptr<Sequence>& s : sequences()) {
    if (s->way() != c || is_dropped(s.get()) || s->empty()) continue;
    if (within(s->rear_ball()->position(), s_point, r2)) near_start = s.get();
    if (within(s->front_ball()->position(), e_point, r2)) near_end = s.get();
  }
  const SpeedRecord& cs = contour_speed();
  if (Sequence* feed = rear_sequence_on(start_feed_way().get())) {
    Sequence* moved = move_storage_ball(*feed->front_ball(), contour().get(), 1);
    moved->speed().set_limits(SpeedRecord(0, cs.max, -cs.acceleration));
    Ball& m = *moved->front_ball();
    if (near_start && ball_contact_overlap(*near_start->rear_ball(), m) > 0)
      near_start->attach_to(m, 1);
  }
  if (Sequence* feed = rear_sequence_on(end_feed_way().get())) {
    Sequence* moved = move_storage_ball(*feed->front_ball(), contour().get(), -1);
    moved->speed().set_limits(cs);
    Ball& m = *moved->front_ball();
    if (near_end && ball_contact_overlap(m, *near_end->front_ball()) > 0)
      near_end->attach_to(m, -1);
  }
  const WayPosition middle = start_feed_way()->end_position();
  b->set_segment(middle.index);
  b->set_position(middle.point());
  boost::shared_ptr<Sequence> chain(new Sequence(this, start_feed_way().get(), cs));
  chain->push_back(b);
  add_sequence(chain);
}

void Game::update_storage() {
  if (!contour() || !start_feed_way() || !end_feed_way()) return;
  const Way* ways3[3] = {contour().get(), start_feed_way().get(), end_feed_way().get()};
  const auto is_store = [&](const Sequence* s) {
    return !is_dropped(s) && !s->empty() &&
           (s->way() == ways3[0] || s->way() == ways3[1] || s->way() == ways3[2]);
  };
  const int limit = 2 * rules().storage + 1;
  LiftSystem& lift = lift_system();
  const boost::shared_ptr<Platform> plat = platform();

  // 1. Tally.
  std::vector<int> counts(last_real_color + 1, 0);
  // Only balls in store chains can be taken out; shots and the loaded ball are only counted here.
  std::vector<std::vector<Ball*>> candidates(last_real_color + 1);
  int store_total = 0;
  for (const boost::shared_ptr<Sequence>& s : sequences()) {
    if (!is_store(s.get())) continue;
    store_total += static_cast<int>(s->size());
    for (const boost::shared_ptr<Ball>& b : s->balls())
      if (const int c = store_color(*b)) {
        ++counts[c];
        candidates[c].push_back(b.get());
      }
  }
  for (const boost::shared_ptr<BallFree>& shot : shots()) {
    if (is_dropped(shot.get()) || shot->inserting) continue;
    ++store_total;
    if (shot->ball)
      if (const int c = store_color(*shot->ball)) ++counts[c];
  }
  Ball* loaded = plat ? plat->loaded().get() : nullptr;
  if (loaded) {
    ++store_total;
    if (const int c = store_color(*loaded)) ++counts[c];
  }

  // 2. Colours at the front of every way (up to the front-most creature) and
  // anywhere on the main ways.
  Impl_& m = *impl_;
  if (m.field_scanned_at != m.chain_changes) {
    scan_field_colours(*this, m.front_colours, m.field_colours);
    m.field_scanned_at = m.chain_changes;
  }
  const ColorFlags& front = m.front_colours;
  const ColorFlags& field = m.field_colours;

  // 3. Colours that left the field leave the store.
  std::vector<boost::shared_ptr<Ball>> removed;
  if (loaded && store_color(*loaded) && !field[store_color(*loaded)])
    removed.push_back(plat->take_ball());
  const auto take = [&](Ball* b) {
    Sequence* part = nullptr;
    removed.push_back(b->sequence()->take_out(*b, part));
  };
  // Colours gone from the field lose all their store candidates. Their counts are left as they
  // were, but the emptied candidate lists keep step 4 from choosing them.
  for (int c = first_real_color; c <= last_real_color; ++c) {
    if (field[c]) continue;
    for (Ball* b : candidates[c]) take(b);
    candidates[c].clear();
  }

  // 4. Trimming to the store's size, from the most frequent colour.
  int size = lift.ball_count() + store_total - static_cast<int>(removed.size());
  while (size > limit) {
    int best = -1;
    for (int c = 0; c <= last_real_color; ++c)
      if (counts[c] > 1 && !candidates[c].empty() && (best < 0 || counts[c] > counts[best]))
        best = c;
    if (best < 0) break;
    --counts[best];
    take(candidates[best].back());
    candidates[best].pop_back();
    size = lift.ball_count() + store_total - static_cast<int>(removed.size());
  }

  // 5. One removal for everything that went.
  if (!removed.empty()) {
    for (const boost::shared_ptr<Ball>& b : removed) remove_obj(b);
    store_total -= static_cast<int>(removed.size());
    ConsumeInfo info;
    info.balls = &removed;
    consume_balls(info);
  }

  // 6. Ordering from the lift: missing front colours first, then the scarcest.
  if (!lift.busy()) {
    std::vector<Color> order;
    for (int c = first_real_color; c <= last_real_color; ++c)
      if (front[c] && counts[c] == 0) order.push_back(static_cast<Color>(c));
    int lowest = -1;
    for (int c = 0; c <= last_real_color && lowest < 0; ++c)
      if (field[c]) lowest = c;
    while (lowest >= 0 && store_total + static_cast<int>(order.size()) < limit) {
      int best = -1, best_count = limit;
      for (int c = lowest; c <= last_real_color; ++c)
        if (field[c] && counts[c] < best_count) {
          best = c;
          best_count = counts[c];
        }
      if (best < 0) break;
      order.push_back(static_cast<Color>(best));
      ++counts[best];
    }
    if (!order.empty()) lift.launch(order);
  }

  // 7. Feeding and balancing.
  const Way* c = contour().get();
  const Point s_point = c->start_position().point();
  const Point e_point = c->end_position().point();
  const Point m_point = start_feed_way()->end_position().point();
  const float r2 = 2 * Ball::radius();
  Sequence *feed_s = nullptr, *feed_e = nullptr, *at_start = nullptr, *near_start = nullptr,
           *at_end = nullptr, *near_end = nullptr;
  // at_start and at_end mean a chain end lies within half a unit of a contour end point;
  // near_start and near_end allow two radii. When a way has several store chains, the last one
  // found is kept.
  for (const boost::shared_ptr<Sequence>& s : sequences()) {
    if (!is_store(s.get())) continue;
    if (s->way() == start_feed_way().get()) feed_s = s.get();
    if (s->way() == end_feed_way().get()) feed_e = s.get();
    if (s->way() != c) continue;
    const Point rear = s->rear_ball()->position();
    const Point front_p = s->front_ball()->position();
    if (within(rear, s_point, 0.5f)) at_start = s.get();
    if (within(rear, s_point, r2)) near_start = s.get();
    if (within(front_p, e_point, 0.5f)) at_end = s.get();
    if (within(front_p, e_point, r2)) near_end = s.get();
  }
  const auto has_balls = [&](Sequence* s) { return s && !s->empty() && !is_dropped(s); };

  // With the lift empty and both feed ways bare, one ball moves off a contour end onto its feed
  // way. The larger of the two end chains gives it, and a size tie goes to the low bit of rand.
  // The giving chain stays the near chain only while it still has balls.
  if (lift.ball_count() == 0 && !feed_s && !feed_e) {
    if (!at_start && !at_end) return;
    bool start_side = at_start != nullptr;
    if (at_start && at_end) {
      if (at_start->size() != at_end->size())
        start_side = at_start->size() > at_end->size();
      else
        start_side = (platform::crt::rand() & 1) != 0;
    }
    if (start_side) {
      feed_s = move_storage_ball(*at_start->rear_ball(), start_feed_way().get(), 1);
      near_start = has_balls(at_start) ? at_start : nullptr;
    } else {
      feed_e = move_storage_ball(*at_end->front_ball(), end_feed_way().get(), 1);
      near_end = has_balls(at_end) ? at_end : nullptr;
    }
  }
  if (!feed_s && !feed_e) return;

  // While the lift has a ball, each feed's front ball is put behind it (side -1) if they overlap,
  // then joins the contour chain near that feed's end if it touches it.
  if (Ball* l = lift.first_ball()) {
    if (feed_s) {
      Ball& f = *feed_s->front_ball();
      if (ball_overlap(*l, f) > 0) f.move_next_to(*l, -1);
      if (near_start && ball_overlap(*near_start->rear_ball(), f) > 0) near_start->attach_to(f, 1);
    }
    if (feed_e) {
      Ball& f = *feed_e->front_ball();
      if (ball_overlap(*l, f) > 0) f.move_next_to(*l, -1);
      if (near_end && ball_overlap(*near_end->front_ball(), f) > 0) near_end->attach_to(f, -1);
    }
  } else {
    // With no lift ball only one feed is handled, the start one when both exist; its rear ball is
    // moved against the nearby contour chain's end ball on that side when the two touch.
    Sequence* feed = feed_s ? feed_s : feed_e;
    Ball* neighbour = nullptr;
    if (feed_s && near_start) neighbour = near_start->rear_ball();
    if (!feed_s && near_end) neighbour = near_end->front_ball();
    if (neighbour && ball_contact_overlap(*neighbour, *feed->rear_ball()) > 0)
      feed->rear_ball()->move_next_to(*neighbour, 1);
  }

  // A feed chain whose rear ball lies within half a unit of m_point hands its front ball to the
  // other feed way when the contour chain on that side is shorter. With 5 balls near the start and
  // 3 near the end, the start feed's ball moves to the end feed way.
  const int cs = near_start ? static_cast<int>(near_start->size()) : 0;
  const int ce = near_end ? static_cast<int>(near_end->size()) : 0;
  if (has_balls(feed_s) && ce < cs && within(feed_s->rear_ball()->position(), m_point, 0.5f)) {
    Sequence* moved = move_storage_ball(*feed_s->front_ball(), end_feed_way().get(), -1);
    // The whole speed record is replaced by the contour's, dropping the negated acceleration that
    // move_storage_ball gave for side -1.
    moved->speed() = contour_speed();
  }
  if (has_balls(feed_e) && cs < ce && within(feed_e->rear_ball()->position(), m_point, 0.5f)) {
    Sequence* moved = move_storage_ball(*feed_e->front_ball(), start_feed_way().get(), -1);
    moved->speed() = contour_speed();
  }
}

} // namespace vorsk::zv::logic

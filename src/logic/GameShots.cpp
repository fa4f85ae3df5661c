// The shots' part of a frame: their flight and the contact step that tells
// each one which chain balls it touches.
#include <algorithm>
#include <vector>

#include "logic/Ball.h"
#include "logic/BallFree.h"
#include "logic/Game.h"
#include "logic/Sequence.h"

namespace vorsk::zv::logic {

void Game::update_shots(float dt) {
  const ShotList& list = shots();
  // A knock-out appended on the way is met by this same pass.
  for (ShotList::const_iterator it = list.begin(); it != list.end(); ++it)
    if (!is_dropped(it->get())) (*it)->update(dt);
}

namespace {

// Where a chain's balls lie, grown by a shot's reach.
struct Reach {
  float left, top, right, bottom;
  bool holds(math::Point2<float> p) const {
    return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
  }
};

} // namespace

void Game::gather_contacts() {
  const ShotList& list = shots();
  bool any = false;
  for (const boost::shared_ptr<BallFree>& shot : list)
    any = any || (!is_dropped(shot.get()) && shot->collides && shot->ball);
  if (!any) return;
  // Two radii and a unit to spare for rounding: a ball further than this
  // from a shot cannot touch it, so the exact test (a way look-up and a root)
  // is made only for balls within it. The contacts and their order stay.
  const float reach = 2 * Ball::radius() + 1;
  const float reach2 = reach * reach;
  std::vector<Reach> reaches;
  reaches.reserve(sequences().size());
  for (const boost::shared_ptr<Sequence>& s : sequences()) {
    Reach r{0, 0, -1, -1};
    bool first = true;
    for (const boost::shared_ptr<Ball>& b : s->balls()) {
      const math::Point2<float>& p = b->position();
      if (first) {
        r = Reach{p.x, p.y, p.x, p.y};
        first = false;
      }
      r.left = std::min(r.left, p.x);
      r.right = std::max(r.right, p.x);
      r.top = std::min(r.top, p.y);
      r.bottom = std::max(r.bottom, p.y);
    }
    if (!first) r = Reach{r.left - reach, r.top - reach, r.right + reach, r.bottom + reach};
    reaches.push_back(r);
  }
  for (const boost::shared_ptr<BallFree>& shot : list) {
    if (is_dropped(shot.get()) || !shot->collides || !shot->ball) continue;
    const Ball& flying = *shot->ball;
    const math::Point2<float> at = flying.position();
    std::size_t i = 0;
    for (const boost::shared_ptr<Sequence>& s : sequences()) {
      const Reach& r = reaches[i++];
      if (is_dropped(s.get()) || !r.holds(at)) continue;
      for (const boost::shared_ptr<Ball>& b : s->balls()) {
        const math::Point2<float>& p = b->position();
        const float dx = at.x - p.x, dy = at.y - p.y;
        if (dx * dx + dy * dy > reach2) continue;
        if (ball_contact_overlap(flying, *b) != 0) shot->consider(b);
      }
    }
  }
}

} // namespace vorsk::zv::logic

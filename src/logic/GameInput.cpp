// The player's input, forwarded to the platform, and the one decision it
// needs from the whole game: which store ball it loads.
#include <limits>

#include "logic/Ball.h"
#include "logic/Game.h"
#include "logic/Platform.h"
#include "logic/Sequence.h"
#include "vorsk/Profiler.h"

namespace vorsk::zv::logic {

void Game::move_platform(float x) {
  if (platform()) platform()->move_to(x);
}

void Game::fire() {
  if (platform()) platform()->fire();
}

void Game::change_ball() {
  if (platform()) platform()->change_ball();
}

Ball* Game::next_ball_for_platform() {
  ProfileScope scope("Game::next_ball_for_platform()");
  if (!platform()) return nullptr;
  const Point at = platform()->position();
  const Way* store[] = {contour().get(), start_feed_way().get(), end_feed_way().get()};
  Ball* best = nullptr;
  float best_d2 = std::numeric_limits<float>::infinity();
  for (const boost::shared_ptr<Sequence>& s : sequences()) {
    if (is_dropped(s.get()) || !s->way()) continue;
    if (s->way() != store[0] && s->way() != store[1] && s->way() != store[2]) continue;
    for (const boost::shared_ptr<Ball>& b : s->balls()) {
      const Point d = b->position() - at;
      const float d2 = d.x * d.x + d.y * d.y;
      // Strictly nearer: the first of equally near balls wins.
      if (d2 < best_d2) {
        best_d2 = d2;
        best = b.get();
      }
    }
  }
  return best;
}

void Game::load_platform_ball(boost::shared_ptr<Ball>& loaded) {
  Ball* b = next_ball_for_platform();
  if (!b) return;
  Sequence* s = b->sequence();
  if (loaded) {
    // Both stay in the game: only their places change.
    loaded->set_segment(b->segment());
    loaded->set_position(b->position());
    loaded = s->exchange_ball(*b, loaded);
    return;
  }
  Sequence* part = nullptr;
  loaded = s->take_out(*b, part);
}

} // namespace vorsk::zv::logic

// The shots' part of a frame: their flight and the contact step that tells
// each one which chain balls it touches.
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

void Game::gather_contacts() {
  for (const boost::shared_ptr<BallFree>& shot : shots()) {
    if (is_dropped(shot.get()) || !shot->collides) continue;
    for (const boost::shared_ptr<Sequence>& s : sequences()) {
      if (is_dropped(s.get())) continue;
      for (const boost::shared_ptr<Ball>& b : s->balls()) {
        if (is_dropped(shot.get()) || !shot->ball) break;
        if (ball_contact_overlap(*shot->ball, *b) != 0) shot->consider(b);
      }
    }
  }
}

} // namespace vorsk::zv::logic

/*
 * Gathers the distinct real colours of one chain, or of the balls inside a rectangle on the game's
 * live main-way chains, and picks one of them at random. RandColorForInit deals colours from a
 * bag, drawing each without repeats until the bag is empty and then refilling it. Each colour
 * therefore appears once per round.
 */
#include "logic/BallColorSet.h"

#include <set>

#include "logic/Ball.h"
#include "logic/Game.h"
#include "logic/Sequence.h"
#include "platform/crt.h"

namespace vorsk::zv::logic {

BallColorSet::BallColorSet(const Sequence& chain) {
  std::vector<int> codes;
  for (const boost::shared_ptr<Ball>& b : chain.balls()) codes.push_back(b->color());
  collect(codes);
}

BallColorSet::BallColorSet(const Game& game_, const AreaRect& rect) : game(&game_), area(rect) {
  std::vector<int> codes;
  for (const boost::shared_ptr<Sequence>& s : game_.sequences()) {
    // Dropped chains and chains on ways other than the main ones are skipped.
    if (game_.is_dropped(s.get()) || !game_.is_main_way(s->way())) continue;
    for (const boost::shared_ptr<Ball>& b : s->balls())
      if (rect.contains(b->position())) codes.push_back(b->color());
  }
  collect(codes);
}

void BallColorSet::collect(const std::vector<int>& codes) {
  // The set removes duplicates and orders the codes ascending before the filter keeps only real
  // colours.
  const std::set<int> found(codes.begin(), codes.end());
  for (int c : found)
    if (is_real_color(static_cast<Color>(c))) colours.push_back(static_cast<Color>(c));
}

Color BallColorSet::random() const {
  if (colours.empty()) return random_color();
  // Uses rand() modulo the size; for example, with 3 colours a roll of 7 picks index 1.
  return colours[static_cast<unsigned>(platform::crt::rand()) % colours.size()];
}

RandColorForInit::RandColorForInit(const std::vector<Color>& colours)
    : all(colours), bag(colours) {}

Color RandColorForInit::next() {
  // A leading chain of wild balls only leaves nothing to deal.
  if (bag.empty()) return random_color();
  const std::size_t i = static_cast<unsigned>(platform::crt::rand()) % bag.size();
  const Color c = bag[i];
  // The last entry moves into the hole, so removal costs one step; the order of the bag does not
  // matter.
  bag[i] = bag.back();
  bag.pop_back();
  // The bag is refilled right after the last draw, so it is empty at the next call only when `all`
  // is empty.
  if (bag.empty()) bag = all;
  return c;
}

} // namespace vorsk::zv::logic

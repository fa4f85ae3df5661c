#pragma once
// The colours present among some balls, and a bag that deals colours at
// random without repeats until it is empty.
#include <vector>

#include "logic/Color.h"
#include "logic/FindBalls.h"

namespace vorsk::zv::logic {

class Game;
class Sequence;

class BallColorSet {
public:
  // The colours of every ball of the chain.
  explicit BallColorSet(const Sequence& chain);
  // The colours of the balls inside the rectangle, over the live chains of
  // the main ways.
  BallColorSet(const Game& game, const AreaRect& rect);

  // One of the colours found; a colour in play when none was.
  Color random() const;

  // Red .. white, ascending; empty and wild are left out.
  std::vector<Color> colours;
  const Game* game = nullptr;
  AreaRect area;

private:
  void collect(const std::vector<int>& codes);
};

class RandColorForInit {
public:
  explicit RandColorForInit(const std::vector<Color>& colours);

  // A colour of the bag, taken out of it; an emptied bag is refilled.
  Color next();

  std::vector<Color> all;
  std::vector<Color> bag;
};

} // namespace vorsk::zv::logic

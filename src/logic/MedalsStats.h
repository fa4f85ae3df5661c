#pragma once
// The medal counters a game keeps and the knock records of its gorvaths.
#include <cstdint>
#include <vector>

#include <boost/weak_ptr.hpp>

#include "logic/Color.h"
#include "logic/Medals.h"

namespace vorsk::io {
class IStream;
class OStream;
} // namespace vorsk::io

namespace vorsk::zv::logic {

class GorvathRegion;

class MedalsStats {
public:
  struct Pair {
    boost::weak_ptr<GorvathRegion> head;
    boost::weak_ptr<GorvathRegion> tail;
    std::int32_t red = 0, grey = 0, white = 0;
  };

  // Every counter 0, no knock records.
  void reset();
  // Drops the first record whose head (for a head) or tail (for a tail) is region.
  void remove(const GorvathRegion* region);
  // Counts a knock of the colour on the gorvath of this head (a new record
  // when it has none). Only red, grey and white count; the medal of that
  // colour is graded exactly, and count gets the knock count when it grades.
  MedalGrade knock(const boost::weak_ptr<GorvathRegion>& head,
                   const boost::weak_ptr<GorvathRegion>& tail, Color colour, std::int32_t& count);

  void save(io::OStream& out) const;
  void load(io::IStream& in);

  std::int32_t sniper_red = 0;
  std::int32_t sniper_white = 0;
  std::int32_t sniper_grey = 0;
  std::int32_t indirect = 0;
  std::int32_t jewels = 0;
  std::vector<Pair> pairs;
  std::int32_t gorvaths_destroying_sublevel = 0;
  std::int32_t gorvaths_back_home = 0;
};

} // namespace vorsk::zv::logic

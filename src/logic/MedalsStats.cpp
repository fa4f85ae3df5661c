#include "logic/MedalsStats.h"

#include <algorithm>

#include "logic/GorvathRegion.h"

namespace vorsk::zv::logic {

void MedalsStats::reset() { *this = MedalsStats(); }

void MedalsStats::remove(const GorvathRegion* region) {
  if (!region) return;
  const bool is_head = region->kind() == GorvathRegion::head;
  const auto it = std::find_if(pairs.begin(), pairs.end(), [&](const Pair& p) {
    return (is_head ? p.head : p.tail).lock().get() == region;
  });
  if (it != pairs.end()) pairs.erase(it);
}

} // namespace vorsk::zv::logic

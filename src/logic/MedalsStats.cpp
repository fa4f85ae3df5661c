/*
 * Keeps the game's medal counters and one knock record per gorvath, found by its head region.
 * knock raises a per-colour counter through a member-pointer table and grades it exactly against
 * the medal norm. save and load write and read the same fields in the same order.
 */
#include "logic/MedalsStats.h"

#include <algorithm>

#include "logic/GorvathRegion.h"
#include "vorsk/Ptr.h"

namespace vorsk::zv::logic {
namespace {

struct KnockColour {
  Color colour;
  // Selects which counter of a Pair this colour raises.
  std::int32_t MedalsStats::Pair::*count;
  MedalKind medal;
};

constexpr KnockColour knock_colours[] = {
    {Color::red, &MedalsStats::Pair::red, MedalKind::knock_gorvath_red},
    {Color::grey, &MedalsStats::Pair::grey, MedalKind::knock_gorvath_grey},
    {Color::white, &MedalsStats::Pair::white, MedalKind::knock_gorvath_white},
};

} // namespace

// Assigning a fresh object also clears every knock record.
void MedalsStats::reset() { *this = MedalsStats(); }

void MedalsStats::remove(const GorvathRegion* region) {
  if (!region) return;
  const bool is_head = region->kind() == GorvathRegion::head;
  // A head region is matched against record heads and a tail region against record tails; only the
  // first match is erased.
  const auto it = std::find_if(pairs.begin(), pairs.end(), [&](const Pair& p) {
    return (is_head ? p.head : p.tail).lock().get() == region;
  });
  if (it != pairs.end()) pairs.erase(it);
}

MedalGrade MedalsStats::knock(const boost::weak_ptr<GorvathRegion>& head,
                              const boost::weak_ptr<GorvathRegion>& tail, Color colour,
                              std::int32_t& count) {
  // Records are looked up by head alone; the tail is stored only when a new record is made.
  const GorvathRegion* h = head.lock().get();
  auto it = std::find_if(pairs.begin(), pairs.end(),
                         [&](const Pair& p) { return p.head.lock().get() == h; });
  if (it == pairs.end()) {
    Pair p;
    p.head = head;
    p.tail = tail;
    it = pairs.insert(pairs.end(), p);
  }
  MedalGrade result;
  for (const KnockColour& k : knock_colours) {
    if (k.colour != colour) continue;
    // On the third red knock of one gorvath n is 3, and a medal comes only if 3 equals one of the
    // norm's three values.
    const std::int32_t n = ++((*it).*k.count);
    const int kind = static_cast<int>(k.medal);
    const int grade = medal_grade(kind, static_cast<unsigned>(n), medal_exact);
    if (grade >= 0) {
      result.kind = kind;
      result.grade = grade;
      count = n;
    } else {
      // Both ungraded knocks and colours outside the table give kind -1 with grade -1.
      result.kind = -1;
    }
    return result;
  }
  result.kind = -1;
  return result;
}

void MedalsStats::save(io::OStream& out) const {
  // The scalar counters come first in a fixed order, and load reads them in that same order.
  for (std::int32_t v : {sniper_red, sniper_white, sniper_grey, indirect, jewels})
    out.write_int32(v);
  out.write_int32(static_cast<std::int32_t>(pairs.size()));
  for (const Pair& p : pairs) {
    io::write_weak(out, p.head);
    io::write_weak(out, p.tail);
    out.write_int32(p.grey);
    out.write_int32(p.red);
    out.write_int32(p.white);
  }
  out.write_int32(gorvaths_destroying_sublevel);
  out.write_int32(gorvaths_back_home);
}

void MedalsStats::load(io::IStream& in) {
  for (std::int32_t* v : {&sniper_red, &sniper_white, &sniper_grey, &indirect, &jewels})
    io::read_int32(in, *v);
  pairs.clear();
  // Each record reads bytes of its own, so a damaged count ends with the stream.
  const std::int64_t count = io::read_length(in, true);
  for (std::int64_t i = 0; i < count && in.good(); ++i) {
    Pair p;
    io::read_weak(in, p.head);
    io::read_weak(in, p.tail);
    io::read_int32(in, p.grey);
    io::read_int32(in, p.red);
    io::read_int32(in, p.white);
    // A record is kept only if all of its fields were read.
    if (in.good()) pairs.push_back(p);
  }
  io::read_int32(in, gorvaths_destroying_sublevel);
  io::read_int32(in, gorvaths_back_home);
}

} // namespace vorsk::zv::logic

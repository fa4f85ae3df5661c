/*
 * Checks ways that have been written and read back, and returns one message for each problem
 * instead of stopping at the first one. A way whose file reports a problem yields only that text,
 * because the later queries need a usable way. For a main way, each of the three marks must be
 * present and must index the start of a segment; only when all three pass are their path distances
 * compared. The contour is checked for portals and then probed with vertical shot lines across the
 * rail.
 */
#include "waytool/WayValidation.h"

#include <cmath>
#include <cstdio>

namespace waytool {
namespace {

using vorsk::zv::logic::Way;
using vorsk::zv::logic::WayPosition;

// Renders a value with two decimals for the messages below.
std::string format(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

} // namespace

std::vector<std::string> check_main_way(const Way& way) {
  std::vector<std::string> problems;
  const std::string unusable = way.file().problem();
  // An unusable file returns its single problem at once, so marks, distances and the entry are
  // never queried on it.
  if (!unusable.empty()) return {unusable};

  const struct {
    const char* name;
    const WayPosition& position;
  } marks[] = {
      {"roll-in", way.roll_in_position()},
      {"complete-effect", way.complete_effect_position()},
      {"finish", way.finish_position()},
  };
  // Distances are compared only when every mark passed both checks, so distance_of only ever gets
  // a position whose index and index + 1 are both points.
  bool all_marks = true;
  for (const auto& m : marks) {
    if (m.position.is_absent()) {
      problems.push_back(std::string("no ") + m.name + " mark");
      all_marks = false;
    } else if (m.position.index < 0 || m.position.index > way.point_count() - 2) {
      problems.push_back(std::string("the ") + m.name + " mark lies off the way's segments");
      all_marks = false;
    }
  }
  if (all_marks) {
    const float roll_in = way.distance_of(way.roll_in_position());
    const float complete = way.distance_of(way.complete_effect_position());
    const float finish = way.distance_of(way.finish_position());
    // Written as a negated comparison so that a NaN distance is also reported.
    if (!(roll_in < complete))
      problems.push_back("the roll-in mark (" + format(roll_in) +
                         ") does not lie before the complete-effect mark (" + format(complete) +
                         ")");
    // Complete-effect may coincide with finish, but roll-in must lie strictly before
    // complete-effect.
    if (!(complete <= finish))
      problems.push_back("the complete-effect mark (" + format(complete) +
                         ") lies past the finish mark (" + format(finish) + ")");
  }
  // This is checked even when the marks failed, so every problem is listed.
  if (way.entry().is_absent()) problems.push_back("no point of the way can be hit");
  return problems;
}

std::vector<std::string> check_contour(const Way& contour, const Rail& rail) {
  const std::string unusable = contour.file().problem();
  if (!unusable.empty()) return {unusable};
  std::vector<std::string> problems;
  for (const auto& p : contour.points()) {
    // Stops at the first portal, so several portals give only one message.
    if (p.is_portal()) {
      problems.push_back("the contour has a portal");
      break;
    }
  }
  // Shot lines one unit apart, and the rail's right end.
  int missed = 0;
  double first_miss = 0;
  // Each shot starts at the loaded ball's height, which is the rail plus shot_offset.
  const double y = rail.y + shot_offset;
  // x steps by 1 and is clamped to rail.right, so the right end is probed exactly once: left 0 and
  // right 2.5 probe 0, 1, 2 and 2.5.
  for (double x = rail.left;; x = std::fmin(x + 1, rail.right)) {
    WayPosition crossing;
    // Direction (0, -1) is the upward shot named in the message below.
    if (!contour.first_crossing({static_cast<float>(x), static_cast<float>(y)}, {0, -1},
                                crossing)) {
      // Only the first missing x is kept; the other misses are only counted.
      if (missed++ == 0) first_miss = x;
    }
    if (x >= rail.right) break;
  }
  if (missed > 0)
    problems.push_back(
        "the shot line going up from (" + format(first_miss) + ", " + format(y) +
        ") meets no part of the contour" +
        (missed > 1 ? " (and " + std::to_string(missed - 1) + " more)" : std::string()));
  return problems;
}

} // namespace waytool

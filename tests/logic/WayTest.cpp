/*
 * Exercises Way, the queryable form of a WayFile. It checks cumulative lengths, portal sections,
 * the entry point, marks turned into distances, and per-segment attributes, including the
 * extensions past each end. It also checks ordering of positions, moving along the way by distance
 * or to a circle's edge, and ray crossings. Positions are WayPosition{index, x, y}: an index names
 * the segment starting at that point, -1 is the extension before the first point, and the last
 * point's index is the extension after the end. Open ways let moves run onto these extensions,
 * while closed ways stop at their ends; portals are zero-length jumps that start a new section.
 */
#include "logic/Way.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace vorsk::zv::logic {
namespace {

using P = math::Point2<float>;
// The value that absent marks and the ends of open ways turn into.
constexpr float inf = std::numeric_limits<float>::infinity();

WayPoint pt(float x, float y, std::int32_t portal = -1, bool hittable = true) {
  WayPoint p;
  p.x = x;
  p.y = y;
  p.portal = portal;
  p.hittable = hittable;
  return p;
}

// (0,0) -> (10,0) -> (10,10): an L of length 20.
Way corner() { return Way(WayFile({pt(0, 0), pt(10, 0), pt(10, 10)}, {}, {}, {})); }

// (0,0) -> (10,0) =portal 3=> (10,10) -> (20,10)
Way with_portal() {
  // The jump from point 1 to point 2 has zero length, giving lengths {0, 10, 10, 20}.
  return Way(WayFile({pt(0, 0), pt(10, 0, 3), pt(10, 10), pt(20, 10)}, {}, {}, {}));
}

void expect_position(const WayPosition& p, std::int32_t index, float x, float y) {
  EXPECT_EQ(p.index, index);
  EXPECT_NEAR(p.x, x, 1e-3);
  EXPECT_NEAR(p.y, y, 1e-3);
}

TEST(WayTest, LengthsSectionsAndEntryFollowThePoints) {
  const Way plain = corner();
  // Cumulative distance from the first point to each point.
  EXPECT_EQ(plain.lengths(), (std::vector<float>{0, 10, 20}));
  EXPECT_EQ(plain.sections(), (std::vector<std::int32_t>{0, 0, 0}));

  const Way portal = with_portal();
  EXPECT_EQ(portal.lengths(), (std::vector<float>{0, 10, 10, 20}));
  // Points after the portal point start section 1.
  EXPECT_EQ(portal.sections(), (std::vector<std::int32_t>{0, 1, 1, 1}));
  // A jump segment contributes no length.
  EXPECT_EQ(portal.segment_length(1, 2), 0);
  EXPECT_EQ(portal.segment_length(2, 3), 10);
  // The extensions take the section of the point they leave from.
  EXPECT_EQ(portal.section_of(-1), 0);
  EXPECT_EQ(portal.section_of(3), 1);

  const Way hidden_start(
      WayFile({pt(0, 0, -1, false), pt(5, 0, -1, false), pt(9, 0), pt(12, 0)}, {}, {}, {}));
  // The entry is the first hittable point; points 0 and 1 are hidden, so it is point 2 at (9, 0).
  EXPECT_EQ(hidden_start.entry(), (WayPosition{2, 9, 0}));
  // With no hittable point the entry is absent.
  EXPECT_EQ(Way(WayFile({pt(0, 0, -1, false), pt(1, 0, -1, false)}, {}, {}, {})).entry(),
            (WayPosition{-1, 0, 0}));
}

TEST(WayTest, FixedPositionsGiveTheirDistancesOrInfinities) {
  const Way way(WayFile({pt(0, 0), pt(10, 0), pt(10, 10)}, WayPosition{0, 4, 0},
                        WayPosition{1, 10, 7}, WayPosition{1, 10, 6}));
  EXPECT_FLOAT_EQ(way.roll_in_distance(), 4);
  // The finish {1, 10, 7} is 10 to point 1 plus 7 along segment 1.
  EXPECT_FLOAT_EQ(way.finish_distance(), 17);
  // (10, 1) lies at 11, so 11 - 4 past the roll-in and 17 - 11 to the finish.
  EXPECT_FLOAT_EQ(way.distance_past_roll_in({1, 10, 1}), 7);
  EXPECT_FLOAT_EQ(way.distance_to_finish({1, 10, 1}), 6);

  // Absent, or on no point of the way: no limit either side.
  for (std::int32_t index : {-1, 3, 99}) {
    // -1 is absent, and 3 and 99 name no segment of a three-point way; both give the unlimited
    // distances.
    const Way unmarked(WayFile({pt(0, 0), pt(10, 0), pt(10, 10)}, WayPosition{index, 1, 0},
                               WayPosition{index, 1, 0}, {}));
    EXPECT_EQ(unmarked.roll_in_distance(), -inf) << index;
    EXPECT_EQ(unmarked.finish_distance(), inf) << index;
  }
}

TEST(WayTest, DistancesOfPlacesOnSegmentsAndExtensions) {
  Way way = corner();
  // 10 to point 1 plus 5 along segment 1.
  EXPECT_FLOAT_EQ(way.distance_of({1, 10, 5}), 15);
  // On the start extension, distance runs negative from point 0.
  EXPECT_FLOAT_EQ(way.distance_of({-1, -5, 0}), -5);
  // On the end extension: 20 plus the 4 beyond (10, 10).
  EXPECT_FLOAT_EQ(way.distance_of({2, 10, 14}), 24);
  // 15 - 2, the difference of the two distances.
  EXPECT_FLOAT_EQ(way.distance_between({0, 2, 0}, {1, 10, 5}), 13);
  // 20 - 2; from the start it is simply 2.
  EXPECT_FLOAT_EQ(way.distance_to_end({0, 2, 0}), 18);
  EXPECT_FLOAT_EQ(way.distance_from_start({0, 2, 0}), 2);
  way.set_open();
  // An open way has no ends, so both of these become infinite.
  EXPECT_EQ(way.distance_to_end({0, 2, 0}), inf);
  EXPECT_EQ(way.distance_from_start({0, 2, 0}), inf);
}

TEST(WayTest, AttributesOfSegmentsAndExtensions) {
  WayFile file({pt(0, 0), pt(0, 10), pt(10, 10)}, {}, {}, {});
  file.points[0].layer = 4;
  file.points[1].hittable = false;
  const Way way(file);
  // Indexes -1 and 2 are the extensions of this three-point way; they report layer -1 and not
  // hittable, whatever point 0 says.
  EXPECT_EQ(way.layer_at(0), 4);
  EXPECT_EQ(way.layer_at(-1), -1);
  EXPECT_EQ(way.layer_at(2), -1);
  EXPECT_TRUE(way.hittable_at(0));
  EXPECT_FALSE(way.hittable_at(1));
  EXPECT_FALSE(way.hittable_at(-1));
  EXPECT_FALSE(way.hittable_at(2));
  // Angles are measured from +y towards +x.
  EXPECT_FLOAT_EQ(way.angle_at(-1), 0);
  // Segment 1 runs along +x, a quarter turn from +y; the extension at 2 keeps that angle, and the
  // one at -1 keeps segment 0's direction along +y.
  EXPECT_FLOAT_EQ(way.angle_at(1), static_cast<float>(M_PI / 2));
  EXPECT_FLOAT_EQ(way.angle_at(2), static_cast<float>(M_PI / 2));
  EXPECT_EQ(way.direction_at(1), (P{1, 0}));
  EXPECT_EQ(way.start_position(), (WayPosition{0, 0, 0}));
  // The last point is given on the last segment, not on the end extension.
  EXPECT_EQ(way.end_position(), (WayPosition{1, 10, 10}));
}

TEST(WayTest, AheadComparesIndexesThenProjections) {
  const Way way = corner();
  // Greater index means ahead.
  EXPECT_TRUE(way.is_ahead({1, 10, 1}, {0, 9, 0}));
  EXPECT_FALSE(way.is_ahead({0, 9, 0}, {1, 10, 1}));
  // Only the index counts across segments, whatever the points say.
  EXPECT_TRUE(way.is_ahead({1, 0, 0}, {0, 9, 0}));
  // Same segment: larger projection is ahead, and equal is not ahead.
  EXPECT_TRUE(way.is_ahead({0, 6, 0}, {0, 5, 0}));
  EXPECT_FALSE(way.is_ahead({0, 5, 0}, {0, 5, 0}));
  // Off the line only the projection matters.
  EXPECT_TRUE(way.is_ahead({0, 6, 3}, {0, 5, -3}));
  // The same rule applies on the start extension.
  EXPECT_TRUE(way.is_ahead({-1, -1, 0}, {-1, -2, 0}));
}

// result is move_along's return, to the position it leaves, distance_after what it leaves in the
// distance argument, and portal the last portal it reports.
struct MoveCase {
  const char* what;
  bool open;
  WayPosition from;
  float distance;
  bool result;
  WayPosition to;
  float distance_after;
  std::int32_t portal;
};

TEST(WayTest, MoveAlongStopsAtClosedEndsAndRunsOnBeyondOpenOnes) {
  // On corner(), closed moves report false when they reach or pass an end; past the end the
  // distance is cut to the 20 covered, and before the start to 0.
  const MoveCase cases[] = {
      {"inside a segment", false, {0, 2, 0}, 3, true, {0, 5, 0}, 3, -1},
      {"round the corner", false, {0, 2, 0}, 13, true, {1, 10, 5}, 13, -1},
      {"backwards round the corner", false, {1, 10, 5}, -13, true, {0, 2, 0}, -13, -1},
      {"onto the last point", false, {0, 0, 0}, 20, false, {1, 10, 10}, 20, -1},
      {"past the closed end", false, {0, 0, 0}, 100, false, {1, 10, 10}, 20, -1},
      {"before the closed start", false, {0, 0, 0}, -5, false, {0, 0, 0}, 0, -1},
      {"zero moves backwards", false, {0, 4, 0}, 0, true, {0, 4, 0}, 0, -1},
      {"past the open end", true, {0, 0, 0}, 100, true, {2, 10, 90}, 100, -1},
      {"before the open start", true, {0, 3, 0}, -5, true, {-1, -2, 0}, -5, -1},
      {"along the end extension", true, {2, 10, 12}, 5, true, {2, 10, 17}, 5, -1},
      {"back from the end extension", true, {2, 10, 12}, -7, true, {1, 10, 5}, -5, -1},
      // Only the part covered after leaving the extension is reported.
      {"from the start extension onto the way", true, {-1, -20, 0}, 25, true, {0, 5, 0}, 5, -1},
      {"back from the start extension", true, {-1, -20, 0}, -3, true, {-1, -23, 0}, -3, -1},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.what);
    Way way = corner();
    if (c.open) way.set_open();
    WayPosition p = c.from;
    float d = c.distance;
    // A sentinel that checks move_along writes -1 when no portal is crossed.
    std::int32_t portal = 7;
    EXPECT_EQ(way.move_along(p, d, portal), c.result);
    expect_position(p, c.to.index, c.to.x, c.to.y);
    EXPECT_NEAR(d, c.distance_after, 1e-4);
    EXPECT_EQ(portal, c.portal);
  }
}

TEST(WayTest, MoveAlongJumpsPortalsAndReportsTheLastOne) {
  const Way way = with_portal();
  WayPosition p{0, 5, 0};
  float d = 5;
  std::int32_t portal = -1;
  // Landing on the jump's start is not a resting place: the jump is taken.
  EXPECT_TRUE(way.move_along(p, d, portal));
  expect_position(p, 2, 10, 10);
  // The jump adds no distance, so all 5 remain counted.
  EXPECT_EQ(d, 5);
  EXPECT_EQ(portal, 3);

  // Back 5 to (10, 10), across the jump to (10, 0), then 5 more back to (5, 0).
  p = {2, 15, 10};
  d = -10;
  EXPECT_TRUE(way.move_along(p, d, portal));
  expect_position(p, 0, 5, 0);
  EXPECT_EQ(portal, 3);

  const Way two(
      WayFile({pt(0, 0), pt(5, 0, 1), pt(5, 5), pt(10, 5, 2), pt(10, 10), pt(20, 10)}, {}, {}, {}));
  p = {0, 0, 0};
  d = 12;
  // 5 to (5, 0), jump, 5 to (10, 5), jump, then 2 along the last segment to (12, 10); portal 2 was
  // crossed last.
  EXPECT_TRUE(two.move_along(p, d, portal));
  expect_position(p, 4, 12, 10);
  EXPECT_EQ(portal, 2);
}

TEST(WayTest, MoveChordFindsTheCircleEdgeAlongTheWay) {
  const Way way = corner();
  WayPosition p{0, 0, 0};
  float length = 0;
  std::int32_t portal = 0;
  // The circle of radius 12 around (0, 0) meets segment 1 where 100 + y² = 144, so y = √44 ≈
  // 6.633, and the way length is 10 + 6.633.
  EXPECT_TRUE(way.move_chord({0, 0}, 12, p, length, portal));
  expect_position(p, 1, 10, 6.633f);
  EXPECT_NEAR(length, 16.633f, 1e-3);
  EXPECT_EQ(portal, -1);

  // Backwards from the end.
  p = {1, 10, 10};
  // A negative radius searches backwards; 5 back from (10, 10) along segment 1.
  EXPECT_TRUE(way.move_chord({10, 10}, -5, p, length, portal));
  expect_position(p, 1, 10, 5);
  EXPECT_NEAR(length, 5, 1e-4);

  // A closed way ends the search at its last point.
  p = {0, 0, 0};
  // Radius 50 is never reached on the closed way, so it stops at (10, 10) after all 20, returning
  // false.
  EXPECT_FALSE(way.move_chord({0, 0}, 50, p, length, portal));
  expect_position(p, 1, 10, 10);
  EXPECT_NEAR(length, 20, 1e-4);

  // An open one continues on its extension.
  Way open = corner();
  open.set_open();
  p = {0, 0, 0};
  // From (10, 0), radius 25 reaches (10, 25), 15 beyond the end: 10 + 10 + 15 = 35 along the way.
  EXPECT_TRUE(open.move_chord({10, 0}, 25, p, length, portal));
  expect_position(p, 2, 10, 25);
  EXPECT_NEAR(length, 35, 1e-4);
  p = {-1, -30, 0};
  // From (-30, 0) forward 20 stays on the start extension, at (-10, 0).
  EXPECT_TRUE(open.move_chord({-30, 0}, 20, p, length, portal));
  expect_position(p, -1, -10, 0);
  EXPECT_NEAR(length, 20, 1e-4);
  p = {-1, -10, 0};
  EXPECT_TRUE(open.move_chord({-10, 0}, -20, p, length, portal));
  expect_position(p, -1, -30, 0);
  EXPECT_NEAR(length, 20, 1e-4);
  // From the start extension over the whole way onto the end extension.
  p = {-1, -5, 0};
  // Around (-5, 0) with radius 20 the edge is at (10, y), where 225 + y² = 400, so y = √175; the
  // length is 5 + 20 + (√175 - 10).
  EXPECT_TRUE(open.move_chord({-5, 0}, 20, p, length, portal));
  expect_position(p, 2, 10, std::sqrt(175.0f));
  EXPECT_NEAR(length, 25 + std::sqrt(175.0f) - 10, 1e-4);
  p = {-1, -30, 0};
  // A zero radius leaves the position and gives length 0.
  EXPECT_TRUE(open.move_chord({-30, 0}, 0, p, length, portal));
  expect_position(p, -1, -30, 0);
  EXPECT_EQ(length, 0);
}

TEST(WayTest, MoveChordAcrossAPortalLandsOnTheJumpsFarEnd) {
  const Way way = with_portal();
  WayPosition p{0, 5, 0};
  float length = 0;
  std::int32_t portal = -1;
  // The far end (10,10) lies outside the circle, so the edge is the jump.
  EXPECT_TRUE(way.move_chord({5, 0}, 8, p, length, portal));
  expect_position(p, 1, 10, 10);
  // Only the 5 from (5, 0) to (10, 0) counts; the jump adds no length.
  EXPECT_NEAR(length, 5, 1e-4);
  EXPECT_EQ(portal, 3);
}

TEST(WayTest, MoveChordNeverYieldsNotANumber) {
  // The search starts far outside the circle, whose edge the segment never
  // reaches: the nearest approach stands in for it.
  const Way way(WayFile({pt(0, 0), pt(10, 0), pt(20, 0)}, {}, {}, {}));
  WayPosition p{0, 0, 0};
  float length = 0;
  std::int32_t portal = -1;
  way.move_chord({5, 100}, 10, p, length, portal);
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(length));
  // The nearest point of segment 0 to (5, 100) is (5, 0).
  expect_position(p, 0, 5, 0);
}

TEST(WayTest, FirstCrossingOfARay) {
  const Way way = corner();
  WayPosition c;
  // Straight down from (5, 20) meets segment 0 at x = 5.
  EXPECT_TRUE(way.first_crossing({5, 20}, {0, -1}, c));
  EXPECT_EQ(c, (WayPosition{0, 5, 0}));
  // The nearer of two crossings.
  EXPECT_TRUE(way.first_crossing({15, 5}, {-1, 0}, c));
  EXPECT_EQ(c, (WayPosition{1, 10, 5}));
  // From (5, -5) the ray reaches y = 0 after t = 6.25, at x = 5 + 0.6 × 6.25 = 8.75.
  EXPECT_TRUE(way.first_crossing({5, -5}, {0.6f, 0.8f}, c));
  expect_position(c, 0, 8.75f, 0);
  // Behind the origin, or past the ends: nothing.
  EXPECT_FALSE(way.first_crossing({5, 20}, {0, 1}, c));
  // A miss also resets the result to the absent position.
  EXPECT_EQ(c, (WayPosition{-1, 0, 0}));
  // x = 20 passes beyond both segments.
  EXPECT_FALSE(way.first_crossing({20, 20}, {0, -1}, c));
  // Along the line of a segment: the origin itself when it lies on it,
  // otherwise the nearer end ahead.
  EXPECT_TRUE(way.first_crossing({4, 0}, {1, 0}, c));
  EXPECT_EQ(c, (WayPosition{0, 4, 0}));
  EXPECT_TRUE(way.first_crossing({-6, 0}, {1, 0}, c));
  EXPECT_EQ(c, (WayPosition{0, 0, 0}));
  // Through the shared point of two segments the earlier one wins.
  EXPECT_TRUE(way.first_crossing({20, -10}, {-1, 1}, c));
  // The ray reaches (10, 0) at t = 10, the point shared by segments 0 and 1, and it is reported on
  // segment 0.
  EXPECT_EQ(c, (WayPosition{0, 10, 0}));
}

TEST(WayTest, StraightWaysAreClosedUnmarkedAndOnLayerZero) {
  // Two points 30 apart, none hittable, so the entry is absent as well.
  const boost::shared_ptr<Way> way = make_straight_way({0, 0}, {0, -30});
  EXPECT_FALSE(way->is_open());
  EXPECT_EQ(way->point_count(), 2);
  for (const WayPoint& p : way->points()) {
    EXPECT_EQ(p.layer, 0);
    EXPECT_FALSE(p.hittable);
    EXPECT_EQ(p.portal, -1);
  }
  EXPECT_TRUE(way->roll_in_position().is_absent());
  EXPECT_TRUE(way->finish_position().is_absent());
  EXPECT_TRUE(way->complete_effect_position().is_absent());
  EXPECT_EQ(way->entry(), (WayPosition{-1, 0, 0}));
  EXPECT_EQ(way->lengths(), (std::vector<float>{0, 30}));
  EXPECT_EQ(way->layer_at(0), 0);
}

} // namespace
} // namespace vorsk::zv::logic

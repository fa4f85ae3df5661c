// Knock records per gorvath and the medal counters' saved block.
#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>

#include "LogicHarness.h"
#include "logic/GorvathRegion.h"
#include "logic/MedalsStats.h"

namespace logic_test {
namespace {

using logic::Color;
using logic::MedalKind;

class MedalsStatsTest : public LogicHarness {
protected:
  // Builds a region of the given kind with a null second argument; the tests use kind 0 for heads
  // and kind 1 for tails.
  boost::shared_ptr<logic::GorvathRegion> region(int kind) {
    return boost::shared_ptr<logic::GorvathRegion>(new logic::GorvathRegion(kind, nullptr));
  }
};

TEST_F(MedalsStatsTest, KnocksAreCountedPerHeadAndColourAndGradedExactly) {
  logic::MedalsStats stats;
  // head2 and tail2 form a second pair, whose counts must stay apart from the first pair's.
  const auto head1 = region(0), tail1 = region(1), head2 = region(0), tail2 = region(1);
  // The test skin's norm for the knock medals is 1;2;3.
  const struct {
    boost::shared_ptr<logic::GorvathRegion> head, tail;
    Color colour;
    // kind and grade are what knock should report, and count is what it should write to its out
    // parameter; -7 means left untouched.
    int kind, grade, count;
  } knocks[] = {
      {head1, tail1, Color::red, int(MedalKind::knock_gorvath_red), 0, 1},
      {head1, tail1, Color::red, int(MedalKind::knock_gorvath_red), 1, 2},
      {head1, tail1, Color::grey, int(MedalKind::knock_gorvath_grey), 0, 1},
      {head1, tail1, Color::red, int(MedalKind::knock_gorvath_red), 2, 3},
      {head2, tail2, Color::white, int(MedalKind::knock_gorvath_white), 0, 1},
      {head2, tail2, Color::green, -1, -1, -7}, // counts nothing
      {head1, tail1, Color::red, -1, -1, -7},   // 4 is past every norm
  };
  // Red on the first pair goes through counts 1, 2 and 3 to grades 0, 1 and 2. The fourth red
  // reports kind -1 and leaves count at -7, yet it is still counted, as pairs[0].red == 4 shows.
  for (const auto& k : knocks) {
    // Starts at -7 so a knock that reports no medal can be seen leaving count alone.
    std::int32_t count = -7;
    const logic::MedalGrade m = stats.knock(k.head, k.tail, k.colour, count);
    EXPECT_EQ(m.kind, k.kind);
    // The grade is checked only when a medal is reported.
    if (k.kind >= 0) {
      EXPECT_EQ(m.grade, k.grade);
    }
    EXPECT_EQ(count, k.count);
  }
  // There is one record per head/tail pair, in the order each pair was first knocked. The green
  // knock on the second pair adds only to no counter checked here.
  ASSERT_EQ(stats.pairs.size(), 2u);
  EXPECT_EQ(stats.pairs[0].head.lock(), head1);
  EXPECT_EQ(stats.pairs[0].tail.lock(), tail1);
  EXPECT_EQ(stats.pairs[0].red, 4);
  EXPECT_EQ(stats.pairs[0].grey, 1);
  EXPECT_EQ(stats.pairs[0].white, 0);
  EXPECT_EQ(stats.pairs[1].white, 1);
}

TEST_F(MedalsStatsTest, RemovingARegionDropsItsRecordByItsOwnEnd) {
  logic::MedalsStats stats;
  const auto head1 = region(0), tail1 = region(1), head2 = region(0), tail2 = region(1);
  std::int32_t count = 0;
  stats.knock(head1, tail1, Color::red, count);
  stats.knock(head2, tail2, Color::red, count);
  // Removing by the tail drops the second pair's whole record.
  stats.remove(tail2.get());
  ASSERT_EQ(stats.pairs.size(), 1u);
  EXPECT_EQ(stats.pairs[0].head.lock(), head1);
  stats.remove(head2.get()); // its record went with its tail
  EXPECT_EQ(stats.pairs.size(), 1u);
  // Removing by the head works too, and leaves the list empty.
  stats.remove(head1.get());
  EXPECT_TRUE(stats.pairs.empty());
}

TEST_F(MedalsStatsTest, ResetEmptiesTheListAndEveryCounter) {
  logic::MedalsStats stats;
  stats.sniper_red = stats.sniper_white = stats.sniper_grey = stats.indirect = stats.jewels = 3;
  stats.gorvaths_destroying_sublevel = stats.gorvaths_back_home = 2;
  const auto head = region(0), tail = region(1);
  std::int32_t count = 0;
  stats.knock(head, tail, Color::grey, count);
  // reset must clear both the pair list and every counter set above.
  stats.reset();
  EXPECT_TRUE(stats.pairs.empty());
  for (std::int32_t v :
       {stats.sniper_red, stats.sniper_white, stats.sniper_grey, stats.indirect, stats.jewels,
        stats.gorvaths_destroying_sublevel, stats.gorvaths_back_home})
    EXPECT_EQ(v, 0);
}

TEST_F(MedalsStatsTest, BlockKeepsItsCountersAcrossSaveAndLoad) {
  logic::MedalsStats stats;
  // The distinct values 1 to 7 catch two counters swapped between save and load.
  stats.sniper_red = 1;
  stats.sniper_white = 2;
  stats.sniper_grey = 3;
  stats.indirect = 4;
  stats.jewels = 5;
  stats.gorvaths_destroying_sublevel = 6;
  stats.gorvaths_back_home = 7;
  MemoryOut out;
  stats.save(out.stream());
  // Five counters, an empty list, two counters.
  EXPECT_EQ(out.bytes().size(), 8u * 4);
  logic::MedalsStats back;
  MemoryIn in(out.bytes());
  back.load(in.stream());
  // The stream stays good and no byte is left over, so load reads exactly as much as save wrote.
  EXPECT_TRUE(in.stream().good());
  EXPECT_EQ(in.remaining(), 0u);
  EXPECT_EQ(
      (std::vector<int>{back.sniper_red, back.sniper_white, back.sniper_grey, back.indirect,
                        back.jewels, back.gorvaths_destroying_sublevel, back.gorvaths_back_home}),
      (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
}

} // namespace
} // namespace logic_test

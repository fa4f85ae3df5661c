// No sub-level of the campaign is easier than the one before it in any
// measure the sub-level files give, and each is harder in at least one.
#include <algorithm>
#include <functional>
#include <limits>

#include "CampaignFixture.h"

namespace levelstest {
namespace {

// Bonus kinds that help at once: wild ball, slowing, go back, stop, bomb,
// lightning, colour bomb, pull in, progress, aiming hit.
bool is_easy_bonus(std::int32_t kind) {
  // Linear search over the ten listed kinds; 9 and 11 to 13 are not easy, nor is any kind outside
  // 1 to 14.
  for (std::int32_t k : {1, 2, 3, 4, 5, 6, 7, 8, 10, 14})
    if (kind == k) return true;
  return false;
}

// Share of the total weight that goes to easy kinds. For example, a weight of 3 for kind 1 and 1
// for kind 9 gives 0.75. No weights, or all zero, give 0.
float easy_bonus_share(const core::SubLevelSettings& s) {
  std::vector<core::BonusProbability> weights(
      static_cast<std::size_t>(s.bonus_probabilities_count()));
  s.bonus_probabilities(weights.data(), s.bonus_probabilities_count());
  float easy = 0, all = 0;
  for (const auto& w : weights) {
    all += w.second;
    if (is_easy_bonus(w.first)) easy += w.second;
  }
  return all > 0 ? easy / all : 0;
}

template <class Pick>
float over_ways(const core::SubLevelSettings& s, Pick pick, bool largest) {
  // Starts at minus or plus infinity, so the first way replaces it. With no ways, the infinity
  // itself is returned.
  float v = largest ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
  for (unsigned i = 0; i < s.ways_count(); ++i)
    v = largest ? std::max(v, pick(s.way(i))) : std::min(v, pick(s.way(i)));
  return v;
}

// One figure of a sub-level's settings, compared between each sub-level and the one before it.
struct Measure {
  const char* name;
  // Harder when larger (true) or when smaller (false).
  bool harder_when_larger;
  std::function<float(const core::SubLevelSettings&)> value;
};

// Figures that differ by way take the hardest way: the largest chain size and speeds, and the
// smallest gap between chains.
const Measure measures[] = {
    {"colours", true, [](const core::SubLevelSettings& s) { return float(s.colors_count()); }},
    {"ways", true, [](const core::SubLevelSettings& s) { return float(s.ways_count()); }},
    {"balls to complete", true,
     [](const core::SubLevelSettings& s) { return float(s.balls_for_complete_level()); }},
    {"chain size", true,
     [](const core::SubLevelSettings& s) {
       return over_ways(s, [](const core::WaySettings& w) { return float(w.sequences_size); }, true);
     }},
    {"chain speed", true,
     [](const core::SubLevelSettings& s) {
       return over_ways(s, [](const core::WaySettings& w) { return w.speed_forward.max; }, true);
     }},
    {"roll-out speed", true,
     [](const core::SubLevelSettings& s) {
       return over_ways(s, [](const core::WaySettings& w) { return w.speed_roll_out.max; }, true);
     }},
    {"seconds between chains", false,
     [](const core::SubLevelSettings& s) {
       return over_ways(s, [](const core::WaySettings& w) { return w.sequences_dtime; }, false);
     }},
    {"balls between bonuses (least)", true,
     [](const core::SubLevelSettings& s) { return s.balls_for_bonus().first; }},
    {"balls between bonuses (most)", true,
     [](const core::SubLevelSettings& s) { return s.balls_for_bonus().second; }},
    {"balls between coins (least)", true,
     [](const core::SubLevelSettings& s) { return s.balls_for_coin().first; }},
    {"balls between coins (most)", true,
     [](const core::SubLevelSettings& s) { return s.balls_for_coin().second; }},
    {"coins for a life", true, [](const core::SubLevelSettings& s) { return float(s.coins_for_life()); }},
    {"store size", false, [](const core::SubLevelSettings& s) { return float(s.storage()); }},
    {"share of easy bonuses", false, easy_bonus_share},
};

TEST_F(CampaignTest, NoSubLevelIsEasierThanTheOneBeforeInAnyMeasure) {
  const std::vector<Entry> all = sub_levels();
  ASSERT_EQ(all.size(), 9u);
  for (std::size_t i = 1; i < all.size(); ++i) {
    const core::SubLevelSettings& before = all[i - 1].descriptor->settings();
    const core::SubLevelSettings& now = all[i].descriptor->settings();
    bool harder = false;
    for (const Measure& m : measures) {
      const float a = m.value(before), b = m.value(now);
      // step is positive when the sub-level is harder and negative when it is easier, whichever
      // way the measure runs. For example, a store size of 10 before and 8 now gives 2.
      const float step = m.harder_when_larger ? b - a : a - b;
      EXPECT_GE(step, 0) << all[i].name() << " is easier than " << all[i - 1].name() << " in "
                         << m.name << ": " << a << " before, " << b << " now";
      // One strictly harder measure is enough; a sub-level that is equal in every measure fails
      // the check below.
      harder = harder || step > 0;
    }
    EXPECT_TRUE(harder) << all[i].name() << " is no harder than " << all[i - 1].name();
  }
}

// Every bonus kind the game draws (1 to 14) appears somewhere in the campaign.
TEST_F(CampaignTest, EveryBonusKindDropsSomewhere) {
  // Kinds are collected whatever their weight, so a kind listed with weight 0 still counts as
  // present.
  std::set<std::int32_t> kinds;
  for (const Entry& e : sub_levels()) {
    const core::SubLevelSettings& s = e.descriptor->settings();
    std::vector<core::BonusProbability> weights(
        static_cast<std::size_t>(s.bonus_probabilities_count()));
    s.bonus_probabilities(weights.data(), s.bonus_probabilities_count());
    for (const auto& w : weights) kinds.insert(w.first);
  }
  // Kinds 1 to 14 must each appear; kinds outside that range are collected but not required.
  for (std::int32_t k = 1; k <= 14; ++k) EXPECT_TRUE(kinds.count(k)) << "bonus kind " << k;
}

} // namespace
} // namespace levelstest

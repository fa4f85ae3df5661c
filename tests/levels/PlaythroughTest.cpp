// Every sub-level of the campaign, built from the generated catalogue by the
// game desktop's own creator, is won by the scripted player for each of its
// seeds within a time limit; the levels take it more shots one after the other.
#include <cstdio>
#include <vector>

#include "CampaignFixture.h"
#include "Core/GameStage.h"
#include "Core/SubLevelStatistics.h"
#include "logic/GameAction.h"

namespace levelstest {
namespace {

namespace logic = vorsk::zv::logic;

const std::uint32_t seeds[] = {1, 7, 2024};
// Ten minutes of play per sub-level.
constexpr int step_limit = static_cast<int>(600 / step_dt);

TEST_F(CampaignTest, TheScriptedPlayerWinsEverySubLevelForEachSeedAndTheLevelsGetHarder) {
  vorsk::XmlAttributeDocument records;
  ASSERT_TRUE(records.load("data/records.xml"));
  std::vector<double> shots_per_level(levels().size(), 0);
  std::vector<int> games_per_level(levels().size(), 0);

  for (const Entry& e : sub_levels()) {
    const bool has_portal = e.descriptor->graphics().portals_count() > 0;
    core::SubLevelStatistics record;
    record.load_defaults(records, core::GameStage(static_cast<std::int32_t>(e.level),
                                                  static_cast<std::int32_t>(e.sub_level)));
    int best_points = 0;
    for (std::uint32_t seed : seeds) {
      desktop_game().start(stage_of(e), seed);
      const testsupport::PlaythroughResult r = desktop_game().play(step_limit);
      std::printf("%-18s seed %4u: %s in %5d steps, %3d shots (%d aimed), %2d swaps, %d lives "
                  "lost, %d points\n",
                  e.name().c_str(), seed, r.won ? "won " : "LOST", r.steps, r.shots,
                  r.aimed_shots, r.swaps, r.lives_lost, r.points);
      EXPECT_TRUE(r.won) << e.name() << ", seed " << seed << ": not won at step " << r.steps
                         << "; " << r.state;
      if (has_portal) {
        EXPECT_GT(r.actions.of(logic::GameActionType::teleportation), 0)
            << e.name() << ", seed " << seed << ": no ball went through the portal";
      }
      shots_per_level[e.level] += r.shots;
      ++games_per_level[e.level];
      best_points = std::max(best_points, r.points);
    }
    // The shipped record is there to be beaten.
    EXPECT_GT(best_points, static_cast<int>(record.score().value)) << e.name();
  }
  for (std::size_t l = 1; l < shots_per_level.size(); ++l)
    EXPECT_GT(shots_per_level[l] / games_per_level[l], shots_per_level[l - 1] / games_per_level[l - 1])
        << "level " << l + 1 << " takes no more shots than level " << l;
}

} // namespace
} // namespace levelstest

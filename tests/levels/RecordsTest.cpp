// The shipped records: one for every sub-level of the catalogue, held by the
// skin's default players, rising with the campaign and beatable.
#include "CampaignFixture.h"
#include "Core/GameStage.h"
#include "Core/SubLevelStatistics.h"

namespace levelstest {
namespace {

TEST_F(CampaignTest, EverySubLevelHasABeatableDefaultRecordRisingWithTheCampaign) {
  vorsk::XmlAttributeDocument records, skin;
  ASSERT_TRUE(records.load("data/records.xml"));
  ASSERT_TRUE(skin.load("data/Skin.xml"));
  unsigned last_score = 0;
  for (const Entry& e : sub_levels()) {
    SCOPED_TRACE(e.name());
    const std::string section =
        "sub_level_" + std::to_string(e.level) + "_" + std::to_string(e.sub_level);
    // Every figure is written, so none reads as an unbeatable zero.
    for (const char* figure : {"name", "score", "chain_num", "combo_num", "indirect_num",
                               "sniper_num", "coins_num", "words_num", "chain_max", "combo_max",
                               "indirect_max", "lifes_expend", "time_expend"})
      EXPECT_TRUE(records.has(section + "/@" + figure)) << figure;
    const std::string holder = records.get_string(section + "/@name");
    EXPECT_TRUE(skin.has("best-results/default/" + holder + "/@score")) << holder;

    core::SubLevelStatistics record;
    record.load_defaults(records, core::GameStage(static_cast<std::int32_t>(e.level),
                                                  static_cast<std::int32_t>(e.sub_level)));
    ASSERT_TRUE(record.has_data());
    EXPECT_GT(record.score().value, last_score);
    last_score = record.score().value;
    EXPECT_GT(record.time_expend().value, 0);
    EXPECT_GT(record.lifes_expend().value, 0u);
  }
}

} // namespace
} // namespace levelstest

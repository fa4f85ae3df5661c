#include "Core/Profiles.h"

#include "Core/CampaignPlayer.h"
#include "CoreTestSupport.h"

using namespace vorsk::zv::core;

namespace {

boost::shared_ptr<Profile> player_profile(const std::string& name, int level) {
  boost::shared_ptr<Profile> profile(new Profile(name));
  boost::shared_ptr<CampaignPlayer> player(new CampaignPlayer);
  player->set_stage(GameStage(level, 1));
  profile->set_campaign_player(player);
  return profile;
}

std::vector<std::string> names(const Profiles& profiles) {
  std::vector<std::string> out;
  for (unsigned i = 0; i < profiles.size(); ++i) out.push_back(profiles.at(i)->name());
  return out;
}

class ProfilesTest : public coretest::CoreTest {};

TEST_F(ProfilesTest, ListOperations) {
  Profiles profiles("saves/profiles.dat");
  EXPECT_TRUE(profiles.empty());
  for (const char* name : {"A", "B", "C"}) profiles.add(boost::shared_ptr<Profile>(new Profile(name)));
  boost::shared_ptr<Profile> second_b(new Profile("B"));
  profiles.add(second_b);
  EXPECT_EQ(profiles.size(), 3u);
  EXPECT_NE(profiles.find("B"), second_b);
  EXPECT_FALSE(profiles.contains("b"));
  EXPECT_FALSE(profiles.at(3));

  profiles.remove_at(0);
  EXPECT_EQ(names(profiles), (std::vector<std::string>{"C", "B"}));
  profiles.remove_at(7);
  EXPECT_EQ(profiles.size(), 2u);
}

TEST_F(ProfilesTest, ProfilesWithTheirPlayersSurviveAReload) {
  {
    Profiles profiles("saves/profiles.dat");
    profiles.add(player_profile("Ann", 2));
    profiles.add(player_profile("Bob", 5));
    profiles.add(boost::shared_ptr<Profile>(new Profile("New")));
    profiles.at(1)->campaign_player()->store_best_result(
        "L1", boost::shared_ptr<LevelResultI>(new ScoreLevelResult(880, GameStage(1, 3))));
  } // saved when the list goes
  Profiles profiles("saves/profiles.dat");
  ASSERT_EQ(names(profiles), (std::vector<std::string>{"Ann", "Bob", "New"}));
  EXPECT_EQ(profiles.find("Ann")->campaign_player()->stage(), GameStage(2, 1));
  auto best = profiles.find("Bob")->campaign_player()->best_result("L1");
  ASSERT_TRUE(best);
  EXPECT_EQ(static_cast<const ScoreLevelResult&>(*best).score(), 880);
  EXPECT_FALSE(profiles.find("New")->has_campaign_player());
  EXPECT_FALSE(profiles.find("New")->campaign_player());
}

TEST_F(ProfilesTest, ATruncatedFileGivesTheProfilesBeforeTheDamageAndIsKeptAside) {
  {
    Profiles profiles("saves/profiles.dat");
    for (const char* name : {"A", "B", "C"}) profiles.add(player_profile(name, 1));
  }
  const std::string whole = dir().read("saves/profiles.dat");
  const std::string cut = whole.substr(0, whole.size() - 600);
  dir().write("saves/profiles.dat", cut);
  {
    Profiles profiles("saves/profiles.dat");
    EXPECT_EQ(names(profiles), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(dir().read("saves/profiles.dat.damaged"), cut);
  }
  // The list wrote what it had; the damaged file is still there to recover.
  EXPECT_EQ(names(Profiles("saves/profiles.dat")), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(dir().read("saves/profiles.dat.damaged"), cut);

  dir().write("saves/profiles.dat", "garbage that is no stream");
  EXPECT_TRUE(Profiles("saves/profiles.dat").empty());
}

TEST_F(ProfilesTest, AFailedSaveRaisesButTheDestructorOnlyLogs) {
  dir().write("saves/profiles.dat/inside", "a folder where the file should be");
  auto profiles = std::make_unique<Profiles>("saves/profiles.dat");
  profiles->add(player_profile("A", 1));
  EXPECT_THROW(profiles->save(), std::exception);
  EXPECT_NO_THROW(profiles.reset());
  EXPECT_EQ(dir().read("saves/profiles.dat/inside"), "a folder where the file should be");
}

} // namespace

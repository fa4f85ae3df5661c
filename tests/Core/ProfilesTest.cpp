#include "Core/Profiles.h"

#include <iterator>

#include "Core/CampaignPlayer.h"
#include "CoreTestSupport.h"
#include "platform/files.h"
#include "platform/headless/faults.h"
#include "vorsk/FStream.h"
#include "vorsk/FileSystem.h"
#include "vorsk/LogTestSupport.h"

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
  for (const char* name : {"A", "B", "C"})
    profiles.add(boost::shared_ptr<Profile>(new Profile(name)));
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

// Recorded from an earlier build: how fast the file is written may change,
// its bytes may not.
TEST_F(ProfilesTest, TheFileKeepsItsRecordedBytes) {
  {
    Profiles profiles("saves/profiles.dat");
    for (int i = 0; i < 5; ++i) {
      boost::shared_ptr<Profile> profile = player_profile("P" + std::to_string(i), i + 1);
      for (int l = 0; l < i; ++l)
        profile->campaign_player()->store_best_result(
            "L" + std::to_string(l),
            boost::shared_ptr<LevelResultI>(new ScoreLevelResult(100 * l + i, GameStage(l, 2))));
      profiles.add(profile);
    }
    profiles.add(boost::shared_ptr<Profile>(new Profile("New")));
  }
  const std::string bytes = dir().read("saves/profiles.dat");
  EXPECT_EQ(bytes.size(), 7973u);
  EXPECT_EQ(coretest::fnv1a(bytes), 0x13078b2eee8dc909ull);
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
    // For the player to be told.
    EXPECT_FALSE(profiles.damage().empty());
  }
  // The list wrote what it had; the damaged file is still there to recover.
  EXPECT_EQ(names(Profiles("saves/profiles.dat")), (std::vector<std::string>{"A", "B"}));
  EXPECT_TRUE(Profiles("saves/profiles.dat").damage().empty());
  EXPECT_EQ(dir().read("saves/profiles.dat.damaged"), cut);

  dir().write("saves/profiles.dat", "garbage that is no stream");
  EXPECT_TRUE(Profiles("saves/profiles.dat").empty());
}

// Nothing the list could not read is written over: a file that does not
// open, or that read damaged and cannot be copied aside, is held, and the
// list says why.
TEST_F(ProfilesTest, AFileThatCannotBeReadOrCopiedAsideIsHeldAndNeverWrittenOver) {
  {
    Profiles profiles("saves/profiles.dat");
    for (const char* name : {"A", "B", "C"}) profiles.add(player_profile(name, 1));
  }
  const std::string whole = dir().read("saves/profiles.dat");
  const std::string cut = whole.substr(0, whole.size() - 600);
  const struct {
    const char* name;
    std::string bytes;
    const char* refused; // every open of it fails
    std::vector<std::string> read;
    const char* held;
  } cases[] = {
      {"unreadable", whole, "saves/profiles.dat", {}, "cannot be read: Access is denied."},
      {"damaged, no copy", cut, "saves/profiles.dat.damaged.tmp", {"A", "B"},
       "and cannot be copied aside: Access is denied."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dir().write("saves/profiles.dat", c.bytes);
    platform::faults::inject_under("create_file", c.refused, platform::files::error_access_denied);
    {
      Profiles profiles("saves/profiles.dat");
      EXPECT_EQ(names(profiles), c.read);
      EXPECT_NE(profiles.held().find(c.held), std::string::npos) << profiles.held();
      profiles.add(player_profile("New", 1));
      EXPECT_NO_THROW(profiles.save());
    } // and saved again at the end
    platform::faults::clear();
    EXPECT_EQ(dir().read("saves/profiles.dat"), c.bytes);
    EXPECT_FALSE(dir().exists("saves/profiles.dat.damaged"));
  }
  // Readable again, the file gives every player it had.
  dir().write("saves/profiles.dat", whole);
  EXPECT_EQ(names(Profiles("saves/profiles.dat")), (std::vector<std::string>{"A", "B", "C"}));
}

// A name the name box could not have made (a file from elsewhere) is cut to
// the box's length as it is read, and the player keeps their progress; a cut
// name another player has gets a number. The cut names are what the list
// writes, and read as they are.
TEST_F(ProfilesTest, ANameLongerThanTheNameBoxTakesIsCutAsItIsRead) {
  const std::string twelve = "Twelve chars";
  ASSERT_EQ(twelve.size(), Profile::max_name_length);
  const std::string long_name(1024, 'L');
  const struct {
    std::string written, read;
    int level;
  } players[] = {
      {twelve, twelve, 2},
      {long_name, "LLLLLLLLLLLL", 3},
      {long_name + "x", "LLLLLLLLLL~2", 4},
      {"Thirteen char", "Thirteen cha", 5},
  };
  {
    Profiles profiles("saves/profiles.dat");
    for (const auto& p : players) profiles.add(player_profile(p.written, p.level));
    ASSERT_EQ(profiles.size(), std::size(players));
  }
  for (int load = 0; load < 2; ++load) {
    SCOPED_TRACE(load == 0 ? "as written" : "as the list wrote it back");
    const std::size_t logged = testsupport::default_log_text().size();
    {
      Profiles profiles("saves/profiles.dat");
      ASSERT_EQ(profiles.size(), std::size(players));
      for (unsigned i = 0; i < profiles.size(); ++i) {
        EXPECT_EQ(profiles.at(i)->name(), players[i].read);
        ASSERT_TRUE(profiles.at(i)->campaign_player());
        EXPECT_EQ(profiles.at(i)->campaign_player()->stage(), GameStage(players[i].level, 1));
      }
      EXPECT_TRUE(profiles.held().empty());
    }
    const std::string log = testsupport::default_log_text().substr(logged);
    const std::string said =
        "a name of 1024 characters is longer than the 12 a name may have; \"LLLLLLLLLLLL\" is used";
    EXPECT_EQ(log.find(said) != std::string::npos, load == 0) << log;
    EXPECT_EQ(log.find("\"Thirteen cha\" is used") != std::string::npos, load == 0) << log;
    EXPECT_FALSE(dir().exists("saves/profiles.dat.damaged"));
  }
}

// A save that must not raise (during play, and the last one when the list
// goes) tells its failure to whoever asked.
TEST_F(ProfilesTest, TheFailureHandlerHearsWhyASaveFailedAndOnlyThen) {
  const struct {
    const char* name;
    bool blocked; // a file named as the list's folder
    const char* told;
  } cases[] = {{"saved", false, ""}, {"folder is a file", true, "The path does not exist."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = std::string("exit-") + c.name;
    if (c.blocked) dir().write(folder, "a file where the folder should be");
    std::vector<std::string> told;
    {
      Profiles profiles(folder + "/profiles.dat");
      profiles.set_save_failure_handler([&](const std::string& why) { told.push_back(why); });
      profiles.add(player_profile("A", 1));
      EXPECT_NO_THROW(profiles.try_save());
      EXPECT_EQ(told.size(), c.blocked ? 1u : 0u);
    }
    ASSERT_EQ(told.size(), c.blocked ? 2u : 0u) << "and at the end";
    for (const std::string& why : told) EXPECT_NE(why.find(c.told), std::string::npos) << why;
  }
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

namespace {

// A profile file as an older version of the game wrote it: the player's body
// is version 9.
class OldPlayer : public vorsk::io::Object {
public:
  void save(vorsk::io::OStream& out) const override {
    auto i32 = [&](std::int32_t v) { out.write_int32(v); };
    auto byte = [&](std::uint8_t v) { out.write_byte(v); };
    i32(9);
    i32(0);  // best results
    byte(0); // show help
    vorsk::io::write_string(out, std::string("OLDID"));
    i32(640);                                  // autosave points
    GameStage(2, 2).write(out);                // autosave stage
    byte(1);                                   // campaign flag
    byte(0), i32(2), i32(5), i32(640), i32(0); // carry
    SubLevelStatistics().write(out);           // run statistics
    SubLevelStatistics().write(out);           // best statistics
    GameStage(1, 1).write(out);                // stage
    i32(3);                                    // max level
  }
  void load(vorsk::io::IStream&) override {}
};

class OldProfile : public vorsk::io::Object {
public:
  void save(vorsk::io::OStream& out) const override {
    const std::int32_t zero = 0, one = 1;
    out.write_int32(zero);
    vorsk::io::write_string(out, std::string("Veteran"));
    out.write_int32(one);
    vorsk::io::write_string(out, Profile::campaign_player_key());
    out.write_object(&player_, "class vorsk::zv::core::CampaignPlayer");
    out.write_value(&count_, 4, "long");
  }
  void load(vorsk::io::IStream&) override {}

private:
  OldPlayer player_;
  std::int32_t count_ = 0;
};

TEST_F(ProfilesTest, AnOldPlayerUpgradesAndIsWrittenInTheCurrentForm) {
  {
    vorsk::make_directories("saves/profiles.dat");
    vorsk::io::OFStream out("saves/profiles.dat");
    const std::int32_t zero = 0, one = 1;
    out.write_int32(zero);
    out.write_int32(one);
    OldProfile profile;
    std::int32_t count = 0;
    out.write_object(&profile, "class vorsk::zv::core::Profile");
    out.write_value(&count, 4, "long");
  }
  for (int load = 0; load < 2; ++load) {
    Profiles profiles("saves/profiles.dat");
    ASSERT_EQ(names(profiles), (std::vector<std::string>{"Veteran"})) << load;
    boost::shared_ptr<CampaignPlayer> player = profiles.at(0)->campaign_player();
    ASSERT_TRUE(player);
    EXPECT_EQ(player->id(), "OLDID");
    EXPECT_EQ(player->stage(), GameStage(1, 1));
    EXPECT_EQ(player->max_level, 3u);
    EXPECT_EQ(player->autosave_points[0], 640);
    EXPECT_EQ(player->campaign_carry().points, 640);
    EXPECT_TRUE(player->campaign_flag());
    EXPECT_FALSE(dir().exists("saves/profiles.dat.damaged"));
  } // the first list writes the current form, the second reads it
}

} // namespace

/*
 * Tests SingleSession, which joins a Profiles list to the level catalogue, the best-result table
 * and the play statistics. The fixture writes level and graphics files under the working
 * directory, and building a session throws when the catalogue has bad or repeated ids. Logging in
 * gives a new player a CampaignPlayer and saves the list. Autosave paths follow the player's id
 * and mode, the best results can be seeded from skin defaults, and statistics round-trip through
 * streams. The last test fills a whole session, drops it, and checks that a new one reads
 * everything back.
 */
#include "Core/Session.h"

#include <filesystem>
#include <sstream>

#include "Core/CampaignPlayer.h"
#include "Core/Session_Impl_.h"
#include "CoreTestSupport.h"
#include "vorsk/FStream.h"
#include "vorsk/SkinLookup.h"
#include "vorsk/app/ConfigStore.h"

using namespace vorsk::zv::core;
using coretest::thrown_text;
namespace io = vorsk::io;

namespace {

class SessionTest : public coretest::CoreTest {
protected:
  // Two levels: L1 with S1a and S1b, L2 with S2a.
  void write_levels() {
    write_graphics();
    write_level("01", "L1", {"a.xml", "b.xml"});
    write_sub_level("01", "a.xml", "S1a");
    write_sub_level("01", "b.xml", "S1b");
    write_level("02", "L2", {"a.xml"});
    write_sub_level("02", "a.xml", "S2a");
  }
};

TEST_F(SessionTest, TheCatalogueCheck) {
  struct Case {
    const char* what;
    std::vector<std::vector<std::string>> levels; // id, then sub-level ids
    const char* failure;
  };
  // Errors within one level are counted together: an empty level id plus two empty sub-level ids
  // makes 3. Ids compare case-sensitively, so "A" and "a" do not clash.
  const Case cases[] = {
      {"all fine", {{"A", "a1", "a2"}, {"B", "b1"}}, ""},
      {"no levels", {}, ""},
      {"empty level id at index 3",
       {{"A"}, {"B"}, {"C"}, {""}},
       "Found 1 error(s) during loading level: 3"},
      {"and two sub-levels without id",
       {{"A"}, {"B"}, {"C"}, {"", "", "x", ""}},
       "Found 3 error(s) during loading level: 3"},
      {"sub-level without id",
       {{"A", "a1"}, {"B", ""}},
       "Found 1 error(s) during loading level: B"},
      {"sub-level named like a level", {{"A", "a1"}, {"B", "A"}}, "Guid A duplicated"},
      {"repeated level id", {{"A"}, {"A"}}, "Guid A duplicated"},
      {"repeated sub-level id", {{"A", "x"}, {"B", "y", "x"}}, "Guid x duplicated"},
      {"ids differ in case only", {{"A", "a"}}, ""},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh temporary tree as the current directory, so Levels reads only that
    // case's files.
    testsupport::TempDir tree;
    testsupport::ScopedCurrentDir cwd(tree.path());
    // Every sub-level points at g.xml, whose frame points at f.xml, so the cases differ only in
    // their ids.
    tree.write("data/levels-xml/GraphicsSettings/g.xml",
               "<zv><sub-level><settings><frame file=\"f.xml\"/></settings></sub-level></zv>");
    tree.write("data/levels-xml/GraphicsSettings/f.xml", "<zv/>");
    for (std::size_t i = 0; i < c.levels.size(); ++i) {
      // Directories are numbered from 10, so an empty level id in the fourth entry sits in
      // directory 13, and the message names it by index 3.
      const std::string directory = "data/levels-xml/" + std::to_string(10 + i);
      std::string files;
      for (std::size_t s = 1; s < c.levels[i].size(); ++s) {
        // Sub-level attributes count from 0 while files count from 1, so the first sub-level is
        // attribute sub-level0-file pointing at s1.xml.
        files += " sub-level" + std::to_string(s - 1) + "-file=\"s" + std::to_string(s) + ".xml\"";
        tree.write(
            directory + "/s" + std::to_string(s) + ".xml",
            "<zv><sub-level id=\"" + c.levels[i][s] + "\" graphics_settings=\"g.xml\"/></zv>");
      }
      tree.write(
          directory + "/level_description.xml",
          "<zv><level id=\"" + c.levels[i][0] + "\"><sub-levels" + files + "/></level></zv>");
    }
    Levels levels("data/levels-xml");
    // thrown_text gives the exception's message, and an empty text for the passing cases.
    EXPECT_EQ(thrown_text([&] { Session_Impl_::check_levels_invariant(levels); }), c.failure)
        << c.what;
    // Only failing cases build a session, which must throw the same text.
    if (*c.failure) {
      Profiles profiles("saves/profiles.dat");
      EXPECT_EQ(thrown_text([&] { SingleSession session(&profiles); }), c.failure) << c.what;
    }
  }
}

TEST_F(SessionTest, LoginGivesANewPlayerACampaignPlayerAndSavesTheList) {
  write_levels();
  Profiles profiles("saves/profiles.dat");
  SingleSession session(&profiles);
  EXPECT_EQ(session.levels().size(), 2u);
  EXPECT_EQ(session.level_descriptor(1).id(), "L2");
  EXPECT_EQ(session.profiles(), &profiles);

  boost::shared_ptr<Profile> ann(new Profile("Ann"));
  profiles.add(ann);
  // Play time added before login is dropped, because login resets it to 0.
  session.add_play_time(5);
  session.login(ann);
  EXPECT_TRUE(session.is_logged_in());
  EXPECT_EQ(session.play_time(), 0.0f);
  EXPECT_EQ(session.last_logged_name(), "Ann");
  // Ann had no CampaignPlayer, so login created one and saved the profile list.
  ASSERT_TRUE(ann->campaign_player());
  EXPECT_TRUE(dir().exists("saves/profiles.dat"));
  {
    // The saved list already holds the player's id.
    Profiles saved("saves/profiles.dat");
    EXPECT_EQ(saved.find("Ann")->campaign_player()->id(), ann->campaign_player()->id());
  }

  // A returning player is not written again.
  std::filesystem::remove(dir().file("saves/profiles.dat"));
  boost::shared_ptr<Profile> bob(new Profile("Bob"));
  bob->set_campaign_player(boost::shared_ptr<CampaignPlayer>(new CampaignPlayer));
  session.login(bob);
  EXPECT_EQ(session.last_logged_name(), "Bob");
  EXPECT_FALSE(dir().exists("saves/profiles.dat"));

  // add_play_time returns the new total.
  EXPECT_EQ(session.add_play_time(2.5f), 2.5f);
  // Logout keeps the play time; only a login resets it.
  session.logout();
  EXPECT_FALSE(session.profile());
  EXPECT_EQ(session.play_time(), 2.5f);
  session.login(ann);
  session.add_play_time(1);
  // Logging in with a null profile logs out and resets the time, but last_logged_name keeps the
  // last real player.
  session.login(boost::shared_ptr<Profile>());
  EXPECT_FALSE(session.is_logged_in());
  EXPECT_EQ(session.play_time(), 0.0f);
  EXPECT_EQ(session.last_logged_name(), "Ann");
}

TEST_F(SessionTest, AutosaveFilePerPlayerAndMode) {
  write_levels();
  Profiles profiles("saves/profiles.dat");
  SingleSession session(&profiles);
  EXPECT_FALSE(session.has_autosave());
  // With no one logged in, has_autosave is false and remove_autosave does not throw.
  EXPECT_NO_THROW(session.remove_autosave());

  boost::shared_ptr<Profile> ann(new Profile("Ann"));
  session.login(ann);
  boost::shared_ptr<CampaignPlayer> player = ann->campaign_player();
  const std::string id = player->id();
  // The autosave file is named by the player's 32-character id alone.
  ASSERT_EQ(id.size(), 32u);
  EXPECT_EQ(session.autosave_path(), "saves/autosave/" + id);
  write("saves/autosave/" + id, "game");
  EXPECT_TRUE(session.has_autosave());

  // Mode 1 adds "S" to the path, so each mode has its own file, and the mode-0 file no longer
  // counts.
  player->mode = 1;
  EXPECT_EQ(session.autosave_path(), "saves/autosave/" + id + "S");
  EXPECT_FALSE(session.has_autosave());
  player->mode = 0;
  session.remove_autosave();
  // remove_autosave deletes only the current mode's file.
  EXPECT_FALSE(dir().exists("saves/autosave/" + id));
}

// A saved game that could not be read stays for the whole run, whatever
// asks to remove it; the player's file of the other mode is not held.
TEST_F(SessionTest, AHeldAutosaveStaysAndOnlyItIsHeld) {
  write_levels();
  Profiles profiles("saves/profiles.dat");
  SingleSession session(&profiles);
  boost::shared_ptr<Profile> ann(new Profile("Ann"));
  session.login(ann);
  boost::shared_ptr<CampaignPlayer> player = ann->campaign_player();
  const std::string id = player->id();
  for (const std::string& name : {id, id + "S"}) write("saves/autosave/" + name, "game");

  // The hold applies to the current mode's file, mode 0 here.
  session.hold_autosave("cannot be read: Access is denied.");
  EXPECT_EQ(session.autosave_held(), "cannot be read: Access is denied.");
  session.remove_autosave();
  EXPECT_TRUE(dir().exists("saves/autosave/" + id));

  // In mode 1 the other file is in use, which is not held and so is removed.
  player->mode = 1;
  EXPECT_EQ(session.autosave_held(), "");
  session.remove_autosave();
  EXPECT_FALSE(dir().exists("saves/autosave/" + id + "S"));
  player->mode = 0;
  // Back in mode 0, the held file is still there.
  EXPECT_TRUE(session.has_autosave());
}

// A login whose save of the list fails still logs the player in: the list
// tells its failure handler instead of raising.
TEST_F(SessionTest, ALoginWhoseSaveFailsGoesOnAndTellsWhy) {
  write_levels();
  // A file named "blocked" stands where the profile folder should be, so writing the list fails.
  write("blocked", "a file where the folder should be");
  std::string told;
  Profiles profiles("blocked/profiles.dat");
  profiles.set_save_failure_handler([&](const std::string& why) { told = why; });
  SingleSession session(&profiles);
  boost::shared_ptr<Profile> ann(new Profile("Ann"));
  profiles.add(ann);
  // Login completes, and the player gets a CampaignPlayer even though the list was not written.
  EXPECT_NO_THROW(session.login(ann));
  EXPECT_EQ(session.profile(), ann);
  EXPECT_TRUE(ann->campaign_player());
  EXPECT_NE(told.find("The path does not exist."), std::string::npos) << told;
}

TEST_F(SessionTest, GameResultsWithTheSkinDefaults) {
  write_levels();
  Profiles profiles("saves/profiles.dat");
  SingleSession session(&profiles);
  vorsk::MemorySkin skin;
  // Scores come in mixed order, so the table shows the session's ranking: player2's 500 first and
  // player3's 100 last.
  const int defaults[] = {300, 500, 100, 400, 200};
  for (int n = 1; n <= 5; ++n) {
    const std::string section = "menu/best-results/default/player" + std::to_string(n);
    skin.set_attribute(section, "score", std::to_string(defaults[n - 1]));
    skin.set_text(section, "Default" + std::to_string(n));
  }
  // A section with text but no score attribute is skipped, so five entries load, not six.
  skin.set_text("menu/best-results/default/player6", "no score, not an entry");
  vorsk::ScopedSkin scoped(skin);

  load_default_best_results(session);
  std::vector<ResultEntry> table = session.game_results(10);
  ASSERT_EQ(table.size(), 5u);
  EXPECT_EQ(table[0].name(), "Default2");
  EXPECT_EQ(table[4].name(), "Default3");

  // 450 beats every default but 500, so Ann takes place 2.
  EXPECT_EQ(
      session.add_game_result(ResultEntry(
          "Ann", boost::shared_ptr<LevelResultI>(new ScoreLevelResult(450, GameStage(2, 1))))),
      2);
  // A new session over the same list reads three entries back, so the result was saved.
  EXPECT_EQ(SingleSession(&profiles).game_results(3).size(), 3u);
  session.clear_results();
  EXPECT_TRUE(session.game_results(10).empty());
  // The clear also reaches the file, since a new session finds nothing.
  EXPECT_TRUE(SingleSession(&profiles).game_results(10).empty());
}

TEST_F(SessionTest, StatisticsBody) {
  write_levels();
  Profiles profiles("saves/profiles.dat");
  SingleSession session(&profiles);
  {
    std::stringbuf buffer;
    io::OStream out(&buffer);
    session.write_statistics(out);
    // Even a session with no data writes 271 bytes; the count pins the format.
    EXPECT_EQ(buffer.str().size(), 271u);
  }
  EXPECT_FALSE(session.sub_level_statistics("S1a").has_data());
  session.sub_level_statistics("S2a").add_word();
  session.statistics().update_time(3);

  std::stringbuf buffer;
  io::OStream out(&buffer);
  session.write_statistics(out);
  SingleSession other(&profiles);
  // A sub-level made before reading shows whether read_statistics replaces what was there.
  other.sub_level_statistics("stale");
  io::IStream in(&buffer);
  other.read_statistics(in);
  // Both values read back: the time of 3 and one word for S2a, while S1a stays empty.
  EXPECT_EQ(other.statistics().time_expend().value, 3.0f);
  EXPECT_EQ(other.sub_level_statistics("S2a").words_num().value, 1u);
  EXPECT_TRUE(other.sub_level_statistics("S1a").chain_num().name.empty());

  std::stringbuf again;
  io::OStream out_again(&again);
  // Writing again gives the same bytes, so the "stale" sub-level made before the read did not
  // survive it.
  other.write_statistics(out_again);
  EXPECT_EQ(again.str(), buffer.str());
}

// What a player's evening looks like to the game data: log in, play, quit;
// the next start finds everything as it was.
TEST_F(SessionTest, EverythingPersistsAcrossARestart) {
  write_levels();
  std::string id;
  {
    Profiles profiles("./saves/profiles.dat");
    SingleSession session(&profiles);
    boost::shared_ptr<Profile> ann(new Profile("Ann"));
    profiles.add(ann);
    session.login(ann);
    boost::shared_ptr<CampaignPlayer> player = ann->campaign_player();
    id = player->id();

    session.add_play_time(120);
    // get(1) is L1's second sub-level, S1b, which the reloaded player is checked for.
    const SubLevelDescriptor& sub_level = session.level_descriptor(0).get(1);
    // One run is merged into four places: the player's per-sub-level and overall bests, and the
    // session's per-sub-level and overall statistics.
    SubLevelStatistics& run = player->run_statistics[0];
    run.set_player_name("Ann");
    run.set_stage(GameStage(1, 2));
    run.update_time(95);
    run.set_score(2500);
    player->sub_level_statistics(sub_level.id()).merge_best(run);
    player->best_statistics.merge_best(run);
    session.sub_level_statistics(sub_level.id()).merge_best(run);
    session.statistics().merge_best(run);
    player->set_stage(GameStage(1, 0));
    player->set_campaign_flag(true);
    // Carry fields are given by position; the reload checks the second one, coins, as 12.
    player->set_campaign_carry(CampaignCarry{4, 12, 2500, {1, 1, 0}});
    player->store_best_result(
        session.level_descriptor(0).id(),
        boost::shared_ptr<LevelResultI>(new ScoreLevelResult(2500, GameStage(1, 2))));
    session.add_game_result(ResultEntry(
        "Ann", boost::shared_ptr<LevelResultI>(new ScoreLevelResult(2500, GameStage(1, 2)))));

    // The application frames the statistics with a byte of its own.
    io::OFStream stats("./saves/stats.dat");
    const std::uint8_t own = 0;
    stats.write_byte(own);
    session.write_statistics(stats);
  }

  Profiles profiles("./saves/profiles.dat");
  SingleSession session(&profiles);
  // The list remembers Ann as the last logged-in player, so the restart can find her and log her
  // back in.
  EXPECT_EQ(session.last_logged_name(), "Ann");
  boost::shared_ptr<Profile> ann = profiles.find(session.last_logged_name());
  ASSERT_TRUE(ann);
  session.login(ann);
  boost::shared_ptr<CampaignPlayer> player = ann->campaign_player();
  EXPECT_EQ(player->id(), id);
  EXPECT_EQ(player->stage(), GameStage(1, 0));
  EXPECT_EQ(player->max_level, 1u);
  EXPECT_TRUE(player->campaign_flag());
  EXPECT_EQ(player->campaign_carry().coins, 12);
  EXPECT_EQ(player->sub_level_statistics("S1b").score().value, 2500u);
  EXPECT_EQ(player->best_statistics.time_expend().value, 95.0f);
  ASSERT_TRUE(player->best_result("L1"));
  // Ann's 2500 was saved through add_game_result and now heads the table.
  EXPECT_EQ(session.game_results(1).at(0).name(), "Ann");

  io::IFStream stats("./saves/stats.dat");
  // own starts at 1, so reading 0 shows the leading byte was read before the statistics.
  std::uint8_t own = 1;
  io::read_byte(stats, own);
  session.read_statistics(stats);
  EXPECT_EQ(own, 0);
  EXPECT_EQ(session.sub_level_statistics("S1b").score().name, "Ann");
  // The session's overall statistics kept the run's stage GameStage(1, 2) through the file.
  EXPECT_EQ(session.statistics().time_expend().stage, GameStage(1, 2));
}

} // namespace

// Save files cut short or with bytes changed: every reader gives its failure
// (or what came before the damage) and never crashes, hangs or allocates wildly.
#include <sstream>

#include "Core/CampaignPlayer.h"
#include "Core/Profiles.h"
#include "Core/ResultsManager.h"
#include "Core/Session.h"
#include "CoreTestSupport.h"

using namespace vorsk::zv::core;
namespace io = vorsk::io;

namespace {

class DamagedSavesTest : public coretest::CoreTest {
protected:
  // Prefixes every `step` bytes, and copies with one byte changed every `step` bytes.
  static std::vector<std::string> damaged_copies(const std::string& whole, std::size_t step) {
    std::vector<std::string> copies;
    for (std::size_t n = 0; n < whole.size(); n += step) copies.push_back(whole.substr(0, n));
    for (std::size_t at = 0; at < whole.size(); at += step)
      for (char value : {'\x00', '\x7f', '\xfe', '\xff'}) {
        std::string copy = whole;
        copy[at] = value;
        copies.push_back(copy);
      }
    return copies;
  }
};

TEST_F(DamagedSavesTest, Profiles) {
  {
    Profiles profiles("saves/profiles.dat");
    for (const char* name : {"A", "B"}) {
      boost::shared_ptr<Profile> profile(new Profile(name));
      boost::shared_ptr<CampaignPlayer> player(new CampaignPlayer);
      player->id();
      player->sub_level_statistics("S1").add_combo();
      player->medal_runs[0].add_count_at(1);
      player->set_campaign_carry(CampaignCarry{1, 2, 3, {4, 5}});
      player->store_best_result(
          "L1", boost::shared_ptr<LevelResultI>(new ScoreLevelResult(9, GameStage())));
      profile->set_campaign_player(player);
      profiles.add(profile);
    }
  }
  const std::string whole = dir().read("saves/profiles.dat");
  for (const std::string& bytes : damaged_copies(whole, 31)) {
    dir().write("damaged/profiles.dat", bytes);
    auto profiles = std::make_unique<Profiles>("damaged/profiles.dat");
    EXPECT_LE(profiles->size(), 2u);
    for (unsigned i = 0; i < profiles->size(); ++i) ASSERT_TRUE(profiles->at(i));
    profiles.reset();
  }
}

TEST_F(DamagedSavesTest, Results) {
  {
    ResultsManager results("saves/results.bin", 10);
    for (int i = 0; i < 4; ++i)
      results.add(
          i % 2 ? "a" : "b",
          ResultEntry("p", boost::shared_ptr<LevelResultI>(new ScoreLevelResult(i, GameStage()))));
  }
  const std::string whole = dir().read("saves/results.bin");
  for (const std::string& bytes : damaged_copies(whole, 5)) {
    dir().write("damaged/results.bin", bytes);
    ResultsManager results("damaged/results.bin", 10);
    // Whatever loaded can be ranked against.
    results.add(
        "a",
        ResultEntry("q", boost::shared_ptr<LevelResultI>(new ScoreLevelResult(2, GameStage()))));
    EXPECT_LE(results.results("a", 100).size(), 3u);
  }
}

TEST_F(DamagedSavesTest, SessionStatistics) {
  write_graphics();
  Profiles profiles("saves/profiles.dat");
  SingleSession session(&profiles);
  session.sub_level_statistics("S1").set_player_name("Ann");
  session.sub_level_statistics("S2").update_time(3);
  std::stringbuf buffer;
  io::OStream out(&buffer);
  session.write_statistics(out);
  const std::string whole = buffer.str();
  for (const std::string& bytes : damaged_copies(whole, 7)) {
    std::stringbuf damaged(bytes);
    io::IStream in(&damaged);
    try {
      session.read_statistics(in);
    } catch (const io::Failure&) {
      continue; // the stream's failure, for the application to report
    }
    // Read to the end without a failure: a changed value, not a broken record.
    EXPECT_TRUE(in.good());
  }
}

} // namespace

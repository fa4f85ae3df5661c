/*
 * Tests CampaignPlayer: its id drawn from the installed guid source, how stage, max level and
 * campaign state are split by mode, the keep-the-best rules of its records, and the layout of its
 * body. Bytes builds old bodies by hand so that read can be checked against each older version.
 * read_body requires read to consume every byte. FixedGuid pins the guid source for one scope so
 * ids come out as fixed text.
 */
#include "Core/CampaignPlayer.h"

#include <sstream>

#include "Core/CoreClasses.h"
#include "CoreTestSupport.h"
#include "vorsk/Ptr.h"

using namespace vorsk::zv::core;
namespace io = vorsk::io;

namespace {

// Bytes of an old body, written by hand.
struct Bytes {
  std::string data;
  // Appends the four bytes of v as they lie in memory; f32 does the same for a float, with no
  // conversion.
  Bytes& i32(std::int32_t v) {
    data.append(reinterpret_cast<const char*>(&v), 4);
    return *this;
  }
  Bytes& f32(float v) {
    data.append(reinterpret_cast<const char*>(&v), 4);
    return *this;
  }
  Bytes& byte(std::uint8_t v) {
    data.push_back(static_cast<char>(v));
    return *this;
  }
  // A text is its length as an int32 followed by its bytes, with no terminator: "ABC" becomes 3
  // then 'A', 'B', 'C', seven bytes in all.
  Bytes& text(const std::string& s) {
    i32(static_cast<std::int32_t>(s.size()));
    data += s;
    return *this;
  }
  // A stage takes three int32s: a zero, then the level, then the sub-level.
  Bytes& stage(std::int32_t level, std::int32_t sub_level) {
    return i32(0).i32(level).i32(sub_level);
  }
  // Appends what the record's own write produces, so statistics blocks inside hand-built old
  // bodies match the current writer byte for byte.
  template <class T>
  Bytes& record(const T& r) {
    std::stringbuf buffer;
    io::OStream out(&buffer);
    r.write(out);
    data += buffer.str();
    return *this;
  }
};

std::string body_of(const CampaignPlayer& player) {
  std::stringbuf buffer;
  io::OStream out(&buffer);
  player.write(out);
  return buffer.str();
}

// Reads a body into a fresh player. The test fails unless the stream is still good and its
// position equals the byte count, so a reader that stops short of a version's last field, or runs
// past it, is caught.
CampaignPlayer read_body(const std::string& bytes) {
  std::stringbuf buffer(bytes);
  io::IStream in(&buffer);
  CampaignPlayer player;
  player.read(in);
  EXPECT_TRUE(in.good());
  EXPECT_EQ(in.tell(), static_cast<std::int64_t>(bytes.size()));
  return player;
}

class FixedGuid {
public:
  // set_guid_source hands back the source it replaced; the destructor puts that source back, so
  // later tests see the earlier source again.
  explicit FixedGuid(Guid guid) : previous_(set_guid_source([guid] { return guid; })) {}
  ~FixedGuid() { set_guid_source(previous_); }

private:
  GuidSource previous_;
};

// The first check pins guid_text's digit order for one guid. The rest show that id() takes its
// text from the installed guid source, that mode 1 appends "S", and that mode 0 gives the bare id
// again.
TEST(CampaignPlayer, IdFromTheGuidAndPerMode) {
  EXPECT_EQ(guid_text(Guid{10, 0, 0, 0, 0xEF, 0xCD, 0xAB, 0x89}),
            "A1111111"
            "FEDCBA09"
            "11111111"
            "11111111");
  FixedGuid fixed(Guid{0x21, 0x43, 0x65, 0x87, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0});
  CampaignPlayer player;
  const std::string id = player.id();
  EXPECT_EQ(id,
            "23456789"
            "11111111"
            "11111111"
            "1111111F");
  player.mode = 1;
  EXPECT_EQ(player.id(), id + "S");
  player.mode = 0;
  EXPECT_EQ(player.id(), id);
}

// In mode 0, set_stage raises max_level only when the new level is higher: 5 stays for level 2 and
// becomes 7 for level 7. Mode 1 has its own stage and leaves max_level at 7. The campaign flag and
// carry also have separate values there, so clearing them in mode 1 leaves mode 0's true and 500
// untouched.
TEST(CampaignPlayer, ModeRules) {
  CampaignPlayer p;
  p.max_level = 5;
  p.set_stage(GameStage(2, 1));
  EXPECT_EQ(p.max_level, 5u);
  p.set_stage(GameStage(7, 0));
  EXPECT_EQ(p.max_level, 7u);
  EXPECT_EQ(p.stage(), GameStage(7, 0));

  p.set_campaign_flag(true);
  p.set_campaign_carry(CampaignCarry{3, 4, 500, {1, 2}});
  p.mode = 1;
  p.set_stage(GameStage(9, 9));
  EXPECT_EQ(p.max_level, 7u);
  EXPECT_EQ(p.stage(), GameStage(9, 9));
  EXPECT_FALSE(p.campaign_flag());
  p.set_campaign_flag(false);
  p.set_campaign_carry(CampaignCarry{});
  // A mode a damaged file might hold counts as single mode.
  p.mode = 7;
  EXPECT_EQ(p.stage(), GameStage(9, 9));
  p.mode = 0;
  EXPECT_TRUE(p.campaign_flag());
  EXPECT_EQ(p.campaign_carry().points, 500);
  EXPECT_EQ(p.stage(), GameStage(7, 0));
}

// store_best_result keeps the higher score: 50 survives 40 and gives way to 60. An unknown level
// gives a null result.
TEST(CampaignPlayer, RecordsKeepTheBest) {
  CampaignPlayer p;
  auto score = [](int s) {
    return boost::shared_ptr<LevelResultI>(new ScoreLevelResult(s, GameStage()));
  };
  p.store_best_result("L1", score(50));
  p.store_best_result("L1", score(40));
  EXPECT_EQ(static_cast<const ScoreLevelResult&>(*p.best_result("L1")).score(), 50);
  p.store_best_result("L1", score(60));
  EXPECT_EQ(static_cast<const ScoreLevelResult&>(*p.best_result("L1")).score(), 60);
  EXPECT_FALSE(p.best_result("L2"));

  // add_medal counts repeats, and the out-of-range add_medal(24, 0) must not throw.
  p.add_medal(23, 2);
  p.add_medal(23, 2);
  p.add_medal(24, 0); // no such medal
  EXPECT_EQ(p.medal_count(23, 2), 2);
  // Each best-value update keeps the maximum. grade_best compares unsigned, so 0x80000000 outlasts
  // 5.
  p.update_medal_best(3, 9);
  p.update_medal_best(3, 4);
  EXPECT_EQ(p.medal_best(3), 9u);
  p.update_grade_best(1, 0x80000000u);
  p.update_grade_best(1, 5);
  EXPECT_EQ(p.grade_best(1), 0x80000000u);
  p.update_longest_time(12.5f);
  p.update_longest_time(3);
  EXPECT_EQ(p.longest_time(), 12.5f);
  // A sub-level never played gives statistics with no data instead of failing.
  EXPECT_FALSE(p.sub_level_statistics("S1").has_data());
}

TEST(CampaignPlayer, CurrentBodyRoundTrip) {
  // Called before any body is written or read here; the best results are held through LevelResultI
  // pointers.
  register_core_classes();
  // The size of a default body pins the current layout: adding, dropping or widening any field
  // changes it.
  EXPECT_EQ(body_of(CampaignPlayer()).size(), 1336u);

  CampaignPlayer p;
  FixedGuid fixed(Guid{1, 2, 3});
  // Makes the id now, from the fixed guid, so that it is written with the body.
  p.id();
  p.store_best_result("L1",
                      boost::shared_ptr<LevelResultI>(new ScoreLevelResult(77, GameStage(1, 3))));
  p.store_best_result("L0",
                      boost::shared_ptr<LevelResultI>(new ScoreLevelResult(5, GameStage(1, 1))));
  p.set_show_help(false);
  // The mode 0 stage is set before switching to mode 1, so the checks after the read can tell
  // apart the two modes' stages, autosave values, statistics and medal runs.
  p.set_stage(GameStage(2, 1));
  p.autosave_points[0] = 1200;
  p.autosave_stage[0] = GameStage(3, 2);
  p.mode = 1;
  p.set_stage(GameStage(4, 4));
  p.autosave_points[1] = 99;
  p.run_statistics[1].update_time(8);
  p.medal_runs[1].add_count_at(2);
  p.mode = 0;
  p.set_campaign_flag(true);
  p.set_campaign_carry(CampaignCarry{2, 3, 4000, {1, 0, 1}});
  p.best_statistics.score().value = 31337;
  p.sub_level_statistics("S1").add_combo();
  // After the read, this completion flag shows up as single_mode_unlocked.
  p.campaign_completed = true;
  p.add_medal(4, 1);
  p.medal_runs[0].add_counter2();
  p.update_medal_best(23, 8);
  p.update_longest_time(600);
  p.update_grade_best(2, 3);

  const std::string bytes = [&] {
    std::stringbuf buffer;
    io::OStream out(&buffer);
    p.write(out);
    return buffer.str();
  }();
  std::stringbuf buffer(bytes);
  io::IStream in(&buffer);
  CampaignPlayer back;
  back.read(in);
  // ASSERT rather than EXPECT: the field checks below mean nothing on a failed stream.
  ASSERT_TRUE(in.good());

  EXPECT_EQ(back.id(), p.id());
  EXPECT_EQ(static_cast<const ScoreLevelResult&>(*back.best_result("L1")).stage(), GameStage(1, 3));
  EXPECT_FALSE(back.show_help());
  EXPECT_EQ(back.stage(), GameStage(2, 1));
  // Only mode 0's set_stage raised max_level, to 2; mode 1's stage (4, 4) left it alone.
  EXPECT_EQ(back.max_level, 2u);
  EXPECT_EQ(back.autosave_stage[0], GameStage(3, 2));
  EXPECT_EQ(back.autosave_points[1], 99);
  EXPECT_EQ(back.run_statistics[1].time_expend().value, 8.0f);
  EXPECT_EQ(back.medal_runs[1].count_at(2), 1);
  EXPECT_TRUE(back.campaign_flag());
  EXPECT_EQ(back.campaign_carry().letters, (std::vector<std::uint8_t>{1, 0, 1}));
  EXPECT_EQ(back.best_statistics.score().value, 31337u);
  EXPECT_EQ(back.sub_level_statistics("S1").combo_num().value, 1u);
  EXPECT_TRUE(back.single_mode_unlocked());
  EXPECT_EQ(back.medal_count(4, 1), 1);
  EXPECT_EQ(back.medal_runs[0].counter2(), 1);
  EXPECT_EQ(back.medal_best(23), 8u);
  EXPECT_EQ(back.longest_time(), 600.0f);
  EXPECT_EQ(back.grade_best(2), 3u);
  back.mode = 1;
  // Switching mode after the read shows that mode 1's stage was written and read on its own.
  EXPECT_EQ(back.stage(), GameStage(4, 4));
}

TEST(CampaignPlayer, OldBodiesUpgrade) {
  SubLevelStatistics best;
  best.score().value = 4242;
  {
    // Version 1: an old name, then show help.
    CampaignPlayer p = read_body(Bytes().i32(1).text("Old Name").byte(0).data);
    EXPECT_FALSE(p.show_help());
    EXPECT_EQ(p.stage(), GameStage(0, 0));
  }
  {
    // Version 8 ends with a second old name.
    CampaignPlayer p = read_body(Bytes()
                                     .i32(8)
                                     .i32(0)
                                     .text("name")
                                     .byte(1)
                                     .text("ABC")
                                     .i32(750)
                                     .stage(2, 3)
                                     .byte(1)
                                     .byte(0)
                                     .i32(3)
                                     .i32(7)
                                     .i32(900)
                                     .i32(-2)
                                     .i32(2)
                                     .byte('x')
                                     .byte('y')
                                     .record(SubLevelStatistics())
                                     .record(best)
                                     .text("name again")
                                     .data);
    // The id is the text after the show-help byte, "ABC". coins is the carry's second int32 (7),
    // and the letter count 2 comes just before the letters 'x' and 'y'.
    EXPECT_EQ(p.id(), "ABC");
    EXPECT_EQ(p.autosave_points[0], 750);
    EXPECT_EQ(p.autosave_stage[0], GameStage(2, 3));
    EXPECT_TRUE(p.campaign_flag());
    EXPECT_EQ(p.campaign_carry().coins, 7);
    EXPECT_EQ(p.campaign_carry().letters, (std::vector<std::uint8_t>{'x', 'y'}));
    EXPECT_EQ(p.best_statistics.score().value, 4242u);
  }
  {
    // Version 9: no old name; the campaign stage and max level at the end.
    CampaignPlayer p = read_body(Bytes()
                                     .i32(9)
                                     .i32(0)
                                     .byte(1)
                                     .text("ID9")
                                     .i32(10)
                                     .stage(1, 1)
                                     .byte(0)
                                     .byte(0)
                                     .i32(1)
                                     .i32(2)
                                     .i32(3)
                                     .i32(0)
                                     .record(SubLevelStatistics())
                                     .record(best)
                                     .stage(5, 2)
                                     .i32(6)
                                     .data);
    // In version 9 the stage and the max level are the last two fields: (5, 2) and 6.
    EXPECT_EQ(p.stage(), GameStage(5, 2));
    EXPECT_EQ(p.max_level, 6u);
    EXPECT_EQ(p.best_statistics.score().value, 4242u);
    EXPECT_EQ(p.id(), "ID9");
  }
  {
    // Version 11: both modes, sub-level statistics, mode, completion, medals.
    Bytes b;
    b.i32(11).i32(0).byte(1).text("ID11");
    // Each mode block holds autosave points, autosave stage, run statistics and stage; for m = 1
    // these are 101, (1, 1), empty statistics and (4, 0).
    for (int m = 0; m < 2; ++m)
      b.i32(100 + m).stage(m, 1).record(SubLevelStatistics()).stage(m + 3, 0);
    b.byte(0).byte(0).i32(0).i32(0).i32(0).i32(0).record(best).i32(4);
    b.i32(1).text("S1").record(best);
    // The mode read here is 1, so stage() and id() answer for the second block: (4, 0) and
    // "ID11S".
    b.i32(1).byte(1);
    // 72 medal counts, all zero except entry 5, which reads back as medal_count(1, 2) == 2.
    for (int i = 0; i < 72; ++i) b.i32(i == 5 ? 2 : 0);
    CampaignPlayer p = read_body(b.data);
    EXPECT_EQ(p.mode, 1);
    EXPECT_EQ(p.stage(), GameStage(4, 0));
    EXPECT_EQ(p.autosave_points[1], 101);
    EXPECT_TRUE(p.campaign_completed);
    EXPECT_EQ(p.sub_level_statistics("S1").score().value, 4242u);
    EXPECT_EQ(p.medal_count(1, 2), 2);
    EXPECT_TRUE(p.medal_runs[1].no_life_lost());
    EXPECT_EQ(p.id(), "ID11S");
  }
  {
    // A newer body than this program knows: defaults.
    CampaignPlayer p = read_body(Bytes().i32(14).data);
    // Only the version number is present, and read_body still requires it to be consumed in full;
    // every field keeps its default, show help included.
    EXPECT_TRUE(p.show_help());
  }
}

TEST(CampaignPlayer, ADamagedLetterCountFailsWithoutAHugeAllocation) {
  Bytes b;
  // A version 5 body whose letter count is 0x7FFFFFF0 but which holds a single letter after it.
  // The read must throw once the bytes run out.
  b.i32(5).i32(0).text("n").byte(1).text("ID").i32(0).stage(0, 0).byte(1);
  b.byte(0).i32(1).i32(1).i32(1).i32(0x7FFFFFF0).byte('a');
  std::stringbuf buffer(b.data);
  io::IStream in(&buffer);
  CampaignPlayer p;
  EXPECT_THROW(p.read(in), std::exception);
}

} // namespace

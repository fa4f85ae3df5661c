/*
 * Tests the binary bodies of the stage, medal-run and sub-level statistics records, and how
 * SubLevelStatistics merges best results. Each record is written to a string through io::OStream
 * and read back through io::IStream, and the bytes are compared with hand-built int32 strings.
 * SubLevelStatistics is also checked for counts taken from start values, for merge_best keeping
 * the better value with its holder and stage, and for load_defaults filling shipped records from
 * an XML document and a skin lookup.
 */
#include "Core/GameStage.h"
#include "Core/MedalRun.h"
#include "Core/SubLevelStatistics.h"

#include <cstring>
#include <sstream>

#include "CoreTestSupport.h"
#include "vorsk/SkinLookup.h"
#include "vorsk/Stream.h"
#include "vorsk/XmlAttributeDocument.h"

using namespace vorsk::zv::core;
namespace io = vorsk::io;

namespace {

// Writes through the record's own write into a memory buffer, so the exact bytes can be compared.
template <class T>
std::string bytes_of(const T& record) {
  std::stringbuf buffer;
  io::OStream out(&buffer);
  record.write(out);
  return buffer.str();
}

// Default-constructs a T and fills it with its read, so T needs a default constructor.
template <class T>
T read_back(const std::string& bytes) {
  std::stringbuf buffer(bytes);
  io::IStream in(&buffer);
  T record;
  record.read(in);
  return record;
}

// Puts the 4 bytes of each value one after another in host memory order, so {0, 3, 2} gives 12
// bytes.
std::string int32s(std::initializer_list<std::int32_t> values) {
  std::string bytes;
  for (std::int32_t v : values) bytes.append(reinterpret_cast<const char*>(&v), 4);
  return bytes;
}

TEST(GameStage, TextAndBody) {
  GameStage stage(3, 2);
  EXPECT_EQ(stage.to_text(), "3-2");
  // The body is three int32s: a zero, then the two stage numbers.
  EXPECT_EQ(bytes_of(stage), int32s({0, 3, 2}));
  EXPECT_EQ(read_back<GameStage>(int32s({0, 7, 1})), GameStage(7, 1));
}

TEST(MedalRun, BodyPutsCounterOneFirst) {
  MedalRun run;
  for (int i = 0; i < 5; ++i) run.add_counter0();
  for (int i = 0; i < 7; ++i) run.add_counter1();
  for (int i = 0; i < 9; ++i) run.add_counter2();
  run.add_count_at(1);
  // counter1's 7 comes before counter0's 5, then counter2's 9, between a single zero byte and the
  // trailing bytes.
  std::string expected = std::string(1, '\0') + int32s({7, 5, 9}) + "\x01\x01" + int32s({2, 0, 1});
  EXPECT_EQ(bytes_of(run), expected);

  MedalRun back = read_back<MedalRun>(expected);
  EXPECT_EQ(back.counter0(), 5);
  EXPECT_EQ(back.counter1(), 7);
  EXPECT_EQ(back.count_at(1), 1);
  EXPECT_EQ(back.count_at(5), 0);
}

TEST(MedalRun, ClearingCountersAfterALostLife) {
  MedalRun run;
  run.add_counter0();
  run.add_count_at(2);
  // clear_counters zeroes the counters and clears no_life_lost, but keeps no_continue and the
  // counts behind count_at. Only reset restores both flags and empties those counts.
  run.clear_counters();
  EXPECT_EQ(run.counter0(), 0);
  EXPECT_FALSE(run.no_life_lost());
  EXPECT_TRUE(run.no_continue());
  EXPECT_EQ(run.count_at(2), 1);
  run.clear_no_continue();
  EXPECT_FALSE(run.no_continue());
  run.reset();
  EXPECT_TRUE(run.no_continue() && run.no_life_lost());
  EXPECT_EQ(run.count_at(2), 0);
}

TEST(SubLevelStatistics, CountingFromStartValues) {
  SubLevelStatistics s;
  s.set_start_coins(10);
  s.set_start_score(1000);
  s.set_coins(14);
  s.set_score(1500);
  s.set_last_time(4);
  s.update_time(10);
  s.update_chain_max(5);
  s.update_chain_max(3);
  // Each value counts from its start value: 14 - 10 coins gives 4, and 1500 - 1000 score gives
  // 500. update_time(10) after a last time of 4 spends 6 and moves the last time to 10.
  EXPECT_EQ(s.coins_num().value, 4u);
  EXPECT_EQ(s.score().value, 500u);
  EXPECT_EQ(s.time_expend().value, 6.0f);
  EXPECT_EQ(s.last_time(), 10.0f);
  EXPECT_TRUE(s.has_data());
  EXPECT_EQ(s.chain_max().value, 5u);
}

TEST(SubLevelStatistics, MergeBestTakesBetterValuesWithTheirHolder) {
  SubLevelStatistics empty;
  SubLevelStatistics other;
  other.update_time(30);
  other.score().value = 700;
  other.set_player_name("Ann");
  other.set_start_score(5);
  // A record with no data takes everything from the other record, start values included.
  empty.merge_best(other);
  EXPECT_TRUE(empty.has_data());
  EXPECT_EQ(empty.score().name, "Ann");
  EXPECT_EQ(empty.start_score(), 5);

  SubLevelStatistics mine;
  mine.update_time(30);
  mine.set_player_name("Me");
  mine.set_stage(GameStage(1, 1));
  mine.lifes_expend().value = 3;
  mine.score().value = 900;

  SubLevelStatistics theirs;
  theirs.update_time(30);
  theirs.set_player_name("You");
  theirs.set_stage(GameStage(2, 2));
  theirs.lifes_expend().value = 2;
  theirs.score().value = 800;
  theirs.combo_max().value = 4;
  theirs.set_start_coins(77);

  // Both records hold data, so each entry keeps the better value together with its name and stage.
  // 2 lives beat 3, a score of 900 beats 800 and a combo of 4 beats 0, while start coins stay at
  // this record's 0 rather than 77.
  mine.merge_best(theirs);
  EXPECT_EQ(mine.lifes_expend().value, 2u);
  EXPECT_EQ(mine.lifes_expend().name, "You");
  EXPECT_EQ(mine.lifes_expend().stage, GameStage(2, 2));
  EXPECT_EQ(mine.score().value, 900u);
  EXPECT_EQ(mine.score().name, "Me");
  EXPECT_EQ(mine.combo_max().name, "You");
  // Equal times keep this record's holder.
  EXPECT_EQ(mine.time_expend().name, "Me");
  EXPECT_EQ(mine.start_coins(), 0);
}

TEST(SubLevelStatistics, BodyRoundTrip) {
  SubLevelStatistics s;
  s.update_time(12.5f);
  s.add_combo();
  s.add_word();
  s.indirect_max().value = 0xFFFFFFF0u;
  s.set_player_name("Ann");
  s.set_stage(GameStage(3, 4));
  s.set_start_coins(-2);

  std::string bytes = bytes_of(s);
  // A default record writes 266 bytes. Rewriting the record read back gives the same bytes, so
  // 0xFFFFFFF0 and start coins of -2 both survive.
  EXPECT_EQ(bytes_of(SubLevelStatistics()).size(), 266u);
  SubLevelStatistics back = read_back<SubLevelStatistics>(bytes);
  EXPECT_EQ(bytes_of(back), bytes);
  EXPECT_EQ(back.indirect_max().value, 0xFFFFFFF0u);
  EXPECT_EQ(back.time_expend().value, 12.5f);
  EXPECT_EQ(back.words_num().stage, GameStage(3, 4));
}

class RecordsDefaults : public coretest::CoreTest {};

TEST_F(RecordsDefaults, ShippedRecordsAreValuesToBeat) {
  write("records.xml",
        "<records><sub_level_0_1 name=\"player2\" chain_num=\"12\" lifes_expend=\"2\" "
        "time_expend=\"95.5\"/>"
        "<sub_level_1_0 score=\"x\"/></records>");
  vorsk::XmlAttributeDocument document;
  ASSERT_TRUE(document.load("records.xml"));
  vorsk::MemorySkin skin;
  skin.set_text("menu/best-results/default/player2", "Orla");
  vorsk::ScopedSkin scoped(skin);

  SubLevelStatistics s;
  // Stage (0, 1) reads section sub_level_0_1. The name goes through the skin text
  // menu/best-results/default/player2, an absent score gives 0, and the entries are stamped (1,
  // 2), each number one above the stage asked for.
  s.load_defaults(document, GameStage(0, 1));
  EXPECT_TRUE(s.has_data());
  EXPECT_EQ(s.chain_num().value, 12u);
  EXPECT_EQ(s.lifes_expend().value, 2u);
  EXPECT_EQ(s.time_expend().value, 95.5f);
  EXPECT_EQ(s.score().value, 0u);
  EXPECT_EQ(s.score().name, "Orla");
  EXPECT_EQ(s.time_expend().stage, GameStage(1, 2));

  // A sub-level the records do not describe gets no values: a time or a
  // life count of 0 could never be beaten.
  SubLevelStatistics missing;
  // There is no sub_level_2_0 section, so has_data stays false and merge_best later takes the
  // played time of 40.
  missing.load_defaults(document, GameStage(2, 0));
  EXPECT_FALSE(missing.has_data());
  SubLevelStatistics played;
  played.update_time(40);
  played.lifes_expend().value = 1;
  missing.merge_best(played);
  EXPECT_EQ(missing.time_expend().value, 40.0f);

  SubLevelStatistics bad;
  // A non-numeric attribute throws, and the message names the file, section, attribute and value.
  EXPECT_EQ(coretest::thrown_text([&] { bad.load_defaults(document, GameStage(1, 0)); }),
            "Cannot convert value to UInt: records.xml, section sub_level_1_0, attribute score, "
            "value \"x\"");
}

} // namespace

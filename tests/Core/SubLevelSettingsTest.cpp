/*
 * Tests reading sub-level gameplay settings: first the colour-list and speed-record text parsers,
 * then SubLevelSettings::load on small XML files written by each test. A load fills the counts,
 * the colour sequence, the positive bonus weights in a fixed table order, the contour speed and
 * one WaySettings for each of num_ways. Settings that leave no playable level go into problems()
 * and the load still succeeds, whereas a malformed number or colour name throws with the file,
 * section and attribute. Copies stay independent of the original.
 */
#include "Core/SubLevelSettings.h"

#include "CoreTestSupport.h"
#include "vorsk/XmlAttributeDocument.h"

using namespace vorsk::zv::core;
using coretest::thrown_text;

namespace {

TEST(SubLevelSettingsText, Colors) {
  struct Case {
    const char* text;
    std::vector<std::int32_t> codes;
  };
  // Names are split on spaces, tabs, newlines, commas, semicolons, dots, slashes, hyphens and
  // underscores, and empty pieces are skipped, so " ;,. " gives no codes.
  const Case cases[] = {
      {"red, green;blue  red", {1, 2, 3, 1}},
      {"", {}},
      {" ;,. ", {}},
      {"empty-wild_white\tpurple\ngrey", {0, 9, 8, 7, 6}},
      {"black/yellow", {5, 4}},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_colors(c.text), c.codes) << c.text;

  // Names are case-sensitive, so "Red" fails even though "red" is known.
  EXPECT_EQ(thrown_text([] { parse_colors("red Red"); }), "Invalid color 'Red'");
  // Bytes above 127 are letters here, not separators.
  EXPECT_EQ(thrown_text([] { parse_colors("red\xE0"); }), "Invalid color 'red\xE0'");
}

TEST(SubLevelSettingsText, SpeedRecords) {
  struct Case {
    const char* text;
    float speed, max, acceleration;
  };
  // Fields split on ';' only, and each field yields its leading number, so "6 km/h" gives 6 and a
  // comma list reads only 1.5. A missing or unreadable field gives 0 without stopping later
  // fields, as "x" does before +4. Fields past the third are ignored.
  const Case cases[] = {
      {"1.5;2;0.25", 1.5f, 2, 0.25f},
      {"1.5 ; 2 ; 0.25", 1.5f, 2, 0.25f},
      {"", 0, 0, 0},
      {"7", 7, 0, 0},
      {"7;8", 7, 8, 0},
      {"1.5,2,0.25", 1.5f, 0, 0},
      {"-3e1;x;+4", -30, 0, 4},
      {"5abc;6 km/h;7;8", 5, 6, 7},
  };
  for (const Case& c : cases) {
    SpeedRecord r = parse_speed_record(c.text);
    EXPECT_EQ(r.speed, c.speed) << c.text;
    EXPECT_EQ(r.max, c.max) << c.text;
    EXPECT_EQ(r.acceleration, c.acceleration) << c.text;
  }
}

class SubLevelSettingsTest : public coretest::CoreTest {
protected:
  // The argument must close the settings start tag itself, so attribute lists end with ">" and may
  // add child elements. The load is expected to succeed.
  SubLevelSettings load(const std::string& settings_xml) {
    write("s.xml",
          "<zv><sub-level id=\"S\"><settings " + settings_xml + "</settings></sub-level></zv>");
    vorsk::XmlAttributeDocument document;
    EXPECT_TRUE(document.load("s.xml"));
    SubLevelSettings settings;
    EXPECT_TRUE(settings.load(document));
    return settings;
  }
};

TEST_F(SubLevelSettingsTest, EveryKeyLoads) {
  SubLevelSettings s = load(
      "storage=\"5\" num_balls_for_bonus_min=\"20\" num_balls_for_bonus_max=\"30.5\""
      " num_balls_for_coin_min=\"10\" num_balls_for_coin_max=\"15\" num_conis_for_life=\"3\""
      " num_balls_for_complete_level=\"100\" time_block_shoot=\"1.25\" num_ways=\"2\">"
      "<sequence colors=\"red green blue yellow black\"/>"
      "<bonus-manager><probability coin=\"0.25\" bomb=\"0.5\" slowing=\"0\" "
      "stop=\"-1\"/></bonus-manager>"
      "<contour_settings speed=\"0;300;600\"/>"
      "<way1_settings sequences_size=\"30\" sequences_uniformity=\"3\" sequences_dtime=\"10\""
      " bonus_increment_for_seqs=\"0.5\" path_roll_out=\"300\" path_for_next_sequence=\"200\">"
      "<speeds_sequences speed_roll_out=\"1;2;3\" speed_roll_in=\"4;5;6\" speed_forward=\"7;8;9\""
      " speed_backward=\"10;11;12\" speed_go_back=\"13;14;15\" speed_bonus_slowing=\"16;17;18\""
      " speed_bonus_go_back=\"19;20;21\" speed_gorvath_region=\"22;23;24\" "
      "roll_out_braking=\"0.75\"/>"
      "</way1_settings>");

  EXPECT_EQ(s.storage(), 5);
  EXPECT_EQ(s.balls_for_bonus(), std::make_pair(20.0f, 30.5f));
  EXPECT_EQ(s.balls_for_coin(), std::make_pair(10.0f, 15.0f));
  EXPECT_EQ(s.coins_for_life(), 3);
  EXPECT_EQ(s.balls_for_complete_level(), 100);
  EXPECT_EQ(s.time_block_shoot(), 1.25f);

  ASSERT_EQ(s.colors_count(), 5);
  std::int32_t codes[8] = {};
  // colors copies at most the requested number of codes and returns how many it copied, so after
  // asking for 2, codes[2] stays 0.
  EXPECT_EQ(s.colors(codes, 2), 2);
  EXPECT_EQ(codes[1], 2);
  EXPECT_EQ(codes[2], 0);
  EXPECT_EQ(s.colors(codes, 8), 5);
  EXPECT_EQ(codes[4], 5);

  // Table order, whatever the order in the file; only positive weights.
  ASSERT_EQ(s.bonus_probabilities_count(), 2);
  BonusProbability pairs[2];
  // Coin 0.25 and bomb 0.5 are kept; slowing 0 and stop -1 are dropped.
  EXPECT_EQ(s.bonus_probabilities(pairs, 2), 2);
  EXPECT_EQ(pairs[0], BonusProbability(5, 0.5f));
  EXPECT_EQ(pairs[1], BonusProbability(12, 0.25f));

  EXPECT_EQ(s.contour_speed().max, 300);
  EXPECT_TRUE(s.problems().empty());
  ASSERT_EQ(s.ways_count(), 2u);
  // Way 0 has no keys: all defaults.
  EXPECT_EQ(s.way(0).sequences_size, 0);
  EXPECT_EQ(s.way(0).speed_forward.max, 0);
  EXPECT_EQ(thrown_text([&] { s.way(2); }), "Attempt to take non-existent way");
  const WaySettings& w = s.way(1);
  EXPECT_EQ(w.sequences_size, 30);
  EXPECT_EQ(w.sequences_uniformity, 3);
  EXPECT_EQ(w.sequences_dtime, 10);
  EXPECT_EQ(w.bonus_increment_for_seqs, 0.5f);
  EXPECT_EQ(w.path_roll_out, 300);
  EXPECT_EQ(w.path_for_next_sequence, 200);
  EXPECT_EQ(w.roll_out_braking, 0.75f);
  // Pointers to members let one loop check the eight speed records in file order.
  const SpeedRecord WaySettings::*speeds[] = {
      &WaySettings::speed_roll_out,      &WaySettings::speed_roll_in,
      &WaySettings::speed_forward,       &WaySettings::speed_backward,
      &WaySettings::speed_go_back,       &WaySettings::speed_bonus_slowing,
      &WaySettings::speed_bonus_go_back, &WaySettings::speed_gorvath_region};
  // Record k, counting from 0, expects 3k+1, 3k+2 and 3k+3, so speed_roll_in reads 4, 5 and 6.
  float next = 1;
  for (auto member : speeds) {
    EXPECT_EQ((w.*member).speed, next);
    EXPECT_EQ((w.*member).max, next + 1);
    EXPECT_EQ((w.*member).acceleration, next + 2);
    next += 3;
  }

  // Copies are deep.
  SubLevelSettings copy = s;
  s = SubLevelSettings();
  EXPECT_EQ(s.ways_count(), 0u);
  EXPECT_EQ(copy.way(1).roll_out_braking, 0.75f);
}

TEST_F(SubLevelSettingsTest, AbsentKeysGiveDefaults) {
  // With nothing set the load still succeeds, and each unusable setting becomes a problem string
  // rather than an exception.
  SubLevelSettings s = load(">");
  EXPECT_EQ(s.problems(),
            (std::vector<std::string>{
                "no playable colour in sequence/@colors", "num_conis_for_life below 1",
                "num_balls_for_complete_level below 1", "no ways (num_ways is 0)"}));
  // Wild, empty and grey draw no colour problem. A non-zero num_balls_for_bonus_max lets bonuses
  // drop, yet the weights given count for no bonus kind.
  EXPECT_EQ(load("num_conis_for_life=\"1\" num_balls_for_complete_level=\"9\" num_ways=\"1\""
                 " num_balls_for_bonus_max=\"5\"><sequence colors=\"wild empty grey\"/>"
                 "<bonus-manager><probability empty_type=\"1\" "
                 "sequence_acceleration=\"1\"/></bonus-manager>")
                .problems(),
            (std::vector<std::string>{"a drop weight for empty_type",
                                      "bonuses can drop but no bonus kind has a weight"}));
  // These checks are on the record from the empty settings, where every value defaults to 0.
  EXPECT_EQ(s.storage(), 0);
  EXPECT_EQ(s.colors_count(), 0);
  EXPECT_EQ(s.bonus_probabilities_count(), 0);
  EXPECT_EQ(s.ways_count(), 0u);
  EXPECT_EQ(s.contour_speed().speed, 0);
}

TEST_F(SubLevelSettingsTest, MalformedNumbersRaise) {
  // Each failure names the file and the attribute.
  struct Case {
    const char* settings;
    const char* failure;
  };
  // Int rejects a trailing space, UInt rejects a minus sign, and float rejects words. 4000000000
  // fits a UInt but is refused as a way count.
  const Case cases[] = {
      {"storage=\"5 \">",
       "Cannot convert value to Int: s.xml, section sub-level/settings, attribute storage, value \"5 \""},
      {"num_ways=\"-1\">",
       "Cannot convert value to UInt: s.xml, section sub-level/settings, attribute num_ways, value \"-1\""},
      {"time_block_shoot=\"fast\">",
       "Cannot convert value to float: s.xml, section sub-level/settings, attribute time_block_shoot, "
       "value \"fast\""},
      {"num_ways=\"1\"><way0_settings sequences_size=\"x\"/>",
       "Cannot convert value to Int: s.xml, section sub-level/settings/way0_settings, attribute "
       "sequences_size, value \"x\""},
      // A damaged count must not make millions of ways.
      {"num_ways=\"4000000000\">",
       "Invalid num_ways '4000000000': s.xml, section sub-level/settings, attribute num_ways"},
      {"><sequence colors=\"red Red\"/>",
       "Invalid color 'Red': s.xml, section sub-level/settings/sequence, attribute colors"},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh file, document and settings object, and this sub-level element has no
    // id attribute.
    write("s.xml",
          std::string("<zv><sub-level><settings ") + c.settings + "</settings></sub-level></zv>");
    vorsk::XmlAttributeDocument document;
    ASSERT_TRUE(document.load("s.xml"));
    SubLevelSettings settings;
    EXPECT_EQ(thrown_text([&] { settings.load(document); }), c.failure) << c.settings;
  }
}

} // namespace

/*
 * Checks the skin entries that the play screen, help page, sounds and in-game medal depend on,
 * each read through the program's own Skin from the generated skin.xml, en.xml and data folder.
 * The fixture creates skin_ in SetUp and destroys the instance in TearDown, so no test sees
 * another's skin. Most checks are EXPECTs, so one run reports every bad entry, and the loops name
 * the entry under test with SCOPED_TRACE.
 */
#include <gtest/gtest.h>

#include "tools/GeneratedData.h"
#include "tools/GeneratedSkin.h"
#include "vorsk/app/gui/Skin.h"

#include <fstream>
#include <string>

namespace {

using vorsk::app::Skin;

// The play screen's, the help page's and the sounds' skin entries of the
// set the build generated, read by the program's skin.
class GameSkinTest : public testsupport::GeneratedSkinTest {};

TEST_F(GameSkinTest, ThePlayScreenIsTheWholeWindowWithTheFieldShifted) {
  // A missing size would give the desktop 0 × 0 and clip all its drawing.
  EXPECT_EQ(skin_->position("menu/game"), Skin::Pair(0, 0));
  // The play screen spans 800 by 600 from the origin, the same width the interface bar has.
  EXPECT_EQ(skin_->dimensions("menu/game"), Skin::Pair(800, 600));
  EXPECT_EQ(skin_->offset("menu/game/background_shift"), Skin::Pair(14, 10));
  // Only a nonzero shadow offset is required; the exact values are left free.
  EXPECT_NE(skin_->offset("menu/game/ball_shadow"), Skin::Pair(0, 0));
  EXPECT_NE(skin_->offset("menu/game/platform_shadow"), Skin::Pair(0, 0));
  // std::stoi throws on a missing or non-numeric attribute, and gtest reports that as a failure of
  // this test.
  EXPECT_GE(std::stoi(skin_->attribute("menu/game/medals/game-screen", "num_at_row")), 1);
}

TEST_F(GameSkinTest, EveryTextColourIsGiven) {
  for (const char* name : {"red", "green", "blue", "yellow", "black", "grey", "purple", "white", "wild",
                           "bonus_catch", "level_complete_effect_points", "debug"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(skin_->has_attribute(std::string("menu/game/text_colors/") + name, "color"));
  }
}

TEST_F(GameSkinTest, EachPlatformLightningHasItsTimeAndOffset) {
  const std::string section = "menu/game/platform_lightnings";
  // The loop bound comes from the skin itself, so a count that disagrees with the subsections
  // shows up as a missing lightning entry.
  const int n = std::stoi(skin_->attribute(section, "num_lightnings"));
  EXPECT_EQ(n, 3); // the strips platform_lightning0..2
  EXPECT_GT(skin_->float_attribute(section, "dtime_max"), skin_->float_attribute(section, "dtime_min"));
  for (int i = 0; i < n; ++i) {
    // For example, i = 2 gives "menu/game/platform_lightnings/lightning2".
    const std::string l = section + "/lightning" + std::to_string(i);
    SCOPED_TRACE(l);
    EXPECT_GT(skin_->float_attribute(l, "time"), 0.0f);
    EXPECT_TRUE(skin_->has_attribute(l, "offset"));
  }
}

TEST_F(GameSkinTest, TheHeadsUpFontsAreNamedByIdsEqualToTheirPaths) {
  for (const char* part : {"stage", "lives", "score", "coins", "word"}) {
    const std::string path = std::string("menu/game/interface/") + part + "/font";
    SCOPED_TRACE(path);
    // Each font's id must equal its own path, e.g. "menu/game/interface/score/font".
    EXPECT_EQ(skin_->attribute(path, "id"), path);
  }
  EXPECT_EQ(skin_->dimensions("menu/game/interface"), Skin::Pair(800, 40));
  EXPECT_EQ(skin_->attribute("menu/game/interface/menu", "type"), "small");
  EXPECT_TRUE(skin_->has_attribute("menu/game/interface/word/active-color", "color"));
  EXPECT_TRUE(skin_->has_attribute("menu/game/interface/word/inactive-color", "color"));
}

TEST_F(GameSkinTest, HelpSparksLiveLongEnoughAndRise) {
  // The sizes are compared as text, so a value such as "02" fails even though it reads as 2.
  EXPECT_EQ(skin_->attribute("menu/help", "static_effects_size"), "2");
  EXPECT_EQ(skin_->attribute("menu/help", "movable_effects_size"), "1");
  // Only movable_effect0 exists, because movable_effects_size is 1.
  const std::string emitter = "menu/help/movable_effect0";
  // A spark lives play_time ± 0.5 s: below 0.6 some would never show.
  EXPECT_GE(skin_->float_attribute(emitter, "play_time"), 0.6f);
  // A negative vertical speed is what this test takes as rising.
  EXPECT_LT(skin_->float_attribute(emitter, "speed_y"), 0.0f);
  EXPECT_GT(std::stoi(skin_->attribute(emitter, "quantity")), 0);
  for (const char* e : {"menu/help/static_effect0", "menu/help/static_effect1"}) {
    SCOPED_TRACE(e);
    EXPECT_GT(skin_->float_attribute(e, "play_time"), 0.0f);
    EXPECT_TRUE(skin_->has_attribute(e, "position"));
  }
}

TEST_F(GameSkinTest, EverySoundPathNamesAFile) {
  // A missing entry would make the program write a placeholder named after
  // the data folder itself.
  for (const char* name : {"sequence_roll", "complete_effect_start", "medal_start_fly", "medal_arrive",
                           "ball_consuming", "catch_bonus", "sequence_roll_in_complete", "lightning",
                           "lightning_intensive", "intensify", "ballfree_hit", "bomb", "bomb_intensive",
                           "sequences_connection", "shoot", "complete_effect", "aiming_hit",
                           "aiming_hit_intensive"}) {
    SCOPED_TRACE(name);
    const std::string section = std::string("menu/game/sounds/") + name;
    // ASSERT ends the whole test at the first sound without a path, so the later names go
    // unchecked until it is fixed.
    ASSERT_TRUE(skin_->has_attribute(section, "path"));
    const std::string file = skin_->file_path(section);
    // rfind with position 0 is a starts-with test: the resolved file must lie under the game
    // folder's data directory.
    EXPECT_EQ(file.rfind(folder_ + "/data/", 0), 0u) << file;
    EXPECT_TRUE(std::ifstream(file).good()) << file;
  }
}

TEST_F(GameSkinTest, AnEarnedMedalAppearsOnScreenAndFlies) {
  const std::string s = "menu/trophy-room/medals/appearance_in_game";
  const Skin::Pair at = skin_->position(s);
  // The appearance point must lie strictly inside the 800 by 600 window; an edge coordinate fails.
  EXPECT_GT(at.first, 0);
  EXPECT_LT(at.first, 800);
  EXPECT_GT(at.second, 0);
  EXPECT_LT(at.second, 600);
  EXPECT_GT(skin_->float_attribute(s, "speed"), 0.0f);
  EXPECT_GE(skin_->float_attribute(s, "scale_start"), 1.0f);
  EXPECT_GT(skin_->float_attribute(s, "dtime_effect"), 0.0f);
}

} // namespace

/*
 * Starts games through the fixture's desktop and checks what the creator builds from the level
 * files. Way points, the contour and speeds are scaled by 0.78125 and moved by the fixture's
 * shift. Scenery renderers are placed, and their white pixels are filled from the background.
 * Stopping a game brings the live counts of renderers, images and objects back to where they were.
 * Other tests cover missing and damaged files, the campaign carry into statistics, and the stage's
 * choice of sub-level.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "Core/CampaignPlayer.h"
#include "LevelTreeFixture.h"
#include "framework/graphics/MemoryImage.h"
#include "gui/BasicRenderer.h"
#include "gui/ImageRenderer.h"
#include "gui/PortalRenderer.h"
#include "gui/SimpleGameCreator.h"
#include "gui/SpotRenderer.h"
#include "logic/Mission.h"
#include "logic/Obj.h"
#include "logic/Platform.h"
#include "logic/Way.h"
#include "logic/WayFile.h"
#include "vorsk/FStream.h"
#include "vorsk/FileSystem.h"
#include "vorsk/Log.h"

namespace {

using namespace gui_test;
using IntPoint = vorsk::math::Point2<int>;

// The dynamic_cast to a reference throws std::bad_cast when the image is not a MemoryImage, which
// fails the test instead of reading bad memory.
std::uint32_t* bits_of(const std::shared_ptr<Kit::Image>& image) {
  return dynamic_cast<Kit::MemoryImage&>(*image).GetBits();
}

class GameCreatorTest : public LevelTreeFixture {
protected:
  // Keeps the order in which renderers() lists them, filtered by dynamic_cast to R.
  template <class R>
  std::vector<R*> renderers_of_kind() {
    std::vector<R*> out;
    for (const auto& r : renderers())
      if (auto* k = dynamic_cast<R*>(r.get())) out.push_back(k);
    return out;
  }
  // The tests tell scenery apart by layer alone, so this returns the first image renderer on that
  // layer, or null.
  gui::ImageRenderer* image_on_layer(int layer) {
    for (gui::ImageRenderer* r : renderers_of_kind<gui::ImageRenderer>())
      if (r->layer() == layer) return r;
    return nullptr;
  }
};

TEST_F(GameCreatorTest, WaysAreScaledAndShiftedInFileOrder) {
  desktop->start_game();
  const logic::Game& game = impl().game;
  // Unscaled reference points of the two ways, to compare with the game's scaled copies.
  const std::vector<logic::WayFile> files = file_ways(2);
  ASSERT_EQ(game.ways().size(), 2u);
  for (std::size_t w = 0; w < 2; ++w) {
    const std::vector<logic::WayPoint>& points = game.ways()[w]->points();
    ASSERT_EQ(points.size(), files[w].points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
      // Each point is the file value times 0.78125 plus the shift; for example, x 128 becomes 100
      // + shift_x.
      EXPECT_FLOAT_EQ(points[i].x, files[w].points[i].x * 0.78125f + shift_x) << w << " " << i;
      EXPECT_FLOAT_EQ(points[i].y, files[w].points[i].y * 0.78125f + shift_y) << w << " " << i;
    }
  }
  // The way's marks move with it.
  EXPECT_FLOAT_EQ(game.ways()[0]->roll_in_position().x, 128 * 0.78125f + shift_x);
  ASSERT_TRUE(game.contour());
  // File point (64, 640) becomes (50, 500) before the shift.
  EXPECT_FLOAT_EQ(game.contour()->points()[0].x, 64 * 0.78125f + shift_x);
  EXPECT_FLOAT_EQ(game.contour()->points()[0].y, 640 * 0.78125f + shift_y);
  // The platform moves only vertically; its rail keeps the file's ends.
  ASSERT_TRUE(game.platform());
  // Unlike the ways, the platform's y is not scaled: 520 only gains shift_y.
  EXPECT_FLOAT_EQ(game.platform()->position().y, 520 + shift_y);
  EXPECT_FLOAT_EQ(game.platform()->rail_left(), 40);
  EXPECT_FLOAT_EQ(game.platform()->rail_right(), 760);
  // Settings and the contour speed are scaled too.
  EXPECT_FLOAT_EQ(game.way_settings(game.ways()[1].get()).speed_roll_out.max, 500 * 0.78125f);
  EXPECT_FLOAT_EQ(game.contour_speed().max, 128 * 0.78125f);
  EXPECT_FLOAT_EQ(game.rules().time_block_shoot, 0.25f);
  EXPECT_FLOAT_EQ(game.rules().field_width, 800);
  ASSERT_TRUE(game.mission());
  EXPECT_EQ(game.mission()->state(), 0);
}

TEST_F(GameCreatorTest, WayFilesOfZeroAndThreeWays) {
  // Zero covers the empty list. With three ways the test expects way w to start at y 256 + 128*w,
  // so way 2 gives 512 * 0.78125 = 400 plus shift_y.
  for (int count : {0, 3}) {
    write_ways("a.way", count);
    desktop->start_game();
    const logic::Game& game = impl().game;
    ASSERT_EQ(game.ways().size(), static_cast<std::size_t>(count));
    for (int w = 0; w < count; ++w)
      EXPECT_FLOAT_EQ(game.ways()[w]->points()[0].y, (256 + 128 * w) * 0.78125f + shift_y);
    // Each round stops its game, so the next round starts from a stopped desktop.
    desktop->stop_game();
  }
}

// A stopped game waits in its screen until the next one starts: it must not
// keep the sub-level's background, scenery and renderers meanwhile.
TEST_F(GameCreatorTest, AStoppedGameHoldsNoRendererPictureOrObject) {
  // The counts are taken once before both rounds, so a second start and stop must also return to
  // them exactly.
  const int renderers_before = gui::BasicRenderer::live_count();
  const int objects_before = logic::Obj::live_count();
  const int32_t images_before = Kit::Image::GetLiveCount();
  for (int round = 0; round < 2; ++round) {
    desktop->start_game();
    ASSERT_NE(desktop->background(), nullptr) << round;
    ASSERT_FALSE(renderers().empty()) << round;
    EXPECT_GT(Kit::Image::GetLiveCount(), images_before) << round;
    desktop->stop_game();
    EXPECT_EQ(desktop->background(), nullptr) << round;
    EXPECT_TRUE(renderers().empty()) << round;
    EXPECT_TRUE(impl().portals.empty()) << round;
    EXPECT_EQ(gui::BasicRenderer::live_count(), renderers_before) << round;
    EXPECT_EQ(logic::Obj::live_count(), objects_before) << round;
    EXPECT_EQ(Kit::Image::GetLiveCount(), images_before) << round;
  }
}

TEST_F(GameCreatorTest, SceneryIsPlacedByTheShiftExceptTheFrame) {
  desktop->start_game();
  auto* background = dynamic_cast<gui::ImageRenderer*>(desktop->background().get());
  ASSERT_NE(background, nullptr);
  // The background sits at (14, 10) on layer 0. The frame shares that place even though everything
  // else is shifted, while the rock's file position (20, 30) gains the shift.
  EXPECT_EQ(background->top_left(), IntPoint(14, 10));
  EXPECT_EQ(background->layer(), 0);

  gui::ImageRenderer* frame = image_on_layer(9);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->top_left(), IntPoint(14, 10)) << "not shifted";
  // A frame sprite is never filled from the background, white as it is.
  EXPECT_EQ(bits_of(frame->image())[0], 0xFFFFFFFFu);

  gui::ImageRenderer* rock = image_on_layer(3);
  ASSERT_NE(rock, nullptr);
  EXPECT_EQ(rock->top_left(), IntPoint(20 + shift_x, 30 + shift_y));

  // One spot on layer 2. Its fractional centre (100.5, 200.25) keeps its fraction after the shift.
  const std::vector<gui::SpotRenderer*> spots = renderers_of_kind<gui::SpotRenderer>();
  ASSERT_EQ(spots.size(), 1u);
  EXPECT_EQ(spots[0]->layer(), 2);
  EXPECT_FLOAT_EQ(spots[0]->centre().x, 100.5f + shift_x);
  EXPECT_FLOAT_EQ(spots[0]->centre().y, 200.25f + shift_y);
  EXPECT_FALSE(spots[0]->is_finished());

  // One portal pair with a PortalRenderer for each end, so two in all.
  ASSERT_EQ(impl().portals.size(), 1u);
  const auto& portal = *impl().portals[0];
  EXPECT_EQ(portal.first()->layer(), 6);
  EXPECT_EQ(portal.first()->spot().position().x, 300 + shift_x);
  EXPECT_EQ(portal.second()->spot().position().y, 510 + shift_y);
  EXPECT_EQ(renderers_of_kind<gui::PortalRenderer>().size(), 2u);
}

TEST_F(GameCreatorTest, SpriteWhiteShowsTheBackgroundUnderIt) {
  desktop->start_game();
  // rock at (34, 40) over the background at (14, 10): offset (20, 30).
  const std::uint32_t* rock = bits_of(image_on_layer(3)->image());
  // Rock pixel (0,0) was white, so it now holds the background pixel at offset (20, 30). Row 9,
  // column 4 of the 10-wide sprite maps to (20+4, 30+9) = (24, 39).
  EXPECT_EQ(rock[0], background_pixel(20, 30));
  EXPECT_EQ(rock[9 * 10 + 4], background_pixel(24, 39));
  EXPECT_EQ(rock[1 * 10 + 1], 0xFEFFFFFFu) << "alpha 254 is not white";
  // A coloured pixel keeps its value.
  EXPECT_EQ(rock[7], 0xFF804020u);
  // The second rock at (52, 30), offset (38, 20): its columns 2..4 lie
  // beyond the 40-pixel background and stay white.
  const std::uint32_t* edge = bits_of(image_on_layer(4)->image());
  // The background's last column is 39, so offsets 38 and 39 still find a background pixel.
  EXPECT_EQ(edge[0], background_pixel(38, 20));
  EXPECT_EQ(edge[1], background_pixel(39, 20));
  EXPECT_EQ(edge[2], 0xFFFFFFFFu);
  EXPECT_EQ(edge[4], 0xFFFFFFFFu);
}

// Sprite and background share their position. 0xFFFFFFFE differs from white in blue, 0x00FFFFFF
// has alpha 0, and 0xFF000000 is black, so none of them counts as white and all three keep their
// values.
TEST_F(GameCreatorTest, FillLeavesASpriteWithoutWhiteAlone) {
  Kit::MemoryImage sprite(&app), back(&app);
  sprite.Create(3, 1);
  back.Create(3, 1);
  std::uint32_t* s = sprite.GetBits();
  s[0] = 0xFFFFFFFEu;
  s[1] = 0x00FFFFFFu;
  s[2] = 0xFF000000u;
  std::fill(back.GetBits(), back.GetBits() + 3, 0xFF123456u);
  gui::fill_white_from_background(sprite, IntPoint(5, 5), back, IntPoint(5, 5));
  EXPECT_EQ(s[0], 0xFFFFFFFEu);
  EXPECT_EQ(s[1], 0x00FFFFFFu);
  EXPECT_EQ(s[2], 0xFF000000u);
}

TEST_F(GameCreatorTest, MissingFilesRaiseTheirTexts) {
  struct Case {
    const char* file;
    const char* text;
  };
  // Each case deletes one file, expects start_game to throw that exact text, then restores the
  // file so the next case fails only on its own file.
  const Case cases[] = {{"data/ways/a.way", "Cannot load way file."},
                        {"data/ways/c.way", "Cannot load way-contour file."}};
  for (const Case& c : cases) {
    const std::string saved = dir.read(c.file);
    vorsk::delete_file(dir.file(c.file));
    // what stays empty if nothing throws, so a missing exception fails the compare.
    std::string what;
    try {
      desktop->start_game();
    } catch (const std::exception& e) {
      what = e.what();
    }
    EXPECT_EQ(what, c.text);
    dir.write(c.file, saved);
  }
}

// Missing pictures do not throw: there is no background and no rock renderer, yet both ways still
// load.
TEST_F(GameCreatorTest, AMissingPictureIsLeftOut) {
  vorsk::delete_file(dir.file("data/Gui/Backgrounds/bg.png"));
  vorsk::delete_file(dir.file("data/Gui/Sprites/rock.png"));
  desktop->start_game();
  EXPECT_FALSE(desktop->background());
  EXPECT_EQ(image_on_layer(3), nullptr);
  EXPECT_EQ(impl().game.ways().size(), 2u);
}

TEST_F(GameCreatorTest, StatisticsStartAfterTheCarry) {
  // The carry's points and lives seed the game. The run statistics take their start coins and
  // score from it, and the preset 99 coins must be cleared.
  player().set_campaign_flag(true);
  core::CampaignCarry carry;
  carry.lives = 5;
  carry.coins = 2;
  carry.points = 700;
  player().set_campaign_carry(carry);
  player().run_statistics[0].set_coins(99);
  desktop->start_game();
  EXPECT_EQ(impl().game.points(), 700);
  EXPECT_EQ(impl().game.lives(), 5);
  const core::SubLevelStatistics& s = player().run_statistics[0];
  EXPECT_EQ(s.start_coins(), 2);
  EXPECT_EQ(s.start_score(), 700);
  // The statistics' last time is synced to the game clock at start.
  EXPECT_FLOAT_EQ(s.last_time(), impl().game.time());
  EXPECT_EQ(s.coins_num().value, 0u) << "the record was reset";
}

TEST_F(GameCreatorTest, TheStageChoosesTheSubLevel) {
  // With this fixture, stage (1,0) starts sub-level (2,1), while stage (1,1) makes start_game
  // throw.
  player().set_stage(core::GameStage(1, 0));
  desktop->start_game();
  EXPECT_EQ(desktop->stage(), core::GameStage(2, 1));
  player().set_stage(core::GameStage(1, 1));
  EXPECT_THROW(desktop->start_game(), std::exception);
}

} // namespace

namespace {

// Flushing first makes the lines written by start_game visible in the log's file, which is then
// read whole in binary.
std::string log_text() {
  vorsk::LogStream* log = vorsk::default_log_sink();
  log->flush();
  std::ifstream in(log->file_buf()->opened_path(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Numbers damaged inside a way file fail no read: the game plays the ways as
// they are, as before, and the log names the file and what is wrong.
TEST_F(GameCreatorTest, ADamagedWayFileIsNamedInTheLog) {
  std::vector<logic::WayFile> ways = file_ways(2);
  ways[1].points[2].x = std::numeric_limits<float>::quiet_NaN();
  {
    vorsk::io::OFStream out(dir.file("data/ways/a.way"));
    logic::write_way_list(out, ways);
    out.write_int32(std::int32_t(77)); // bytes the list does not account for
    out.close();
  }
  desktop->start_game();
  // Both ways still load, and each of the two problems appears in the log with the file's name.
  EXPECT_EQ(impl().game.ways().size(), 2u);
  const std::string log = log_text();
  EXPECT_NE(log.find("a.way\" is damaged: way 1: point 2 is not a finite number"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("a.way\" is damaged: bytes follow its last way"), std::string::npos) << log;
}

} // namespace

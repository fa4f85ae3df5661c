// The generated data set played on the real game desktop: the campaign's
// nine sub-levels built by the desktop's own creator and won by the scripted
// player in campaign order, screenshots of the play field, the animated
// scenery with 3-D on (drawn, playing) and off (left out), and the game's
// sounds all found in the set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "Core/CampaignPlayer.h"
#include "Core/LevelDescriptor.h"
#include "Core/LevelResult.h"
#include "Core/Levels.h"
#include "Core/Session.h"
#include "Core/SubLevelDescriptor.h"
#include "Core/SubLevelGraphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/imagelib/ImageLib.h"
#include "gui/GameDesktop.h"
#include "gui/GameSounds.h"
#include "gui/ImageRenderer.h"
#include "gui/ScreenSystem.h"
#include "logic/Ball.h"
#include "logic/Color.h"
#include "logic/Game.h"
#include "logic/Platform.h"
#include "logic/Sequence.h"
#include "logic/Way.h"
#include "platform/headless/audio.h"
#include "support/BuiltProgram.h"
#include "support/DesktopGame.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
namespace core = vorsk::zv::core;
namespace gui = vorsk::zv::gui;
namespace logic = vorsk::zv::logic;
using testsupport::DesktopGame;

constexpr int step_limit = static_cast<int>(600 / DesktopGame::step_dt);
constexpr int shift_x = 14;
constexpr int shift_y = 10;

std::string game_folder() { return testsupport::built_program("../game"); }

int channel(std::uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); }

// Every file below the folder, by its path from there.
std::set<std::string> files_below(const fs::path& root) {
  std::set<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) out.insert(fs::relative(e.path(), root).string());
  return out;
}

class GeneratedPlayTest : public ::testing::Test {
protected:
  explicit GeneratedPlayTest(bool copy_data = false, DesktopGame::Options options = {}) {
    testsupport::prepare_run_folder(run.path(), game_folder(), copy_data);
    play = std::make_unique<DesktopGame>(run.path(), options);
  }

  core::Levels& levels() { return play->session().levels(); }
  const core::SubLevelDescriptor& sub_level(const core::GameStage& at) {
    return levels().get(static_cast<unsigned>(at.level())).get(static_cast<unsigned>(at.sub_level()));
  }

  // The sub-level's background as the desktop shows it, at (14, 10).
  const Kit::MemoryImage* background() {
    auto* r = dynamic_cast<gui::ImageRenderer*>(play->desktop().background().get());
    return r ? dynamic_cast<Kit::MemoryImage*>(r->image().get()) : nullptr;
  }
  // The background's pixel under the screen point; 0 off the picture.
  std::uint32_t background_at(int x, int y) {
    const Kit::MemoryImage* b = background();
    const int bx = x - shift_x, by = y - shift_y;
    if (!b || bx < 0 || by < 0 || bx >= b->GetWidth() || by >= b->GetHeight()) return 0;
    return const_cast<Kit::MemoryImage*>(b)->GetBits()[by * b->GetWidth() + bx];
  }

  struct SeenBall {
    int x, y, colour;
  };
  // The chain balls on the open stretches of the ways, away from the display's edge rows.
  std::vector<SeenBall> visible_balls() {
    std::vector<SeenBall> out;
    logic::Game& g = play->game();
    for (const auto& s : g.sequences()) {
      if (g.is_dropped(s.get()) || !g.is_main_way(s->way())) continue;
      for (const auto& b : s->balls()) {
        const logic::Way* w = b->way();
        if (!w || !w->hittable_at(b->segment())) continue;
        const int x = static_cast<int>(b->position().x), y = static_cast<int>(b->position().y);
        if (x < 30 || y < 70 || x > 770 || y > 540) continue;
        out.push_back({x, y, b->color()});
      }
    }
    return out;
  }

  // Writes the frame as a PNG into the test's folder and reads it back.
  std::unique_ptr<ImageLib::Image> screenshot(const std::string& name) {
    Kit::MemoryImage& frame = play->draw_frame();
    ImageLib::Image raster;
    raster.mWidth = frame.GetWidth();
    raster.mHeight = frame.GetHeight();
    const std::size_t n = std::size_t(raster.mWidth) * std::size_t(raster.mHeight);
    raster.mBits = static_cast<std::uint32_t*>(std::malloc(n * sizeof(std::uint32_t)));
    // The screen has no alpha: the picture is opaque.
    for (std::size_t i = 0; i < n; ++i) raster.mBits[i] = frame.GetBits()[i] | 0xFF000000u;
    const std::string path = shots.file(name + ".png");
    EXPECT_TRUE(ImageLib::WritePng(path, raster)) << path;
    std::unique_ptr<ImageLib::Image> back = ImageLib::ReadPng(path);
    EXPECT_TRUE(back) << path;
    if (back) {
      EXPECT_TRUE(std::equal(raster.mBits, raster.mBits + n, back->mBits))
          << path << " reads back otherwise";
    }
    return back;
  }

  // At every visible ball the screenshot shows something over the
  // background, and red, green and blue balls show their own colour.
  void expect_balls_drawn(const ImageLib::Image& shot, const std::string& where) {
    const std::vector<SeenBall> balls = visible_balls();
    ASSERT_FALSE(balls.empty()) << where << ": no chain on the field";
    int covered = 0, checked = 0, true_colour = 0;
    for (const SeenBall& b : balls) {
      const std::uint32_t p = shot.mBits[b.y * shot.mWidth + b.x] | 0xFF000000u;
      if (p != (background_at(b.x, b.y) | 0xFF000000u)) ++covered;
      int sums[3] = {0, 0, 0};
      for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx)
          for (int c = 0; c < 3; ++c)
            sums[c] += channel(shot.mBits[(b.y + dy) * shot.mWidth + b.x + dx], 16 - 8 * c);
      const int want = b.colour == static_cast<int>(logic::Color::red)     ? 0
                       : b.colour == static_cast<int>(logic::Color::green) ? 1
                       : b.colour == static_cast<int>(logic::Color::blue)  ? 2
                                                                           : -1;
      if (want < 0) continue;
      ++checked;
      if (std::max_element(sums, sums + 3) - sums == want) ++true_colour;
    }
    // A creature's head or a flying ball may cover a ball; nearly all show.
    EXPECT_GE(covered * 10, static_cast<int>(balls.size()) * 9)
        << where << ": " << covered << " of " << balls.size() << " balls drawn";
    EXPECT_GE(true_colour * 10, checked * 8)
        << where << ": " << true_colour << " of " << checked << " red, green and blue balls in their colour";
  }

  testsupport::TempDir run;
  testsupport::TempDir shots;
  std::unique_ptr<DesktopGame> play;
};

TEST_F(GeneratedPlayTest, TheCampaignRunsThroughItsNineSubLevelsWonByTheScriptedPlayer) {
  ASSERT_EQ(levels().size(), 3u);
  core::CampaignPlayer& player = play->player();
  player.mode = 0;
  player.set_stage(core::GameStage(0, 0));
  player.set_campaign_flag(false);
  std::uint32_t seed = 11;
  for (unsigned l = 0; l < 3; ++l) {
    ASSERT_EQ(levels().get(l).sub_level_count(), 3u);
    for (unsigned s = 0; s < 3; ++s, ++seed) {
      const core::GameStage at = player.stage();
      ASSERT_EQ(at.level(), static_cast<int>(l));
      ASSERT_EQ(at.sub_level(), static_cast<int>(s));
      const std::string name = "stage" + std::to_string(l + 1) + "-" + std::to_string(s + 1);
      const std::string id = sub_level(at).id();
      play->start_next(seed);
      EXPECT_EQ(play->desktop().stage().level(), static_cast<int>(l + 1));
      EXPECT_EQ(play->desktop().stage().sub_level(), static_cast<int>(s + 1));
      // The first seconds, before the first shot: the chains have rolled in.
      play->run(90);
      if (const auto shot = screenshot(name)) {
        ASSERT_NE(background(), nullptr) << name << ": no background";
        expect_balls_drawn(*shot, name);
        // The platform with its loaded ball lies over the background.
        const auto& platform = play->game().platform();
        const int px = static_cast<int>(platform->position().x);
        const int py = static_cast<int>(platform->position().y);
        EXPECT_NE(shot->mBits[py * shot->mWidth + px] | 0xFF000000u,
                  background_at(px, py) | 0xFF000000u)
            << name << ": no platform at (" << px << ", " << py << ")";
      }

      const testsupport::PlaythroughResult r = play->play(step_limit);
      ASSERT_TRUE(r.won) << name << " (" << id << "), seed " << seed << ": not won at step "
                         << r.steps << "; " << r.state;
      // The desktop booked the mission: the best result and the next stage.
      EXPECT_TRUE(player.best_result(id)) << name;
    }
    EXPECT_TRUE(player.best_result(levels().get(l).id())) << "level " << l + 1;
  }
  EXPECT_TRUE(player.single_mode_unlocked()) << "the campaign is finished";
  EXPECT_TRUE(fs::exists(fs::path(run.path()) / "saves/profiles.dat"));
}

TEST_F(GeneratedPlayTest, TheAnimatedSceneryPlaysWithAndWithout3D) {
  // The first sub-level with an animated sprite.
  const core::AnimatedSpriteDescriptor* torch = nullptr;
  core::GameStage at;
  for (unsigned l = 0; l < levels().size() && !torch; ++l)
    for (unsigned s = 0; s < levels().get(l).sub_level_count() && !torch; ++s) {
      const core::SubLevelGraphics& g = levels().get(l).get(s).graphics();
      // The last one, in the corner away from the first way's entry.
      if (g.animated_sprites_count() > 0) {
        torch = &g.animated_sprite(g.animated_sprites_count() - 1);
        at = core::GameStage(static_cast<std::int32_t>(l), static_cast<std::int32_t>(s));
      }
    }
  ASSERT_NE(torch, nullptr) << "no sub-level has an animated sprite";
  const int cx = static_cast<int>(torch->x) + shift_x;
  const int cy = static_cast<int>(torch->y) + shift_y;
  constexpr int reach = 6;

  // The sprite's neighbourhood in a frame.
  const auto area = [&](Kit::MemoryImage& frame) {
    std::vector<std::uint32_t> out;
    for (int y = cy - reach; y <= cy + reach; ++y)
      for (int x = cx - reach; x <= cx + reach; ++x) out.push_back(frame.GetBits()[y * 800 + x] | 0xFF000000u);
    return out;
  };
  std::map<bool, std::vector<std::vector<std::uint32_t>>> seen;
  std::vector<std::uint32_t> bare;
  for (bool three_d : {false, true}) {
    play->set_3d(three_d);
    play->start(at, 5);
    for (int k = 0; k < 4; ++k) {
      // A quarter of the strip's play time or so between looks.
      play->run(static_cast<int>(torch->play_time / 4 / DesktopGame::step_dt) + 1);
      seen[three_d].push_back(area(play->draw_frame()));
    }
    bare.clear();
    for (int y = cy - reach; y <= cy + reach; ++y)
      for (int x = cx - reach; x <= cx + reach; ++x) bare.push_back(background_at(x, y) | 0xFF000000u);
  }
  // Pixels that differ from the bare background by more than blending rounds.
  const auto changed = [&](const std::vector<std::uint32_t>& look) {
    int n = 0;
    for (std::size_t i = 0; i < look.size(); ++i)
      for (int shift : {0, 8, 16})
        if (std::abs(channel(look[i], shift) - channel(bare[i], shift)) > 24) {
          ++n;
          break;
        }
    return n;
  };
  // The software path leaves the animated scenery out.
  for (const auto& look : seen[false]) EXPECT_EQ(changed(look), 0) << "drawn without 3-D";
  // The 3-D device draws it over the background, and it plays.
  for (const auto& look : seen[true])
    EXPECT_GT(changed(look), 10) << "not drawn with 3-D at (" << cx << ", " << cy << ")";
  const std::set<std::vector<std::uint32_t>> distinct(seen[true].begin(), seen[true].end());
  EXPECT_GT(distinct.size(), 1u) << "the sprite does not animate";
}

TEST_F(GeneratedPlayTest, ABusyFieldOfTheLastSubLevelShowsItsBallsAndTheDisplay) {
  const core::GameStage last(2, 2);
  play->start(last, 3);
  // The chains roll in, then the player's shots bring effects and texts.
  play->run(240);
  const testsupport::PlaythroughResult r = play->play(60);
  ASSERT_FALSE(r.finished) << r.state;
  const auto shot = screenshot("busy");
  ASSERT_TRUE(shot);
  expect_balls_drawn(*shot, "busy");
  std::set<int> colours;
  for (const SeenBall& b : visible_balls()) colours.insert(b.colour);
  EXPECT_GE(colours.size(), 4u) << "a busy field holds balls of most colours";
  // The display is drawn over the field: its band differs from the bare frame below it.
  Kit::MemoryImage& frame = play->draw_frame();
  int display = 0;
  for (int x = 0; x < 800; x += 4)
    if ((frame.GetBits()[12 * 800 + x] | 0xFF000000u) != (background_at(x, 12) | 0xFF000000u)) ++display;
  EXPECT_GT(display, 100) << "the heads-up display's band";
}

// Nobody shooting: the chain reaches the hole, the lose-life dialog answered
// with Enter restarts the sub-level with a life less, and play goes on.
TEST_F(GeneratedPlayTest, ALostLifeIsAnsweredAndTheSubLevelStartsAgain) {
  play->start(core::GameStage(0, 0), 4);
  logic::Game& g = play->game();
  const int lives = g.lives();
  int steps = 0;
  while (g.lives() == lives && steps < step_limit) {
    play->run(1);
    ++steps;
  }
  ASSERT_EQ(g.lives(), lives - 1) << "no life lost in " << steps << " steps";
  EXPECT_EQ(play->desktop().screen_system()->top_screen(), nullptr) << "the dialog is gone";
  // The chains roll in, the dialog shows and is answered: the restart comes
  // within seconds, not after the whole run.
  constexpr auto restart = logic::GameActionType::restart;
  int rolling = 0;
  while (play->actions().of(restart) == 0 && rolling < 600) {
    play->run(1);
    ++rolling;
  }
  ASSERT_EQ(play->actions().of(restart), 1) << testsupport::describe_game(g);
  EXPECT_EQ(play->desktop().screen_system()->top_screen(), nullptr) << "the dialog is answered";
  EXPECT_EQ(g.phase(), logic::playing);
  EXPECT_EQ(g.lives(), lives - 1);
  EXPECT_FALSE(g.sequences().empty()) << "the sub-level's chains come again";
  const testsupport::PlaythroughResult r = play->play(step_limit);
  EXPECT_TRUE(r.won) << r.state;
}

// The screen system's pointer over the real display: the aiming cursor shows
// for an aiming-hit ball on the platform while the pointer is over the field.
TEST_F(GeneratedPlayTest, TheAimingCursorShowsOnlyForAnAimingHitBallOverTheField) {
  constexpr int pointer = 0, aiming = 5;
  constexpr int plain = 0, aiming_hit = 3;
  play->start(core::GameStage(0, 0), 9);
  play->run(60);
  gui::ScreenSystem* screens = play->desktop().screen_system();
  ASSERT_NE(screens, nullptr);
  const auto& platform = play->game().platform();
  ASSERT_TRUE(platform->loaded());
  struct Case {
    int kind;
    int x, y;
    bool paused;
    int cursor;
  };
  const Case cases[] = {
      {aiming_hit, 400, 300, false, aiming},  // over the field
      {aiming_hit, 400, 20, false, pointer},  // over the display's band (800 x 40)
      {aiming_hit, 400, 39, false, pointer},  // its last row
      {aiming_hit, 400, 40, false, aiming},   // the first row below it
      {aiming_hit, 400, 300, true, pointer},  // paused
      {plain, 400, 300, false, pointer},      // an ordinary ball
  };
  for (const Case& c : cases) {
    // From the aiming cursor every time, so that each case must set its own.
    platform->load_special(aiming_hit);
    play->move_pointer(vorsk::math::Point2<float>(400, 300));
    play->desktop().update();
    ASSERT_EQ(screens->cursor(), aiming);
    if (c.kind == plain) {
      platform->drop_ball();
      play->run(40);
      ASSERT_TRUE(platform->loaded());
      ASSERT_EQ(platform->loaded()->kind(), plain);
    }
    play->move_pointer(vorsk::math::Point2<float>(static_cast<float>(c.x), static_cast<float>(c.y)));
    if (c.paused) play->desktop().pause_game();
    play->desktop().update();
    EXPECT_EQ(screens->cursor(), c.cursor)
        << "kind " << c.kind << " at (" << c.x << ", " << c.y << ")" << (c.paused ? " paused" : "");
    EXPECT_EQ(play->desktop().cursor_position(), (vorsk::math::Point2<int>(c.x, c.y)));
    if (c.paused) play->desktop().resume_game();
  }
}

// A copy of the data set, so that a file written into it would show.
class GeneratedSoundTest : public GeneratedPlayTest {
protected:
  GeneratedSoundTest() : GeneratedPlayTest(true, DesktopGame::Options{true, true}) {}
};

TEST_F(GeneratedSoundTest, EverySoundTheGamePlaysIsInTheSetAndNoPlaceholderIsWritten) {
  const fs::path data = fs::path(run.path()) / "data";
  const std::set<std::string> before = files_below(data);
  std::set<std::string> heard;
  gui::set_game_sound_listener([&](const std::string& name) { heard.insert(name); });

  // A sub-level of each level played to its end.
  for (int l = 0; l < 3; ++l) {
    play->start(core::GameStage(l, l), 21 + static_cast<std::uint32_t>(l));
    const testsupport::PlaythroughResult r = play->play(step_limit);
    EXPECT_TRUE(r.won) << "level " << l + 1 << ": " << r.state;
  }
  // And every sound the skin names for the game, played once.
  std::ifstream in((data / "skin.xml").string());
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t from = text.find("<sounds>"), to = text.find("</sounds>");
  ASSERT_NE(from, std::string::npos);
  const std::string block = text.substr(from, to - from);
  const std::regex entry("<([a-z_]+) path=\"([^\"]+)\"");
  std::vector<std::string> named;
  for (std::sregex_iterator it(block.begin(), block.end(), entry), end; it != end; ++it) {
    named.push_back((*it)[1]);
    EXPECT_TRUE(fs::is_regular_file(data / std::string((*it)[2]))) << (*it)[2];
  }
  EXPECT_EQ(named.size(), 18u);
  for (const std::string& name : named) gui::play_game_sound(name, false);
  gui::set_game_sound_listener(nullptr);

  for (const char* played : {"shoot", "ball_consuming", "sequence_roll", "complete_effect_start"})
    EXPECT_TRUE(heard.count(played)) << played << " was never played";
  for (const std::string& name : heard)
    EXPECT_TRUE(std::find(named.begin(), named.end(), name) != named.end())
        << "the game played \"" << name << "\", which the skin does not name";
  // Nothing was written into the data set: no placeholder, no junk file.
  const std::set<std::string> after = files_below(data);
  std::vector<std::string> added;
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                      std::back_inserter(added));
  EXPECT_TRUE(added.empty()) << added.size() << " files appeared, the first " << added[0];
  // Nor beside it.
  for (const auto& e : fs::directory_iterator(run.path()))
    EXPECT_NE(e.path().extension(), ".wav") << e.path();
}

// The check above can see a placeholder: a sound missing from the set leaves one.
TEST_F(GeneratedSoundTest, ASoundMissingFromTheSetLeavesItsPlaceholderWhereTheGameLooksForIt) {
  const fs::path shoot = fs::path(run.path()) / "data/sounds/game/shoot.wav";
  ASSERT_TRUE(fs::remove(shoot));
  gui::play_game_sound("shoot", false);
  ASSERT_TRUE(fs::exists(shoot));
  EXPECT_EQ(fs::file_size(shoot), 50u) << "the silent placeholder";
}

// A game with or without sound leaves the headless audio device as it found
// it, so that the tests after it in the same process hear what they play.
TEST(DesktopGameFixture, GivesTheAudioDeviceBackAsItFoundIt) {
  const bool before = platform::headless::audio_device_present();
  for (const bool present : {true, false}) {
    for (const bool sound : {true, false}) {
      platform::headless::set_audio_device_present(present);
      testsupport::TempDir run;
      testsupport::prepare_run_folder(run.path(), game_folder(), false);
      {
        DesktopGame play(run.path(), DesktopGame::Options{true, sound});
        EXPECT_EQ(platform::headless::audio_device_present(), sound);
      }
      EXPECT_EQ(platform::headless::audio_device_present(), present)
          << "present before: " << present << ", game with sound: " << sound;
    }
  }
  platform::headless::set_audio_device_present(before);
}

} // namespace

// Whole games in the test application, headless under the virtual clock,
// played only with the window's mouse and keys: a won sub-level up to the
// statistics and the saved profile, every life lost, a break with an autosave
// continued later, and a recorded game replayed.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Core/CampaignPlayer.h"
#include "Core/LevelResult.h"
#include "Core/Profile.h"
#include "Core/Profiles.h"
#include "Core/Session.h"
#include "DialogSkinFixture.h"
#include "GameFlowFixture.h"
#include "PlayApp.h"
#include "gui/GameDesktop.h"
#include "gui/GameDesktop_Impl_.h"
#include "gui/GameDialogs.h"
#include "gui/GameScreen.h"
#include "gui/MedalRow.h"
#include "gui/ScreenSystem.h"
#include "gui/StatsScreen.h"
#include "logic/Ball.h"
#include "logic/Game.h"
#include "logic/Mission.h"
#include "logic/Sequence.h"
#include "platform/crt.h"
#include "platform/headless/clock_control.h"
#include "platform/headless/screen.h"
#include "platform/headless/window_control.h"
#include "vorsk/FileSystem.h"
#include "vorsk/app/TestApp.h"

namespace {

using namespace gui_test;
namespace hl = platform::headless;
namespace win = platform::window;

using Capture = platform::ddraw::ScreenCapture;

// The fixture's level tree and skin in the current folder; no game of its own.
class PlayAppTest : public LevelTreeFixture {
protected:
  // The headless desktop is set up over the fixture folder, and the virtual clock starts at
  // 3'000'000'000 ns.
  PlayAppTest() : headless(dir) {
    hand_files_to_an_application();
    hl::set_virtual_clock_ns(3'000'000'000ull);
  }
  ~PlayAppTest() override { testsupport::remove_test_config(config); }

  // Runs a new application to its end; `play` acts before each step.
  void run(const std::function<void(PlayApp&, int)>& play,
           const std::vector<std::string>& args = {}) {
    // The seed is set before each application is made, so every run starts from the same random
    // sequence.
    platform::crt::srand(7);
    PlayApp app(testsupport::test_app_name());
    // Arguments are read in name and value pairs; a trailing odd entry is ignored.
    for (std::size_t i = 0; i + 1 < args.size(); i += 2) app.HandleCommandLineParam(args[i], args[i + 1]);
    app.on_step = play;
    if (start_stage) app.stage = std::make_unique<core::GameStage>(*start_stage);
    app.Init();
    // The configuration path is read after Init, so the destructor can remove the file that run
    // made.
    config = app.impl()->config_file_path();
    app.Start();
    steps = app.steps();
  }

  static win::Point on_desktop(PlayApp& app, int x, int y) {
    win::Point p{x, y};
    // move_pointer takes desktop coordinates, so client points are converted through the window
    // first.
    win::client_to_screen(app.mHWnd, &p);
    return p;
  }
  static void move(PlayApp& app, int x, int y) {
    const win::Point p = on_desktop(app, x, y);
    hl::move_pointer(p.x, p.y);
  }
  static logic::Game* game_of(PlayApp& app) {
    gui::GameScreen* s = app.game_screen();
    return s != nullptr ? &s->desktop().impl()->game : nullptr;
  }
  template <class S>
  static S* top(PlayApp& app) {
    // Null when there is no screen system yet, or when the top screen is not an S.
    return app.screens() != nullptr ? dynamic_cast<S*>(app.screens()->top_screen()) : nullptr;
  }
  static Capture shot(PlayApp& app) {
    return hl::read_screen(hl::ScreenPart::client_area, app.mHWnd);
  }
  // Buttons of the dialogs, centred on the screen as the dialogs are.
  static constexpr int dialog_x = (800 - dialog_width) / 2 + 60;
  static constexpr int dialog_y = (600 - dialog_height) / 2 + 240 + 15;
  static constexpr int quit_x = dialog_x + 220, exit_x = dialog_x + 270;
  static constexpr int ok_x = (800 - stats_width) / 2 + 220 + 60;
  static constexpr int ok_y = (600 - stats_height) / 2 + 370 + 15;

  // A player who aims at the head of the chain and clicks every tenth step,
  // loses the focus once mid-game and clicks the pause away, then clicks OK on
  // the statistics. Screenshots at the start, mid-game, under the pause and
  // on the statistics.
  std::function<void(PlayApp&, int)> winner() {
    // A press is always released on the next step, so each click spans two steps. The dialogs are
    // handled before play, and each screenshot slot is filled once.
    return [this](PlayApp& app, int step) {
      logic::Game* g = game_of(app);
      const auto take = [&](int i) {
        shots[i] = shot(app);
        shot_steps[i] = step;
      };
      // Slot 0 is taken at step 3 even before a game exists.
      if (step == 3) take(0);
      if (g == nullptr) return;
      if (pressed) {
        hl::release_button(win::MouseButton::left);
        pressed = false;
        return;
      }
      // On the third statistics step it takes the screenshot, keeps a copy of the saved profile
      // and points at OK; on the fourth it presses.
      if (top<gui::StatsScreen>(app) != nullptr) {
        if (++stats_steps == 3) {
          take(3);
          profile_at_stats = dir.read("saves/profiles.dat");
          hl::write_screen_png(dir.file("stats.png"), hl::ScreenPart::client_area, app.mHWnd);
          move(app, ok_x, ok_y);
        } else if (stats_steps == 4) {
          hl::press_button(win::MouseButton::left);
          pressed = true;
        }
        return;
      }
      // Taking the focus brought up the pause: its third step takes the screenshot and gives the
      // focus back, and the fourth click closes it.
      if (top<gui::GamePauseScreen>(app) != nullptr) {
        if (++pause_steps == 3) {
          take(2);
          hl::give_focus(app.mHWnd);
        } else if (pause_steps == 4) {
          hl::press_button(win::MouseButton::left);
          pressed = true;
        }
        return;
      }
      if (g->mission() == nullptr || g->mission()->is_finished()) return;
      const int effects = static_cast<int>(app.game_screen()->desktop().impl()->renderers.size());
      // The mid-game screenshot is taken once, when progress is above zero and more renderers are
      // running than at step 2; losing the focus then brings up the pause.
      if (g->mission()->progress() > 0 && shots[1].pixels.empty() && effects > effects_at_start) {
        take(1);
        hl::write_screen_png(dir.file("mid.png"), hl::ScreenPart::client_area, app.mHWnd);
        if (lose_focus) hl::take_focus(app.mHWnd);
        return;
      }
      if (step == 2) effects_at_start = effects;
      // Every tenth step it clicks at the x of the front ball of the first chain, on the play way.
      if (step % 10 == 0 && !g->sequences().empty()) {
        const float x = g->sequences().front()->front_ball()->position().x;
        move(app, static_cast<int>(x), LevelTreeFixture::play_way_y);
        hl::press_button(win::MouseButton::left);
        pressed = true;
        ++clicks;
      } else {
        // Otherwise the pointer wanders: step 17 gives 100 + (629 % 600) = 129.
        move(app, 100 + (step * 37) % 600, 450);
      }
    };
  }

  testsupport::HeadlessDesktop headless;
  std::unique_ptr<core::GameStage> start_stage;
  std::string config;
  int steps = 0;
  // Shared with the tests' own step functions, so a press made in winner() is released by either
  // one.
  bool pressed = false;
  bool lose_focus = true;
  int clicks = 0;
  int stats_steps = 0;
  int pause_steps = 0;
  int effects_at_start = 0;
  // 0 at the start, 1 mid-game, 2 under the pause, 3 on the statistics; shot_steps keeps the step
  // each was taken at.
  Capture shots[4];
  int shot_steps[4] = {-1, -1, -1, -1};
  std::string profile_at_stats;
};

// The medal row as counts, medal by grade.
std::vector<int> medal_counts(const gui::MedalRow& row) {
  // Medal first, grade second, so two rows compare equal only cell by cell.
  std::vector<int> counts;
  for (int m = 0; m < logic::medal_kind_count; ++m)
    for (int g = 0; g < gui::MedalRow::grade_count; ++g) counts.push_back(row.cell(m, g).count);
  return counts;
}

bool same(const Capture& a, const Capture& b) {
  return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

// Pixels that differ between two captures of the same size.
int differing(const Capture& a, const Capture& b) {
  // Only the common length is compared; extra pixels in the longer capture are not counted.
  int n = 0;
  for (std::size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) n += a.pixels[i] != b.pixels[i];
  return n;
}

TEST_F(PlayAppTest, TheWinnableSubLevelIsPlayedToTheStatisticsAndTheProgressSaved) {
  run(winner());
  EXPECT_GT(clicks, 0);
  EXPECT_LT(steps, 2000) << "ended by the statistics' OK, not by the step limit";

  core::Profiles saved("saves/profiles.dat");
  saved.load();
  const boost::shared_ptr<core::Profile> ann = saved.find("Ann");
  ASSERT_TRUE(ann);
  core::CampaignPlayer& p = *ann->campaign_player();
  // GameStage(0, 1) follows the won sub-level, as the next test's start stage.
  EXPECT_EQ(p.stage(), core::GameStage(0, 1)) << "the next stage";
  auto result = boost::dynamic_pointer_cast<core::ScoreLevelResult>(p.best_result("S11"));
  ASSERT_TRUE(result);
  EXPECT_GT(result->score(), 0);
  EXPECT_GT(p.run_statistics[0].score().value, 0);
  EXPECT_EQ(p.sub_level_statistics("S11").score().name, "Ann");
  core::SingleSession check(&saved);
  check.login(ann);
  EXPECT_FALSE(check.has_autosave()) << "no autosave left";
  for (const auto& s : shots) ASSERT_EQ(s.width, 800) << "all four screenshots taken";
  EXPECT_TRUE(vorsk::file_exists(dir.file("mid.png")));
  EXPECT_TRUE(vorsk::file_exists(dir.file("stats.png")));
  // The background at its place at the start.
  EXPECT_EQ(shots[0].argb(shift_x + 5, shift_y + 7) & 0xFFFFFF,
            background_pixel(5, 7) & 0xFFFFFF);
  EXPECT_GT(differing(shots[0], shots[1]), 0) << "effects mid-game";
  EXPECT_GT(differing(shots[1], shots[2]), 1000) << "the pause dialog over the game";
  EXPECT_GT(differing(shots[2], shots[3]), 1000) << "the statistics";
}

TEST_F(PlayAppTest, EveryLifeIsLostThroughTheLostLifeAndMissionFailedDialogs) {
  // Starts at the stage after the won one; its three lives all run out.
  start_stage = std::make_unique<core::GameStage>(0, 1);
  int lost_dialogs = 0;
  bool failed_shown = false;
  bool key_down = false;
  run([&](PlayApp& app, int) {
    // Enter is released on the step after it was pressed, like the mouse button.
    if (key_down) {
      hl::release_key(13);
      key_down = false;
      return;
    }
    if (pressed) {
      hl::release_button(win::MouseButton::left);
      pressed = false;
      return;
    }
    if (top<gui::LoseLifeScreen>(app) != nullptr) {
      ++lost_dialogs;
      hl::press_key(13); // Enter closes it
      key_down = true;
    } else if (top<gui::MissionFailedScreen>(app) != nullptr) {
      failed_shown = true;
      move(app, quit_x, dialog_y);
      hl::press_button(win::MouseButton::left);
      pressed = true;
    }
  });
  ASSERT_EQ(lost_dialogs, 2) << "three lives: two lost-life dialogs, then the failure";
  EXPECT_TRUE(failed_shown);
  EXPECT_LT(steps, 3000) << "Quit ended the run";

  core::Profiles saved("saves/profiles.dat");
  saved.load();
  const boost::shared_ptr<core::Profile> ann = saved.find("Ann");
  ASSERT_TRUE(ann);
  core::CampaignPlayer& p = *ann->campaign_player();
  EXPECT_EQ(p.stage(), core::GameStage(0, 1)) << "still the failed stage";
  EXPECT_FALSE(p.best_result("S12"));
  // Two lives spent, matching the two lost-life dialogs.
  EXPECT_EQ(p.run_statistics[0].lifes_expend().value, 2u);
  EXPECT_FALSE(p.campaign_flag());
  core::SingleSession check(&saved);
  check.login(ann);
  EXPECT_FALSE(check.has_autosave());
}

TEST_F(PlayAppTest, LeftByTheGameBreakAndContinuedFromTheAutosave) {
  float points = -1;
  std::vector<int> medals;
  int break_step = -1;
  auto shooter = winner();
  run([&](PlayApp& app, int step) {
    logic::Game* g = game_of(app);
    if (pressed) {
      hl::release_button(win::MouseButton::left);
      pressed = false;
      return;
    }
    // Once points and at least one medal place exist, it presses and releases Escape in the same
    // step and records that step.
    if (break_step < 0 && g != nullptr && g->mission() && g->points() > 0 &&
        app.game_screen()->desktop().impl()->medal_row.places_used() > 0) {
      // Medals and points gained: break off.
      points = static_cast<float>(g->points());
      medals = medal_counts(app.game_screen()->desktop().impl()->medal_row);
      hl::press_key(27);
      hl::release_key(27);
      break_step = step;
      return;
    }
    // break_step is a step number from 1, so it is positive once set. After the break it only
    // clicks Exit on the break screen.
    if (break_step > 0) {
      if (top<gui::GameBreakScreen>(app) != nullptr) {
        move(app, exit_x, dialog_y);
        hl::press_button(win::MouseButton::left);
        pressed = true;
      }
      return;
    }
    // Before the break, play is left to the winner's function, which shares the fixture's pressed
    // flag.
    shooter(app, step);
  });
  ASSERT_GT(break_step, 0) << "points and a medal came";
  EXPECT_LT(steps, 1000) << "Exit ended the run";
  {
    core::Profiles saved("saves/profiles.dat");
    saved.load();
    core::SingleSession check(&saved);
    check.login(saved.find("Ann"));
    ASSERT_TRUE(check.has_autosave());
  }

  bool compared = false;
  // The second run should continue from the autosave; it is checked on the first step the game
  // runs, then ends.
  run([&](PlayApp& app, int) {
    gui::GameScreen* s = app.game_screen();
    if (s == nullptr || compared || !s->desktop().impl()->game_running) return;
    compared = true;
    EXPECT_EQ(static_cast<float>(s->desktop().impl()->game.points()), points);
    EXPECT_EQ(medal_counts(s->desktop().impl()->medal_row), medals);
    app.finish();
  });
  EXPECT_TRUE(compared);
}

// Decision of the game's design: a recorded game replays to the same frames
// whatever live input and clock the replay meets.
TEST_F(PlayAppTest, ARecordedGameReplaysToTheSameFramesAndProfile) {
  const std::string demo = dir.file("won.dmo");
  const std::string profile_before = dir.read("saves/profiles.dat");
  // Each option is followed by its value; -record gets an empty one.
  run(winner(), {"-record", "", "-demofile", demo});
  if (!vorsk::file_exists(demo)) GTEST_SKIP() << "the framework records no demo";
  for (int i = 0; i < 4; ++i) ASSERT_GT(shot_steps[i], 0) << i;
  const std::string recorded_profile = profile_at_stats;
  ASSERT_FALSE(recorded_profile.empty());
  Capture recorded[4];
  for (int i = 0; i < 4; ++i) recorded[i] = shots[i];

  // The same start: the profile as it was.
  dir.write("saves/profiles.dat", profile_before);

  // A clock start other than the constructor's 3 s, so the replay runs under a different clock.
  hl::set_virtual_clock_ns(91'000'000'000ull);
  Capture replayed[4];
  std::string replayed_profile;
  run(
      [&](PlayApp& app, int step) {
        // Screenshots are taken at the steps recorded during the first run.
        for (int i = 0; i < 4; ++i)
          if (step == shot_steps[i]) replayed[i] = shot(app);
        // The statistics' OK is the demo's last input, which it does not
        // keep: the replay is compared up to the statistics.
        if (step == shot_steps[3]) {
          replayed_profile = dir.read("saves/profiles.dat");
          app.finish();
        }
        // Live input, which the replay must not see.
        if (step % 7 == 0) move(app, 50 + step % 700, 300);
        if (step % 23 == 0) hl::press_button(win::MouseButton::left);
        if (step % 23 == 1) hl::release_button(win::MouseButton::left);
        if (step == 40) hl::press_key(27);
        if (step == 41) hl::release_key(27);
      },
      {"-play", "", "-demofile", demo});
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(replayed[i].width, 800) << i;
    EXPECT_TRUE(same(recorded[i], replayed[i]))
        << "screenshot " << i << ": " << differing(recorded[i], replayed[i]) << " pixels differ";
  }
  EXPECT_EQ(replayed_profile, recorded_profile) << "the same progress saved";
}

} // namespace

// Thirty minutes of the real game, in this process on the generated data under
// the virtual clock, played through the window's mouse and keys: the scripted
// player wins sub-levels; between them the player goes through the menus, fails
// missions (restarting once, quitting once), leaves through the break and
// continues the saved game. It is always the first sub-level, picked on the
// map, so that the menus show the same things round after round. Whatever a
// sub-level made must be gone when the next one starts, and resident memory
// must stay flat.
#include <gtest/gtest.h>

#include <cxxabi.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "e2e/Walk.h"
#include "framework/graphics/Image.h"
#include "framework/imagelib/ImageLib.h"
#include "framework/sound/SoundInstance.h"
#include "framework/widgets/Widget.h"
#include "gui/BasicRenderer.h"
#include "gui/CampaignScreen.h"
#include "gui/ConfirmScreens.h"
#include "gui/ContinueSavedGameScreen.h"
#include "gui/GameDesktop.h"
#include "gui/GameDesktop_Impl_.h"
#include "gui/GameDialogs.h"
#include "gui/GameScreen.h"
#include "gui/HelpScreen.h"
#include "gui/LoadingScreen.h"
#include "gui/InProcessGame.h"
#include "gui/MainMenuScreen.h"
#include "gui/PlayerScreens.h"
#include "gui/ScreenSystem.h"
#include "gui/SelectGameModeScreen.h"
#include "gui/StatsScreen.h"
#include "gui/BestResultsScreen.h"
#include "logic/Ball.h"
#include "logic/Game.h"
#include "logic/Mission.h"
#include "logic/Obj.h"
#include "logic/Sequence.h"
#include "logic/Way.h"
#include "platform/headless/audio.h"
#include "platform/headless/clock_control.h"
#include "platform/headless/window_control.h"
#include "platform/process.h"
#include "platform/window.h"
#include "support/ScriptedPlayer.h"
#include "vorsk/app/gui/LogoFaderScreen.h"

namespace {

namespace gui = vorsk::zv::gui;
namespace logic = vorsk::zv::logic;
namespace hl = platform::headless;
namespace win = platform::window;
namespace at = e2e::at;
using e2e::Spot;
using testsupport::ScriptedPlayer;

constexpr std::uint64_t minute_ns = 60ull * 1000 * 1000 * 1000;
constexpr float step_dt = 0.033f;

// What the process holds now.
struct Census {
  static constexpr int kinds = 6;
  static constexpr std::array<const char*, kinds> names = {
      "images", "decoded rasters", "widgets", "renderers", "sound instances", "logic objects"};
  std::array<int, kinds> counts{};

  static Census take() {
    return {{Kit::Image::GetLiveCount(), ImageLib::Image::GetLiveCount(),
             Kit::Widget::GetLiveCount(), gui::BasicRenderer::live_count(),
             Kit::SoundInstance::GetLiveCount(), logic::Obj::live_count()}};
  }
  std::string describe() const {
    std::ostringstream out;
    for (int i = 0; i < kinds; ++i) out << (i ? ", " : "") << names[i] << " " << counts[i];
    return out.str();
  }
};

// Resident memory, from /proc/self/statm.
std::int64_t resident_bytes() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return -1;
  long size = 0, resident = -1;
  const int read = std::fscanf(f, "%ld %ld", &size, &resident);
  std::fclose(f);
  return read == 2 ? std::int64_t(resident) * ::sysconf(_SC_PAGESIZE) : -1;
}

std::string type_name(const void* object, const std::type_info& type) {
  if (object == nullptr) return "nothing";
  int status = 0;
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string out = status == 0 && name != nullptr ? name : type.name();
  std::free(name);
  return out;
}

// The game application with a hand before each update.
class SoakApp : public testsupport::InProcessGameApp {
public:
  std::function<void()> before_update;
  bool RunUntilUpdate() override {
    if (before_update) before_update();
    return GameApp::RunUntilUpdate();
  }
};

// How a sub-level is played. Each ends back on the main menu.
enum class Plan {
  win,           // won, statistics, OK, the map's Back
  leave,         // the break's exit mid-game, then continued from the menu and won
  fail_restart,  // a life lost to the chains, the rest wasted, Restart, then won
  fail_quit,     // failed by wasted shots, Quit
};
const char* plan_name(Plan p) {
  switch (p) {
    case Plan::win: return "won";
    case Plan::leave: return "left and continued";
    case Plan::fail_restart: return "failed and restarted";
    case Plan::fail_quit: return "failed and quit";
  }
  return "?";
}
constexpr Plan rotation[] = {Plan::win, Plan::leave, Plan::fail_restart, Plan::win,
                             Plan::fail_quit};

class SoakPlayer {
public:
  SoakPlayer(SoakApp& app, std::uint64_t length_ns) : app_(app), length_ns_(length_ns) {
    start_ns_ = hl::virtual_clock_ns();
  }

  // Once before every update of the application.
  void before_update() {
    ++step_;
    if (failed_) return;
    if (release_left_) {
      hl::release_button(win::MouseButton::left);
      release_left_ = false;
    }
    if (wait_ > 0) {
      --wait_;
      return;
    }
    gui::ScreenSystem* system = app_.game_screen_system();
    if (system == nullptr || !system->no_pending_commands()) return;
    vorsk::screens::Screen* top = system->top_screen();
    if (top != last_top_) {
      last_top_ = top;
      top_since_ = step_;
    }
    // A game plays for minutes; any other screen is answered in seconds.
    const int limit = dynamic_cast<gui::GameScreen*>(top) ? 40 * 60 * 30 : 30 * 30;
    if (step_ - top_since_ > limit)
      return fail("stuck on " + name_of(top) + " for " + std::to_string(step_ - top_since_) +
                  " steps");
    act(top);
  }

  bool failed() const { return failed_; }
  const std::string& failure() const { return failure_; }
  double minutes() const { return double(hl::virtual_clock_ns() - start_ns_) / minute_ns; }

  struct Checkpoint {
    int after;        // the plan of the sub-level just ended; -1 before the first
    double minutes;   // simulated time then
    Census census;
    std::int64_t resident;
  };
  const std::vector<Checkpoint>& checkpoints() const { return checkpoints_; }
  std::array<int, 4> done{}; // sub-levels ended, by plan
  int lives_lost = 0;

private:
  static std::string name_of(vorsk::screens::Screen* s) {
    return s == nullptr ? "an empty stack" : type_name(s, typeid(*s));
  }

  void fail(const std::string& what) {
    failed_ = true;
    failure_ = what + " (step " + std::to_string(step_) + ", " + std::to_string(minutes()) +
               " simulated minutes, sub-level " + std::to_string(sub_levels_) + ", " +
               plan_name(plan_) + ")";
    app_.Shutdown();
  }

  // The window's client point on the headless desktop.
  void point(float x, float y) {
    win::Point p{int(x + 0.5f), int(y + 0.5f)};
    if (app_.mHWnd != nullptr) win::client_to_screen(app_.mHWnd, &p);
    hl::move_pointer(p.x, p.y);
  }
  // Pressed now, released before the next update: a player's click.
  void click(Spot s, int then_wait = 8) {
    point(float(s.x), float(s.y));
    hl::press_button(win::MouseButton::left);
    release_left_ = true;
    wait_ = then_wait;
  }
  void key(int virtual_key, int then_wait = 8) {
    hl::press_key(virtual_key);
    hl::release_key(virtual_key);
    wait_ = then_wait;
  }

  void act(vorsk::screens::Screen* top) {
    // The first steps, and the loading bar filling.
    if (top == nullptr || dynamic_cast<gui::LoadingScreen*>(top)) return;
    if (dynamic_cast<vorsk::app::LogoFaderScreen*>(top)) return click({400, 300}, 10);
    if (dynamic_cast<gui::MainMenuScreen*>(top)) return on_main_menu();
    if (dynamic_cast<gui::NewPlayerScreen*>(top)) {
      hl::type_text("Ann");
      return key(13);
    }
    if (dynamic_cast<gui::SelectGameModeScreen*>(top)) return click(at::dialog_first);
    if (dynamic_cast<gui::ContinueSavedGameScreen*>(top)) {
      // The saved game when one was left; otherwise a new run from the map.
      return click(in_sub_level_ && left_ ? at::dialog_first : at::dialog_second, 30);
    }
    if (dynamic_cast<gui::CampaignScreen*>(top)) {
      if (in_sub_level_ && sub_level_over_) {
        in_sub_level_ = false;
        return click(at::map_back, 15);
      }
      if (!in_sub_level_) return fail("the map came up outside a sub-level");
      // Always the first sub-level: its button selects it, then starts it.
      return click(at::sub_level_1_1, 30);
    }
    if (dynamic_cast<gui::HelpScreen*>(top)) return click(at::bottom_ok, 30);
    if (auto* game = dynamic_cast<gui::GameScreen*>(top)) return play(*game);
    if (dynamic_cast<gui::GamePauseScreen*>(top)) return click({400, 300}, 10);
    if (dynamic_cast<gui::GameBreakScreen*>(top)) {
      if (!leaving_) return click(at::dialog_first, 10);
      leaving_ = false;
      return click(at::dialog_third, 15);
    }
    if (dynamic_cast<gui::LoseLifeScreen*>(top)) {
      ++lives_lost;
      return click(at::dialog_single, 10);
    }
    if (dynamic_cast<gui::MissionFailedScreen*>(top)) {
      player_.reset();
      if (plan_ == Plan::fail_restart && !restarted_) {
        restarted_ = true;
        return click(at::dialog_ok, 30);
      }
      end_sub_level(false);
      return click(at::dialog_cancel, 15);
    }
    if (dynamic_cast<gui::StatsScreen*>(top)) {
      player_.reset();
      end_sub_level(true);
      return click(at::bottom_ok, 15);
    }
    // The campaign's last sub-level ends on the results table.
    if (dynamic_cast<gui::BestResultsScreen*>(top)) {
      in_sub_level_ = false;
      return click(at::results_back, 15);
    }
    if (dynamic_cast<gui::ConfirmCloseGameScreen*>(top)) return click(at::dialog_ok, 30);
    fail("no answer for " + name_of(top));
  }

  void end_sub_level(bool won) {
    ++done[static_cast<int>(plan_)];
    sub_level_over_ = true;
    // Won: the map comes back first. Quit: the main menu at once.
    if (!won) in_sub_level_ = false;
  }

  void on_main_menu() {
    if (in_sub_level_) {
      // Left through the break: the saved game is taken up again.
      if (!left_) return fail("the main menu came up in the middle of a sub-level");
      return click(at::play, 15);
    }
    // Between sub-levels, once the menu's own sounds have played out: whatever
    // the last sub-level made is gone by now.
    if (!settled_) {
      settled_ = true;
      wait_ = 60;
      return;
    }
    settled_ = false;
    // The headless platform's record of music calls is the test's, not the
    // game's: it would grow to its cap over the run.
    hl::clear_music_calls();
    // Freed pages the allocator still keeps (one full-screen backdrop of a
    // menu can land above the others) go back first: the reading is of what
    // the game holds.
    ::malloc_trim(0);
    checkpoints_.push_back({sub_levels_ == 0 ? -1 : static_cast<int>(plan_), minutes(),
                            Census::take(), resident_bytes()});
    if (hl::virtual_clock_ns() - start_ns_ >= length_ns_) {
      if (!quitting_) {
        quitting_ = true;
        return click(at::exit, 15);
      }
      return fail("the exit dialog did not end the run");
    }
    plan_ = rotation[std::size_t(sub_levels_) % std::size(rotation)];
    ++sub_levels_;
    in_sub_level_ = true;
    sub_level_over_ = false;
    left_ = false;
    restarted_ = false;
    played_steps_ = 0;
    lives_lost_before_ = lives_lost;
    click(at::play, 15);
  }

  void play(gui::GameScreen& screen) {
    logic::Game& game = screen.desktop().impl()->game;
    const logic::Mission* mission = game.mission().get();
    if (mission == nullptr || mission->is_finished()) return;
    // A new game, or the same one started again: a fresh look at the field.
    if (!player_ || player_game_ != &game || player_mission_ != mission || game.time() < last_time_)
      new_player(game, mission);
    last_time_ = game.time();
    ++played_steps_;
    // Chains left alone until a life is lost, then balls wasted into them.
    if (plan_ == Plan::fail_restart && !restarted_) {
      if (lives_lost == lives_lost_before_) return;
      return shoot_at_the_lead(game);
    }
    if (plan_ == Plan::fail_quit) return shoot_at_the_lead(game);
    if (plan_ == Plan::leave && !left_ && played_steps_ > 20 * 30) {
      left_ = true;
      player_.reset();
      key(27, 10);
      leaving_ = true;
      return;
    }
    player_->act();
  }

  // A losing player: balls fired into the chain nearest its finish push it
  // on, whatever their colour.
  void shoot_at_the_lead(logic::Game& game) {
    if (played_steps_ % 10 != 0) return;
    const logic::Ball* lead = nullptr;
    float nearest = 0;
    for (const auto& s : game.sequences()) {
      if (game.is_dropped(s.get()) || s->empty() || !game.is_main_way(s->way())) continue;
      const logic::Ball* front = s->front_ball();
      const float left = s->way()->distance_to_finish(front->way_position());
      if (lead == nullptr || left < nearest) {
        lead = front;
        nearest = left;
      }
    }
    if (lead == nullptr) return;
    point(lead->position().x, lead->position().y);
    hl::press_button(win::MouseButton::left);
    hl::release_button(win::MouseButton::left);
  }

  void new_player(logic::Game& game, const logic::Mission* mission) {
    ScriptedPlayer::Hands hands;
    hands.point = [this](ScriptedPlayer::Point at) { point(at.x, at.y); };
    hands.fire = [] {
      hl::press_button(win::MouseButton::left);
      hl::release_button(win::MouseButton::left);
    };
    hands.swap = [] {
      hl::press_button(win::MouseButton::right);
      hl::release_button(win::MouseButton::right);
    };
    player_ = std::make_unique<ScriptedPlayer>(game, step_dt, std::move(hands));
    player_game_ = &game;
    player_mission_ = mission;
  }

  SoakApp& app_;
  std::uint64_t length_ns_;
  std::uint64_t start_ns_ = 0;
  int step_ = 0;
  int wait_ = 0;
  bool release_left_ = false;
  vorsk::screens::Screen* last_top_ = nullptr;
  int top_since_ = 0;
  bool failed_ = false;
  std::string failure_;

  Plan plan_ = Plan::win;
  int sub_levels_ = 0;
  bool in_sub_level_ = false;
  bool sub_level_over_ = false;
  bool left_ = false;
  bool leaving_ = false;
  bool restarted_ = false;
  bool quitting_ = false;
  bool settled_ = false;
  int played_steps_ = 0;
  int lives_lost_before_ = 0;

  std::unique_ptr<ScriptedPlayer> player_;
  const logic::Game* player_game_ = nullptr;
  const logic::Mission* player_mission_ = nullptr;
  float last_time_ = 0;

  std::vector<Checkpoint> checkpoints_;
};

TEST(Soak, ThirtyMinutesOfPlayLeaveNothingBehind) {
  testsupport::GameHarness harness;
  const std::string previous = platform::process::current_directory();
  platform::process::set_current_directory(harness.folder());
  auto app = std::make_unique<SoakApp>();
  app->Init();
  SoakPlayer player(*app, 30 * minute_ns);
  app->before_update = [&player] { player.before_update(); };
  app->Start();
  const std::string config = app->impl()->config_file_path();
  app.reset();
  testsupport::remove_test_config(config);
  platform::process::set_current_directory(previous);

  using Checkpoint = SoakPlayer::Checkpoint;
  ASSERT_FALSE(player.failed()) << player.failure();
  EXPECT_GE(player.minutes(), 30.0);
  for (int plan = 0; plan < 4; ++plan)
    EXPECT_GT(player.done[plan], 0) << "no sub-level " << plan_name(Plan(plan));
  const auto& points = player.checkpoints();
  for (const auto& c : points)
    std::printf("after %s at %.2f min: %s, resident %.1f MiB\n",
                c.after < 0 ? "the start" : plan_name(Plan(c.after)), c.minutes,
                c.census.describe().c_str(), double(c.resident) / (1 << 20));
  std::printf("sub-levels %d won, %d left and continued, %d failed and restarted, %d failed and "
              "quit; %d lives lost\n",
              player.done[0], player.done[1], player.done[2], player.done[3], player.lives_lost);

  // The menus keep one screen of each kind once shown, so the counts settle
  // once every way through them has been taken. From then on, the menu after
  // a sub-level played one way holds what it held the last time it was
  // played that way.
  std::size_t settled = 0;
  for (std::array<bool, 4> seen{}; settled < points.size(); ++settled) {
    if (points[settled].after >= 0) seen[std::size_t(points[settled].after)] = true;
    if (seen[0] && seen[1] && seen[2] && seen[3]) break;
  }
  ASSERT_LT(settled + 1, points.size()) << "the ways through the menus were not all taken";
  std::array<const Checkpoint*, 4> last{};
  int compared = 0;
  for (std::size_t i = settled; i < points.size(); ++i) {
    const Checkpoint& now = points[i];
    const Checkpoint*& before = last[std::size_t(now.after)];
    if (before != nullptr) {
      ++compared;
      for (int k = 0; k < Census::kinds; ++k)
        EXPECT_EQ(now.census.counts[k], before->census.counts[k])
            << "live " << Census::names[k] << " went from " << before->census.counts[k] << " to "
            << now.census.counts[k] << " between the sub-levels " << plan_name(Plan(now.after))
            << " at " << before->minutes << " and " << now.minutes << " simulated minutes";
    }
    before = &now;
  }
  EXPECT_GE(compared, 4);
  // Resident memory: the end against the first point after five minutes.
  const auto after_five = std::find_if(points.begin(), points.end(),
                                       [](const Checkpoint& c) { return c.minutes >= 5.0; });
  ASSERT_NE(after_five, points.end());
  const std::int64_t grew = points.back().resident - after_five->resident;
  EXPECT_LE(grew, std::int64_t(2) << 20)
      << "resident memory grew by " << double(grew) / (1 << 20) << " MiB from "
      << after_five->minutes << " to " << points.back().minutes << " simulated minutes";
}

} // namespace

// The game as `gorvath` starts it, with a player of its own for the
// walk-through: while a sub-level is played (its screen on top of the stack),
// the scripted player looks at the running game before each step, and its
// decisions go in as moves and clicks of the window's mouse, the way the input
// script's own go in. Meanwhile the script's clock stands still, so that its
// later lines answer what the play ends in (statistics, a lost life, a failed
// mission). GORVATH_AUTOPLAY says how to play: "win", or "lose" (one group
// taken, then nothing fired while the chains roll on to their end). Without
// it the program is the game.
//
// The log's "Zelvar.Autoplay" channel has "hold <step>" and "release <step>"
// for each play, in the screen stack's steps.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "gorvath/GameMain.h"
#include "gui/GameDesktop.h"
#include "gui/GameDesktop_Impl_.h"
#include "gui/GameScreen.h"
#include "gui/Interface.h"
#include "gui/ScreenSystem.h"
#include "logic/Game.h"
#include "platform/driver.h"
#include "platform/input_script.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "support/ScriptedPlayer.h"
#include "vorsk/Log.h"

namespace {

namespace gui = vorsk::zv::gui;
namespace logic = vorsk::zv::logic;
namespace win = platform::window;
using testsupport::ScriptedPlayer;

enum class Goal { none, win, lose };

// A play that lasts this long has gone wrong (about 16 minutes of game time).
constexpr std::uint64_t max_play_steps = 30000;

vorsk::LogChannel& autoplay_log() {
  static vorsk::LogChannel channel("Zelvar.Autoplay", 0);
  return channel;
}

// False for a value that names no goal.
bool goal_from_environment(Goal* goal) {
  const char* value = std::getenv("GORVATH_AUTOPLAY");
  *goal = Goal::none;
  if (value == nullptr || *value == '\0') return true;
  if (std::strcmp(value, "win") == 0) *goal = Goal::win;
  if (std::strcmp(value, "lose") == 0) *goal = Goal::lose;
  return *goal != Goal::none;
}

class AutoplayApp : public vorsk::zv::GameApp {
public:
  explicit AutoplayApp(Goal goal) : goal_(goal) {}

  // Before the pass takes its input: the player's clicks join it.
  bool RunUntilUpdate() override {
    if (goal_ != Goal::none) look();
    return GameApp::RunUntilUpdate();
  }

private:
  void look() {
    gui::ScreenSystem* screens = game_screen_system();
    auto* screen = screens != nullptr ? dynamic_cast<gui::GameScreen*>(screens->top_screen()) : nullptr;
    if (screen == nullptr || mHWnd == nullptr) {
      if (held_) release(screens != nullptr ? screens->steps() : 0);
      return;
    }
    const std::uint64_t step = screens->steps();
    if (!held_) hold(step);
    if (acted_at_ == step) return;
    acted_at_ = step;
    if (step - held_at_ > max_play_steps) {
      vorsk::channels::error().entry() << "the scripted player has not finished after "
                                       << max_play_steps << " steps" << std::endl;
      win::post_message(mHWnd, win::wm_close, 1, 0);
      goal_ = Goal::none;
      return;
    }
    logic::Game& game = screen->desktop().impl()->game;
    // A restarted sub-level starts its clock again: a fresh look at it.
    if (!player_ || game.time() < last_time_) player_ = make_player(*screen);
    last_time_ = game.time();
    // To lose, a group is taken first, so that the run has points for the
    // results when its mission fails.
    if (goal_ == Goal::win || game.points() == 0) {
      player_->act();
    } else {
      idle();
    }
  }

  // The platform wanders along its rail, and now and then the balls are
  // swapped; nothing is fired, so the chains roll on to their end.
  void idle() {
    ++idle_steps_;
    if (idle_steps_ % 15 == 0)
      hands_.point(ScriptedPlayer::Point(100.0f + static_cast<float>((idle_steps_ * 7) % 600), 300.0f));
    if (idle_steps_ % 90 == 0) hands_.swap();
  }

  std::unique_ptr<ScriptedPlayer> make_player(gui::GameScreen& screen) {
    const win::Handle window = mHWnd;
    const platform::ScriptInputDriver* input = platform::current_driver().script_input;
    auto pointer = std::make_shared<win::Point>();
    ScriptedPlayer::Mouse mouse;
    mouse.move = [window, input, pointer](int x, int y) {
      *pointer = win::Point{x, y};
      input->pointer(window, win::MouseAction::move, win::MouseButton::none, x, y);
    };
    mouse.button = [window, input, pointer](ScriptedPlayer::Button button, bool down) {
      input->pointer(window, down ? win::MouseAction::press : win::MouseAction::release,
                     button == ScriptedPlayer::Button::left ? win::MouseButton::left
                                                            : win::MouseButton::right,
                     pointer->x, pointer->y);
    };
    // Below the heads-up strip, whose menu button would take a click.
    const vorsk::app::Control& strip = screen.desktop().interface();
    const int top = strip.absolute_position().y + strip.size().height + 8;
    hands_ = ScriptedPlayer::mouse_hands(std::move(mouse), top);
    const float dt = static_cast<float>(step_ms()) / 1000.0f;
    return std::make_unique<ScriptedPlayer>(screen.desktop().impl()->game, dt, hands_);
  }

  void hold(std::uint64_t step) {
    held_ = true;
    held_at_ = step;
    platform::input_script::hold(true);
    autoplay_log().entry() << "hold " << step << std::endl;
  }

  void release(std::uint64_t step) {
    held_ = false;
    player_.reset();
    platform::input_script::hold(false);
    autoplay_log().entry() << "release " << step << std::endl;
  }

  Goal goal_;
  bool held_ = false;
  std::uint64_t held_at_ = 0;
  std::uint64_t acted_at_ = ~std::uint64_t(0);
  float last_time_ = 0;
  int idle_steps_ = 0;
  ScriptedPlayer::Hands hands_;
  std::unique_ptr<ScriptedPlayer> player_;
};

} // namespace

int main() {
  Goal goal = Goal::none;
  if (!goal_from_environment(&goal)) {
    std::fprintf(stderr, "GORVATH_AUTOPLAY takes win or lose\n");
    return 2;
  }
  return vorsk::zv::run_game([goal] { return std::make_unique<AutoplayApp>(goal); });
}

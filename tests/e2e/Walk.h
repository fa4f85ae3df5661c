#pragma once
// One start of the real game for the walk-through: an input script written
// step by step as a player would act, checkpoints where a screenshot is taken
// and the screen stack must hold given screens, and the checks every start
// must pass (status 0, no error in the log, no lookup the key list lacks or
// that misses a required key, nothing new inside "data/").
#include <set>
#include <string>
#include <vector>

#include "gui/GameHarness.h"

namespace e2e {

// Where the generated skin puts things, in the window's client area.
struct Spot {
  int x, y;
};
namespace at {
// Main menu buttons.
constexpr Spot play{400, 199}, results{400, 253}, trophy_room{400, 307}, options{400, 361},
    help{400, 415}, logoff{400, 469}, exit{400, 523};
// A centred dialog of two or three buttons.
constexpr Spot dialog_ok{328, 394}, dialog_cancel{472, 394};
constexpr Spot dialog_first{256, 394}, dialog_second{400, 394}, dialog_third{544, 394};
constexpr Spot dialog_single{400, 394};
// Options.
constexpr Spot options_ok{256, 512}, options_cancel{400, 512}, options_credits{544, 512};
constexpr Spot full_screen{415, 305};
// The bars run from x 400 to 660.
constexpr int music_y = 184, sound_y = 240, bar_left = 400, bar_width = 260;
// One OK centred at the bottom (credits, trophy room, help, statistics).
constexpr Spot bottom_ok{400, 552};
// Best results.
constexpr Spot results_back{328, 552}, results_clear{472, 552};
// Help's "show again" box.
constexpr Spot help_show_again{265, 493};
// Player dialogs.
constexpr Spot select_ok{256, 492}, select_new{400, 492}, select_remove{544, 492};
constexpr Spot list_line1{390, 165}, list_line2{390, 190};
// The new-player dialog's buttons sit where every two-button dialog's do.
constexpr Spot new_ok = dialog_ok, new_cancel = dialog_cancel;
// Campaign map.
constexpr Spot map_back{256, 552}, map_stats{400, 552}, map_start{544, 552};
constexpr Spot sub_level_1_1{100, 330};
} // namespace at

class Walk {
public:
  explicit Walk(testsupport::GameHarness& game) : game_(game) {}

  int step() const { return step_; }
  Walk& wait(int steps);
  // Each action takes a few steps, as a player's would.
  Walk& click(Spot s, int steps = 4);
  Walk& double_click(Spot s, int steps = 4);
  Walk& move(Spot s, int steps = 2);
  Walk& drag(Spot from, Spot to, int steps = 6);
  Walk& key(const std::string& name, int steps = 4);
  Walk& text(const std::string& characters, int steps = 4);
  Walk& close(int steps = 4);
  Walk& focus(bool gained, int steps = 4);
  // A raw script line at the current step.
  Walk& line(const std::string& event, int steps = 0);
  // A screenshot "<name>.png" now, and the stack (bottom first) that must be
  // standing then.
  Walk& checkpoint(const std::string& name, const std::vector<std::string>& stack);
  // From the first step: a click skips the logos; the loading bar fills and
  // the main menu comes.
  Walk& through_logos();
  // Hands the script to the game, ending it in order after the last step.
  testsupport::GameRun run(bool end = true, int timeout_ms = 900000);

  struct Checkpoint {
    std::string name;
    int step;
    std::vector<std::string> stack;
  };
  const std::vector<Checkpoint>& checkpoints() const { return checkpoints_; }
  const std::set<std::string>& data_before() const { return data_before_; }

private:
  std::string now(const std::string& event) const;
  testsupport::GameHarness& game_;
  std::vector<std::string> lines_;
  std::vector<Checkpoint> checkpoints_;
  std::set<std::string> data_before_;
  int step_ = 1;
};

// The screens standing after the trace's commands queued before `step`.
std::vector<std::string> stack_before(const std::vector<std::string>& trace, int step);

// The trace's step for a step of the script. The walk-through's program holds
// the script's clock while it plays a sub-level itself; its log says from
// which step to which ("hold <step>", "release <step>").
int trace_step(const std::string& log, int script_step);

// How often the trace pushes the screen (ordinary or modal).
int screens_pushed(const std::vector<std::string>& trace, const std::string& screen);

// The names directly inside the run folder's "data/".
std::set<std::string> data_listing(const testsupport::GameHarness& game);

// Every check a start must pass, as gtest failures; `what` names the start.
void expect_clean_run(const testsupport::GameHarness& game, const testsupport::GameRun& run,
                      const Walk& walk, const std::string& what);

// At each checkpoint whose top screen is a dialog: the dialog's body hides
// what lies under it, so that in the screenshot most of the body shows its
// own picture pixel for pixel (its texts and buttons cover the rest).
void expect_opaque_dialogs(const testsupport::GameHarness& game, const Walk& walk);

// Whether a game is saved in the run folder ("saves/autosave/<id>").
bool has_autosave(const testsupport::GameHarness& game);

// The key list the audit tool checks the data set against.
std::string key_list_path();

} // namespace e2e

/*
 * Builds the timed input script a walk-through feeds to the game, then checks the finished run
 * against it. Each Walk method appends a line stamped by now() with the harness time of the
 * current step and moves step_ on; checkpoint() also records the screen stack expected under its
 * screenshot. run() closes the script, takes a listing of the data folder and starts the game with
 * a lookup log. expect_clean_run() then checks the exit code and log, rebuilds the screen stack at
 * each checkpoint from the trace, compares every key lookup with the key list and checks the data
 * folder and the dialog pictures.
 */
#include "e2e/Walk.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "AuditList.h"
#include "framework/imagelib/ImageLib.h"
#include "support/BuiltProgram.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using testsupport::GameHarness;
using testsupport::GameRun;

namespace e2e {

namespace {

// Coordinates as two words, so {400, 300} gives "400 300".
std::string xy(Spot s) { return std::to_string(s.x) + " " + std::to_string(s.y); }

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}


} // namespace

namespace {

// The dialogs and the picture each one's body is drawn from (below data/gui/).
struct DialogBody {
  const char* screen;
  const char* picture;
};
constexpr const char* kStandard = "menu/dialogs/standard.png";
// Looked up by the last (topmost) name of a checkpoint's stack; checkpoints whose top screen is
// not listed are skipped.
const DialogBody kDialogs[] = {
    {"SelectGameModeScreen", kStandard},   {"ContinueSavedGameScreen", kStandard},
    {"ConfirmRemovePlayerScreen", kStandard}, {"ConfirmCloseGameScreen", kStandard},
    {"ConfirmRemoveResultsScreen", kStandard}, {"GameBreakScreen", kStandard},
    {"GamePauseScreen", kStandard},        {"LoseLifeScreen", kStandard},
    {"MissionFailedScreen", kStandard},    {"NewPlayerScreen", "menu/new-player/background.png"},
};

// A dialog is centred in the game's 800 × 600 picture.
constexpr int kWindowW = 800, kWindowH = 600;
// Its rounded frame is left out.
constexpr int kFrame = 10;

} // namespace

void expect_opaque_dialogs(const GameHarness& game, const Walk& walk) {
  int checked = 0;
  for (const Walk::Checkpoint& c : walk.checkpoints()) {
    if (c.stack.empty()) continue;
    const DialogBody* dialog = nullptr;
    for (const DialogBody& d : kDialogs)
      if (c.stack.back() == d.screen) dialog = &d;
    if (dialog == nullptr) continue;
    SCOPED_TRACE(c.name + ": " + dialog->screen);
    const auto shot = ImageLib::ReadPng(game.file(c.name + ".png"));
    const auto body = ImageLib::ReadPng(game.file(std::string("data/gui/") + dialog->picture));
    ASSERT_TRUE(shot && body);
    // The body is centred, so a 400 × 300 body would give left 200 and top 150.
    const int left = (kWindowW - body->mWidth) / 2, top = (kWindowH - body->mHeight) / 2;
    ASSERT_TRUE(left >= 0 && top >= 0 && left + body->mWidth <= shot->mWidth && top + body->mHeight <= shot->mHeight)
        << "the dialog lies outside the " << shot->mWidth << " x " << shot->mHeight << " screenshot";
    int pixels = 0, same = 0;
    // Only the inside of the frame is compared, which leaves the rounded corners and their shadow
    // out.
    for (int y = kFrame; y < body->mHeight - kFrame; ++y)
      for (int x = kFrame; x < body->mWidth - kFrame; ++x) {
        const uint32_t own = body->mBits[std::size_t(y) * std::size_t(body->mWidth) + std::size_t(x)];
        const uint32_t seen =
            shot->mBits[std::size_t(top + y) * std::size_t(shot->mWidth) + std::size_t(left + x)];
        ++pixels;
        // Alpha is masked off, so only the red, green and blue bytes must match.
        same += (own & 0xFFFFFFu) == (seen & 0xFFFFFFu);
      }
    // Texts and buttons cover less than a third of any dialog's body.
    EXPECT_GT(same * 3, pixels * 2) << same << " of " << pixels << " body pixels show the dialog's own picture";
    ++checked;
  }
  EXPECT_GT(checked, 0) << "no checkpoint shows a dialog";
}

// A missing folder sets ec and counts as no autosave; otherwise any entry in the folder is enough.
bool has_autosave(const GameHarness& game) {
  std::error_code ec;
  fs::directory_iterator it(game.file("saves/autosave"), ec);
  return !ec && it != fs::directory_iterator();
}

std::string key_list_path() {
  return testsupport::built_program(KEY_LIST);
}

std::string Walk::now(const std::string& event) const {
  return std::to_string(GameHarness::time_of_step(step_)) + " " + event;
}

// Emits nothing; the next line is simply stamped later.
Walk& Walk::wait(int steps) {
  step_ += steps;
  return *this;
}

Walk& Walk::line(const std::string& event, int steps) {
  lines_.push_back(now(event));
  return wait(steps);
}

Walk& Walk::move(Spot s, int steps) { return line("move " + xy(s), steps); }

// The click comes one step after the move.
Walk& Walk::click(Spot s, int steps) {
  // The pointer comes first, so that the button under it lights up as it would.
  line("move " + xy(s), 1);
  return line("click left " + xy(s), steps);
}

Walk& Walk::double_click(Spot s, int steps) {
  line("move " + xy(s), 1);
  return line("double left " + xy(s), steps);
}

// Four evenly spaced moves with the button held, truncated by integer division: from (0, 0) to
// (100, 40) they land on (25, 10), (50, 20), (75, 30) and (100, 40).
Walk& Walk::drag(Spot from, Spot to, int steps) {
  line("move " + xy(from), 1);
  line("down left " + xy(from), 1);
  const int parts = 4;
  for (int i = 1; i <= parts; ++i)
    line("move " + xy({from.x + (to.x - from.x) * i / parts, from.y + (to.y - from.y) * i / parts}), 1);
  return line("up left " + xy(to), steps);
}

Walk& Walk::key(const std::string& name, int steps) { return line("key " + name, steps); }

Walk& Walk::text(const std::string& characters, int steps) { return line("text " + characters, steps); }

Walk& Walk::close(int steps) { return line("close", steps); }

Walk& Walk::focus(bool gained, int steps) { return line(gained ? "focus gained" : "focus lost", steps); }

// The recorded step is the one before the screenshot line, which then takes one step of its own.
Walk& Walk::checkpoint(const std::string& name, const std::vector<std::string>& stack) {
  checkpoints_.push_back({name, step_, stack});
  return line("screenshot " + name + ".png", 1);
}

// Two steps for the first frame, the click with no wait of its own, then 24 steps for the loading
// bar.
Walk& Walk::through_logos() {
  // The loading bar takes half a second after the click.
  return wait(2).click({400, 300}, 0).wait(24);
}

GameRun Walk::run(bool end, int timeout_ms) {
  if (end) line("end");
  // Taken before the run so that expect_clean_run can compare the folder afterwards.
  data_before_ = data_listing(game_);
  game_.script(lines_);
  game_.set_environment("GORVATH_LOOKUP_LOG", game_.file("lookups.txt"));
  return game_.run(timeout_ms);
}

// Only the top level's names are listed.
std::set<std::string> data_listing(const GameHarness& game) {
  // Below the top, the shared data refuses changes and the harness fails on them.
  std::set<std::string> out;
  for (const fs::directory_entry& e : fs::directory_iterator(game.file("data")))
    out.insert(e.path().filename().string());
  return out;
}

// Replays push, modal and pop lines with a step before the given one; a pop removes the topmost
// entry of that name and is ignored if the name is not on the stack.
std::vector<std::string> stack_before(const std::vector<std::string>& trace, int step) {
  std::vector<std::string> stack;
  for (const std::string& line : trace) {
    const testsupport::TraceLine t = testsupport::parse_trace_line(line);
    if (t.step >= step) break;
    if (t.command == "push" || t.command == "modal") {
      stack.push_back(t.screen);
    } else if (t.command == "pop") {
      const auto it = std::find(stack.rbegin(), stack.rend(), t.screen);
      // std::next(it).base() is the forward iterator of the element it points at.
      if (it != stack.rend()) stack.erase(std::next(it).base());
    }
  }
  return stack;
}

int screens_pushed(const std::vector<std::string>& trace, const std::string& screen) {
  int n = 0;
  for (const std::string& line : trace) {
    const testsupport::TraceLine t = testsupport::parse_trace_line(line);
    if ((t.command == "push" || t.command == "modal") && t.screen == screen) ++n;
  }
  return n;
}

// Autoplay holds stretch the run: each hold-to-release span delays every later script step by its
// length. With a hold at 100 and a release at 400, the shift is 300, so script step 150 maps to
// 450. A later hold at 600 is 300 in script steps, beyond 150, so the scan stops there.
int trace_step(const std::string& log, int script_step) {
  const std::string channel = "[Zelvar.Autoplay] ";
  std::istringstream lines(log);
  int held_from = -1, shift = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.compare(0, channel.size(), channel) != 0) continue;
    std::istringstream words(line.substr(channel.size()));
    std::string what;
    int step = 0;
    words >> what >> step;
    if (what == "hold") {
      // Script steps from here on come later by the play's length.
      if (step - shift > script_step) break;
      held_from = step;
    } else if (what == "release" && held_from >= 0) {
      shift += step - held_from;
      held_from = -1;
    }
  }
  return script_step + shift;
}

void expect_clean_run(const GameHarness& game, const GameRun& run, const Walk& walk,
                      const std::string& what) {
  SCOPED_TRACE(what);
  EXPECT_EQ(run.exit_code, 0) << run.output;
  // Errors and exceptions are marked so in the log.
  std::istringstream log(run.log);
  for (std::string line; std::getline(log, line);)
    EXPECT_TRUE(line.find("] error: ") == std::string::npos && line.rfind("[exception]", 0) != 0) << line;

  for (const Walk::Checkpoint& c : walk.checkpoints()) {
    // The checkpoint's script step is moved past any autoplay holds before the trace is read.
    const int step = trace_step(run.log, c.step);
    EXPECT_EQ(stack_before(run.trace, step), c.stack) << "at " << c.name << " (step " << step << ")";
    EXPECT_TRUE(game.exists(c.name + ".png")) << c.name;
  }

  // What the run looked up: each key in the list, no required one missing.
  std::set<std::string> listed, optional;
  const std::vector<keyaudit::Item> items = keyaudit::parse_list(read_file(key_list_path()));
  // An unread or empty list gives no items, which this catches before every lookup is reported.
  ASSERT_GT(items.size(), 500u) << "the key list did not read: " << key_list_path();
  for (const keyaudit::Item& item : items) {
    std::vector<std::string> keys = {item.key};
    // A button's sound template stands for its four states.
    const std::size_t state = item.key.find("%state%");
    if (item.kind == keyaudit::Kind::Sound && state != std::string::npos) {
      keys.clear();
      for (const char* s : {"activated", "deactivated", "selected", "deselected"})
        keys.push_back(std::string(item.key).replace(state, 7, s));
    }
    for (const std::string& key : keys) {
      const std::string k = std::string(keyaudit::kind_name(item.kind)) + " " + key;
      listed.insert(k);
      if (!item.required) optional.insert(k);
    }
  }
  ASSERT_TRUE(game.exists("lookups.txt")) << "the run wrote no lookups";
  std::istringstream lookups(game.read("lookups.txt"));
  int n = 0;
  // Each lookup is four words: kind, key, answer and count; reading stops at the first line that
  // does not give all four.
  for (std::string kind, key, answer, count; lookups >> kind >> key >> answer >> count; ++n) {
    // Sounds are looked up by their path from the game folder, listed from the data folder.
    if (kind == "sound" && key.rfind("data/", 0) == 0) key.erase(0, 5);
    const std::string k = kind + " " + key;
    EXPECT_TRUE(listed.count(k)) << "looked up but not in the key list: " << k;
    // Any answer other than "found" is allowed only for keys the list marks as not required.
    if (answer != "found") {
      EXPECT_TRUE(optional.count(k)) << "missed: " << k;
    }
  }
  EXPECT_GT(n, 0);
  // Nothing written into the data folder (a placeholder sound, say).
  EXPECT_EQ(data_listing(game), walk.data_before()) << "new files inside data/";
  // Writes the harness refused (into the shared data) fail here as well.
  EXPECT_TRUE(run.refused_writes.empty());
  expect_opaque_dialogs(game, walk);
}

} // namespace e2e

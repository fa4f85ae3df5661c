// Resident memory of the game on the generated data set, headless, on one
// core, driven by an input script as a player would: through the logos, a
// new player named, the main menu; then Play, the saved stage continued on
// the map, the help closed and the busiest sub-level played for a while,
// shooting.
//
// The busiest sub-level is the campaign's last, "summit-3" (l3s3): three ways
// (the others have one or two), five colours, the longest chains coming the
// fastest, three holes, and every bonus kind with the smallest weight for the
// helpful ones, so it holds the most balls, effects and falling bonuses at
// once. The configuration's debug start ("debug/@usual_start" off, level and
// sub-level 2) makes it the player's stage, so Play offers to continue there.
//
// Each run is a new process (this program again, linked into the folder,
// since the game keeps its configuration and log beside its executable) in a
// fresh folder, named by GORVATH_MEMORY_CHILD, with a link to the run folder's
// data/ and a copy of its shipped configuration. It does what the program's
// entry does and reads its own VmRSS and VmHWM at the first frame, on the main
// menu and after a stretch of play (the highest VmRSS of the play too). Goal:
// ≤ 200 MiB resident at the main menu and in the busiest sub-level.
// Release build, then: bench/bench_zv_gui_memory (it pins itself to a core).
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Core/CampaignPlayer.h"
#include "Core/GameStage.h"
#include "Core/Profile.h"
#include "Core/Session.h"
#include "gui/GameApp.h"
#include "gui/GameScreen.h"
#include "gui/MainMenuScreen.h"
#include "gui/ScreenSystem.h"
#include "gui/SessionControllerBase.h"
#include "GameChild.h"


namespace {

namespace fs = std::filesystem;
namespace gui = vorsk::zv::gui;

// The last sub-level of the last level, counted from 0.
constexpr int busiest_level = 2, busiest_sub_level = 2;
// Game time played before the last reading, in milliseconds.
constexpr int play_ms = 40000;

long status_kib(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(key) + ":";
  while (std::getline(in, line))
    if (line.compare(0, prefix.size(), prefix) == 0) return std::atol(line.c_str() + prefix.size());
  return -1;
}

struct Reading {
  long rss_kib = 0, peak_kib = 0;
  void take() {
    rss_kib = status_kib("VmRSS");
    peak_kib = status_kib("VmHWM");
  }
};

struct Readings {
  Reading first_frame, menu, play;
  long play_highest_kib = 0;
  int stage_level = -1, stage_sub_level = -1;
};

// The input script (times in milliseconds of the virtual clock; a step is
// 33 ms): a click skips the logos, the loading bar fills, the new player's
// name is typed; Play asks to continue the saved stage (first button), the
// map's Start shows the help before the game, whose OK starts it. Then a shot
// every half second, swept across the field, so that matches, effects and
// falling bonuses come as in a real game.
std::string input_script() {
  std::string text =
      "99 click left 400 300\n"
      "1000 text Ann\n"
      "1150 key enter\n"
      "2200 click left 400 199\n"
      "2600 click left 256 394\n"
      "3000 click left 544 552\n"
      "3400 click left 400 552\n";
  for (int at = 5000, k = 0; at < 3400 + play_ms; at += 500, ++k)
    text += std::to_string(at) + " click left " + std::to_string(100 + (k * 137) % 600) + " " +
            std::to_string(120 + (k * 71) % 300) + "\n";
  return text;
}

// The game application, reading its memory at the first frame and on its
// updates.
class MeasuredGameApp : public vorsk::zv::GameApp {
public:
  explicit MeasuredGameApp(Readings& readings) : readings_(readings) {}

  bool ChangeDirHook(const std::string&) override { return true; }

  void PresentScreen(const Kit::Rect* rect) override {
    GameApp::PresentScreen(rect);
    if (readings_.first_frame.rss_kib == 0) readings_.first_frame.take();
  }

  // Every update of the framework (mFrameTime apart): frames are shown only
  // when something changed.
  void UpdateFrame() override {
    GameApp::UpdateFrame();
    gui::ScreenSystem* system = game_screen_system();
    if (system == nullptr || system->empty()) return;
    const std::vector<vorsk::screens::Screen*>& stack = system->stack();
    const bool logged_in = system->controller() && system->controller()->session() &&
                           system->controller()->session()->is_logged_in();
    // The main menu alone, a player logged in: measured once it has settled.
    if (stack.size() == 1 && dynamic_cast<gui::MainMenuScreen*>(stack.back()) != nullptr &&
        logged_in && readings_.menu.rss_kib == 0 && ++menu_updates_ == 10)
      readings_.menu.take();
    // Counted under a dialog too (a life lost), which would otherwise hold
    // the run.
    const bool playing = std::any_of(stack.begin(), stack.end(), [](vorsk::screens::Screen* s) {
      return dynamic_cast<gui::GameScreen*>(s) != nullptr;
    });
    if (playing) {
      if (play_updates_ == 0) note_stage(*system);
      readings_.play_highest_kib = std::max(readings_.play_highest_kib, status_kib("VmRSS"));
      if (++play_updates_ * mFrameTime >= play_ms && readings_.play.rss_kib == 0) {
        readings_.play.take();
        request_quit();
      }
    }
  }

private:
  void note_stage(gui::ScreenSystem& system) {
    const boost::shared_ptr<vorsk::zv::core::Profile> profile =
        system.controller()->session()->profile();
    if (!profile || !profile->has_campaign_player()) return;
    const vorsk::zv::core::GameStage stage = profile->campaign_player()->stage();
    readings_.stage_level = stage.level();
    readings_.stage_sub_level = stage.sub_level();
  }

  Readings& readings_;
  int menu_updates_ = 0;
  int play_updates_ = 0;
};

int run_child(const std::string& folder) {
  Readings readings;
  if (::chdir(folder.c_str()) != 0) return 2;
  int status = 0;
  try {
    auto app = std::make_unique<MeasuredGameApp>(readings);
    app->Init();
    app->Start();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    status = 1;
  }
  std::ofstream out("readings");
  for (const Reading& r : {readings.first_frame, readings.menu, readings.play})
    out << r.rss_kib << ' ' << r.peak_kib << ' ';
  out << readings.play_highest_kib << ' ' << readings.stage_level << ' ' << readings.stage_sub_level
      << '\n';
  return status;
}

// Sets attributes of one section of the configuration file, adding the
// section when it has none.
void set_config(const fs::path& file, const std::string& section, const std::string& attributes) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  std::string xml = text.str();
  const std::size_t open = xml.find("<" + section + " ");
  if (open != std::string::npos)
    xml.insert(open + 1 + section.size(), " " + attributes);
  else
    xml.insert(xml.rfind("</"), "<" + section + " " + attributes + "/>\n");
  std::ofstream(file, std::ios::binary) << xml;
}

// One run in a fresh folder; false with the reason on failure.
bool run_once(Readings& r, std::string& error) {
  benchchild::Folder child;
  if (!benchchild::make_folder("bench_zv_gui_memory", child, error)) return false;
  const std::string& folder = child.path;
  const std::string& self = child.program;
  const fs::path root(folder);
  set_config(root / "config" / "Zelvar.cfg.xml", "debug",
             "usual_start=\"false\" start_level=\"" + std::to_string(busiest_level) +
                 "\" start_sublevel=\"" + std::to_string(busiest_sub_level) + "\"");
  std::ofstream(root / "input.txt", std::ios::binary) << input_script();
  std::vector<std::string> env_text = benchchild::environment(
      folder, {"GORVATH_INPUT_SCRIPT=" + folder + "/input.txt", "GORVATH_MEMORY_CHILD=" + folder});
  std::vector<char*> env = benchchild::pointers(env_text);
  std::vector<char*> argv = {const_cast<char*>(self.c_str()), nullptr};

  pid_t pid = 0;
  int status = -1;
  if (::posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), env.data()) != 0 ||
      ::waitpid(pid, &status, 0) != pid) {
    error = "cannot start " + self;
    fs::remove_all(folder);
    return false;
  }
  std::ifstream in(root / "readings");
  for (Reading* reading : {&r.first_frame, &r.menu, &r.play})
    in >> reading->rss_kib >> reading->peak_kib;
  in >> r.play_highest_kib >> r.stage_level >> r.stage_sub_level;
  std::string missing;
  if (!in || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    missing = "the run failed (status " + std::to_string(status) + ")";
  else if (r.menu.rss_kib <= 0)
    missing = "the main menu was never shown alone with a player";
  else if (r.play.rss_kib <= 0)
    missing = "the sub-level was not played to the end of the measure";
  else if (r.stage_level != busiest_level || r.stage_sub_level != busiest_sub_level)
    missing = "another sub-level was played (" + std::to_string(r.stage_level) + ", " +
              std::to_string(r.stage_sub_level) + ")";
  if (!missing.empty()) {
    std::ifstream log(root / "bench_zv_gui_memory.log");
    std::ostringstream text;
    text << log.rdbuf();
    error = missing + " in " + folder + ":\n" + text.str();
    return false;
  }
  fs::remove_all(folder);
  return true;
}

void ResidentMemory(benchmark::State& state) {
  Readings sum;
  int runs = 0;
  for (auto _ : state) {
    Readings r;
    std::string error;
    if (!run_once(r, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    for (auto [to, from] : {std::pair{&sum.first_frame, &r.first_frame},
                            {&sum.menu, &r.menu},
                            {&sum.play, &r.play}}) {
      to->rss_kib += from->rss_kib;
      to->peak_kib += from->peak_kib;
    }
    sum.play_highest_kib += r.play_highest_kib;
    ++runs;
  }
  const auto mib = [runs](long kib) { return benchmark::Counter(double(kib) / 1024 / runs); };
  state.counters["first_frame_rss_MiB"] = mib(sum.first_frame.rss_kib);
  state.counters["menu_rss_MiB"] = mib(sum.menu.rss_kib);
  state.counters["menu_peak_MiB"] = mib(sum.menu.peak_kib);
  state.counters["play_rss_MiB"] = mib(sum.play.rss_kib);
  state.counters["play_highest_rss_MiB"] = mib(sum.play_highest_kib);
  state.counters["play_peak_MiB"] = mib(sum.play.peak_kib);
}
BENCHMARK(ResidentMemory)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
  return benchchild::bench_main(argc, argv, "GORVATH_MEMORY_CHILD", run_child);
}

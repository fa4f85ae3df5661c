// The game's start on the generated data set, headless, on one core: each run
// is a new process (this program again, linked into the folder, since the
// game keeps its configuration and log beside its executable) in a fresh
// folder holding a link to the run folder's data/ and a copy of its shipped
// configuration, named by GORVATH_STARTUP_CHILD (the game reads the command
// line as its own). The child does what the program's entry does (the game
// application made, Init, the icon read, the main loop) and stops at the first
// frame handed to the screen. Goals: process start to the first frame
// ≤ 300 ms, Init to the first frame ≤ 500 ms, the skin's load (attributes,
// text table, manifest, group "Common", cursors) ≤ 500 ms. Counters (ms, MiB)
// split the time and give the resident memory when the frame is shown; on a
// busy machine the processor-time counters (cpu_*) are the ones to compare.
// Release build, then: bench/bench_zv_gui_startup (it pins itself to a core).
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "framework/imagelib/ImageLib.h"
#include "gui/DataPath.h"
#include "gui/GameApp.h"
#include "platform/headless/screen.h"
#include "GameChild.h"


namespace {

namespace fs = std::filesystem;

// The process's processor time (all its threads): unlike the clock, barely
// moved by other programs sharing the core.
std::int64_t cpu_ns() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

std::int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A line "VmRSS:  1234 kB" of the process's status, in KiB.
long status_kib(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(key) + ":";
  while (std::getline(in, line))
    if (line.compare(0, prefix.size(), prefix) == 0) return std::atol(line.c_str() + prefix.size());
  return -1;
}

// When each stage ended, taken by the child.
struct Marks {
  std::int64_t main = 0;    // the child's entry (after loading and static set-up)
  std::int64_t made = 0;    // the game application made (Init is next)
  std::int64_t display = 0; // the window and display made (Init's last mode switch)
  std::int64_t skin = 0;    // skin, texts, manifest, group "Common", cursors loaded
  std::int64_t init = 0;    // Init returned (volumes, playlist, triangle table)
  std::int64_t icon = 0;    // the icon read, as the entry does
  std::int64_t frame = 0;   // the first frame handed to the screen
  long rss_kib = 0, peak_kib = 0;
  // Processor time at the display, the skin and the frame marks.
  std::int64_t display_cpu = 0, skin_cpu = 0, frame_cpu = 0;
};

// The game application, marking its stages through calls Init makes anyway.
class MarkedGameApp : public vorsk::zv::GameApp {
public:
  explicit MarkedGameApp(Marks& marks) : marks_(marks) {}

  // The fresh folder stands for the executable's, where the game runs.
  bool ChangeDirHook(const std::string&) override { return true; }

  // Init's last mode switch comes just before the skin, its first volume
  // after that just after it.
  void SwitchScreenMode(bool windowed, bool is3D, bool force) override {
    GameApp::SwitchScreenMode(windowed, is3D, force);
    if (marks_.init == 0) {
      marks_.display = now_ns();
      marks_.display_cpu = cpu_ns();
      marks_.skin = 0;
    }
  }
  void SetSfxVolume(double volume) override {
    if (marks_.init == 0 && marks_.display != 0 && marks_.skin == 0) {
      marks_.skin = now_ns();
      marks_.skin_cpu = cpu_ns();
    }
    GameApp::SetSfxVolume(volume);
  }
  void PresentScreen(const Kit::Rect* rect) override {
    GameApp::PresentScreen(rect);
    if (marks_.frame == 0 && platform::headless::present_counts().shown > 0) {
      marks_.frame = now_ns();
      marks_.frame_cpu = cpu_ns();
      marks_.rss_kib = status_kib("VmRSS");
      marks_.peak_kib = status_kib("VmHWM");
      request_quit();
    }
  }

private:
  Marks& marks_;
};

int run_child(const std::string& folder) {
  Marks marks;
  marks.main = now_ns();
  if (::chdir(folder.c_str()) != 0) return 2;
  int status = 0;
  try {
    auto app = std::make_unique<MarkedGameApp>(marks);
    marks.made = now_ns();
    app->Init();
    marks.init = now_ns();
    ImageLib::ReadPng(vorsk::zv::gui::data_path_join("gui/icon.png"));
    marks.icon = now_ns();
    app->Start();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    status = 1;
  }
  std::ofstream out("marks");
  out << marks.main << ' ' << marks.made << ' ' << marks.display << ' ' << marks.skin << ' '
      << marks.init << ' ' << marks.icon << ' ' << marks.frame << ' ' << marks.rss_kib << ' '
      << marks.peak_kib << ' ' << marks.display_cpu << ' ' << marks.skin_cpu << ' '
      << marks.frame_cpu << '\n';
  return status;
}

struct Figures {
  double start_to_frame_ms = 0, init_to_frame_ms = 0;
  double exec_ms = 0, window_ms = 0, skin_ms = 0, init_rest_ms = 0, loop_ms = 0;
  double rss_mib = 0, peak_mib = 0;
  double child_cpu_ms = 0; // the whole child, to its end (a busy machine inflates the rest)
  double cpu_to_frame_ms = 0, skin_common_cpu_ms = 0; // processor time, from exec and of the skin
  double child_page_faults = 0; // the whole child's: each fresh page touched costs one
};

// One start of the child in a fresh folder; false with the reason on failure.
bool start_once(Figures& f, std::string& error) {
  benchchild::Folder child;
  if (!benchchild::make_folder("bench_zv_gui_startup", child, error)) return false;
  const std::string& folder = child.path;
  const std::string& self = child.program;
  std::vector<std::string> env_text =
      benchchild::environment(folder, {"GORVATH_STARTUP_CHILD=" + folder});
  std::vector<char*> env = benchchild::pointers(env_text);
  std::vector<char*> argv = {const_cast<char*>(self.c_str()), nullptr};

  const std::int64_t spawned = now_ns();
  pid_t pid = 0;
  int status = -1;
  rusage usage{};
  if (::posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), env.data()) != 0 ||
      ::wait4(pid, &status, 0, &usage) != pid) {
    error = "cannot start " + self;
    fs::remove_all(folder);
    return false;
  }
  Marks m;
  std::ifstream in(fs::path(folder) / "marks");
  in >> m.main >> m.made >> m.display >> m.skin >> m.init >> m.icon >> m.frame >> m.rss_kib >>
      m.peak_kib >> m.display_cpu >> m.skin_cpu >> m.frame_cpu;
  const bool ok = in && WIFEXITED(status) && WEXITSTATUS(status) == 0 && m.frame != 0;
  if (!ok) {
    std::ifstream log(fs::path(folder) / "bench_zv_gui_startup.log");
    std::ostringstream text;
    text << log.rdbuf();
    error = "the child failed (status " + std::to_string(status) + ", no frame?) in " + folder +
            ":\n" + text.str();
    return false;
  }
  fs::remove_all(folder);
  const auto ms = [](std::int64_t from, std::int64_t to) { return double(to - from) / 1e6; };
  f.start_to_frame_ms = ms(spawned, m.frame);
  f.init_to_frame_ms = ms(m.made, m.frame);
  f.exec_ms = ms(spawned, m.main);
  f.window_ms = ms(m.made, m.display);
  f.skin_ms = ms(m.display, m.skin);
  f.init_rest_ms = ms(m.skin, m.init);
  f.loop_ms = ms(m.icon, m.frame);
  const auto cpu_ms = [](const timeval& t) {
    return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3;
  };
  f.child_cpu_ms = cpu_ms(usage.ru_utime) + cpu_ms(usage.ru_stime);
  f.child_page_faults = double(usage.ru_minflt + usage.ru_majflt);
  f.rss_mib = double(m.rss_kib) / 1024;
  f.cpu_to_frame_ms = double(m.frame_cpu) / 1e6;
  f.skin_common_cpu_ms = ms(m.display_cpu, m.skin_cpu);
  f.peak_mib = double(m.peak_kib) / 1024;
  return true;
}

void report(benchmark::State& state, const Figures& sum) {
  const auto avg = [](double v) {
    return benchmark::Counter(v, benchmark::Counter::kAvgIterations);
  };
  state.counters["exec_ms"] = avg(sum.exec_ms);
  state.counters["window_ms"] = avg(sum.window_ms);
  state.counters["skin_common_ms"] = avg(sum.skin_ms);
  state.counters["init_rest_ms"] = avg(sum.init_rest_ms);
  state.counters["loop_ms"] = avg(sum.loop_ms);
  state.counters["rss_MiB"] = avg(sum.rss_mib);
  state.counters["cpu_to_frame_ms"] = avg(sum.cpu_to_frame_ms);
  state.counters["skin_common_cpu_ms"] = avg(sum.skin_common_cpu_ms);
  state.counters["peak_MiB"] = avg(sum.peak_mib);
  state.counters["child_cpu_ms"] = avg(sum.child_cpu_ms);
  state.counters["child_page_faults"] = avg(sum.child_page_faults);
}

void add(Figures& sum, const Figures& f) {
  sum.exec_ms += f.exec_ms;
  sum.window_ms += f.window_ms;
  sum.skin_ms += f.skin_ms;
  sum.init_rest_ms += f.init_rest_ms;
  sum.loop_ms += f.loop_ms;
  sum.rss_mib += f.rss_mib;
  sum.cpu_to_frame_ms += f.cpu_to_frame_ms;
  sum.skin_common_cpu_ms += f.skin_common_cpu_ms;
  sum.peak_mib += f.peak_mib;
  sum.child_cpu_ms += f.child_cpu_ms;
  sum.child_page_faults += f.child_page_faults;
}

// One start per iteration, timed by the span `interval` of its figures.
void measure_starts(benchmark::State& state, double Figures::*interval) {
  Figures sum;
  for (auto _ : state) {
    Figures f;
    std::string error;
    if (!start_once(f, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    state.SetIterationTime(f.*interval / 1000);
    add(sum, f);
  }
  report(state, sum);
}

// Process start (spawn) to the first presented frame.
void ProcessStartToFirstFrame(benchmark::State& state) {
  measure_starts(state, &Figures::start_to_frame_ms);
}
BENCHMARK(ProcessStartToFirstFrame)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// The game application's Init (from the entry) to the first presented frame.
void InitToFirstFrame(benchmark::State& state) {
  measure_starts(state, &Figures::init_to_frame_ms);
}
BENCHMARK(InitToFirstFrame)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
  return benchchild::bench_main(argc, argv, "GORVATH_STARTUP_CHILD", run_child);
}

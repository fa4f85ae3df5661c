// The campaign played through: each of the nine sub-levels of the generated
// catalogue built by the game desktop's own creator and won by the scripted
// player (seed 1) through the desktop's input, all in one timing. The goal is
// 60 s for the nine on one core in a release build, so that the level tests
// stay short.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "Core/LevelDescriptor.h"
#include "Core/Levels.h"
#include "Core/Session.h"
#include "support/BuiltProgram.h"
#include "support/DesktopGame.h"

namespace {

constexpr int step_limit = static_cast<int>(600 / testsupport::DesktopGame::step_dt);

void NinePlaythroughs(benchmark::State& state) {
  // The virtual clock seeds every game alike; no window or sound device.
  ::setenv("GORVATH_PLATFORM", "headless", 1);
  std::string folder = (std::filesystem::temp_directory_path() / "gorvath-campaign-XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  testsupport::prepare_run_folder(folder, testsupport::built_program(GAME_FOLDER), false);
  int won = 0, steps = 0;
  {
    testsupport::DesktopGame play(folder, testsupport::DesktopGame::Options{});
    vorsk::zv::core::Levels& levels = play.session().levels();
    for (auto _ : state) {
      for (unsigned l = 0; l < levels.size(); ++l)
        for (unsigned s = 0; s < levels.get(l).sub_level_count(); ++s) {
          play.start(vorsk::zv::core::GameStage(static_cast<std::int32_t>(l),
                                                static_cast<std::int32_t>(s)),
                     1);
          const testsupport::PlaythroughResult r = play.play(step_limit);
          won += r.won ? 1 : 0;
          steps += r.steps;
        }
    }
  }
  std::filesystem::remove_all(folder);
  state.counters["won"] = benchmark::Counter(won, benchmark::Counter::kAvgIterations);
  state.counters["steps"] = benchmark::Counter(steps, benchmark::Counter::kAvgIterations);
}
BENCHMARK(NinePlaythroughs)->Unit(benchmark::kMillisecond);

} // namespace

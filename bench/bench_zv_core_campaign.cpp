// The campaign played through: each of the nine sub-levels of the generated
// catalogue built as the play screen builds it and won by the scripted
// player (seed 1), all in one timing. The goal is 60 s for the nine on one
// core in a release build, so that the level tests stay short.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "Core/Levels.h"
#include "logic/LogicClasses.h"
#include "support/BuiltProgram.h"
#include "support/CatalogueGame.h"
#include "vorsk/XmlAttributeDocument.h"
#include "vorsk/app/ConfigStore.h"

namespace {

constexpr float step_dt = 0.033f;
constexpr int step_limit = static_cast<int>(600 / step_dt);

void NinePlaythroughs(benchmark::State& state) {
  std::filesystem::current_path(testsupport::built_program(GAME_FOLDER));
  vorsk::app::ConfigStore::instance().load_file("");
  vorsk::app::ConfigStore::instance().refresh_values();
  vorsk::zv::logic::register_logic_classes();
  const vorsk::zv::core::Levels levels("data/levels-xml");
  vorsk::XmlAttributeDocument skin;
  skin.load("data/Skin.xml");
  int x = 0, y = 0;
  std::sscanf(skin.get_string("game/background_shift/@offset").c_str(), "%d %d", &x, &y);
  const testsupport::CatalogueGameCreator::Point shift(static_cast<float>(x), static_cast<float>(y));

  int won = 0, steps = 0;
  for (auto _ : state) {
    for (unsigned l = 0; l < levels.size(); ++l)
      for (unsigned s = 0; s < levels.get(l).sub_level_count(); ++s) {
        const testsupport::PlaythroughResult r =
            testsupport::play_sub_level(levels.get(l).get(s), "data/", shift, 1, step_dt, step_limit);
        won += r.won ? 1 : 0;
        steps += r.steps;
      }
  }
  state.counters["won"] = benchmark::Counter(won, benchmark::Counter::kAvgIterations);
  state.counters["steps"] = benchmark::Counter(steps, benchmark::Counter::kAvgIterations);
}
BENCHMARK(NinePlaythroughs)->Unit(benchmark::kMillisecond);

} // namespace

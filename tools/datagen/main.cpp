// datagen: writes the game's default data set into a run folder.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "datagen/RunFolder.h"
#include "datagen/Step.h"

namespace {

// When asked for with --help, the text goes to stdout and the run succeeds with 0. As a reaction
// to bad arguments it goes to stderr with exit status 2.
int usage(std::FILE* out) {
  std::fputs("usage: datagen [--step NAME] [--time] GAME_FOLDER\n"
             "       datagen --list\n"
             "Writes GAME_FOLDER/data (swapped in whole) and GAME_FOLDER/config/Zelvar.cfg.xml\n"
             "(only when absent). --step runs one step alone; --time prints the run's time.\n",
             out);
  return out == stdout ? 0 : 2;
}

} // namespace

int main(int argc, char** argv) {
  datagen::RunOptions options;
  bool timed = false;
  // Arguments are read left to right, so --help and --list end the run at once even after other
  // arguments. A second folder, or any other word starting with '-', is a usage error; this
  // includes a trailing --step with no name after it.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) return usage(stdout);
    if (std::strcmp(argv[i], "--list") == 0) {
      for (const datagen::Step& step : datagen::steps()) std::printf("%d %s\n", step.order, step.name);
      return 0;
    }
    if (std::strcmp(argv[i], "--time") == 0) {
      timed = true;
    } else if (std::strcmp(argv[i], "--step") == 0 && i + 1 < argc) {
      options.only_step = argv[++i];
    } else if (argv[i][0] == '-' || !options.game_folder.empty()) {
      return usage(stderr);
    } else {
      options.game_folder = argv[i];
    }
  }
  if (options.game_folder.empty()) return usage(stderr);
  // The clock starts only after the arguments are read, so --time measures generation alone.
  const auto start = std::chrono::steady_clock::now();
  try {
    datagen::generate(options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "datagen: %s (the previous data set is left in place)\n", e.what());
    return 1;
  }
  if (timed)
    std::printf("datagen: %.2f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  return 0;
}

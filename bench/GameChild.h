#pragma once
// The benches that measure the game start themselves again as the game, each
// time in a fresh folder with a link to the run folder's data/ and a copy of
// its shipped configuration. The game keeps its configuration and log beside
// its executable, so the child is this program linked into that folder.
#include <sched.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/BuiltProgram.h"

extern char** environ;

namespace benchchild {

struct Folder {
  std::string path;    // the fresh folder
  std::string program; // this program, linked into it
};

// program: this bench's executable name. False with the reason on failure.
inline bool make_folder(const std::string& program, Folder& out, std::string& error) {
  namespace fs = std::filesystem;
  const fs::path game = testsupport::built_program("../game");
  if (!fs::exists(game / "data" / "resources.xml")) {
    error = "no generated data set in " + game.string() + " (build the target game_data)";
    return false;
  }
  std::string folder = (fs::temp_directory_path() / ("gorvath-" + program + "-XXXXXX")).string();
  if (::mkdtemp(folder.data()) == nullptr) {
    error = "cannot make a temporary folder";
    return false;
  }
  const fs::path root(folder);
  fs::create_symlink(game / "data", root / "data");
  fs::create_directory(root / "config");
  fs::copy_file(game / "config" / "Zelvar.cfg.xml", root / "config" / "Zelvar.cfg.xml");
  const std::string self = (root / program).string();
  std::error_code linked;
  fs::create_hard_link(testsupport::built_program(program), self, linked);
  if (linked) fs::copy_file(testsupport::built_program(program), self);
  out = {folder, self};
  return true;
}

// This process's environment without the game's own variables, headless,
// with the folder's own registry file and runtime folder, plus `extra`.
inline std::vector<std::string> environment(const std::string& folder,
                                            const std::vector<std::string>& extra) {
  std::vector<std::string> text;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    if (entry.rfind("GORVATH_", 0) != 0 && entry.rfind("XDG_RUNTIME_DIR=", 0) != 0)
      text.push_back(entry);
  }
  text.push_back("GORVATH_PLATFORM=headless");
  text.push_back("GORVATH_REGISTRY=" + folder + "/registry");
  text.push_back("XDG_RUNTIME_DIR=" + folder);
  text.insert(text.end(), extra.begin(), extra.end());
  return text;
}

// A null-ended array of pointers into `text`, for posix_spawn.
inline std::vector<char*> pointers(std::vector<std::string>& text) {
  std::vector<char*> out;
  for (std::string& t : text) out.push_back(t.data());
  out.push_back(nullptr);
  return out;
}

// The bench's entry: a child (its folder named by `child_variable`) runs
// `run_child`; the bench itself pins to one core, which its children inherit.
template <typename RunChild>
int bench_main(int argc, char** argv, const char* child_variable, RunChild run_child) {
  if (const char* folder = std::getenv(child_variable)) return run_child(folder);
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(sched_getcpu(), &one);
  sched_setaffinity(0, sizeof one, &one);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

} // namespace benchchild

#include "GameHarness.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/BuiltProgram.h"
#include "support/ChildProcess.h"

namespace fs = std::filesystem;

namespace testsupport {

namespace {

// The run folder the build lays out beside the test executables.
fs::path game_folder() { return fs::path(built_program("../game")); }

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

} // namespace

GameHarness::GameHarness(Config config) {
  const fs::path root(dir_.path());
  fs::copy_file(game_folder() / "gorvath", root / "gorvath");
  // Linked item by item, so that one file can be swapped for a copy.
  fs::create_directory(root / "data");
  for (const fs::directory_entry& e : fs::directory_iterator(game_folder() / "data"))
    fs::create_symlink(e.path(), root / "data" / e.path().filename());
  if (config == Config::shipped) {
    fs::create_directory(root / "config");
    fs::copy_file(game_folder() / "config" / "Zelvar.cfg.xml", root / "config" / "Zelvar.cfg.xml");
  }
}

void GameHarness::replace_data_file(const std::string& name, const std::string& text) {
  const fs::path path = fs::path(dir_.path()) / "data" / name;
  fs::remove(path);
  std::ofstream(path, std::ios::binary) << text;
}

std::string GameHarness::generated_data_file(const std::string& name) {
  return read_file(game_folder() / "data" / name);
}

GameRun GameHarness::run(int timeout_ms) {
  GameRun result;
  ChildProcess child(dir_.file("gorvath"), {},
                     {{"GORVATH_PLATFORM", "headless"}, {"XDG_RUNTIME_DIR", dir_.path()}});
  std::string line;
  while (child.read_line(&line, timeout_ms)) result.output += line + "\n";
  result.exit_code = child.wait(timeout_ms);
  result.log = read_file(fs::path(dir_.path()) / "gorvath.log");
  std::istringstream lines(result.log);
  const std::string channel = "[Zelvar.ScreenSystem] ";
  while (std::getline(lines, line))
    if (line.compare(0, channel.size(), channel) == 0) result.trace.push_back(line.substr(channel.size()));
  return result;
}

} // namespace testsupport

#pragma once
// Runs the real game headless in a run folder of its own: the executable and
// a configuration copied in, the generated data set linked read-only (or a
// copy of it to damage). Returns the exit status, the log and the trace of
// the stack's commands.
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace testsupport {

struct GameRun {
  int exit_code = -1;
  std::string output;
  std::string log;
  // "push LogoScreen 1", … in the order the commands ran.
  std::vector<std::string> trace;
};

class GameHarness {
public:
  enum class Config { none, shipped };
  explicit GameHarness(Config config = Config::shipped);

  // Replaces the linked data file with a copy of the given text.
  void replace_data_file(const std::string& name, const std::string& text);
  // The generated data file's text.
  static std::string generated_data_file(const std::string& name);

  GameRun run(int timeout_ms = 60000);

  const std::string& folder() const { return dir_.path(); }
  std::string file(const std::string& name) const { return dir_.file(name); }
  bool exists(const std::string& name) const { return dir_.exists(name); }
  std::string read(const std::string& name) const { return dir_.read(name); }

private:
  TempDir dir_;
};

} // namespace testsupport

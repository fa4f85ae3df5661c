#pragma once
// The default data set the build generated (read-only: tests that change it
// work on a copy), and the generator and the audit as programs to run.
#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/BuiltProgram.h"
#include "support/ChildProcess.h"

namespace testsupport {

inline std::string game_folder() { return built_program(GAME_FOLDER); }
inline std::string datagen_program() { return built_program(DATAGEN_PROGRAM); }
inline std::string keyaudit_program() { return built_program(KEYAUDIT_PROGRAM); }

// A program run to its end. The generator and the audit take seconds, and
// many times that under the sanitizers on a busy machine, so the waits are
// long.
inline ChildResult run_tool(const std::string& program, const std::vector<std::string>& args,
                            const std::map<std::string, std::string>& env = {}) {
  constexpr int kTimeoutMs = 600000;
  ChildProcess child(program, args, env);
  ChildResult result;
  std::string line;
  while (child.read_line(&line, kTimeoutMs)) result.output += line + "\n";
  result.exit_code = child.wait(kTimeoutMs);
  return result;
}

// The same with its errors in the output.
inline ChildResult run_with_errors(const std::string& program, std::vector<std::string> args,
                                   const std::map<std::string, std::string>& env = {}) {
  args.insert(args.begin(), {"-c", "exec \"$0\" \"$@\" 2>&1", program});
  return run_tool("/bin/sh", args, env);
}

// Every regular file below a folder, relative to it, in byte order.
inline std::vector<std::string> files_below(const std::string& folder) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      files.push_back(std::filesystem::relative(entry.path(), folder).generic_string());
  std::sort(files.begin(), files.end());
  return files;
}

// The working directory for one test: the program's paths are relative to
// its folder.
class InFolder {
public:
  explicit InFolder(const std::string& folder) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~InFolder() { std::filesystem::current_path(previous_); }

private:
  std::filesystem::path previous_;
};

} // namespace testsupport

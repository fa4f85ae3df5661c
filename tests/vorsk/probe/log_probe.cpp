// A small program that logs, for the tests of the log file's location and layout.
#include <cstring>
#include <string>

#include "platform/files.h"
#include "platform/headless/faults.h"
#include "vorsk/Failure.h"
#include "vorsk/Log.h"

int main(int argc, char** argv) {
  std::string word = argc > 1 ? argv[1] : "run";
  if (word == "blocked") {
    // The executable's folder refuses every file.
    std::string exe = argv[0];
    platform::faults::inject_under("create_file", exe.substr(0, exe.find_last_of('/')),
                                   platform::files::error_access_denied);
  }
  vorsk::LogChannel named("probe.named", vorsk::log_flag_warning);
  vorsk::channels::info().entry() << "info " << word << std::endl;
  named.entry() << "two\nlines" << std::endl;
  try {
    vorsk::throw_runtime_error(VORSK_HERE("main"), "probe failure");
  } catch (...) {
  }
  return 0;
}

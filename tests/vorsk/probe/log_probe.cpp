// A small program that logs, for the tests of the log file's location and layout.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

#include "platform/files.h"
#include "platform/headless/faults.h"
#include "vorsk/Failure.h"
#include "vorsk/Log.h"

namespace {
namespace fs = std::filesystem;

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Leaves a mark in a folder of the barrier and waits for the other racers',
// so that all pass within microseconds of each other.
void meet(const std::string& barrier, const std::string& step, const std::string& tag,
          int racers = 2) {
  const fs::path here = fs::path(barrier) / step;
  fs::create_directories(here);
  std::ofstream(here / tag);
  while (std::distance(fs::directory_iterator(here), fs::directory_iterator()) < racers)
    std::this_thread::yield();
}

// Racers open the program's log together, round after round, the way
// instances starting at once do; each prints per round where its log went and
// whether that file holds its own line, and the previous file the last round's.
int race(const std::string& tag, const std::string& barrier, int rounds, int racers) {
  for (int round = 0; round < rounds; ++round) {
    const std::string k = std::to_string(round);
    meet(barrier, k + "-start", tag, racers);
    vorsk::LogStream log(vorsk::module_file_path(".log"), vorsk::mode_out | vorsk::mode_truncate);
    log << tag << " " << round << "\n" << std::flush;
    const std::string path = log.file_buf()->opened_path();
    meet(barrier, k + "-written", tag, racers);
    const std::string own = read_file(path);
    const std::string prev =
        read_file(path.substr(0, path.rfind('/') + 1) + vorsk::module_file_path(".prev.log"));
    const bool mine = own == tag + " " + k + "\r\n";
    const bool kept = prev.find(" " + std::to_string(round - 1) + "\r\n") != std::string::npos;
    std::printf("%d %s %s %s\n", round, path.c_str(), mine ? "mine" : "NOT-MINE",
                kept ? "kept" : "NOT-KEPT");
    meet(barrier, k + "-read", tag, racers);
  }
  return 0;
}

// Two racers start together round after round, each writing its lines and
// closing its log at once, the way two short runs do; once both have closed,
// each prints per round how many of its lines the folder's logs hold.
int race_and_close(const std::string& tag, const std::string& barrier, int rounds, int lines) {
  const fs::path folder = fs::current_path();
  for (int round = 0; round < rounds; ++round) {
    const std::string k = std::to_string(round);
    const std::string mark = tag + " " + k + " line ";
    meet(barrier, k + "-start", tag);
    {
      vorsk::LogStream log(vorsk::module_file_path(".log"), vorsk::mode_out | vorsk::mode_truncate);
      for (int i = 0; i < lines; ++i) log << mark << i << "\n" << std::flush;
    }
    meet(barrier, k + "-closed", tag);
    int found = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
      if (entry.path().extension() != ".log") continue;
      const std::string text = read_file(entry.path().string());
      for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1))
        ++found;
    }
    std::printf("%d %d\n", round, found);
    meet(barrier, k + "-counted", tag);
  }
  return 0;
}
} // namespace

int main(int argc, char** argv) {
  std::string word = argc > 1 ? argv[1] : "run";
  // "race <tag> <barrier folder> <rounds> [<racers>]"
  if (word == "race" && argc > 4)
    return race(argv[2], argv[3], std::atoi(argv[4]), argc > 5 ? std::atoi(argv[5]) : 2);
  // "race-and-close <tag> <barrier folder> <rounds> <lines>"
  if (word == "race-and-close" && argc > 5)
    return race_and_close(argv[2], argv[3], std::atoi(argv[4]), std::atoi(argv[5]));
  if (word == "blocked") {
    // The executable's folder refuses every file.
    std::string exe = argv[0];
    platform::faults::inject_under("create_file", exe.substr(0, exe.find_last_of('/')),
                                   platform::files::error_access_denied);
  }
  if (word == "disk-full") {
    vorsk::channels::info().entry() << "before" << std::endl;
    for (int i = 0; i < 2; ++i) {
      // The log's next write finds the disk full.
      platform::faults::inject("write_file", 1, platform::files::error_disk_full);
      vorsk::channels::info().entry() << "lost " << i << std::endl;
      // A stream that failed takes nothing more: this one is to try again.
      vorsk::default_log_sink()->clear();
    }
    vorsk::channels::info().entry() << "after" << std::endl;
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

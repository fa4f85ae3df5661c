#include "GameHarness.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include <csignal>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/BuiltProgram.h"
#include "support/ChildProcess.h"

namespace fs = std::filesystem;

namespace testsupport {

namespace {

// The run folder the build lays out beside the test executables.
fs::path game_folder() { return fs::path(built_program("../game")); }

// The lines of `text` on the log channel, without its name.
std::vector<std::string> channel_lines(const std::string& text, const std::string& name) {
  std::vector<std::string> out;
  std::istringstream lines(text);
  const std::string channel = "[" + name + "] ";
  for (std::string line; std::getline(lines, line);)
    if (line.compare(0, channel.size(), channel) == 0) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      out.push_back(line.substr(channel.size()));
    }
  return out;
}

} // namespace

TraceLine parse_trace_line(const std::string& line) {
  TraceLine t;
  const std::size_t a = line.find(' '), b = line.rfind(' ');
  if (a == std::string::npos) return t;
  t.command = line.substr(0, a);
  t.screen = b > a ? line.substr(a + 1, b - a - 1) : std::string();
  t.step = std::stoi(line.substr(b + 1));
  return t;
}

int step_of(const std::vector<std::string>& lines, const std::string& prefix) {
  for (const std::string& line : lines)
    if (line.compare(0, prefix.size(), prefix) == 0) return parse_trace_line(line).step;
  return -1;
}

std::uint32_t GameHarness::time_of_step(int n) {
  // The pump's first pass and the step clock start together; the trace's
  // step n is the (n + 1)-th, run at the first pass after n + 1 whole steps,
  // after the pass's input.
  return std::uint32_t(n >= 0 ? n + 1 : 0) * step_ms;
}

namespace {

// The test's own temporary folder is closed to other users.
std::string run_folder_parent(GameHarness::User user) {
  return user == GameHarness::User::other ? std::string("/tmp") : fs::temp_directory_path().string();
}

// Every file and folder below the run folder, and the folder itself, given to
// the player; links stay as they are.
void give_to(const std::string& folder, const Player& player) {
  player.own(folder);
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder))
    player.own(e.path().string());
}

} // namespace

GameHarness::GameHarness(Config config, User user)
    : GameHarness(config, user, run_folder_parent(user)) {}

GameHarness::GameHarness(Config config, User user, const std::string& parent)
    : user_(user), dir_(parent) {
  const fs::path root(dir_.path());
  fs::copy_file(game_folder() / "gorvath", root / "gorvath");
  // Linked item by item, so that one file can be swapped for a copy; copied
  // for another user, who may not reach the build's folders.
  fs::create_directory(root / "data");
  for (const fs::directory_entry& e : fs::directory_iterator(game_folder() / "data")) {
    if (user == User::other)
      fs::copy(e.path(), root / "data" / e.path().filename(), fs::copy_options::recursive);
    else
      fs::create_symlink(e.path(), root / "data" / e.path().filename());
  }
  if (config == Config::shipped) {
    fs::create_directory(root / "config");
    fs::copy_file(game_folder() / "config" / "Zelvar.cfg.xml", root / "config" / "Zelvar.cfg.xml");
  }
}

void GameHarness::use_program(Program program) {
  const fs::path from = program == Program::game ? game_folder() / "gorvath"
                                                 : fs::path(built_program("gorvath_autoplay"));
  fs::copy_file(from, fs::path(dir_.path()) / "gorvath", fs::copy_options::overwrite_existing);
}

void GameHarness::script(const std::vector<std::string>& lines) { script_ = lines; }

void GameHarness::stop_after_step(int n) { stop_after_ = n; }

void GameHarness::set_environment(const std::string& name, const std::string& value) {
  environment_[name] = value;
}

void GameHarness::when_log_shows(const std::string& text, std::function<void(int pid)> action) {
  awaited_text_ = text;
  action_ = std::move(action);
}

namespace {

// The path of the data file in the run folder, every folder on its way a
// folder of the run folder's own that links what the shared folder holds:
// a change to the file then leaves the shared data as it is.
fs::path own_data_path(const std::string& run_folder, const std::string& name) {
  const fs::path relative(name);
  fs::path at = fs::path(run_folder) / "data";
  for (auto part = relative.begin(); std::next(part) != relative.end(); ++part) {
    at /= *part;
    if (!fs::is_symlink(at)) continue;
    const fs::path shared = fs::read_symlink(at);
    fs::remove(at);
    fs::create_directory(at);
    for (const fs::directory_entry& e : fs::directory_iterator(shared))
      fs::create_symlink(e.path(), at / e.path().filename());
  }
  return fs::path(run_folder) / "data" / relative;
}

} // namespace

void GameHarness::replace_data_file(const std::string& name, const std::string& text) {
  const fs::path path = own_data_path(dir_.path(), name);
  fs::remove(path);
  std::ofstream(path, std::ios::binary) << text;
}

void GameHarness::remove_data_file(const std::string& name) {
  const fs::path path = own_data_path(dir_.path(), name);
  // A link to a shared folder goes as a link (never what it links), a folder
  // of its own whole.
  if (fs::remove_all(path) == 0) ADD_FAILURE() << "no data/" << name << " to take away";
}

std::string GameHarness::generated_data_file(const std::string& name) {
  return read_file(game_folder() / "data" / name);
}

void GameHarness::set_config(const std::string& key, const std::string& value) {
  const std::size_t at = key.find("/@");
  if (at == std::string::npos) throw std::invalid_argument("not section/@attribute: " + key);
  const std::string section = key.substr(0, at), attribute = key.substr(at + 2);
  const fs::path path = fs::path(dir_.path()) / "config" / "Zelvar.cfg.xml";
  std::string text = fs::exists(path) ? read_file(path) : "<root>\n</root>\n";
  const std::string pair = attribute + "=\"" + value + "\"";
  std::size_t open = text.find("<" + section);
  while (open != std::string::npos && std::isalnum(static_cast<unsigned char>(
                                          text[open + 1 + section.size()])) != 0)
    open = text.find("<" + section, open + 1);
  if (open == std::string::npos) {
    text.insert(text.rfind("</root>"), "<" + section + " " + pair + "/>\n");
  } else {
    // The attribute after any white space inside the start tag.
    const std::size_t close = text.find('>', open);
    std::size_t old = text.find(attribute + "=\"", open);
    while (old != std::string::npos && old < close &&
           std::isspace(static_cast<unsigned char>(text[old - 1])) == 0)
      old = text.find(attribute + "=\"", old + 1);
    if (old != std::string::npos && old < close) {
      const std::size_t end = text.find('"', old + attribute.size() + 2);
      text.replace(old, end + 1 - old, pair);
    } else {
      text.insert(open + 1 + section.size(), " " + pair);
    }
  }
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

GameRun GameHarness::run(int timeout_ms) {
  GameRun result;
  std::map<std::string, std::string> env = {
      {"GORVATH_PLATFORM", "headless"},
      {"XDG_RUNTIME_DIR", dir_.path()},
      {"GORVATH_READ_ONLY_FOLDER", dir_.file("data")},
      {"GORVATH_INPUT_SCRIPT", ""},
      // What the capability test found is kept there: a shared one would
      // carry one run's answer into another.
      {"GORVATH_REGISTRY", dir_.file("registry")}};
  for (const auto& [name, value] : environment_) env[name] = value;
  std::vector<std::string> lines = script_;
  if (stop_after_ >= 0) lines.push_back(std::to_string(time_of_step(stop_after_ + 1)) + " end");
  if (!lines.empty()) {
    std::ofstream file(dir_.file("input.txt"), std::ios::binary);
    for (const std::string& line : lines) file << line << "\n";
    env["GORVATH_INPUT_SCRIPT"] = dir_.file("input.txt");
  }
  // Standard error joins the output: the platform reports refused changes there.
  std::vector<std::string> shell = {"-c", shell_before_ + "\nexec \"$0\" \"$@\" 2>&1",
                                    dir_.file("gorvath")};
  shell.insert(shell.end(), arguments_.begin(), arguments_.end());
  std::string program = "/bin/sh";
  if (user_ == User::other) {
    // The test's temporary folder is closed to that user.
    if (!environment_.count("TMPDIR")) env["TMPDIR"] = dir_.path();
    const Player player;
    if (player.as_root) {
      if (!player.known) {
        ADD_FAILURE() << "no user \"nobody\" to run the game as";
        return result;
      }
      give_to(dir_.path(), player);
      shell.insert(shell.begin(), {"--reuid=" + std::to_string(player.uid),
                                   "--regid=" + std::to_string(player.gid), "--clear-groups",
                                   program});
      program = "/usr/bin/setpriv";
    }
  }
  if (before_start_) {
    before_start_();
    before_start_ = nullptr;
  }
  const std::string awaited = std::move(awaited_text_);
  const std::function<void(int pid)> action = std::move(action_);
  action_ = nullptr;
  // The log an earlier run left is not this run's: the game sets it aside
  // (gorvath.prev.log) or, in a folder it cannot write, empties it as it
  // starts. The watch reads it once it is no longer the one it was.
  const fs::path log = fs::path(dir_.path()) / "gorvath.log";
  struct stat earlier {};
  const bool earlier_log = ::stat(log.c_str(), &earlier) == 0;
  const auto this_runs_log = [&] {
    struct stat now {};
    if (::stat(log.c_str(), &now) != 0) return false;
    return !earlier_log || now.st_dev != earlier.st_dev || now.st_ino != earlier.st_ino ||
           now.st_size != earlier.st_size || now.st_mtim.tv_sec != earlier.st_mtim.tv_sec ||
           now.st_mtim.tv_nsec != earlier.st_mtim.tv_nsec;
  };
  ChildProcess child(program, shell, env);
  std::atomic<bool> output_ended{false};
  std::thread watcher;
  if (action && child.started()) {
    watcher = std::thread([&, pid = child.pid()] {
      while (!output_ended.load()) {
        if (this_runs_log() && read_file(log).find(awaited) != std::string::npos) {
          action(pid);
          return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    });
  }
  const std::string refused = "read-only folder: ";
  std::string line;
  while (child.read_line(&line, timeout_ms)) {
    result.output += line + "\n";
    if (line.compare(0, refused.size(), refused) == 0)
      result.refused_writes.push_back(line.substr(refused.size()));
  }
  // Joined before the game is reaped: its id stays its own until then.
  output_ended = true;
  if (watcher.joinable()) watcher.join();
  result.exit_code = child.wait(timeout_ms);
  result.log = read_file(fs::path(dir_.path()) / "gorvath.log");
  result.trace = channel_lines(result.log, "Zelvar.ScreenSystem");
  result.input = channel_lines(result.log, "Zelvar.Input");
  for (const std::string& change : result.refused_writes)
    ADD_FAILURE() << "the game changed its shared data: " << change;
  return result;
}

RunningGame::RunningGame(GameHarness& game, const std::string& ready) {
  game.stop_after_step(-1);
  game.when_log_shows(ready, [this](int pid) { pid_ = pid; });
  thread_ = std::thread([this, &game] {
    run_ = game.run();
    ended_ = true;
  });
  while (pid_ < 0 && !ended_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

RunningGame::~RunningGame() {
  if (thread_.joinable()) end();
}

const GameRun& RunningGame::end() {
  if (thread_.joinable()) {
    // Not signalled once its run has returned and the game is reaped.
    if (pid_ >= 0 && !ended_) ::kill(pid_, SIGTERM);
    thread_.join();
  }
  return run_;
}

Player::Player() : as_root(::geteuid() == 0), uid(::getuid()), gid(::getgid()) {
  if (!as_root) return;
  const passwd* nobody = ::getpwnam("nobody");
  known = nobody != nullptr;
  if (known) {
    uid = nobody->pw_uid;
    gid = nobody->pw_gid;
  }
}

void Player::own(const std::string& path) const {
  if (::lchown(path.c_str(), uid, gid) != 0) ADD_FAILURE() << "cannot give " << path << " away";
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string at_step(int step, const std::string& event) {
  return std::to_string(GameHarness::time_of_step(step)) + " " + event;
}

std::vector<std::string> new_player(const std::string& name) {
  return {"200 key space", at_step(100, "text " + name), at_step(105, "key enter"), at_step(151, "end")};
}

std::string lines_of(const std::vector<std::string>& events) {
  std::string text;
  for (const std::string& event : events) text += event + "\n";
  return text;
}

std::string box_text(const GameRun& run, const std::string& caption) {
  const std::size_t at = run.output.find("[message box] \"" + caption + "\"");
  if (at == std::string::npos) return std::string();
  std::istringstream lines(run.output.substr(run.output.find('\n', at) + 1));
  std::string text, line;
  while (std::getline(lines, line) && !line.empty() && line[0] != '[') text += line;
  return text;
}

bool box_says(const GameRun& run, const std::string& caption, std::string words) {
  std::string text = box_text(run, caption);
  for (std::string* s : {&text, &words}) s->erase(std::remove(s->begin(), s->end(), ' '), s->end());
  return text.find(words) != std::string::npos;
}

long registry_dword(const std::string& registry, const std::string& name) {
  const std::string line = "value \"" + name + "\" 4 ";
  const std::size_t at = registry.find(line);
  if (at == std::string::npos) return -1;
  const std::string hex = registry.substr(at + line.size(), 8);
  long value = 0;
  for (int byte = 3; byte >= 0; --byte)
    value = value * 256 + std::stol(hex.substr(std::size_t(byte) * 2, 2), nullptr, 16);
  return value;
}

long music_volume_of(const GameHarness& game) {
  const std::string config = game.read("config/Zelvar.cfg.xml");
  const std::size_t music = config.find("<music");
  const std::size_t volume = config.find("volume=\"", music);
  if (music == std::string::npos || volume == std::string::npos || volume > config.find('>', music))
    return -1;
  return std::stol(config.substr(volume + 8));
}

} // namespace testsupport

/*
 * Drives the program from a timed script: parse splits the text into events line by line, using
 * key_named for key names, and send_due_events, called on each pass of the pump, loads the script
 * on its first call and then sends every event whose time has come through the driver's script
 * input. A single static Runner holds the events, the index of the next one, the script clock, the
 * hold flag, the failure count and the last pointer position, so every call shares it. A script
 * that cannot be read or parsed is replaced by one end event, so the first pass that has a window
 * ends the run.
 */
#include "platform/input_script.h"

#include "platform/driver.h"
#include "platform/environment.h"
#include "platform/headless/screen.h"
#include "platform/posix/open_regular.h"
#include "platform/process.h"
#include "platform/sync.h"
#include "platform/time.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace platform::input_script {

namespace {

// The most the script clock advances between two pump passes: passes 250 ms apart advance it by
// 100, so a long gap does not make several events fire together.
constexpr std::uint32_t max_pause_ms = 100;

std::string lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool to_int(const std::string& word, int* out) {
  if (word.empty()) return false;
  char* end = nullptr;
  // Base 0 takes decimal, 0x hex and leading-0 octal: "0x1b" gives 27, "010" gives 8.
  const long v = std::strtol(word.c_str(), &end, 0);
  if (*end != '\0' || v < -100000 || v > 100000) return false;
  *out = int(v);
  return true;
}

window::MouseButton button_named(const std::string& name) {
  if (name == "left") return window::MouseButton::left;
  if (name == "right") return window::MouseButton::right;
  if (name == "middle") return window::MouseButton::middle;
  return window::MouseButton::none;
}

// The words after the time and the command; the rest of the line for text.
bool parse_line(const std::string& line, Event* e, std::string* error) {
  std::istringstream in(line);
  std::string time_word, command;
  in >> time_word >> command;
  char* end = nullptr;
  const unsigned long at = std::strtoul(time_word.c_str(), &end, 10);
  // strtoul accepts a minus sign by negating the value, so a leading '-' is refused explicitly;
  // the upper bound matters where unsigned long is wider than 32 bits.
  if (time_word.empty() || *end != '\0' || time_word[0] == '-' || at > 0xFFFFFFFFul) {
    *error = "no time in milliseconds: \"" + time_word + "\"";
    return false;
  }
  e->at_ms = std::uint32_t(at);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  using K = Event::Kind;
  command = lower(command);
  // No words from index i means no point; exactly two integers give one; anything else fails.
  auto point_at = [&](std::size_t i) {
    if (words.size() == i) return true;
    if (words.size() != i + 2 || !to_int(words[i], &e->x) || !to_int(words[i + 1], &e->y))
      return false;
    e->has_point = true;
    return true;
  };
  if (command == "move") {
    e->kind = K::move;
    if (words.size() != 2 || !point_at(0)) {
      *error = "move takes x and y";
      return false;
    }
    return true;
  }
  if (command == "down" || command == "up" || command == "click" || command == "double") {
    e->kind = command == "down" ? K::down : command == "up" ? K::up
              : command == "click" ? K::click : K::double_click;
    e->button = words.empty() ? window::MouseButton::none : button_named(lower(words[0]));
    if (e->button == window::MouseButton::none || !point_at(1)) {
      *error = command + " takes left, right or middle, then an optional x and y";
      return false;
    }
    return true;
  }
  if (command == "key") {
    e->kind = K::key;
    if (words.empty() || words.size() > 2) {
      *error = "key takes a key (or keys joined by '+') and an optional down or up";
      return false;
    }
    if (words.size() == 2) {
      const std::string d = lower(words[1]);
      if (d != "down" && d != "up") {
        *error = "key takes down or up after the key, not \"" + words[1] + "\"";
        return false;
      }
      e->key_direction = d == "down" ? 1 : -1;
    }
    std::string names = words[0];
    // The search for '+' starts one past the name's start, so a leading '+' belongs to the name:
    // "ctrl+shift+a" yields vk_control, vk_shift and 'A', and "+" alone is looked up as a name and
    // refused.
    for (std::size_t from = 0;;) {
      const std::size_t plus = names.find('+', from + 1);
      const std::string name = names.substr(from, plus == std::string::npos ? plus : plus - from);
      const int vk = key_named(name);
      if (vk == 0) {
        *error = "unknown key \"" + name + "\"";
        return false;
      }
      e->keys.push_back(vk);
      if (plus == std::string::npos) break;
      from = plus + 1;
    }
    return true;
  }
  if (command == "text") {
    e->kind = K::text;
    // The line starts with its time: the text follows the command's word.
    std::size_t begin = line.find_first_not_of(" \t", time_word.size());
    begin = line.find_first_not_of(" \t", begin + command.size());
    e->text = begin == std::string::npos ? std::string() : line.substr(begin);
    if (e->text.empty()) {
      *error = "text takes the characters to type";
      return false;
    }
    return true;
  }
  if (command == "close" || command == "end") {
    e->kind = command == "close" ? K::close : K::end;
    if (!words.empty()) {
      *error = command + " takes nothing more";
      return false;
    }
    return true;
  }
  if (command == "focus") {
    e->kind = K::focus;
    const std::string what = words.size() == 1 ? lower(words[0]) : std::string();
    if (what != "lost" && what != "gained") {
      *error = "focus takes lost or gained";
      return false;
    }
    e->flag = what == "gained";
    return true;
  }
  if (command == "screenshot") {
    e->kind = K::screenshot;
    if (words.size() != 1) {
      *error = "screenshot takes one file name";
      return false;
    }
    e->text = words[0];
    return true;
  }
  if (command == "memory") {
    e->kind = K::memory;
    if (words.size() != 1 || lower(words[0]) != "full") {
      *error = "memory takes full";
      return false;
    }
    return true;
  }
  *error = "unknown event \"" + command + "\"";
  return false;
}

// Events, next, now and held are read and changed only on the main thread by send_due_events and
// hold.
struct Runner {
  bool loaded = false;
  std::vector<Event> events;
  std::size_t next = 0;
  // The script's clock, and the tick count of the pump's last pass.
  std::uint32_t now = 0;
  std::uint32_t last_tick = 0;
  int failed_screenshots = 0;
  bool held = false;
  // Where the pointer was put last: a button without a point presses there.
  window::Point pointer{0, 0};
};

Runner& runner() {
  static Runner r;
  return r;
}

void end_run(window::Handle w) {
  // A close with a non-zero wParam is the program's own, which nobody vetoes.
  if (w != nullptr) window::post_message(w, window::wm_close, 1, 0);
}

void send_key(const ScriptInputDriver& in, window::Handle w, const Event& e) {
  // For "ctrl+shift+a" both directions press Ctrl, Shift, A, then release A, Shift, Ctrl; down
  // sends only the presses and up only the releases.
  const int last = e.keys.back();
  if (e.key_direction >= 0) {
    for (std::size_t i = 0; i + 1 < e.keys.size(); ++i) in.key(w, e.keys[i], true);
    in.key(w, last, true);
  }
  if (e.key_direction <= 0) {
    in.key(w, last, false);
    // Counts i from size - 2 down to 0, releasing held keys in reverse order.
    for (std::size_t i = e.keys.size() - 1; i-- > 0;) in.key(w, e.keys[i], false);
  }
}

void send(const Event& e, window::Handle w) {
  const ScriptInputDriver& in = *current_driver().script_input;
  using K = Event::Kind;
  using A = window::MouseAction;
  window::Point& last = runner().pointer;
  // A point in any event moves the remembered pointer, so a later button event without one presses
  // there.
  if (e.has_point) last = window::Point{e.x, e.y};
  switch (e.kind) {
    case K::move:
      in.pointer(w, A::move, window::MouseButton::none, last.x, last.y);
      break;
    case K::down:
    case K::up:
    case K::click:
    case K::double_click: {
      if (e.has_point) in.pointer(w, A::move, window::MouseButton::none, last.x, last.y);
      const int presses = e.kind == K::double_click ? 2 : 1;
      // A double click sends two press-release pairs; the translator's timing and distance test
      // decides whether the second becomes a double click.
      for (int i = 0; i < presses; ++i) {
        if (e.kind != K::up) in.pointer(w, A::press, e.button, last.x, last.y);
        if (e.kind != K::down) in.pointer(w, A::release, e.button, last.x, last.y);
      }
      break;
    }
    case K::key:
      send_key(in, w, e);
      break;
    case K::text:
      in.text(w, e.text);
      break;
    case K::close:
      in.close(w);
      break;
    case K::focus:
      in.focus(w, e.flag);
      break;
    case K::screenshot:
      // The client area is tried first, the front buffer as the fallback; only when both fail is
      // it counted and reported with its script line.
      if (!headless::write_screen_png(e.text, headless::ScreenPart::client_area, w) &&
          !headless::write_screen_png(e.text, headless::ScreenPart::front_buffer, w)) {
        ++runner().failed_screenshots;
        std::fprintf(stderr, "input script: line %d: no screenshot written to %s\n", e.line,
                     e.text.c_str());
      }
      break;
    case K::memory:
      if (!process::use_up_memory())
        std::fprintf(stderr, "input script: line %d: memory cannot be used up\n", e.line);
      break;
    case K::end:
      end_run(w);
      break;
  }
}

void load(Runner& r) {
  // Set first, so an unset variable or an unreadable file is handled once, not on every pass; with
  // no path there are no events and send_due_events returns at once.
  r.loaded = true;
  r.last_tick = time::tick_count();
  const char* path = environment::value(environment::Variable::input_script);
  if (path == nullptr || *path == '\0') return;
  // A FIFO is refused as any file that is not one: the run would wait on it.
  std::string text, error;
  bool read = false;
  if (std::FILE* file = files::fopen_regular(path, "rb")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    // An empty file reads fine and parses to no events.
    read = !std::ferror(file);
    std::fclose(file);
  }
  if (!read) {
    error = "cannot be read";
  } else if (parse(text, &r.events, &error)) {
    return;
  }
  std::fprintf(stderr, "input script %s: %s\n", path, error.c_str());
  r.events.clear();
  Event stop;
  stop.kind = Event::Kind::end;
  r.events.push_back(stop);
}

} // namespace

int key_named(const std::string& given) {
  const std::string name = lower(given);
  // Single characters come first: "9" gives the code of '9', not virtual key 9; a letter gives its
  // upper-case code.
  if (name.size() == 1) {
    const char c = name[0];
    if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
    if (c >= '0' && c <= '9') return c;
  }
  // An 'f' and a digit is only ever F1..F12: "f13" is 0, not looked up further.
  if (name.size() >= 2 && name[0] == 'f' && std::isdigit(static_cast<unsigned char>(name[1]))) {
    int n = 0;
    if (to_int(name.substr(1), &n) && n >= 1 && n <= 12) return window::vk_f1 + n - 1;
    return 0;
  }
  struct Named {
    const char* name;
    int vk;
  };
  static const Named names[] = {
      {"escape", window::vk_escape}, {"esc", window::vk_escape},   {"enter", window::vk_return},
      {"return", window::vk_return}, {"space", window::vk_space},  {"tab", window::vk_tab},
      {"backspace", window::vk_back}, {"delete", window::vk_delete}, {"insert", window::vk_insert},
      {"home", window::vk_home},     {"end", window::vk_end},      {"pageup", window::vk_prior},
      {"pagedown", window::vk_next}, {"left", window::vk_left},    {"right", window::vk_right},
      {"up", window::vk_up},         {"down", window::vk_down},    {"shift", window::vk_shift},
      {"ctrl", window::vk_control},  {"alt", window::vk_menu},     {"pause", window::vk_pause},
  };
  for (const Named& n : names)
    if (name == n.name) return n.vk;
  int vk = 0;
  // A number must start with a digit and lie in 1..vk_last; an empty name reaches here and gives
  // 0.
  if (std::isdigit(static_cast<unsigned char>(name[0])) && to_int(name, &vk) && vk > 0 &&
      vk <= window::vk_last)
    return vk;
  return 0;
}

bool parse(const std::string& text, std::vector<Event>* events, std::string* error) {
  std::vector<Event> out;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  std::uint32_t previous = 0;
  while (std::getline(in, line)) {
    ++number;
    // Lines ending in CR LF lose the CR, so scripts written either way parse alike.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    Event e;
    e.line = number;
    std::string why;
    if (!parse_line(line.substr(first), &e, &why)) {
      if (error) *error = "line " + std::to_string(number) + ": " + why;
      return false;
    }
    // Equal times are allowed; events due together are sent in file order in the same pass.
    if (e.at_ms < previous) {
      if (error) *error = "line " + std::to_string(number) + ": the time goes back";
      return false;
    }
    previous = e.at_ms;
    out.push_back(std::move(e));
  }
  *events = std::move(out);
  return true;
}

void send_due_events() {
  if (!is_main_thread()) return;
  Runner& r = runner();
  if (!r.loaded) load(r);
  if (r.next >= r.events.size()) return;
  const std::uint32_t tick = time::tick_count();
  // While held, the clock stands still but last_tick still moves, so time spent held is not
  // counted once released.
  if (!r.held) r.now += std::min<std::uint32_t>(tick - r.last_tick, max_pause_ms);
  r.last_tick = tick;
  if (r.held) return;
  const window::Handle w = window::pointer_frame_window();
  // Without a window the clock still runs, so every event that came due meanwhile is sent in one
  // pass once a window appears.
  if (w == nullptr) return;
  while (r.next < r.events.size() && r.events[r.next].at_ms <= r.now) {
    // The next event may end the run: take it off first.
    const Event e = r.events[r.next++];
    send(e, w);
  }
}

void hold(bool held) { runner().held = held; }

int failed_screenshots() { return runner().failed_screenshots; }

} // namespace platform::input_script

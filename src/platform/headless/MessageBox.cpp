// Headless message boxes: nobody can press a button, so each box is logged and
// answered from a script, or with its first button.
#include "platform/headless/message_box_script.h"
#include "platform/environment.h"
#include "platform/headless/services.h"
#include "platform/message_box_text.h"
#include "platform/window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <sstream>
#include <string>

namespace platform::headless {

namespace {

// Shared by every box and guarded by mutex. The hook is copied out and called without the lock.
struct State {
  std::mutex mutex;
  // Set on first use so the environment script is read at most once, and never after a test has
  // scripted answers.
  bool script_read = false;
  std::deque<int> answers;
  std::vector<MessageBoxRecord> log;
  std::function<void(const MessageBoxRecord&)> hook;
};

State& state() {
  static State s;
  return s;
}

void read_environment_script(State& s) {
  if (s.script_read) return;
  s.script_read = true;
  // Comma-separated button names. Each is turned into a button id by button_from_text and answers
  // one box in turn.
  const char* env = environment::value(environment::Variable::message_boxes);
  if (!env) return;
  std::istringstream in(env);
  std::string item;
  while (std::getline(in, item, ',')) s.answers.push_back(window::button_from_text(item));
}

std::string button_list(const std::vector<std::string>& labels) {
  std::string out;
  for (const std::string& label : labels) {
    if (!out.empty()) out += ", ";
    out += label;
  }
  return out;
}

// The window the box belongs to, by its title, as a reader of the output
// tells it.
std::string owner_text(window::Handle owner) {
  if (owner == nullptr) return "no window";
  if (!window::is_window(owner)) return "a window that is gone";
  return "\"" + window::window_text(owner) + "\"";
}

// Expects id to be in record.buttons, with labels holding an entry at the same index.
const std::string& label_of(const MessageBoxRecord& record, int id) {
  const auto at = std::find(record.buttons.begin(), record.buttons.end(), id);
  return record.labels[std::size_t(at - record.buttons.begin())];
}

} // namespace

int message_box(window::Handle owner, const char* text, const char* caption, unsigned type,
                const std::vector<std::string>& labels) {
  State& s = state();
  MessageBoxRecord record;
  std::function<void(const MessageBoxRecord&)> hook;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    // Copied under the lock so the call below runs without it.
    hook = s.hook;
  }
  record.owner = owner;
  const std::string over = owner_text(owner);
  record.caption = caption ? caption : "";
  record.text = text ? text : "";
  record.shown = window::wrap_message_text(record.text);
  record.type = type;
  record.buttons = window::message_box_buttons(type);
  record.labels = labels;
  // Outside the lock: the hook may show boxes of its own.
  if (hook) hook(record);

  std::lock_guard<std::mutex> lock(s.mutex);
  read_environment_script(s);
  // The first button is the default. A scripted answer is used up even when this box lacks that
  // button, and then the default stands: Yes scripted for an OK-only box returns OK and consumes
  // Yes.
  record.answer = record.buttons.front();
  if (!s.answers.empty()) {
    const int scripted = s.answers.front();
    s.answers.pop_front();
    if (std::find(record.buttons.begin(), record.buttons.end(), scripted) != record.buttons.end())
      record.answer = scripted;
  }

  // The log shows the caption, every label, the chosen label, the owner and the wrapped text.
  std::fprintf(stderr, "[message box] \"%s\" [%s] -> %s (over %s)\n%s\n", record.caption.c_str(),
               button_list(record.labels).c_str(), label_of(record, record.answer).c_str(),
               over.c_str(), record.shown.c_str());
  s.log.push_back(record);
  return record.answer;
}

void script_message_box_answers(const std::vector<int>& answers) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Marking the script read means the environment's list is never loaded after a test scripts
  // answers.
  s.script_read = true;
  s.answers.assign(answers.begin(), answers.end());
}

std::vector<MessageBoxRecord> message_box_log() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  // A copy, so callers can read it while boxes go on being logged.
  return s.log;
}

void set_message_box_hook(std::function<void(const MessageBoxRecord&)> hook) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.hook = std::move(hook);
}

void clear_message_box_log() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Only the log is cleared; leftover answers and the hook stay.
  s.log.clear();
}

} // namespace platform::headless

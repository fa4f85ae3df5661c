// Headless prompts: answered from a script, cancelled without one.
#include "platform/headless/prompt_script.h"
#include "platform/headless/services.h"

#include <deque>
#include <mutex>

namespace platform::headless {

namespace {

struct State {
  std::mutex mutex;
  // Taken from the front, one per prompt of either kind. While it is empty, every prompt is
  // cancelled.
  std::deque<PromptAnswer> answers;
  std::vector<PromptRecord> log;
};

State& state() {
  static State s;
  return s;
}

PromptAnswer next_answer(State& s) {
  if (s.answers.empty()) return PromptAnswer::cancel();
  PromptAnswer a = s.answers.front();
  s.answers.pop_front();
  return a;
}

} // namespace

int choose_item(const std::string& caption, const std::vector<std::string>& items) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Logged before the answer is taken, so cancelled prompts are recorded too.
  s.log.push_back(PromptRecord{caption, items, {}});
  const PromptAnswer a = next_answer(s);
  // A confirmed answer's item is returned as scripted; -1 means cancelled.
  return a.confirmed ? a.item : -1;
}

bool edit_text(const std::string& caption, std::string& text, std::size_t) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  // The log keeps the text as offered, before an answer replaces it. The size argument is ignored.
  s.log.push_back(PromptRecord{caption, {}, text});
  const PromptAnswer a = next_answer(s);
  // On cancel, text keeps its value.
  if (!a.confirmed) return false;
  text = a.text;
  return true;
}

void script_prompt_answers(const std::vector<PromptAnswer>& answers) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Replaces any leftover answers; the log is kept.
  s.answers.assign(answers.begin(), answers.end());
}

std::vector<PromptRecord> prompt_log() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.log;
}

void clear_prompt_log() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.log.clear();
}

} // namespace platform::headless

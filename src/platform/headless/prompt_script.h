#pragma once
// Test control: the answers of the debugging prompts, and what they showed.
// Without a scripted answer a prompt is cancelled.
#include <string>
#include <vector>

namespace platform::headless {

struct PromptAnswer {
  bool confirmed = false;
  // For a list: the chosen index. For a text: the edited text.
  int item = -1;
  std::string text;

  static PromptAnswer cancel() { return {}; }
  static PromptAnswer choose(int index) { return {true, index, {}}; }
  static PromptAnswer enter(const std::string& text) { return {true, -1, text}; }
};
void script_prompt_answers(const std::vector<PromptAnswer>& answers);

struct PromptRecord {
  std::string caption;
  // The list's items, or the text shown for editing.
  std::vector<std::string> items;
  std::string text;
};
std::vector<PromptRecord> prompt_log();
void clear_prompt_log();

} // namespace platform::headless

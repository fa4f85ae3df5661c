#include "platform/message_box_text.h"

namespace platform::window {

namespace {

// Where a word too long for a line is cut: after the last slash that leaves
// a piece of at most columns, else at columns.
std::size_t cut_of(const std::string& word, std::size_t columns) {
  for (std::size_t i = columns; i > 1; --i) {
    const char c = word[i - 1];
    if (c == '/' || c == '\\') return i;
  }
  return columns;
}

void wrap_line(const std::string& line, std::size_t columns, std::string& out) {
  std::string current;
  bool first_word = true;
  std::size_t start = 0;
  while (start <= line.size()) {
    std::size_t end = line.find(' ', start);
    if (end == std::string::npos) end = line.size();
    std::string word = line.substr(start, end - start);
    start = end + 1;
    if (first_word) {
      first_word = false;
    } else if (current.size() + 1 + word.size() <= columns) {
      current += ' ';
      current += word;
      continue;
    } else {
      while (!current.empty() && current.back() == ' ') current.pop_back();
      out += current;
      out += '\n';
      current.clear();
      if (word.empty()) { // a second blank: taken by the break too
        first_word = true;
        continue;
      }
    }
    while (word.size() > columns) {
      const std::size_t cut = cut_of(word, columns);
      out += word.substr(0, cut);
      out += '\n';
      word.erase(0, cut);
    }
    current = word;
  }
  out += current;
}

} // namespace

std::string wrap_message_text(const std::string& text, std::size_t columns) {
  if (columns == 0) return text;
  std::string out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // A line ending "\r\n" keeps its carriage return where it was.
    const bool cr = !line.empty() && line.back() == '\r';
    if (cr) line.pop_back();
    wrap_line(line, columns, out);
    if (cr) out += '\r';
    if (end == std::string::npos) break;
    out += '\n';
    start = end + 1;
  }
  return out;
}

} // namespace platform::window

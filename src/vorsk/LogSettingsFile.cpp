// The thresholds file beside the executable: per channel and category, which
// message levels pass. Read once, at the first log entry of the process.
#include <cctype>
#include <climits>
#include <cstdint>
#include <istream>
#include <string>
#include <unordered_map>

#include "vorsk/Exception.h"
#include "vorsk/File.h"
#include "vorsk/FileBuf.h"
#include "vorsk/FileSystem.h"
#include "vorsk/Log.h"
#include "vorsk/LogSettingsFile.h"

namespace vorsk {

namespace {

enum class Token {
  end,
  directive,
  comment,
  section,
  key_error,
  key_warning,
  key_info,
  value,
  empty
};

// "-*": nothing passes.
constexpr int none_passes = -2147483647;
constexpr int all_pass = 2147483647;
// Names and numbers longer than this are cut: a damaged file must not make
// us hold all of it.
constexpr std::size_t max_text = 1024;

struct KeyLetter {
  int letter;
  Token token;
};
const KeyLetter key_letters[] = {
    {'e', Token::key_error}, {'w', Token::key_warning}, {'i', Token::key_info}};

bool is_space(int c) { return c != EOF && std::isspace(c); }
bool is_letter(int c) { return c != EOF && std::isalpha(c); }
bool is_digit(int c) { return c >= '0' && c <= '9'; }

class Tokenizer {
public:
  explicit Tokenizer(std::istream& in) : in_(in) {}

  // The next token and its text; ran_into_end() tells whether reading it
  // met the end of the file.
  Token next(std::string& text) {
    hit_end_ = false;
    text.clear();
    skip_space();
    const int c = get();
    if (c == EOF) return Token::end;
    switch (c) {
      case '#':
        while (is_letter(peek())) get();
        skip_space();
        rest_of_line(text);
        return Token::directive;
      case ';':
        rest_of_line(text);
        return Token::comment;
      case '/':
        if (get() == '/') {
          rest_of_line(text);
          return Token::comment;
        }
        return Token::empty;
      case '[':
        section_name(text);
        return Token::section;
      case '*':
        text = "+*";
        return Token::value;
      case '+':
      case '-':
        skip_space();
        if (peek() == EOF) return Token::empty;
        if (peek() == '=') throw_not_implemented();
        number(char(c), false, text);
        return Token::value;
      case '=':
        number(0, true, text);
        return Token::value;
      default:
        break;
    }
    // Keys count by their first letter only: "everything" is the error key.
    for (const KeyLetter& k : key_letters) {
      if (c == k.letter) {
        while (is_letter(peek())) get();
        return k.token;
      }
    }
    return Token::empty;
  }

  bool ran_into_end() const { return hit_end_; }
  // Comment and directive lines may end with the file.
  void forgive_end() { hit_end_ = false; }

private:
  int peek() {
    const int c = in_.peek();
    if (c == EOF) hit_end_ = true;
    return c;
  }
  int get() {
    const int c = in_.get();
    if (c == EOF) hit_end_ = true;
    return c;
  }
  void skip_space() {
    while (is_space(peek())) get();
  }
  void append(std::string& text, int c) {
    if (text.size() < max_text) text += char(c);
  }
  void rest_of_line(std::string& text) {
    for (int c = get(); c != EOF && c != '\n'; c = get()) append(text, c);
    forgive_end();
  }

  // After a backslash: the control characters of C, or the character itself.
  int escaped() {
    static const char from[] = "abfnrtv";
    static const char to[] = "\a\b\f\n\r\t\v";
    const int c = get();
    for (int i = 0; from[i]; ++i) {
      if (c == from[i]) return to[i];
    }
    return c;
  }

  void section_name(std::string& text) {
    skip_space();
    int c = get();
    if (c == '"' || c == '\'') {
      const int quote = c;
      for (c = get(); c != EOF && c != quote && c != ']'; c = get())
        append(text, c == '\\' ? escaped() : c);
      skip_space();
      get(); // the closing bracket
      return;
    }
    // The first character belongs to the name whatever it is.
    if (c == EOF) return;
    append(text, c == '\\' ? escaped() : c);
    for (c = get(); c != EOF && c != ']'; c = get()) append(text, c == '\\' ? escaped() : c);
  }

  // A number after a sign, or after "=" (which may bring its own sign).
  void number(char sign, bool after_equals, std::string& text) {
    skip_space();
    if (after_equals && (peek() == '+' || peek() == '-')) sign = char(get());
    skip_space();
    if (sign) text += sign;
    if (peek() == '*') {
      get();
      text = sign == '-' ? "-*" : "+*";
    } else if (is_digit(peek())) {
      while (is_digit(peek())) append(text, get());
    } else {
      text += '*';
    }
  }

  std::istream& in_;
  bool hit_end_ = false;
};

// "+*" all, "-*" none, else the leading sign and digits (saturated).
int value_of(const std::string& text) {
  if (text.size() == 2 && text[1] == '*') return text[0] == '-' ? none_passes : all_pass;
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::int64_t v = 0;
  for (; i < text.size() && is_digit(text[i]); ++i) {
    v = v * 10 + (text[i] - '0');
    if (v > std::int64_t(INT_MAX) + 1) v = std::int64_t(INT_MAX) + 1;
  }
  if (negative) v = -v;
  if (v > INT_MAX) v = INT_MAX;
  return int(v);
}

void apply(LogSettings& record, int category, int v) {
  int& t = record.thresholds[category];
  std::int64_t changed = t;
  if (v == none_passes)
    changed = t < -1 ? t : -1;
  else if (v > 0)
    changed = t > v ? t : v;
  else if (v == 0)
    changed = 0;
  else
    changed = t < -std::int64_t(v) - 1 ? t : -std::int64_t(v) - 1;
  if (changed != t) {
    t = int(changed);
    record.inherits = 0;
  }
}

int category_of(Token key) {
  switch (key) {
    case Token::key_error:
      return log_error;
    case Token::key_warning:
      return log_warning;
    case Token::key_info:
      return log_info;
    default:
      return -1;
  }
}

void parse(std::istream& in) {
  Tokenizer tokens(in);
  std::string section;
  Token previous = Token::end;
  std::string text;
  for (;;) {
    const Token token = tokens.next(text);
    if (tokens.ran_into_end() || token == Token::end) return;
    if (token == Token::comment) continue;

    if (token == Token::section) {
      section = text;
      log_settings(section); // makes the channel's record as a copy of "*"
    } else if (token == Token::value) {
      LogSettings& record = log_settings(section);
      const int v = value_of(text);
      const int category = category_of(previous);
      if (category >= 0) {
        apply(record, category, v);
      } else {
        for (int c = log_error; c <= log_info; ++c) apply(record, c, v);
      }
      if (section == "*") {
        for (auto& [name, channel] : log_settings_registry()) {
          channel = record;
          channel.inherits = 1;
        }
      }
    }
    previous = token;
  }
}

struct Snapshot {
  LogSettings global;
  LogSettings defaults;
  std::unordered_map<std::string, LogSettings> registry;
};

Snapshot take_snapshot() {
  return Snapshot{log_settings("!"), log_settings("*"), log_settings_registry()};
}

// Channels hold their records by address, so records are restored in place.
void restore(const Snapshot& s) {
  // The global record's suspension belongs to the caller.
  const int suspend = log_settings("!").suspend;
  log_settings("!") = s.global;
  log_settings("!").suspend = suspend;
  log_settings("*") = s.defaults;
  for (auto& [name, record] : log_settings_registry()) {
    auto it = s.registry.find(name);
    record = it != s.registry.end() ? it->second : s.defaults;
    if (it == s.registry.end()) record.inherits = 1;
  }
}

} // namespace

void load_log_settings_from(const char* name) {
  std::string failure;
  ++log_settings("!").suspend; // nothing passes while the file is read
  {
    const Snapshot before = take_snapshot();
    try {
      File file;
      if (open_with_fallbacks(file, name, mode_in)) {
        io::BasicFileBuf buffer(&file, name);
        std::istream in(&buffer);
        parse(in);
      }
    } catch (const std::exception& e) {
      // A broken file leaves every threshold as it was.
      restore(before);
      failure = e.what();
    } catch (...) {
      restore(before);
      failure = "unknown failure";
    }
  }
  --log_settings("!").suspend;
  if (!failure.empty()) {
    channels::warning().entry() << "Log settings file '" << name << "' ignored: " << failure
                                << std::endl;
  }
}

void load_log_settings() { load_log_settings_from(module_file_path(".log.ini").c_str()); }

} // namespace vorsk

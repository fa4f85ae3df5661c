/*
 * Reads and writes the text of one configuration attribute. Each read overload checks that the
 * whole text is a value of the asked type, using from_chars so the process's locale plays no part,
 * and writes out only on success. The conversion operators call those reads and pass a refusal to
 * throw_domain_error through fail. The assignments store text that the reads accept back, with
 * to_text giving the number forms.
 */
#include "vorsk/app/ConfigAttribute.h"

#include "vorsk/Failure.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace vorsk::app {

namespace {

constexpr const char* kSource = "vorsk/app/ConfigAttribute";

[[noreturn]] void fail(int line, const char* function, const char* text) {
  throw_domain_error(FailureLocation{kSource, line, function}, text);
}

// The whole text must be the number: no blanks, no trailing characters.
template <class T>
bool parse_whole(const char* first, const char* last, T& out) {
  if (first == last) return false;
  auto result = std::from_chars(first, last, out);
  // The ptr check refuses text with anything after the number: "12x" or "12 " would otherwise read
  // as 12.
  return result.ec == std::errc() && result.ptr == last;
}

// from_chars refuses a leading '+', which decimal text may carry.
const char* skip_plus(const std::string& text) {
  const char* p = text.data();
  // Only one '+' is dropped, and only before a non-sign: "+5" reads as 5, while "++5", "+-5" and a
  // lone "+" keep the '+' and are refused.
  if (text.size() > 1 && p[0] == '+' && p[1] != '-' && p[1] != '+') ++p;
  return p;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

} // namespace

bool ConfigAttribute::read(bool& out) const {
  // Only these four exact spellings are accepted; "True" or "yes" fail.
  if (text_ == "true" || text_ == "1") {
    out = true;
  } else if (text_ == "false" || text_ == "0") {
    out = false;
  } else {
    return false;
  }
  return true;
}

bool ConfigAttribute::read(int& out) const {
  int value = 0;
  // A '-' reaches from_chars, which takes it for int: "+42" reads 42, "-7" reads -7, "4 2" fails.
  if (!parse_whole(skip_plus(text_), text_.data() + text_.size(), value)) return false;
  out = value;
  return true;
}

bool ConfigAttribute::read(unsigned int& out) const {
  // A sign other than '+' is refused: "-5" must not wrap to a huge count.
  const char* first = skip_plus(text_);
  const char* last = text_.data() + text_.size();
  unsigned int value = 0;
  // Emptiness is tested before *first is read, and the digit test refuses anything starting with a
  // sign or a blank.
  if (first == last || !is_digit(*first) || !parse_whole(first, last, value)) return false;
  out = value;
  return true;
}

bool ConfigAttribute::read(float& out) const {
  const char* first = skip_plus(text_);
  const char* last = text_.data() + text_.size();
  // A digit or a point must start the number after its sign; this keeps out
  // "inf" and "nan", which no tunable needs.
  const char* body = (first != last && *first == '-') ? first + 1 : first;
  float value = 0;
  if (body == last || !(is_digit(*body) || *body == '.') || !parse_whole(first, last, value) ||
      !std::isfinite(value))
    return false;
  out = value;
  return true;
}

bool ConfigAttribute::read(std::string& out) const {
  // Any text, even empty, is a valid string reading.
  out = text_;
  return true;
}

ConfigAttribute::operator bool() const {
  bool value = false;
  if (!read(value))
    fail(__LINE__, "vorsk::app::ConfigAttribute::operator bool", "Cannot convert value to bool");
  return value;
}

ConfigAttribute::operator int() const {
  int value = 0;
  if (!read(value))
    fail(__LINE__, "vorsk::app::ConfigAttribute::operator int", "Cannot convert value to Int");
  return value;
}

ConfigAttribute::operator unsigned int() const {
  unsigned int value = 0;
  if (!read(value))
    fail(__LINE__, "vorsk::app::ConfigAttribute::operator unsigned int",
         "Cannot convert value to UInt");
  return value;
}

ConfigAttribute::operator float() const {
  float value = 0;
  if (!read(value))
    fail(__LINE__, "vorsk::app::ConfigAttribute::operator float", "Cannot convert value to float");
  return value;
}

std::string ConfigAttribute::to_text(int value) { return std::to_string(value); }

std::string ConfigAttribute::to_text(unsigned int value) { return std::to_string(value); }

std::string ConfigAttribute::to_text(float value) {
  // printf's "%.7g", but independent of the process's locale.
  char buffer[64];
  // Seven significant digits in general form: 0.1f gives "0.1", 12345678.0f gives "1.234568e+07".
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 7);
  if (result.ec != std::errc())
    fail(__LINE__, "vorsk::app::ConfigAttribute::operator=", "Cannot convert value to string");
  return std::string(buffer, result.ptr);
}

ConfigAttribute& ConfigAttribute::operator=(bool value) {
  // These forms read back through read(bool).
  text_ = value ? "true" : "false";
  return *this;
}

ConfigAttribute& ConfigAttribute::operator=(int value) {
  text_ = to_text(value);
  return *this;
}

ConfigAttribute& ConfigAttribute::operator=(unsigned int value) {
  text_ = to_text(value);
  return *this;
}

ConfigAttribute& ConfigAttribute::operator=(float value) {
  text_ = to_text(value);
  return *this;
}

ConfigAttribute& ConfigAttribute::operator=(const std::string& value) {
  text_ = value;
  return *this;
}

ConfigAttribute& ConfigAttribute::operator=(const char* value) {
  // A null pointer stores empty text.
  text_ = value ? value : "";
  return *this;
}

} // namespace vorsk::app

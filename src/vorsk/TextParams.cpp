/*
 * Holds placeholder texts keyed by interned placeholder and substitutes them into strings. Each
 * setter overwrites any earlier value for the same placeholder; the number setters format in the
 * classic locale. apply walks the map in key order and rewrites the text in place.
 */
#include "vorsk/TextParams.h"

#include <locale>
#include <sstream>

namespace vorsk {

namespace {
template <class N>
std::string decimal(N value) {
  std::ostringstream out;
  // The classic locale keeps the output free of grouping marks, so 12345 becomes "12345" rather
  // than "12,345".
  out.imbue(std::locale::classic());
  out << value;
  return out.str();
}
} // namespace

void TextParams::set(const char* placeholder, const char* value) {
  values_[InternedName(placeholder)] = value ? value : "";
}

void TextParams::set_int(const char* placeholder, int value) {
  values_[InternedName(placeholder)] = decimal(value);
}

void TextParams::set_unsigned(const char* placeholder, unsigned int value) {
  values_[InternedName(placeholder)] = decimal(value);
}

void TextParams::apply(std::string& text) const {
  for (const auto& [key, value] : values_) {
    const std::size_t length = key.size();
    // An empty placeholder matches everywhere and would never let the search end.
    if (length == 0) continue;
    for (std::size_t pos = text.find(key.c_str(), 0, length); pos != std::string::npos;
         pos = text.find(key.c_str(), pos, length)) {
      text.replace(pos, length, value);
      // Searching resumes after the inserted text: with key "%n%" and value "%n%!", the search
      // restarts four characters on, so the loop ends.
      pos += value.size();
    }
  }
}

} // namespace vorsk

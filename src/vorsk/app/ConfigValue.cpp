/*
 * Supplies the string rule that accepts only a non-empty run of ASCII letters, digits, underscores
 * and hyphens.
 */
#include "vorsk/app/ConfigValue.h"

#include <algorithm>

namespace vorsk::app {

ConfigRule<std::string> config_plain_name() {
  return [](const std::string& value) {
    // The empty check must come first, since all_of holds for an empty range.
    const bool plain = !value.empty() && std::all_of(value.begin(), value.end(), [](char c) {
      return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
             c == '_' || c == '-';
    });
    return plain ? std::string() : std::string("is not a plain name (letters, digits, _ and -)");
  };
}

} // namespace vorsk::app

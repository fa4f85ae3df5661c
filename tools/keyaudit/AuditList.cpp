/*
 * Turns the audit list text into Items. Each line is split into whitespace fields, and count lines
 * change the level and sublevel counts used by the entries after them. Each entry's key is
 * expanded by its brace patterns into one Item per resulting key, all sharing the entry's kind,
 * need and line number. A malformed line throws std::runtime_error carrying its line number, and
 * kind_name maps a Kind back to the word the list uses for it.
 */
#include "AuditList.h"

#include <algorithm>
#include <iterator>
#include <sstream>

#include "logic/Medals.h"

namespace keyaudit {

const char* kind_name(Kind kind) {
  switch (kind) {
  case Kind::SkinAttr: return "skin-attr";
  case Kind::Text: return "text";
  case Kind::Image: return "image";
  case Kind::Font: return "font";
  case Kind::Sound: return "sound";
  case Kind::File: return "file";
  case Kind::Playlist: return "playlist";
  }
  return "?";
}

namespace {

// Values for {level} and {sublevel}; a "levels" or "sublevels" line changes them only for entries
// below it, since parse_list reads top to bottom.
struct Counts {
  int levels = 3;
  int sublevels = 3;
};

// Expands the first pattern of the key, then the rest recursively.
void expand(const std::string& key, const Counts& counts, std::vector<std::string>& out) {
  const std::size_t open = key.find('{');
  if (open == std::string::npos) {
    out.push_back(key);
    return;
  }
  const std::size_t close = key.find('}', open);
  if (close == std::string::npos) throw std::runtime_error("unclosed pattern in " + key);
  const std::string name = key.substr(open + 1, close - open - 1);
  std::vector<std::string> values;
  if (name == "medal") {
    for (int kind = 0; kind < vorsk::zv::logic::medal_kind_count; ++kind)
      values.push_back(vorsk::zv::logic::medal_name(kind));
  } else if (name == "grade") {
    values = {"0", "1", "2"};
  } else if (name == "level" || name == "sublevel") {
    for (int n = 1; n <= (name == "level" ? counts.levels : counts.sublevels); ++n) values.push_back(std::to_string(n));
  } else {
    throw std::runtime_error("unknown pattern {" + name + "}");
  }
  // Each value makes a new key, expanded again for its remaining patterns, so keys multiply:
  // "a/{grade}/{level}" with 3 levels gives 3 × 3 = 9 keys, a/0/1, a/0/2, a/0/3, a/1/1 and so on.
  for (const std::string& v : values) expand(key.substr(0, open) + v + key.substr(close + 1), counts, out);
}

} // namespace

std::vector<Item> parse_list(const std::string& text) {
  static const struct {
    const char* name;
    Kind kind;
  } kKinds[] = {{"skin-attr", Kind::SkinAttr}, {"text", Kind::Text}, {"image", Kind::Image},
                {"font", Kind::Font},          {"sound", Kind::Sound}, {"file", Kind::File},
                {"playlist", Kind::Playlist}};
  std::vector<Item> items;
  Counts counts;
  std::istringstream in(text);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    std::istringstream fields(line);
    std::string kind, key, need, extra;
    // Blank lines and lines whose first field starts with '#' are skipped; a '#' later in a line
    // is not a comment and counts as an extra field.
    if (!(fields >> kind) || kind[0] == '#') continue;
    auto fail = [&](const std::string& why) {
      throw std::runtime_error("audit list line " + std::to_string(number) + ": " + why);
    };
    if (kind == "levels" || kind == "sublevels") {
      int n = -1;
      // A count of 0 is accepted and makes its pattern expand to no key, so an entry using it adds
      // no items.
      if (!(fields >> n) || n < 0 || (fields >> extra)) fail("expected a count");
      (kind == "levels" ? counts.levels : counts.sublevels) = n;
      continue;
    }
    // A successful read into extra means a fourth field exists, which is refused.
    if (!(fields >> key >> need) || (fields >> extra)) fail("expected <kind> <key> <R|O>");
    if (need != "R" && need != "O") fail("the last field is R or O, not " + need);
    const auto* found = std::find_if(std::begin(kKinds), std::end(kKinds), [&](const auto& k) { return kind == k.name; });
    if (found == std::end(kKinds)) fail("unknown kind " + kind);
    std::vector<std::string> keys;
    try {
      expand(key, counts, keys);
    } catch (const std::exception& e) {
      // Pattern errors from expand are rethrown with the list line number in front.
      fail(e.what());
    }
    for (const std::string& k : keys) items.push_back(Item{found->kind, k, need == "R", number});
  }
  return items;
}

} // namespace keyaudit

#pragma once
// The audit list: one item per line, "<kind> <key> <R|O>". Kinds: skin-attr
// ("menu/main/play/@position"), text ("menu/window_name",
// "menu/game-break/@title"), image and font (resource ids), sound (a path
// under the data folder, extension optional), file (a path from the game
// folder), playlist (a path from the game folder; its tracks are checked
// too). Keys may hold patterns, each expanded in place:
//   {medal}  the 24 medal names      {grade}     0, 1, 2
//   {level}  1 … levels              {sublevel}  1 … sublevels
// "levels N" and "sublevels N" lines set those counts (3 each by default);
// '#' starts a comment line.
#include <stdexcept>
#include <string>
#include <vector>

namespace keyaudit {

enum class Kind { SkinAttr, Text, Image, Font, Sound, File, Playlist };

struct Item {
  Kind kind;
  std::string key;
  bool required;
  int line; // in the list, for messages
};

const char* kind_name(Kind kind);

// Throws std::runtime_error naming the line of a malformed entry.
std::vector<Item> parse_list(const std::string& text);

} // namespace keyaudit

/*
 * Keeps one process-wide data folder and rewrites paths into a canonical form: set_data_path
 * stores and normalises, data_path returns the stored folder, and data_path_join appends a name to
 * it directly.
 */
#include "gui/DataPath.h"

#include <algorithm>

#include "vorsk/PathText.h"

namespace vorsk::zv::gui {

namespace {

// A function-local static, constructed on its first call; it stays empty until set_data_path runs,
// so a join before that yields the bare name.
std::string& data_folder() {
  static std::string folder;
  return folder;
}

// The "/.." at pos follows a component that is itself "." or "..", or it is
// the start of a longer name such as "/..x": it is no parent reference.
bool keeps_parent_reference(const std::string& s, std::size_t pos) {
  const bool after_dot = pos == 1 && s[0] == '.';
  const bool after_dots = pos == 2 && s[0] == '.' && s[1] == '.';
  const bool after_parent = pos >= 3 && s.compare(pos - 3, 3, "/..") == 0;
  const std::size_t end = pos + 3;
  const bool whole = end == s.size() || s[end] == '/';
  return after_dot || after_dots || after_parent || !whole;
}

} // namespace

std::string data_path_normalize(const std::string& path) {
  if (path.empty()) return path;
  std::string s;
  if (path[0] == '.') {
    FixedPath current;
    current.assign_current_directory();
    s = current.str() + "/";
  }
  s += path;
  s = to_lower(s);
  std::replace(s.begin(), s.end(), '\\', '/');
  if (s.back() != '/') s += '/';

  // A drive prefix such as "c:" is kept out of the folding, so no parent reference can erase it.
  const std::size_t root = s.size() > 2 && s[0] != '/' && s[1] == ':' ? 2 : 0;
  std::size_t from = 0;
  for (;;) {
    const std::size_t pos = s.find("/..", from);
    if (pos == std::string::npos) break;
    if (keeps_parent_reference(s, pos)) {
      from = pos + 1;
      continue;
    }
    std::size_t start = root;
    if (pos > root) {
      const std::size_t slash = s.rfind('/', pos - 1);
      start = slash == std::string::npos || slash < root ? root : slash + 1;
    }
    // Up to and including the slash after "..".
    const std::size_t end = std::min(pos + 4, s.size());
    // E.g. "c:/games/data/../skin/": pos is 13, start is 9, and the erase leaves "c:/games/skin/";
    // the search resumes at the slash before start.
    s.erase(start, end - start);
    from = start > 0 ? start - 1 : 0;
  }
  // "a/.." becomes "a/../", the fold erases all of it, and the empty result turns into "./".
  if (s.empty()) s = "./";
  return s;
}

void set_data_path(const std::string& path) {
  // Skipped when given data_path() itself, which is then normalised in place.
  if (&path != &data_folder()) data_folder() = path;
  data_folder() = data_path_normalize(data_folder());
}

const std::string& data_path() { return data_folder(); }

std::string data_path_join(const std::string& name) { return data_folder() + name; }

} // namespace vorsk::zv::gui

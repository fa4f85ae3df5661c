/*
 * Keeps path text in a 260-character buffer and reshapes path strings: splitting, joining, lower
 * case and folding "..". The FixedPath append overloads do all writing: assign clears and then
 * appends, and each write cuts at capacity and restores the closing zero. The assign_* helpers
 * copy a platform text and leave the buffer empty when it would not fit. normalize_path turns
 * backslashes into '/', folds "name/.." steps, then trims trailing and doubled separators.
 */
#include "vorsk/PathText.h"

#include "platform/process.h"

#include <algorithm>
#include <cstring>

namespace vorsk {

// ---- FixedPath ----------------------------------------------------------------

FixedPath& FixedPath::assign(const char* text) {
  size_ = 0;
  text_[0] = 0;
  return append(text);
}

FixedPath& FixedPath::assign(const char* first, const char* last) {
  size_ = 0;
  text_[0] = 0;
  return append(first, last);
}

FixedPath& FixedPath::append(const char* text) {
  return text ? append(text, text + std::strlen(text)) : *this;
}

FixedPath& FixedPath::append(const char* first, const char* last) {
  // Text past the capacity is dropped without notice: with 250 characters held, appending 20 keeps
  // only the first 10.
  std::size_t n = std::min<std::size_t>(std::size_t(last - first), capacity - size_);
  std::memcpy(text_ + size_, first, n);
  size_ += n;
  text_[size_] = 0;
  return *this;
}

FixedPath& FixedPath::append(std::size_t count, char c) {
  std::size_t n = std::min(count, capacity - size_);
  std::memset(text_ + size_, c, n);
  size_ += n;
  text_[size_] = 0;
  return *this;
}

FixedPath& FixedPath::erase(std::size_t pos, std::size_t count) {
  // A position at or past the end erases nothing, and a count that runs past the end, npos
  // included, is cut to what remains.
  if (pos >= size_) return *this;
  std::size_t n = std::min(count, size_ - pos);
  std::memmove(text_ + pos, text_ + pos + n, size_ - pos - n);
  size_ -= n;
  text_[size_] = 0;
  return *this;
}

std::size_t FixedPath::find_last_of(const char* set) const {
  for (std::size_t i = size_; i-- > 0;)
    if (std::strchr(set, text_[i])) return i;
  return std::string::npos;
}

std::size_t FixedPath::assign_module_file_name() {
  std::string exe = platform::process::executable_path();
  // A path too long for the buffer is cleared rather than cut, so the caller gets 0 instead of a
  // truncated path.
  if (exe.size() > capacity) exe.clear();
  assign(exe.c_str());
  return size_;
}

std::size_t FixedPath::assign_current_directory() {
  std::string cwd = platform::process::current_directory();
  if (cwd.size() > capacity) cwd.clear();
  assign(cwd.c_str());
  return size_;
}

std::size_t FixedPath::assign_temp_path() {
  std::string tmp = platform::process::temp_directory();
  if (tmp.size() > capacity) tmp.clear();
  assign(tmp.c_str());
  return size_;
}

// ---- path texts ---------------------------------------------------------------

PathPieces split_path(const std::string& path) {
  PathPieces p;
  std::size_t sep = path.find_last_of("\\/");
  std::size_t name_start = 0;
  if (sep != std::string::npos) {
    p.has_directory = true;
    p.directory = path.substr(0, sep);
    name_start = sep + 1;
  }
  std::size_t dot = path.find_last_of('.');
  // A dot before the name start belongs to the directory: "dir.v/file" has base "file" and no
  // extension, and "dir/name.tar.gz" has base "name.tar" and extension ".gz".
  if (dot != std::string::npos && dot >= name_start) {
    p.base = path.substr(name_start, dot - name_start);
    p.has_extension = true;
    p.extension = path.substr(dot);
  } else {
    p.base = path.substr(name_start);
  }
  return p;
}

namespace {
bool ends_in_separator(const std::string& s) {
  return !s.empty() && (s.back() == '/' || s.back() == '\\');
}

std::string with_separator(const std::string& directory) {
  return (directory.empty() || ends_in_separator(directory)) ? directory : directory + "/";
}
} // namespace

std::string join_path(const std::string& directory, const std::string& name,
                      const std::string& extension) {
  return with_separator(directory) + name + extension;
}

std::string to_lower(const std::string& text, const std::locale& locale) {
  std::string out = text;
  for (char& c : out) c = std::tolower(c, locale);
  return out;
}

std::string to_lower(const std::string& text) { return to_lower(text, std::locale::classic()); }

void normalize_path(std::string& text) {
  std::replace(text.begin(), text.end(), '\\', '/');
  std::size_t prefix = 0;
  // A drive letter such as "C:" is kept out of the folding, so "C:/a/.." folds to "C:/".
  if (text.size() >= 3 && text[0] != '/' && text[1] == ':' &&
      ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z')))
    prefix = 2;

  std::size_t pos = prefix;
  for (;;) {
    std::size_t i = text.find("/..", pos);
    if (i == std::string::npos) break;
    std::size_t after = i + 3;
    // Only a whole ".." component counts: for "a/..b" the search moves one past the match.
    if (after < text.size() && text[after] != '/') {
      pos = i + 1;
      continue;
    }
    if (text.compare(0, 4, "./..") == 0) {
      pos = i + 1;
      continue;
    }
    std::size_t start = prefix;
    if (i > prefix) {
      std::size_t sep = text.rfind('/', i - 1);
      if (sep != std::string::npos && sep >= prefix) start = sep + 1;
    }
    // A preceding component that is itself ".." cannot be folded, so "../../a" stays as it is.
    if (text.compare(start, i - start, "..") == 0 && i - start == 2) {
      pos = i + 1;
      continue;
    }
    if (start == i) {
      text.erase(i, 3); // nothing to go up from: "/../x" is "/x"
    } else {
      // The separator after the ".." goes too when there is one: in "a/b/../c", start is 2 and end
      // is 7, leaving "a/c".
      std::size_t end = after < text.size() ? after + 1 : after;
      text.erase(start, end - start);
    }
    // Stepping back to the separator before the erased part lets a following ".." fold against the
    // component now in front of it: "a/b/../../c" becomes "a/../c" and then "c".
    pos = start > prefix ? start - 1 : prefix;
  }

  if (text.empty()) text = ".";
  if (text.size() > 1 && text.back() == '/' && !(prefix && text.size() == prefix + 1))
    text.pop_back();
  std::size_t dbl;
  while ((dbl = text.find("//")) != std::string::npos) text.erase(dbl, 1);
}

} // namespace vorsk

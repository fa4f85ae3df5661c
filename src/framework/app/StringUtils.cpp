/*
 * String and path helpers: printf-style formatting into std::string, strict number parsing, case
 * changes and trimming, thousands separators, splitting a path into file name and folder,
 * resolving a relative path against a folder, and making or deleting folder trees through the
 * platform file layer. Paths accept both '\\' and '/' as separators. No function keeps state
 * between calls.
 */
#include "framework/app/StringUtils.h"

#include "platform/crt.h"
#include "platform/files.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace Kit {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::size_t LastSeparator(const std::string& path) { return path.find_last_of("\\/"); }

} // namespace

// -1 marks a character that is not a hex digit, and callers reject text on it.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A va_list can be read only once, so each pass gets its own va_copy. Output under 160 bytes comes
// straight from the stack buffer. Longer output, e.g. 300 characters, is printed again into a
// 301-byte buffer. A format error gives an empty string.
std::string VFormat(const char* format, va_list args) {
  char small[160];
  va_list copy;
  va_copy(copy, args);
  int needed = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (needed < 0) return std::string();
  if (static_cast<std::size_t>(needed) < sizeof small) return std::string(small, needed);
  std::vector<char> big(static_cast<std::size_t>(needed) + 1);
  va_copy(copy, args);
  std::vsnprintf(big.data(), big.size(), format, copy);
  va_end(copy);
  return std::string(big.data(), static_cast<std::size_t>(needed));
}

std::string StrFormat(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string result = VFormat(format, args);
  va_end(args);
  return result;
}

// Accepts an optional '-', then decimal digits or "0x"/"0X" hex. The prefix counts only right
// after a leading '0', so "0x1F" gives 31 while "-0x1F" is rejected at the 'x'. "-" alone gives 0
// and true. Any rejection leaves *out at 0.
bool StringToInt(const std::string& text, int* out) {
  *out = 0;
  if (text.empty()) return false;
  std::size_t i = 0;
  bool negative = text[0] == '-';
  if (negative) i = 1;
  // Unsigned arithmetic: overlong numbers wrap as 32-bit values instead of overflowing.
  std::uint32_t value = 0;
  bool hex = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (!hex && i == 1 && value == 0 && text[0] == '0' && (c == 'x' || c == 'X')) {
      hex = true;
      continue;
    }
    int digit = hex ? HexDigit(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
    if (digit < 0) return false;
    value = value * (hex ? 16u : 10u) + static_cast<std::uint32_t>(digit);
  }
  if (negative) value = 0u - value;
  *out = static_cast<int>(value);
  return true;
}

// Only digits with an optional '.' and fraction are taken, with no exponent or '+': "1.5" is
// accepted and "1e3" is not. The fraction weights come from repeated multiplication, so the last
// bits can differ from strtod's.
bool StringToDouble(const std::string& text, double* out) {
  *out = 0;
  if (text.empty()) return false;
  std::size_t i = 0;
  bool negative = text[0] == '-';
  if (negative) i = 1;
  double value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10 + (text[i] - '0');
  if (i < text.size() && text[i] == '.') {
    double weight = 0.1;
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      value += (text[i] - '0') * weight;
      weight *= 0.1;
    }
  }
  if (i != text.size()) return false;
  *out = negative ? -value : value;
  return true;
}

// No "0x" prefix is allowed, empty text gives 0 and true, and values past 32 bits wrap.
bool HexStringToInt(const std::string& text, unsigned int* out) {
  unsigned int value = 0;
  for (char c : text) {
    int digit = HexDigit(c);
    if (digit < 0) return false;
    value = value * 16u + static_cast<unsigned int>(digit);
  }
  *out = value;
  return true;
}

// Empty text gives -1 even for an empty pattern; otherwise an empty pattern is found at 0.
int StrFindNoCase(const std::string& text, const std::string& pattern) {
  if (text.empty()) return -1;
  std::string lowText = Lower(text), lowPattern = Lower(pattern);
  std::size_t at = lowText.find(lowPattern);
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

std::string Upper(const std::string& text) {
  std::string out = text;
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string Lower(const std::string& text) {
  std::string out = text;
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string Trim(const std::string& text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  return text.substr(begin, end - begin);
}

// A comma goes before each digit whose remaining count is a multiple of 3: 1234567 gives
// "1,234,567". Negative values give an empty string.
std::string CommaSeparate(int value) {
  if (value < 0) return std::string();
  std::string digits = std::to_string(value);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

// The folder is cut off first, so only the name's last dot counts: "a.d/b.c.png" gives "b.c".
std::string GetFileName(const std::string& path, bool noExtension) {
  std::size_t sep = LastSeparator(path);
  std::string name = sep == std::string::npos ? path : path.substr(sep + 1);
  if (noExtension) {
    std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
  }
  return name;
}

// "a/b/c.txt" gives "a/b/" or "a/b", and a path without a separator gives an empty string.
std::string GetFileDir(const std::string& path, bool withSlash) {
  std::size_t sep = LastSeparator(path);
  if (sep == std::string::npos) return std::string();
  return path.substr(0, withSlash ? sep + 1 : sep);
}

std::string RemoveTrailingSlash(const std::string& path) {
  if (!path.empty() && IsSeparator(path.back())) return path.substr(0, path.size() - 1);
  return path;
}

std::string AddTrailingSlash(const std::string& path, bool backslash) {
  if (path.empty() || IsSeparator(path.back())) return path;
  return path + (backslash ? '\\' : '/');
}

// A second character ':' marks a drive path, which is returned as is. Leading components are taken
// off the relative path: "." is dropped, ".." climbs, and the first ordinary one is appended and
// ends the loop. Tracing "../img/a.png" against "data/ui": ".." leaves "data/", "img" gives
// "data/img/", and the result is "data/img/a.png".
std::string GetFullPath(const std::string& relativePath, const std::string& directory) {
  if (relativePath.size() >= 2 && relativePath[1] == ':') return relativePath;
  bool backslash =
      relativePath.find('\\') != std::string::npos || directory.find('\\') != std::string::npos;
  char sep = backslash ? '\\' : '/';

  std::string drive, dir = directory;
  if (dir.size() >= 2 && dir[1] == ':') {
    drive = dir.substr(0, 2);
    dir.erase(0, 2);
  }
  if (!dir.empty() && !IsSeparator(dir.back())) dir.push_back(sep);

  std::string rest = relativePath;
  for (;;) {
    std::size_t end = rest.find_first_of("\\/");
    if (end == std::string::npos) break;
    std::string component = rest.substr(0, end);
    // A leading separator makes the path absolute, so the folder becomes the bare root separator.
    if (component.empty()) {
      dir = std::string(1, sep);
      rest.erase(0, 1);
      break;
    }
    rest.erase(0, end + 1);
    if (component == ".") continue;
    if (component != "..") {
      dir += component;
      dir.push_back(sep);
      break;
    }
    // "..": drop the folder's last component. With nothing left to drop, or a
    // last component that is itself "..", the path climbs further instead.
    std::string trimmed = RemoveTrailingSlash(dir);
    std::size_t cut = LastSeparator(trimmed);
    std::string last = cut == std::string::npos ? trimmed : trimmed.substr(cut + 1);
    // Climbing from an empty folder gives "../", and from "../" gives "../../".
    if (last == ".." || (dir.empty())) {
      dir += "..";
      dir.push_back(sep);
    } else if (!last.empty()) {
      dir = cut == std::string::npos ? std::string() : trimmed.substr(0, cut + 1);
    }
  }

  std::string result = drive + dir + rest;
  for (char& c : result)
    if (IsSeparator(c)) c = sep;
  return result;
}

// Each prefix ending before a separator is created, so "a/b/c" creates "a", "a/b", then "a/b/c". A
// leading separator (i == 0) is skipped.
void MkDir(const std::string& path) {
  // Errors are ignored on purpose: folders that exist already are what we want.
  for (std::size_t i = 0; i < path.size(); ++i)
    if (IsSeparator(path[i]) && i > 0) platform::files::create_directory(path.substr(0, i).c_str());
  platform::files::create_directory(path.c_str());
}

// Paths of zero or one character are refused. Files are deleted, and each subfolder is first
// removed as if empty, then emptied recursively when it refuses as not empty. Failures do not stop
// the walk, and any one of them makes the result false.
bool DeleteTree(const std::string& directory) {
  if (directory.size() <= 1) return false;
  bool ok = true;
  for (const platform::crt::FindData& entry : platform::crt::list_directory(directory + "\\*.*")) {
    if (entry.name == "." || entry.name == "..") continue;
    std::string full = directory + "\\" + entry.name;
    if (entry.attrib & platform::crt::attr_subdir) {
      // Only a folder that refuses removal for being non-empty is entered: a
      // link to a folder refuses as "not a folder", and its target lies
      // outside the tree, so it stays (and the result is false).
      if (platform::files::remove_directory(full.c_str())) continue;
      if (platform::files::last_error() != platform::files::error_dir_not_empty ||
          !DeleteTree(full))
        ok = false;
    } else if (!platform::files::delete_file(full.c_str())) {
      ok = false;
    }
  }
  if (!platform::files::remove_directory(directory.c_str())) ok = false;
  return ok;
}

} // namespace Kit

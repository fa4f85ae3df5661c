/*
 * Builds, splits and opens file-system paths. FixedPath is a bounded text buffer that cuts text at
 * its capacity, and the free functions split, join, lower-case and normalize path texts.
 * open_with_fallbacks tries the named folder, the executable's folder, the temporary folder and
 * the current one in turn. Each try goes through open_with_backup, which moves an existing output
 * file aside before opening and falls back to create_unique_file's numbered names.
 * make_directories creates the missing folders of a path. DirectoryIterator walks the matches of a
 * wildcard pattern through the C runtime's find functions, keeping only files or directories as
 * its mode asks.
 */
#include "vorsk/Path.h"

#include "platform/crt.h"
#include "platform/files.h"
#include "platform/process.h"
#include "vorsk/File.h"
#include "vorsk/Log.h"

#include <algorithm>
#include <cstring>

namespace vorsk {

namespace fs = platform::files;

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
  // A null text appends nothing.
  return text ? append(text, text + std::strlen(text)) : *this;
}

// Text beyond the capacity is dropped, and the buffer stays terminated. If capacity is 260 and 250
// bytes are used, appending 20 characters copies only 10.
FixedPath& FixedPath::append(const char* first, const char* last) {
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

// A position at or past the end changes nothing; a count that reaches past the end erases up to
// the end.
FixedPath& FixedPath::erase(std::size_t pos, std::size_t count) {
  if (pos >= size_) return *this;
  std::size_t n = std::min(count, size_ - pos);
  std::memmove(text_ + pos, text_ + pos + n, size_ - pos - n);
  size_ -= n;
  text_[size_] = 0;
  return *this;
}

// Scans from the end; returns npos when no character of the set occurs.
std::size_t FixedPath::find_last_of(const char* set) const {
  for (std::size_t i = size_; i-- > 0;)
    if (std::strchr(set, text_[i])) return i;
  return std::string::npos;
}

// A path longer than the capacity yields an empty text and a result of 0, not a cut path, so
// open_with_fallbacks skips that location. The two functions below do the same.
std::size_t FixedPath::assign_module_file_name() {
  std::string exe = platform::process::executable_path();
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
  // Splits at the last separator of either kind; a dot before that separator does not count.
  // "C:/logs/app.run.log" gives directory "C:/logs", base "app.run" and extension ".log". "a.b/c"
  // gives base "c" and no extension, and "/x.log" has an empty directory.
  PathPieces p;
  std::size_t sep = path.find_last_of("\\/");
  std::size_t name_start = 0;
  if (sep != std::string::npos) {
    p.has_directory = true;
    p.directory = path.substr(0, sep);
    name_start = sep + 1;
  }
  std::size_t dot = path.find_last_of('.');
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

// An empty directory stays empty, so join_path("", "app", ".log") is the bare "app.log"; "logs"
// becomes "logs/".
std::string with_separator(const std::string& directory) {
  return (directory.empty() || ends_in_separator(directory)) ? directory : directory + "/";
}
} // namespace

std::string join_path(const std::string& directory, const std::string& name,
                      const std::string& extension) {
  return with_separator(directory) + name + extension;
}

// Each char is lowered on its own through the given locale; the overload below uses the classic
// locale.
std::string to_lower(const std::string& text, const std::locale& locale) {
  std::string out = text;
  for (char& c : out) c = std::tolower(c, locale);
  return out;
}

std::string to_lower(const std::string& text) { return to_lower(text, std::locale::classic()); }

// ---- opening with fallbacks ---------------------------------------------------

namespace {
// Digits are prepended, least significant first: 1 gives "1", 36 gives "10", and 37 gives "11".
std::string base36(unsigned n) {
  const char* digits = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string s;
  do {
    s.insert(s.begin(), digits[n % 36]);
    n /= 36;
  } while (n);
  return s;
}

// opened_path is written only when the open succeeds.
bool open_at(File& file, const std::string& path, int mode, std::string* opened_path) {
  if (!file.open(path.c_str(), mode)) return false;
  if (opened_path) *opened_path = path;
  return true;
}

// Another writer (a second instance) holds the file: its content must stay where it is.
bool held_by_writer(const std::string& path) {
  // Opens the existing file for writing while letting others only read it. Only a sharing
  // violation counts as held; a missing file or any other failure, such as denied access, counts
  // as not held.
  fs::Handle h = fs::create_file(path.c_str(), fs::access_write, fs::share_read, fs::open_existing,
                                 fs::attribute_normal);
  if (h != fs::invalid_handle) {
    fs::close_handle(h);
    return false;
  }
  return fs::last_error() == fs::error_sharing_violation;
}
} // namespace

bool create_unique_file(File& file, const std::string& directory, const std::string& prefix,
                        const std::string& extension, int mode, std::string* opened_path) {
  std::string stem = with_separator(directory) + prefix;
  // At most 101 names are tried, from "1" to "2t". With directory "logs", prefix "app_" and
  // extension ".log", the first is "logs/app_1.log". Each retry logs an information note, which is
  // filtered out while the log is opening its own file.
  for (unsigned n = 1; n <= 101; ++n) {
    if (n > 1) channels::info().entry() << "can't create unique file, trying again" << std::endl;
    if (open_at(file, stem + base36(n) + extension, mode, opened_path)) break;
  }
  return file.is_open();
}

bool open_with_backup(File& file, const std::string& directory, const std::string& base,
                      const std::string& extension, int mode, std::string* opened_path) {
  std::string path = join_path(directory, base, extension);
  // The previous file survives once as "<base>.prev<ext>" in the same folder.
  // An append keeps extending the file it names, so it never rotates.
  if ((mode & (mode_out | mode_truncate)) && !(mode & mode_append) && file_exists(path) &&
      !held_by_writer(path)) {
    // Any older backup is deleted first so the move can take its name. With directory "logs", base
    // "app" and extension ".log", logs/app.log becomes logs/app.prev.log.
    std::string backup = join_path(directory, base + ".prev", extension);
    fs::delete_file(backup.c_str());
    fs::move_file(path.c_str(), backup.c_str());
  }
  // If the named file cannot be opened, reading gives up, while writing tries numbered names such
  // as "app_1.log" in the same folder.
  if (open_at(file, path, mode, opened_path)) return true;
  if (mode & mode_in) return false;
  return create_unique_file(file, directory, base + "_", extension, mode, opened_path);
}

bool open_with_fallbacks(File& file, const char* name, int mode, std::string* opened_path) {
  // A file that is already open, or a null name, fails without any attempt.
  if (file.is_open() || !name) return false;
  PathPieces p = split_path(name);
  // For reading, the first location that was tried and failed ends the search. A name with a
  // folder is looked for only there; a bare name is looked for only beside the executable when
  // that path is known.
  if (p.has_directory) {
    // "/x.log" names the root folder, not a relative one.
    std::string dir = p.directory.empty() ? "/" : p.directory;
    if (open_with_backup(file, dir, p.base, p.extension, mode, opened_path)) return true;
    if (mode & mode_in) return false;
  }
  FixedPath exe;
  if (exe.assign_module_file_name()) {
    // The folder keeps its trailing separator. An executable path without a separator gives an
    // empty folder, so the bare name then counts from the current directory.
    std::size_t sep = exe.find_last_of("\\/");
    std::string dir = sep == std::string::npos ? std::string() : std::string(exe.c_str(), sep + 1);
    if (open_with_backup(file, dir, p.base, p.extension, mode, opened_path)) return true;
    if (mode & mode_in) return false;
  }
  // Reached for writing, or for reading when the executable's path is unknown.
  FixedPath tmp;
  if (tmp.assign_temp_path() &&
      open_with_backup(file, tmp.str(), p.base, p.extension, mode, opened_path))
    return true;
  return open_with_backup(file, "./", p.base, p.extension, mode, opened_path);
}

// ---- directories and files ------------------------------------------------------

bool make_directories(const std::string& path) {
  platform::crt::PathParts parts = platform::crt::splitpath(path);
  std::string built = parts.drive;
  const std::string& dir = parts.dir;
  auto is_sep = [](char c) { return c == '/' || c == '\\'; };
  std::size_t pos = 0;
  // A network path "//server/share/..." keeps "//server" as its root, which is never created; a
  // path that names only the server has nothing to create.
  if (dir.size() > 2 && is_sep(dir[0]) && is_sep(dir[1])) {
    std::size_t server_end = dir.find_first_of("\\/", 2);
    if (server_end == std::string::npos) return true;
    built += "//" + dir.substr(2, server_end - 2);
    pos = server_end;
  } else if (!dir.empty() && is_sep(dir[0])) {
    built += "/"; // an absolute path keeps its root
    pos = 1;
  }
  // Each missing component is created in turn: drive "C:" with directory "\x\y\" builds "C:/",
  // then creates "C:/x" and "C:/x/y" when they are absent. Empty components from doubled
  // separators are skipped, and "." and ".." are added to the path but not created.
  while (pos < dir.size()) {
    std::size_t next = dir.find_first_of("\\/", pos);
    if (next == std::string::npos) next = dir.size();
    std::string comp = dir.substr(pos, next - pos);
    pos = next + 1;
    if (comp.empty()) continue;
    if (!built.empty() && built.back() != '/') built += "/";
    built += comp;
    if (comp == "." || comp == "..") continue;
    // Anything already at the path, file or folder, counts as present; the first creation that
    // fails ends the walk with false.
    if (fs::get_file_attributes(built.c_str()) == fs::invalid_file_attributes &&
        !fs::create_directory(built.c_str()))
      return false;
  }
  return true;
}

// A null path returns false instead of being turned into a std::string.
bool make_directories_text(const char* path) { return path && make_directories(std::string(path)); }

// Any attributes that can be read count, so a directory exists as well.
bool file_exists(const std::string& path) {
  return fs::get_file_attributes(path.c_str()) != fs::invalid_file_attributes;
}

bool delete_file(const std::string& path) { return fs::delete_file(path.c_str()); }

void normalize_path(std::string& text) {
  // Every backslash becomes '/' first. A leading drive such as "C:" takes no part in the steps
  // upward.
  std::replace(text.begin(), text.end(), '\\', '/');
  std::size_t prefix = 0;
  if (text.size() >= 3 && text[0] != '/' && text[1] == ':' &&
      ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z')))
    prefix = 2;

  std::size_t pos = prefix;
  for (;;) {
    // Each "/.." that is a whole component removes itself and the component before it: "a/b/../c"
    // becomes "a/c", and "x/.." becomes empty and later ".".
    std::size_t i = text.find("/..", pos);
    if (i == std::string::npos) break;
    std::size_t after = i + 3;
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
    // A preceding component that is itself ".." is kept, so leading steps upward, as in "../../x",
    // stay.
    if (text.compare(start, i - start, "..") == 0 && i - start == 2) {
      pos = i + 1;
      continue;
    }
    if (start == i) {
      text.erase(i, 3); // nothing to go up from: "/../x" is "/x"
    } else {
      std::size_t end = after < text.size() ? after + 1 : after;
      text.erase(start, end - start);
    }
    // The search resumes just before the removed part, so "a/b/../../c" is resolved one step at a
    // time, first to "a/../c", then to "c".
    pos = start > prefix ? start - 1 : prefix;
  }

  if (text.empty()) text = ".";
  // The trailing separator goes unless it is the root after a drive, as in "C:/"; doubled
  // separators are merged afterwards.
  if (text.size() > 1 && text.back() == '/' && !(prefix && text.size() == prefix + 1))
    text.pop_back();
  std::size_t dbl;
  while ((dbl = text.find("//")) != std::string::npos) text.erase(dbl, 1);
}

// ---- DirectoryIterator ------------------------------------------------------------

namespace {
unsigned entry_flags(unsigned a) {
  namespace crt = platform::crt;
  // Copies the runtime's attribute bits into entry flags one by one; other bits are dropped.
  return ((a & crt::attr_archive) ? entry_archive : 0) |
         ((a & crt::attr_hidden) ? entry_hidden : 0) |
         ((a & crt::attr_readonly) ? entry_read_only : 0) |
         ((a & crt::attr_subdir) ? entry_directory : 0) |
         ((a & crt::attr_system) ? entry_system : 0);
}
} // namespace

DirectoryIterator::DirectoryIterator(const std::string& pattern, int mode)
    : pattern_(pattern), directory_(split_path(pattern).directory), mode_(mode) {
  platform::crt::FindData data;
  handle_ = platform::crt::findfirst(pattern_.c_str(), &data);
  if (handle_ == -1) return;
  entry_.directory = directory_;
  entry_.name = data.name;
  entry_.flags = entry_flags(data.attrib);
  on_entry_ = true;
  if (!accepted()) ++*this;
}

DirectoryIterator::~DirectoryIterator() { close(); }

bool DirectoryIterator::accepted() const {
  // Directories pass when the mode has the directories bit; everything else passes when it has the
  // files bit.
  return entry_.is_directory() ? (mode_ & directories) != 0 : (mode_ & files) != 0;
}

// Reads matches until one is accepted. The end of the listing, or a closed handle, clears
// on_entry_, after which further increments do nothing.
DirectoryIterator& DirectoryIterator::operator++() {
  platform::crt::FindData data;
  while (on_entry_) {
    if (handle_ == -1 || platform::crt::findnext(handle_, &data) != 0) {
      on_entry_ = false;
      break;
    }
    entry_.name = data.name;
    entry_.flags = entry_flags(data.attrib);
    if (accepted()) break;
  }
  return *this;
}

// A second call finds the handle at -1 and closes nothing, so the destructor can follow an
// explicit close.
void DirectoryIterator::close() {
  if (handle_ != -1) platform::crt::findclose(handle_);
  handle_ = -1;
  pattern_.clear();
}

} // namespace vorsk

/*
 * Provides C-runtime style helpers over POSIX: a shared random generator, drive/dir/name/extension
 * splitting, case-insensitive wildcard matching, directory search handles, and file reading with
 * text-mode translation. list_directory scans and sorts a whole directory at once. findfirst keeps
 * that result in a mutex-guarded map with a cursor, findnext hands it out one entry at a time, and
 * findclose drops it. read_text_file reads the raw bytes through read_binary_file and then passes
 * them through text_mode, and every open goes through files::normalize.
 */
#include "platform/crt.h"

#include "platform/files.h"
#include "platform/posix/open_regular.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::crt {

namespace {
std::atomic<std::uint32_t> g_rand_state{1};

char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Comparison is ASCII case-insensitive, and '?' takes any one character. On a mismatch after a
// star, the star absorbs one more character and matching resumes; for example, "*.txt" against
// "a.b.TXT" first fails at "b", then succeeds from ".TXT".
bool match_from(const char* p, const char* n) {
  // Iterative glob with backtracking on the last star.
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*n) {
    if (*p == '?' || (*p && *p != '*' && lower(*p) == lower(*n))) {
      ++p;
      ++n;
    } else if (*p == '*') {
      star = p++;
      resume = n;
    } else if (star) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (*p == '*') ++p;
  return *p == 0;
}

std::mutex g_find_mutex;
std::map<std::intptr_t, std::pair<std::vector<FindData>, std::size_t>> g_finds;
std::intptr_t g_next_find = 1;
} // namespace

// Advances the shared state by one linear congruential step with a compare-and-swap loop, so
// concurrent callers each get a distinct step. The result is bits 16 to 30, in 0..32767. After
// srand(1): next = 214013 + 2531011 = 2745024, and 2745024 >> 16 = 41.
int rand() {
  std::uint32_t s = g_rand_state.load();
  std::uint32_t next;
  do {
    next = s * 214013u + 2531011u;
  } while (!g_rand_state.compare_exchange_weak(s, next));
  return int((next >> 16) & 0x7FFF);
}

void srand(unsigned seed) { g_rand_state.store(seed); }

// Splits at the last '\' or '/' and then at the last dot of the name. For example,
// "C:\dir\a.b.txt" gives drive "C:", dir "\dir\", fname "a.b" and ext ".txt", and ".profile" gives
// an empty fname with ext ".profile".
PathParts splitpath(const std::string& path) {
  PathParts parts;
  std::size_t pos = 0;
  if (path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
    parts.drive = path.substr(0, 2);
    pos = 2;
  }
  std::size_t last_sep = path.find_last_of("\\/");
  std::size_t name_start = pos;
  if (last_sep != std::string::npos && last_sep >= pos) {
    parts.dir = path.substr(pos, last_sep + 1 - pos);
    name_start = last_sep + 1;
  }
  std::string name = path.substr(name_start);
  std::size_t dot = name.find_last_of('.');
  if (dot == std::string::npos) {
    parts.fname = name;
  } else {
    parts.fname = name.substr(0, dot);
    parts.ext = name.substr(dot);
  }
  return parts;
}

bool wildcard_match(const std::string& pattern, const std::string& name) {
  // Both "*" and "*.*" match every name, including names without a dot.
  if (pattern == "*.*" || pattern == "*") return true;
  // "name.*" also matches "name" without extension, as Win32 does.
  if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0 &&
      name.find('.') == std::string::npos &&
      match_from(pattern.substr(0, pattern.size() - 2).c_str(), name.c_str()))
    return true;
  return match_from(pattern.c_str(), name.c_str());
}

std::vector<FindData> list_directory(const std::string& pattern_in) {
  std::string pattern = files::normalize(pattern_in);
  std::string dir, mask;
  std::size_t sep = pattern.find_last_of('/');
  if (sep == std::string::npos) {
    dir = ".";
    mask = pattern;
  } else {
    // A pattern such as "/x*" searches the root itself rather than an empty directory path.
    dir = sep == 0 ? "/" : pattern.substr(0, sep);
    mask = pattern.substr(sep + 1);
  }
  std::vector<FindData> found;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return found;
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (!wildcard_match(mask, name)) continue;
    struct stat st {};
    std::string full = dir == "/" ? "/" + name : dir + "/" + name;
    if (::stat(full.c_str(), &st) != 0) continue; // dangling link: Win32 would not list it
    FindData fd;
    fd.name = name;
    fd.size = S_ISDIR(st.st_mode) ? 0 : std::uint64_t(st.st_size);
    fd.time_write = st.st_mtime;
    if (S_ISDIR(st.st_mode))
      fd.attrib |= attr_subdir;
    else
      fd.attrib |= attr_archive;
    // Any name starting with a dot is hidden except "." and "..".
    if (name.size() > 1 && name[0] == '.' && name != "..") fd.attrib |= attr_hidden;
    if (::access(full.c_str(), W_OK) != 0) fd.attrib |= attr_readonly;
    found.push_back(fd);
  }
  ::closedir(d);
  // Sorting is byte-wise by name, so "B" comes before "a" even though matching ignores case.
  std::sort(found.begin(), found.end(),
            [](const FindData& a, const FindData& b) { return a.name < b.name; });
  return found;
}

std::intptr_t findfirst(const char* pattern, FindData* data) {
  std::vector<FindData> all = list_directory(pattern ? pattern : "");
  // An unreadable directory and an empty match both answer -1, and no handle is made.
  if (all.empty()) return -1;
  if (data) *data = all[0];
  std::lock_guard<std::mutex> lock(g_find_mutex);
  std::intptr_t h = g_next_find++;
  g_finds[h] = {std::move(all), 1};
  return h;
}

int findnext(std::intptr_t handle, FindData* data) {
  std::lock_guard<std::mutex> lock(g_find_mutex);
  auto it = g_finds.find(handle);
  // An exhausted search still holds its entry until findclose erases it.
  if (it == g_finds.end() || it->second.second >= it->second.first.size()) return -1;
  if (data) *data = it->second.first[it->second.second];
  ++it->second.second;
  return 0;
}

int findclose(std::intptr_t handle) {
  std::lock_guard<std::mutex> lock(g_find_mutex);
  return g_finds.erase(handle) ? 0 : -1;
}

std::string text_mode(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    // The first byte of value 26 ends the text, and nothing after it is kept. A CR is dropped only
    // when an LF follows it.
    if (c == 26) break;
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    out.push_back(c);
  }
  return out;
}

std::FILE* fopen(const std::string& path, const char* mode) {
  // A regular file or nothing, to read or to write: a reader must neither
  // wait nor read on without end, a writer neither wait nor write into a
  // device.
  return files::fopen_regular(files::normalize(path), mode);
}

bool read_binary_file(const std::string& path, std::string& out) {
  std::FILE* f = fopen(path, "rb");
  if (!f) return false;
  // out is cleared only after the open succeeds. If a read fails later, out keeps the bytes read
  // so far and the call answers false.
  out.clear();
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

bool read_text_file(const std::string& path, std::string& out) {
  std::string raw;
  if (!read_binary_file(path, raw)) return false;
  out = text_mode(raw);
  return true;
}

} // namespace platform::crt

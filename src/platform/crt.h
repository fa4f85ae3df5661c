#pragma once
// The C run-time behaviours our code relies on, the same whatever the host's C library.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace platform::crt {

// rand/srand: results 0..32767 from the classic linear congruential generator.
constexpr int rand_max = 0x7FFF;
int rand();
void srand(unsigned seed);

// Path pieces as the Win32 run time splits them: drive ("C:" or empty),
// directory with its closing separator (a leading "/" is kept), file name,
// extension with its dot.
struct PathParts {
  std::string drive, dir, fname, ext;
};
PathParts splitpath(const std::string& path);

// Attribute bits of a listed entry.
enum : unsigned {
  attr_readonly = 0x01,
  attr_hidden = 0x02,
  attr_system = 0x04,
  attr_subdir = 0x10,
  attr_archive = 0x20,
};

struct FindData {
  unsigned attrib = 0;
  std::uint64_t size = 0;
  std::int64_t time_write = 0; // seconds since 1970
  std::string name;
};

// Directory listing with Win32 wildcard semantics ("*.*" matches every name,
// "." and ".." are listed), sorted by name in byte order.
// findfirst returns -1 when nothing matches, else a handle for findnext.
std::intptr_t findfirst(const char* pattern, FindData* data);
int findnext(std::intptr_t handle, FindData* data); // 0 on success, -1 at the end
int findclose(std::intptr_t handle);

// Whole-directory convenience over the same rules.
std::vector<FindData> list_directory(const std::string& pattern);

// Win32 wildcard match of one name ('*', '?', case-insensitive).
bool wildcard_match(const std::string& pattern, const std::string& name);

// Text mode: CR LF becomes LF, a Ctrl-Z ends the text.
std::string text_mode(const std::string& bytes);
// Reads a whole file in text mode; false when it cannot be opened.
bool read_text_file(const std::string& path, std::string& out);
// Reads a whole file as bytes; false when it cannot be opened.
bool read_binary_file(const std::string& path, std::string& out);

// fopen with the name passed through files::normalize, for code that hands the
// stream to a C library. Every mode, reading or writing, opens a regular file
// only (a link counts as what it reaches): a FIFO or a device gives null at
// once, with files::last_error error_access_denied, as files::create_file does.
std::FILE* fopen(const std::string& path, const char* mode);

} // namespace platform::crt

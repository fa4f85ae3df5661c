#pragma once
// Path texts, opening with fallback locations and backups, directories and listings.
#include <cstddef>
#include <cstdint>
#include <locale>
#include <string>

namespace vorsk {

class File;

// A path of at most 260 characters in a fixed buffer.
class FixedPath {
public:
  static constexpr std::size_t capacity = 260;

  FixedPath() { text_[0] = 0; }
  explicit FixedPath(const char* text) { assign(text); }

  FixedPath& assign(const char* text);
  FixedPath& assign(const char* first, const char* last);
  FixedPath& append(const char* text);
  FixedPath& append(const char* first, const char* last);
  FixedPath& append(std::size_t count, char c);
  FixedPath& erase(std::size_t pos, std::size_t count = std::string::npos);
  // Position of the last character that is one of `set`, or npos.
  std::size_t find_last_of(const char* set) const;

  // Each returns the new length; 0 and an empty text when the system cannot tell.
  std::size_t assign_module_file_name();
  std::size_t assign_current_directory();
  std::size_t assign_temp_path();

  const char* c_str() const { return text_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::string str() const { return std::string(text_, size_); }

private:
  char text_[capacity + 1];
  std::size_t size_ = 0;
};

// Directory (without its closing separator), base name and extension (with its dot).
struct PathPieces {
  bool has_directory = false;
  std::string directory;
  std::string base;
  bool has_extension = false;
  std::string extension;
};
PathPieces split_path(const std::string& path);

// directory + "/" (when it is non-empty and does not end in a separator) + name + extension.
std::string join_path(const std::string& directory, const std::string& name,
                      const std::string& extension = std::string());

std::string to_lower(const std::string& text, const std::locale& locale);
std::string to_lower(const std::string& text); // the "C" locale

// Opens `name` in its own directory or, for a bare name, beside the executable,
// then (for writing) the temporary and the current directory. `opened_path`
// receives the path the file was opened at.
bool open_with_fallbacks(File& file, const char* name, int mode,
                         std::string* opened_path = nullptr);
bool open_with_backup(File& file, const std::string& directory, const std::string& base,
                      const std::string& extension, int mode, std::string* opened_path = nullptr);
bool create_unique_file(File& file, const std::string& directory, const std::string& prefix,
                        const std::string& extension, int mode, std::string* opened_path = nullptr);

// Creates every directory of the path; the last component of a path that does
// not end in a separator is a file name and is not created.
bool make_directories(const std::string& path);
bool make_directories_text(const char* path);

bool file_exists(const std::string& path);
bool delete_file(const std::string& path);

void normalize_path(std::string& text);

enum DirectoryEntryFlags {
  entry_archive = 1,
  entry_hidden = 2,
  entry_read_only = 4,
  entry_directory = 8,
  entry_system = 16,
};

struct DirectoryEntry {
  unsigned flags = 0;
  std::string name;
  std::string directory;

  bool is_directory() const { return (flags & entry_directory) != 0; }
  std::string path() const { return join_path(directory, name); }
};

// Lists the entries matching a wildcard pattern ("dir/*.*"), sorted by name.
// Mode bit 0 accepts directories, bit 1 files.
class DirectoryIterator {
public:
  enum Mode { directories = 1, files = 2, everything = 3 };

  DirectoryIterator() = default;
  DirectoryIterator(const std::string& pattern, int mode);
  ~DirectoryIterator();
  DirectoryIterator(const DirectoryIterator&) = delete;
  DirectoryIterator& operator=(const DirectoryIterator&) = delete;

  const DirectoryEntry& operator*() const { return entry_; }
  const DirectoryEntry* operator->() const { return &entry_; }
  DirectoryIterator& operator++();
  // An iterator equals the end while it has no entry.
  bool operator!=(const DirectoryIterator& other) const { return on_entry_ != other.on_entry_; }
  bool at_end() const { return !on_entry_; }
  void close();

private:
  bool accepted() const;

  std::string pattern_;
  std::string directory_;
  int mode_ = 0;
  std::intptr_t handle_ = -1;
  DirectoryEntry entry_;
  bool on_entry_ = false;
};

} // namespace vorsk

#pragma once
// Listing the entries of a folder that match a wildcard pattern.
#include <cstdint>
#include <string>

#include "vorsk/PathText.h"

namespace vorsk {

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

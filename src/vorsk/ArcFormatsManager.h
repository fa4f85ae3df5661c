#pragma once
// The one place that turns a file name into a readable stream buffer: from a
// plain file, or from a member of an archive registered under the name. While
// nothing is registered every name is opened as a plain file.
#include <memory>
#include <streambuf>

#include "vorsk/InternedName.h"

namespace vorsk {

// Knows how to open the members of one kind of archive.
class ArcFormat {
public:
  virtual ~ArcFormat() = default;
  // A new buffer reading the member, or null.
  virtual std::unique_ptr<std::streambuf> open(const InternedName& archive_key, int first,
                                               int second) = 0;
};

class ArcFormatsManager {
public:
  enum EntryKind { plain_file = 1, archive_member = 2 };

  struct Entry {
    int kind = plain_file;
    InternedName archive_key;
    int first = 0;
    int second = 0;
  };

  // The process's manager, made on first use.
  static ArcFormatsManager& instance();

  ArcFormatsManager();
  ~ArcFormatsManager();
  ArcFormatsManager(const ArcFormatsManager&) = delete;
  ArcFormatsManager& operator=(const ArcFormatsManager&) = delete;

  // A new buffer for reading the name (binary), or null. Once anything is
  // registered only registered names open.
  std::unique_ptr<std::streambuf> open(const char* name);

  // Names are registered in normal form: lower case, "/" separators, ".." resolved.
  void add_format(const InternedName& archive_key, std::unique_ptr<ArcFormat> format);
  void add_entry(const char* name, const Entry& entry);

  class Impl_;

private:
  std::unique_ptr<Impl_> impl_;
};

} // namespace vorsk

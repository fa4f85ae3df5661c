/*
 * Lists pattern matches through the C runtime's find calls. The constructor takes the first match,
 * operator++ pulls further ones until one fits the mode, and close releases the search handle.
 * Attribute bits are turned into entry flags at each step.
 */
#include "vorsk/DirectoryIterator.h"

#include "platform/crt.h"

namespace vorsk {

namespace {
unsigned entry_flags(unsigned a) {
  namespace crt = platform::crt;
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
  // Nothing matched: on_entry_ stays false, so the iterator starts at its end.
  if (handle_ == -1) return;
  entry_.directory = directory_;
  entry_.name = data.name;
  entry_.flags = entry_flags(data.attrib);
  on_entry_ = true;
  // A first match of the unwanted kind is skipped just like any later one.
  if (!accepted()) ++*this;
}

DirectoryIterator::~DirectoryIterator() { close(); }

bool DirectoryIterator::accepted() const {
  return entry_.is_directory() ? (mode_ & directories) != 0 : (mode_ & files) != 0;
}

DirectoryIterator& DirectoryIterator::operator++() {
  platform::crt::FindData data;
  while (on_entry_) {
    // Running out of matches ends the walk; the handle stays open until close.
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

void DirectoryIterator::close() {
  if (handle_ != -1) platform::crt::findclose(handle_);
  handle_ = -1;
  pattern_.clear();
}

} // namespace vorsk

#pragma once
// Path texts: a fixed-size path buffer, splitting, joining, lower case and normalizing.
#include <cstddef>
#include <locale>
#include <string>

namespace vorsk {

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

// Backslashes become '/', "a/.." folds away, a trailing separator goes and
// doubled ones collapse; an empty text becomes ".".
void normalize_path(std::string& text);

} // namespace vorsk

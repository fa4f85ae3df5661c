#pragma once
// Names stored once per process: equal texts share one stored copy, so a name
// compares for identity by its pointer and lives until the process ends.
#include <cstddef>
#include <string>

namespace vorsk {

class InternedName {
public:
  InternedName() = default;
  InternedName(const char* text, std::size_t length);
  InternedName(const char* text); // NOLINT: names are made from literals all the time
  InternedName(const std::string& text);

  // The stored text; null for a default-made name.
  const char* c_str() const { return text_; }
  std::size_t size() const;
  bool empty() const { return size() == 0; }
  std::string str() const { return text_ ? std::string(text_, size()) : std::string(); }
  operator std::string() const { return str(); }

  // Equal texts are one stored copy, so identity is equality (a default-made
  // name equals the empty one).
  bool operator==(const InternedName& o) const {
    return text_ == o.text_ || (empty() && o.empty());
  }
  bool operator!=(const InternedName& o) const { return !(*this == o); }

private:
  const char* text_ = nullptr;
};

// Byte-wise order of the texts as unsigned characters, a prefix first; a
// missing text counts as empty. Every map keyed by names uses it.
bool operator<(const InternedName& a, const InternedName& b);

} // namespace vorsk

#include "vorsk/InternedName.h"

#include <cstring>
#include <mutex>
#include <unordered_set>

namespace vorsk {

namespace {

// Never destroyed: names held by static objects must outlive every destructor.
struct NameStore {
  std::mutex mutex;
  std::unordered_set<std::string> texts;
};

NameStore& store() {
  static NameStore* s = new NameStore;
  return *s;
}

const char* intern(const char* text, std::size_t length) {
  NameStore& s = store();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Elements of a node-based set keep their address when it rehashes.
  return s.texts.emplace(text ? text : "", text ? length : 0).first->c_str();
}

} // namespace

InternedName::InternedName(const char* text, std::size_t length) : text_(intern(text, length)) {}

InternedName::InternedName(const char* text) : text_(intern(text, text ? std::strlen(text) : 0)) {}

InternedName::InternedName(const std::string& text) : text_(intern(text.data(), text.size())) {}

std::size_t InternedName::size() const {
  // Stored texts are std::strings; their c_str() is terminated. Texts with
  // embedded zeros are not names.
  return text_ ? std::strlen(text_) : 0;
}

bool operator<(const InternedName& a, const InternedName& b) {
  if (a.c_str() == b.c_str()) return false;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(a.c_str() ? a.c_str() : "");
  const unsigned char* q = reinterpret_cast<const unsigned char*>(b.c_str() ? b.c_str() : "");
  for (; *p && *p == *q; ++p, ++q) {
  }
  return *p < *q;
}

} // namespace vorsk

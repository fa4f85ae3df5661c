/*
 * Keeps a process-wide table from type names to factories and answers lookups by name, falling
 * back to short namespace aliases when the written name is unknown. Factories sharing a name form
 * a singly linked chain through next_, and the table holds only the first of each chain. type_name
 * builds each readable type name once under a lock and caches it by type_info address. FactoryExc
 * keeps its text in a fixed buffer and renders "Factory<text> not found" on demand.
 */
#include "vorsk/AbstractFactory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "platform/sync.h"
#include "vorsk/Failure.h"
#include "vorsk/TypeName.h"

namespace vorsk {

const char* const count_type_name = "long";

namespace {

// Never destroyed: streams write from static destructors too.
struct TypeNameCache {
  platform::CriticalSection lock;
  std::unordered_map<const std::type_info*, std::string> names;
};

TypeNameCache& type_names() {
  static auto* cache = new TypeNameCache;
  return *cache;
}

// Lives for the whole process: factories unregister from static destructors
// in any order, so the table itself is never destroyed.
std::unordered_map<std::string, AbstractFactory*>& factory_table() {
  static auto* table = new std::unordered_map<std::string, AbstractFactory*>(100);
  return *table;
}

// Older streams may name namespaces by their long forms.
struct Alias {
  const char* long_form;
  const char* short_form;
};
constexpr Alias namespace_aliases[] = {
    {"windows::", "win::"},    {"graphics::", "g::"},   {"mathematics::", "math::"},
    {"scene_graph::", "sg::"}, {"direct3d::", "d3d::"},
};

bool replace_all(std::string& text, const std::string& from, const std::string& to) {
  bool replaced = false;
  // Searching resumes after the inserted text, so a replacement that contains the pattern is not
  // rescanned.
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
    replaced = true;
  }
  return replaced;
}

} // namespace

const std::string& type_name(const std::type_info& type) {
  TypeNameCache& cache = type_names();
  // References into an unordered_map stay valid across rehashing, so the returned string outlives
  // later insertions.
  platform::CriticalSectionGuard guard(cache.lock);
  auto found = cache.names.find(&type);
  if (found == cache.names.end())
    found = cache.names.emplace(&type, "class " + readable_name(type)).first;
  return found->second;
}

AbstractFactory::~AbstractFactory() { unregister_factory(); }

void AbstractFactory::register_factory(const std::string& name) {
  // Re-registering first unlinks the factory from its old name's chain.
  if (!name_.empty()) unregister_factory();
  name_ = name;
  // An empty name leaves the factory unregistered.
  if (name_.empty()) return;
  auto& table = factory_table();
  auto found = table.find(name_);
  if (found != table.end()) {
    // The newcomer is linked in second, so the table entry keeps the earliest factory: registering
    // A, then B, then C gives the chain A, C, B.
    next_ = found->second->next_;
    found->second->next_ = this;
  } else {
    next_ = nullptr;
    table.emplace(name_, this);
  }
}

void AbstractFactory::unregister_factory() {
  if (name_.empty()) return;
  auto& table = factory_table();
  auto found = table.find(name_);
  if (found != table.end()) {
    // Unlinked from wherever it stands in its name's chain; the table's
    // entry changes only when the first factory goes.
    if (found->second == this) {
      // When the head leaves, its successor takes over the table slot; the entry is erased only if
      // the head was alone.
      if (next_)
        found->second = next_;
      else
        table.erase(found);
    } else {
      // Walks from the head to find the predecessor.
      for (AbstractFactory* f = found->second; f; f = f->next_) {
        if (f->next_ == this) {
          f->next_ = next_;
          break;
        }
      }
    }
  }
  next_ = nullptr;
  name_.clear();
}

AbstractFactory* find_factory(const std::string& name) {
  auto& table = factory_table();
  auto found = table.find(name);
  if (found != table.end()) return found->second;
  std::string folded = name;
  bool replaced = false;
  for (const Alias& alias : namespace_aliases)
    replaced |= replace_all(folded, alias.long_form, alias.short_form);
  // The folded name is tried only when at least one alias applied, for example
  // "windows::graphics::X" becoming "win::g::X".
  if (!replaced) return nullptr;
  found = table.find(folded);
  return found != table.end() ? found->second : nullptr;
}

FactoryExc::FactoryExc(const char* text, int code) noexcept : code_(code) {
  // A null text becomes empty, and longer text is cut to message_size - 1 characters.
  std::size_t n = text ? std::min(std::strlen(text), message_size - 1) : 0;
  if (n) std::memcpy(text_, text, n);
  text_[n] = 0;
}

FactoryExc::FactoryExc(const FactoryExc& other) noexcept : Exception(other), code_(other.code_) {
  std::memcpy(text_, other.text_, message_size);
}

void FactoryExc::default_message() const noexcept {
  // Any exception from building the string is swallowed, which leaves the message buffer
  // unchanged.
  try {
    std::string message = std::string("Factory<") + text_ + "> not found";
    std::size_t n = std::min(message.size(), message_size - 1);
    std::memcpy(message_buffer(), message.data(), n);
    message_buffer()[n] = 0;
  } catch (...) {
  }
}

void throw_factory_exception(const char* text) {
  throw_reported(
      FailureLocation{"vorsk/AbstractFactory", __LINE__, "vorsk::throw_factory_exception"},
      FactoryExc(text, 0));
}

} // namespace vorsk

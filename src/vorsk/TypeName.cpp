#include "vorsk/TypeName.h"

#include <cxxabi.h>
#include <cstdlib>
#include <unordered_map>

#include "platform/sync.h"

namespace vorsk {

namespace {

std::string demangle(const std::type_info& type) {
  int status = 0;
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string result = (status == 0 && name) ? name : type.name();
  std::free(name);
  return result;
}

// Never destroyed: names are asked for from static destructors too.
struct NameCache {
  platform::CriticalSection lock;
  std::unordered_map<const std::type_info*, std::string> names;
};

NameCache& cache() {
  static auto* c = new NameCache;
  return *c;
}

} // namespace

const std::string& readable_name(const std::type_info& type) {
  NameCache& c = cache();
  {
    platform::CriticalSectionGuard guard(c.lock);
    auto found = c.names.find(&type);
    if (found != c.names.end()) return found->second;
  }
  // Demangled outside the lock; a thread that lost the race keeps the first text.
  std::string name = demangle(type);
  platform::CriticalSectionGuard guard(c.lock);
  return c.names.emplace(&type, std::move(name)).first->second;
}

} // namespace vorsk

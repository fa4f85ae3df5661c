#include "vorsk/TypeName.h"

#include <cxxabi.h>
#include <cstdlib>

namespace vorsk {

std::string demangled_name(const std::type_info& type) {
  int status = 0;
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string result = (status == 0 && name) ? name : type.name();
  std::free(name);
  return result;
}

} // namespace vorsk

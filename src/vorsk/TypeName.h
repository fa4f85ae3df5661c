#pragma once
// Readable names of C++ types, as failure traces and saved files show them.
#include <string>
#include <typeinfo>

namespace vorsk {

// "vorsk::io::Failure" rather than the compiler's mangled form.
std::string demangled_name(const std::type_info& type);

} // namespace vorsk

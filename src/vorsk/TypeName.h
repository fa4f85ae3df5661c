#pragma once
// Readable names of C++ types, as failure traces and saved files show them.
#include <string>
#include <typeinfo>

namespace vorsk {

// "vorsk::io::Failure" rather than the compiler's mangled form. Each type is
// demangled once; the text lives as long as the process.
const std::string& readable_name(const std::type_info& type);
inline std::string demangled_name(const std::type_info& type) { return readable_name(type); }

} // namespace vorsk

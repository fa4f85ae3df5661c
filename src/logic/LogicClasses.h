#pragma once
// Every class a running-game save can hold, with the type name its records
// carry. Reading makes each object again through the factory registered under
// that name, so the registration is done once, explicitly, at start-up: a
// static registrar in a library could be dropped by the linker.
#include <cstddef>

namespace vorsk::zv::logic {

struct LogicClass {
  const char* type_name;
  // Registers the class's factory under the given name.
  void (*enrol)(const char* type_name);
};

// The table, in registration order.
const LogicClass* logic_classes();
std::size_t logic_class_count();

// Registers every factory of the table; calling it again changes nothing.
void register_logic_classes();

} // namespace vorsk::zv::logic

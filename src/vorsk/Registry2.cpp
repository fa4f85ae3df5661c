/*
 * Writes and reads Registry2's factory records on top of BasicRegistry's name numbering: a name
 * already numbered goes out as its number alone, a new one as 0, its length and its bytes. Reading
 * takes a nonzero number through factory_by_number and otherwise reads the length and the name,
 * which numbers it for later records.
 */
#include "vorsk/Registry2.h"

#include <ostream>

#include "vorsk/Failure.h"
#include "vorsk/Log.h"

namespace vorsk::io {

bool Registry2::write_factory(OStream& out, const std::string& type_name) {
  if (std::int32_t number = written_number(type_name)) {
    out.write_int32(number);
    if (!out.good()) {
      channels::io_error().entry() << "Failed to write factory id." << std::endl;
      return false;
    }
    return true;
  }
  // An empty name is refused, since read_name rejects a length of 0.
  if (type_name.empty()) {
    throw_reported(
        FailureLocation{"vorsk/Registry2", __LINE__, "vorsk::io::Registry2::write_factory"},
        Exception("Invalid attempt to store empty factory name."));
  }
  out.write_int32(std::int32_t(0));
  out.write_int32(static_cast<std::int32_t>(type_name.size()));
  write_new_name(out, type_name);
  if (!out.good()) {
    channels::io_error().entry() << "Failed to write factory name." << std::endl;
    return false;
  }
  return true;
}

AbstractFactory* Registry2::read_factory(IStream& in, bool report_missing) {
  std::int32_t number = 0;
  read_int32(in, number);
  if (!in.good()) return nullptr;
  if (number != 0) return factory_by_number(in, number);
  std::int32_t length = 0;
  try {
    read_int32(in, length);
  } catch (...) {
    channels::io_error().entry() << "Failed to read factory name length." << std::endl;
    throw;
  }
  if (!in.good()) {
    channels::io_error().entry() << "Failed to read factory name length." << std::endl;
    return nullptr;
  }
  return read_name(in, length, report_missing);
}

} // namespace vorsk::io

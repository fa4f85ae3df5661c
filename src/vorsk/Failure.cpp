/*
 * Logs each reported failure on the exception channel, after asking through the assertion box when
 * that is enabled, and turns the answer into a debugger break or an abort. The throw helpers route
 * the standard exception types through that report.
 */
#include "vorsk/Failure.h"

#include "platform/process.h"
#include "vorsk/Log.h"
#include "vorsk/TypeName.h"

#include <csignal>
#include <ostream>
#include <sstream>

namespace vorsk {

bool assertion_box_enabled = false;

bool report_failure(const FailureLocation& location, const std::exception& e) noexcept {
  try {
    // Without the box the answer stays 1, continue: the failure is logged and no break is asked
    // for.
    int answer = 1;
    if (assertion_box_enabled) answer = show_assertion_message(location, e.what());
    channels::exception().entry() << demangled_name(typeid(e)) << "\n    " << location << "\n    "
                                  << e.what() << std::endl;
    if (answer == 0) return true;
    // Raised after logging, so the entry is written before the abort.
    if (answer == 2) std::raise(SIGABRT);
  } catch (...) {
  }
  return false;
}

void format_location(std::ostream& out, const FailureLocation& location) {
  // A null or empty file or function name is left out together with its separators.
  if (location.file && *location.file) out << location.file << '(' << location.line << ") : ";
  if (location.function && *location.function) out << location.function << " : ";
}

std::string location_text(const FailureLocation& location) {
  std::ostringstream s;
  format_location(s, location);
  return s.str();
}

void debug_break() { platform::process::debug_break(); }

void throw_logic_error(const FailureLocation& location, const std::string& text) {
  throw_with_report<std::logic_error>(location, text.c_str());
}

void throw_domain_error(const FailureLocation& location, const std::string& text) {
  throw_with_report<std::domain_error>(location, text.c_str());
}

void throw_runtime_error(const FailureLocation& location, const std::string& text) {
  throw_with_report<std::runtime_error>(location, text.c_str());
}

} // namespace vorsk

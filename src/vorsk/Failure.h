#pragma once
// Report, then throw: every failure the library detects passes through
// `report_failure` with the place that found it before it is thrown.
#include <exception>
#include <iosfwd>
#include <stdexcept>
#include <string>

#include "vorsk/Exception.h"

namespace vorsk {

// The place in the source that detected a failure.
struct FailureLocation {
  const char* file;
  int line;
  const char* function;
};

// A location for this line, named with the qualified function.
#define VORSK_HERE(function_name) (::vorsk::FailureLocation{__FILE__, __LINE__, function_name})

// When on, every report shows the assertion box first. Off in this program.
extern bool assertion_box_enabled;

// Traces the failure on the "exception" channel; returns whether to break into
// the debugger before throwing. Never throws.
bool report_failure(const FailureLocation& location, const std::exception& e) noexcept;

// "file(line) : function : ", each piece only when it has a name.
void format_location(std::ostream& out, const FailureLocation& location);
std::string location_text(const FailureLocation& location);

// The assertion box: 0 debug, 1 continue, 2 abort.
int show_assertion_message(const FailureLocation& location, const char* text);

void debug_break();

// Builds E from the text, reports it, breaks if asked, throws a fresh E.
template <class E>
[[noreturn]] void throw_with_report(const FailureLocation& location, const char* text) {
  E reported(text ? text : "");
  if (report_failure(location, reported)) debug_break();
  throw E(text ? text : "");
}

// The same for an exception object that is already built.
template <class E>
[[noreturn]] void throw_reported(const FailureLocation& location, const E& e) {
  if (report_failure(location, e)) debug_break();
  throw e;
}

[[noreturn]] void throw_logic_error(const FailureLocation& location, const std::string& text);
[[noreturn]] void throw_domain_error(const FailureLocation& location, const std::string& text);
[[noreturn]] void throw_runtime_error(const FailureLocation& location, const std::string& text);

} // namespace vorsk

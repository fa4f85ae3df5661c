#pragma once
// Report, then throw: every failure the library detects passes through
// `report_failure` with the place that found it before it is thrown.
#include <cstddef>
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

// A source file's name without its ending, made while compiling: locations
// name "Core/Levels", as every hand-written one does, not "Core/Levels.cpp".
template <std::size_t N>
struct SourceName {
  char text[N] = {};
  constexpr explicit SourceName(const char (&file)[N]) {
    std::size_t end = N - 1;
    for (std::size_t i = 0; i + 1 < N; ++i) {
      if (file[i] == '/' || file[i] == '\\')
        end = N - 1;
      else if (file[i] == '.')
        end = i;
    }
    for (std::size_t i = 0; i < end; ++i) text[i] = file[i];
  }
};

#define VORSK_SOURCE_NAME                                       \
  ([]() -> const char* {                                        \
    static constexpr ::vorsk::SourceName source_name(__FILE__); \
    return source_name.text;                                    \
  }())

// A location for this line, named with the qualified function.
#define VORSK_HERE(function_name) \
  (::vorsk::FailureLocation{VORSK_SOURCE_NAME, __LINE__, function_name})

// When on, every report shows the assertion box first. The game leaves it off.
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

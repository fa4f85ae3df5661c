/*
 * Declares the logging switch and sink, and turns any argument list into text of the form
 * name(arg, arg). Strings are quoted, with null shown as an empty quote; other pointers show only
 * as ptr or null; signed chars print as numbers rather than characters.
 */
#pragma once
// The record of calls into the music modules that headless tests read.
#include <sstream>
#include <string>

namespace platform::sound {

bool call_log_enabled();
void log_call(std::string call);

inline void append_args(std::ostringstream&) {}
template <class T, class... Rest>
void append_args(std::ostringstream& out, const T& first, const Rest&... rest) {
  if constexpr (std::is_same_v<T, const char*> || std::is_same_v<T, char*>)
    out << '"' << (first ? first : "") << '"';
  else if constexpr (std::is_pointer_v<T>)
    out << (first ? "ptr" : "null");
  else if constexpr (std::is_same_v<T, signed char>)
    out << int(first);
  else
    out << first;
  if constexpr (sizeof...(rest) > 0) out << ", ";
  append_args(out, rest...);
}

template <class... Args>
void record_call(const char* name, const Args&... args) {
  // When the driver does not record, this returns before any formatting is done.
  if (!call_log_enabled()) return;
  std::ostringstream out;
  out << name << '(';
  append_args(out, args...);
  out << ')';
  log_call(out.str());
}

} // namespace platform::sound

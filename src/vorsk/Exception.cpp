/*
 * Formats chains of error descriptions into fixed buffers and keeps exception messages in an
 * inline array. Each ErrorInfo subclass writes its own text first, then hands the remaining room
 * to the base format. The base format writes the next link and then its own context in quotes.
 */
#include "vorsk/Exception.h"

#include "platform/files.h"
#include "vorsk/TypeName.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace vorsk {

namespace {
// Copies text into buffer[0..size-1], terminated; returns the characters copied.
std::size_t copy_cut(char* buffer, std::size_t size, const char* text) {
  if (!buffer || size == 0) return 0;
  // Keeps one byte for the terminator, so with size 1 the buffer holds only the terminator.
  std::size_t n = text ? std::min(std::strlen(text), size - 1) : 0;
  if (n) std::memcpy(buffer, text, n);
  buffer[n] = 0;
  return n;
}
} // namespace

std::size_t ErrorInfo::format(char* buffer, std::size_t size) const {
  if (!buffer || size == 0) return 0;
  buffer[0] = 0;
  // The next link writes before this link's context. An ErrorInfo with context "a.txt" over a
  // SystemErrorInfo therefore gives the system message followed by " ('a.txt')".
  std::size_t n = next_ ? next_->format(buffer, size) : 0;
  if (context_ && *context_) {
    std::string part = std::string(" ('") + context_ + "')";
    n += copy_cut(buffer + n, size - n, part.c_str());
  }
  return n;
}

std::string ErrorInfo::text() const {
  char buffer[512];
  format(buffer, sizeof buffer);
  return buffer;
}

std::size_t TextualErrorInfo::format(char* buffer, std::size_t size) const {
  if (!buffer || size == 0) return 0;
  std::size_t n = copy_cut(buffer, size, text_);
  return n + ErrorInfo::format(buffer + n, size - n);
}

SystemErrorInfo::SystemErrorInfo(std::uint32_t code, const char* context, const ErrorInfo* next)
    : ErrorInfo(context, next), code_(code ? code : platform::files::last_error()) {}

void SystemErrorInfo::set_code(std::uint32_t code) {
  code_ = code ? code : platform::files::last_error();
}

std::size_t SystemErrorInfo::format(char* buffer, std::size_t size) const {
  if (!buffer || size == 0) return 0;
  std::string text = platform::files::format_message(code_);
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
  std::size_t n = copy_cut(buffer, size, text.c_str());
  return n + ErrorInfo::format(buffer + n, size - n);
}

Exception::Exception() noexcept { message_[0] = 0; }

Exception::Exception(const char* text) noexcept { copy_cut(message_, message_size, text); }

Exception::Exception(const ErrorInfo& info) noexcept {
  message_[0] = 0;
  info.format(message_, message_size);
}

Exception::Exception(const Exception& other) noexcept : std::exception(other) {
  std::memcpy(message_, other.message_, message_size);
}

Exception& Exception::operator=(const Exception& other) noexcept {
  std::memcpy(message_, other.message_, message_size);
  return *this;
}

const char* Exception::what() const noexcept {
  // The message is filled lazily; message_ is mutable so that const what() can fill it.
  if (message_[0] == 0) default_message();
  return message_;
}

void Exception::default_message() const noexcept {
  try {
    // demangled_name builds a std::string and may throw, so the raw typeid name is the fallback
    // and what() stays noexcept.
    copy_cut(message_, message_size, demangled_name(typeid(*this)).c_str());
  } catch (...) {
    copy_cut(message_, message_size, typeid(*this).name());
  }
}

void Exception::set_message(const char* text) noexcept { copy_cut(message_, message_size, text); }

void throw_not_implemented() { throw Exception("NOT IMPLEMENTED"); }

namespace io {

Failure::Failure(const char* text) noexcept : Exception((text && *text) ? text : "i/o error") {}

} // namespace io
} // namespace vorsk

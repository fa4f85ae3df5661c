#pragma once
// The exceptions of the base library and the chains of error descriptions
// from which their texts are built.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

namespace vorsk {

// One link of a chain describing a failure; formatted at once by the exception
// that takes it, so links need only live until then.
class ErrorInfo {
public:
  explicit ErrorInfo(const char* context = nullptr, const ErrorInfo* next = nullptr)
      : context_(context), next_(next) {}
  virtual ~ErrorInfo() = default;

  // Writes the text into the buffer (always terminated, cut to fit);
  // returns the number of characters written.
  virtual std::size_t format(char* buffer, std::size_t size) const;
  // The same text, for a caller that passes it on ("Access is denied.").
  std::string text() const;

  const char* context() const { return context_; }
  const ErrorInfo* next() const { return next_; }
  void set_context(const char* context) { context_ = context; }
  void set_next(const ErrorInfo* next) { next_ = next; }

private:
  const char* context_;
  const ErrorInfo* next_;
};

// A fixed text before the rest of the chain.
class TextualErrorInfo : public ErrorInfo {
public:
  explicit TextualErrorInfo(const char* text, const char* context = nullptr,
                            const ErrorInfo* next = nullptr)
      : ErrorInfo(context, next), text_(text) {}
  std::size_t format(char* buffer, std::size_t size) const override;

private:
  const char* text_;
};

// The system's message for an error code; code 0 takes the thread's last error.
class SystemErrorInfo : public ErrorInfo {
public:
  explicit SystemErrorInfo(std::uint32_t code = 0, const char* context = nullptr,
                           const ErrorInfo* next = nullptr);
  std::size_t format(char* buffer, std::size_t size) const override;

  std::uint32_t code() const { return code_; }
  // Same rule as the constructor: 0 takes the thread's last error now.
  void set_code(std::uint32_t code = 0);

private:
  std::uint32_t code_;
};

class Exception : public std::exception {
public:
  static constexpr std::size_t message_size = 2048;

  Exception() noexcept;
  explicit Exception(const char* text) noexcept;
  explicit Exception(const ErrorInfo& info) noexcept;
  Exception(const Exception& other) noexcept;
  Exception& operator=(const Exception& other) noexcept;
  ~Exception() override = default;

  const char* what() const noexcept override;

protected:
  // Fills the message when it is still empty: the dynamic type's name.
  virtual void default_message() const noexcept;
  char* message_buffer() const noexcept { return message_; }
  void set_message(const char* text) noexcept;

private:
  mutable char message_[message_size];
};

void throw_not_implemented();

namespace io {

// Failures of files and object streams.
class Failure : public Exception {
public:
  explicit Failure(const char* text = nullptr) noexcept;
  explicit Failure(const ErrorInfo& info) noexcept : Exception(info) {}
};

} // namespace io
} // namespace vorsk

/*
 * Opens object streams over a FileBuf and runs the write-beside-then-replace cycle for writers.
 * OFStream::open sends a replacing write to a temporary path and records how many exceptions are
 * in flight. finish is reached from close, the destructor or a reopen, and it either moves the
 * temporary over the target or deletes it. IFStream only opens, reads the header and closes.
 */
#include "vorsk/FStream.h"

#include <exception>
#include <ostream>

#include "platform/files.h"
#include "vorsk/FileSystem.h"
#include "vorsk/Log.h"
#include "vorsk/Registry.h"

namespace vorsk::io {

namespace {
std::ios_base::openmode as_openmode(int mode) { return static_cast<std::ios_base::openmode>(mode); }
} // namespace

// ---- OFStream -----------------------------------------------------------------

std::string OFStream::temporary_path(const std::string& name) {
  return platform::files::temporary_beside(name);
}

OFStream::OFStream() { init(&file_buffer_, nullptr); }

OFStream::OFStream(const std::string& name, std::ios_base::openmode mode, int exceptions) {
  init(&file_buffer_, nullptr);
  open(name, mode, exceptions);
}

OFStream::~OFStream() {
  try {
    // More exceptions in flight than at open means destruction during unwinding, so the temporary
    // is dropped rather than put in place.
    finish(std::uncaught_exceptions() > uncaught_at_open_);
  } catch (const std::exception& e) {
    channels::io_error().entry() << e.what() << std::endl;
  } catch (...) {
  }
}

void OFStream::open(const std::string& name, std::ios_base::openmode mode, int exceptions) {
  if (file_buffer_.is_open()) {
    finish(std::uncaught_exceptions() > uncaught_at_open_);
    reset_registry();
    set_header_length(0);
  }
  // Resets the state left by any earlier file; badbit is set only when no buffer is attached.
  set_state_quietly(rdbuf() ? 0 : badbit);
  this->exceptions(exceptions);

  target_ = name;
  temp_.clear();
  int file_mode = to_open_mode(mode) | mode_out | mode_binary;
  std::string path = name;
  // A writer that replaces the file writes beside it first.
  if (!(file_mode & (mode_in | mode_append))) {
    temp_ = temporary_path(name);
    path = temp_;
    file_mode |= mode_truncate;
  }
  file_buffer_.set_name(name);
  if (file_buffer_.open(path, as_openmode(file_mode))) {
    uncaught_at_open_ = std::uncaught_exceptions();
    if (!(options() & option_no_header)) write_header();
    return;
  }
  // Nothing was opened, so finish has no temporary to rename or delete.
  temp_.clear();
  ErrorInfo info(target_.c_str(), file_buffer_.error_info());
  // The buffer's own text comes first, then the target in quotes, as ErrorInfo formats its chain.
  setstate(failbit, &info);
}

void OFStream::close() { finish(std::uncaught_exceptions() > uncaught_at_open_); }

void OFStream::finish(bool abandon) {
  if (!file_buffer_.is_open()) return;
  const bool flushed = file_buffer_.close() != nullptr;
  std::string temp;
  // temp_ is emptied before any step can fail, so a second finish never acts on the same
  // temporary.
  temp.swap(temp_);
  if (temp.empty()) {
    if (!flushed) {
      ErrorInfo info(target_.c_str(), file_buffer_.error_info());
      setstate(failbit, &info);
    }
    return;
  }
  // An abandoned, unflushed or failed stream leaves the old file untouched.
  if (abandon || !flushed || rdstate() != 0) {
    platform::files::delete_file(temp.c_str());
    // An abandoned stream sets no state, because setstate may throw under the exception mask while
    // another exception is already unwinding.
    if (!flushed && !abandon) {
      ErrorInfo info(target_.c_str(), file_buffer_.error_info());
      setstate(failbit, &info);
    }
    return;
  }
  if (!platform::files::replace_file(temp.c_str(), target_.c_str())) {
    // Captures the system error before delete_file can change it.
    SystemErrorInfo cause(0);
    ErrorInfo info(target_.c_str(), &cause);
    platform::files::delete_file(temp.c_str());
    setstate(failbit, &info);
  }
}

// ---- IFStream -----------------------------------------------------------------

IFStream::IFStream() { init(&file_buffer_, nullptr); }

IFStream::IFStream(const std::string& name, std::ios_base::openmode mode, int exceptions) {
  init(&file_buffer_, nullptr);
  open(name, mode, exceptions);
}

IFStream::~IFStream() = default;

void IFStream::open(const std::string& name, std::ios_base::openmode mode, int exceptions) {
  if (file_buffer_.is_open()) {
    file_buffer_.close();
    reset_registry();
    set_header_length(0);
  }
  set_state_quietly(rdbuf() ? 0 : badbit);
  this->exceptions(exceptions);

  file_buffer_.set_name(name);
  if (file_buffer_.open(name, as_openmode(to_open_mode(mode) | mode_in | mode_binary))) {
    if (!(options() & option_no_header)) read_header();
    return;
  }
  ErrorInfo info(name.c_str(), file_buffer_.error_info());
  setstate(failbit, &info);
}

void IFStream::close() { file_buffer_.close(); }

void open_ofstream_with_dirs(OFStream& stream, const std::string& path,
                             std::ios_base::openmode mode, int exceptions) {
  if (make_directories(path)) stream.open(path, mode, exceptions);
}

} // namespace vorsk::io

#pragma once
// The library's file handle: standard open modes, a text mode (CR LF on disk,
// LF in memory, Ctrl-Z ends the text) and a log message for every open and failure.
#include <cstdint>
#include <ios>

#include "platform/files.h"
#include "vorsk/Exception.h"

namespace vorsk {

// Open modes: the bits of the standard stream library.
enum OpenMode : int {
  mode_append = 1,
  mode_at_end = 2,
  mode_binary = 4,
  mode_in = 8,
  mode_out = 16,
  mode_truncate = 32,
  // Ours alone: creates the file, failing when one is there already.
  mode_no_replace = 64,
  // Ours alone: a link in the file's place is not followed; the open fails.
  mode_no_follow = 128,
};

// Converts between the standard library's open modes and ours.
int to_open_mode(std::ios_base::openmode mode);

// The system's memory page size (4096 when the system reports none); stream
// buffers and the log size their buffers with it.
unsigned page_size();

class AbstractFile {
public:
  AbstractFile();
  virtual ~AbstractFile() = default;
  AbstractFile(const AbstractFile&) = delete;
  AbstractFile& operator=(const AbstractFile&) = delete;

  bool open(const char* name, int mode);
  bool close();
  bool is_open() const { return mode_ != 0; }
  int mode() const { return mode_; }

  // Text-mode output: every LF becomes CR LF. Returns the source bytes written.
  std::uint32_t write_text(const char* bytes, std::uint32_t count);
  // Size on disk of the bytes as write_text would write them.
  std::uint32_t text_size(const char* bytes, std::uint32_t count) const;

  virtual std::uint32_t size() = 0;
  virtual bool flush() = 0;
  virtual std::uint32_t read(void* buffer, std::uint32_t count) = 0;
  virtual std::uint32_t write(const void* buffer, std::uint32_t count) = 0;
  // New position or -1.
  virtual std::int64_t seek(std::int64_t offset, int origin) = 0;
  virtual SystemErrorInfo* last_error() = 0;
  // Whether the last read failed (its cause in last_error), rather than
  // met the end of the file.
  virtual bool read_failed() const { return false; }

protected:
  virtual bool do_open(const char* name, int mode) = 0;
  virtual bool do_close() = 0;

  int mode_ = 0;
};

class File : public AbstractFile {
public:
  enum Origin { begin = 0, current = 1, end = 2 };

  File();
  ~File() override;

  // Takes a handle without owning it.
  bool attach(platform::files::Handle handle, int mode);
  bool open_with_attributes(const char* name, int mode, std::uint32_t attributes);

  std::uint32_t size() override;
  bool flush() override;
  std::uint32_t read(void* buffer, std::uint32_t count) override;
  std::uint32_t write(const void* buffer, std::uint32_t count) override;
  std::int64_t seek(std::int64_t offset, int origin) override;
  SystemErrorInfo* last_error() override { return &error_; }
  bool read_failed() const override { return read_failed_; }

  platform::files::Handle handle() const { return handle_; }

  // Keeps failures of reading and writing out of the log (they stay in
  // last_error): for the log's own file, which would report its failure into
  // itself, and fail again.
  void set_failures_unlogged() { failures_logged_ = false; }

protected:
  bool do_open(const char* name, int mode) override;
  bool do_close() override;

private:
  void fail(const char* what);

  platform::files::Handle handle_ = platform::files::invalid_handle;
  bool owns_handle_ = false;
  bool failures_logged_ = true;
  bool read_failed_ = false;
  SystemErrorInfo error_;
};

} // namespace vorsk

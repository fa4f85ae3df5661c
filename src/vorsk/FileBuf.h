#pragma once
// A standard character stream buffer over the library's own files, so that
// object streams and the settings readers go through `vorsk::AbstractFile`
// (its text mode, its messages, its error descriptions) rather than the C library.
#include <ios>
#include <locale>
#include <streambuf>
#include <string>

#include "vorsk/File.h"

namespace vorsk {
class ErrorInfo;

namespace io {

// A stream buffer that can say what failed and where it reads from; object
// streams attach both to their failure reports.
class StreamBufEx : public std::streambuf {
public:
  ~StreamBufEx() override = default;
  // The source's error description, or none.
  virtual const ErrorInfo* error_info() const = 0;
  // The source's name, empty when it has none.
  virtual std::string name() const = 0;
  // Whether the source refused bytes written to it (a full disk, say).
  virtual bool write_failed() const { return false; }
  // Whether the source's last read failed (a device error, say) rather than
  // met the end of its data.
  virtual bool read_failed() const { return false; }
};

// One buffer used either for input or for output; switching between the two
// happens only through a seek. Characters pass unconverted.
class BasicFileBuf : public StreamBufEx {
public:
  explicit BasicFileBuf(AbstractFile* file = nullptr, std::string name = std::string());
  ~BasicFileBuf() override;
  BasicFileBuf(const BasicFileBuf&) = delete;
  BasicFileBuf& operator=(const BasicFileBuf&) = delete;

  bool is_open() const;
  // Flushes pending output and closes the file; none when the file was not
  // open or flushing or closing failed. Every mode is left either way.
  BasicFileBuf* close();

  const ErrorInfo* error_info() const override;
  std::string name() const override { return name_; }
  // Set when the file refused bytes; from then on nothing more is written,
  // and flushing and seeking fail, until the buffer is closed.
  bool write_failed() const override { return error_; }
  bool read_failed() const override { return file_ && file_->read_failed(); }
  void set_name(const std::string& name) { name_ = name; }

  AbstractFile* file() const { return file_; }
  // Size of the buffer the first read or write allocates.
  static std::size_t default_buffer_size(unsigned page);

protected:
  void set_file(AbstractFile* file) { file_ = file; }

  std::streambuf* setbuf(char* chars, std::streamsize count) override;
  pos_type seekoff(off_type offset, std::ios_base::seekdir origin,
                   std::ios_base::openmode which) override;
  pos_type seekpos(pos_type position, std::ios_base::openmode which) override;
  int sync() override;
  std::streamsize showmanyc() override;
  int_type underflow() override;
  int_type pbackfail(int_type c) override;
  int_type overflow(int_type c) override;
  void imbue(const std::locale& locale) override;

private:
  bool binary() const;
  bool allocate_buffers();
  bool switch_to_input();
  bool switch_to_output();
  void leave_putback();
  void leave_modes();
  void free_buffers();
  // Position of the next character to take, as the file counts it; -1 when unknown.
  std::int64_t input_position();

  AbstractFile* file_;
  bool input_ = false;
  bool output_ = false;
  bool error_ = false;
  bool putback_ = false;

  std::locale locale_;

  char* buffer_ = nullptr;
  std::size_t buffer_size_ = 0;
  bool owns_buffer_ = false;
  bool unbuffered_ = false;
  char single_ = 0;

  static constexpr int putback_size = 4;
  char putback_area_[putback_size] = {};
  char* saved_eback_ = nullptr;
  char* saved_gptr_ = nullptr;
  char* saved_egptr_ = nullptr;

  std::string name_;
};

// The buffer that owns its file.
class FileBuf : public BasicFileBuf {
public:
  FileBuf();
  // Over a handle of the operating system, which stays the caller's.
  FileBuf(platform::files::Handle handle, std::ios_base::openmode mode);
  // Opens at once; the name becomes the buffer's name.
  FileBuf(const std::string& name, std::ios_base::openmode mode);
  ~FileBuf() override;

  // Opens the file; the buffer's name is left as it is.
  FileBuf* open(const std::string& name, std::ios_base::openmode mode);

private:
  File own_file_;
};

} // namespace io
} // namespace vorsk

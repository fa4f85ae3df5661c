#pragma once
// Object streams over files. A writer replacing a file writes a temporary
// file beside it and puts it in place only when everything was written, so a
// failure or a crash mid-write leaves the old file whole.
#include <ios>
#include <string>

#include "vorsk/FileBuf.h"
#include "vorsk/Stream.h"

namespace vorsk::io {

// The file buffer a file stream reads or writes through.
class FStreamMixin {
public:
  FileBuf* file_buf() { return &file_buffer_; }
  bool is_open() const { return file_buffer_.is_open(); }

protected:
  FileBuf file_buffer_;
};

class OFStream : public OStream, public FStreamMixin {
public:
  OFStream();
  OFStream(const std::string& name,
           std::ios_base::openmode mode = std::ios_base::out | std::ios_base::trunc,
           int exceptions = default_exceptions);
  // Finishes the file as close() does; a failure is logged, never thrown.
  ~OFStream() override;

  void open(const std::string& name,
            std::ios_base::openmode mode = std::ios_base::out | std::ios_base::trunc,
            int exceptions = default_exceptions);
  // Flushes and closes the file. A new file replaces the old one only when
  // the stream is in order and no exception is on its way; otherwise the old
  // file stays as it was.
  void close();

  // Where the bytes go until the file is complete: beside the file a link in
  // the name's place leads to, so that the link stays.
  static std::string temporary_path(const std::string& name);

private:
  void finish(bool abandon);

  std::string target_;
  std::string temp_;
  int uncaught_at_open_ = 0;
};

class IFStream : public IStream, public FStreamMixin {
public:
  IFStream();
  IFStream(const std::string& name, std::ios_base::openmode mode = std::ios_base::in,
           int exceptions = default_exceptions);
  ~IFStream() override;

  void open(const std::string& name, std::ios_base::openmode mode = std::ios_base::in,
            int exceptions = default_exceptions);
  void close();
};

// Creates the folders of the path, then opens the stream there; the stream
// stays closed when a folder cannot be made.
void open_ofstream_with_dirs(OFStream& stream, const std::string& path,
                             std::ios_base::openmode mode, int exceptions);

} // namespace vorsk::io

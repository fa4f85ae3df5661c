#pragma once
// An input object stream that opens its data through the archive manager.
#include <memory>
#include <streambuf>

#include "vorsk/Stream.h"

namespace vorsk::io {

// Holds the buffer the manager handed out.
class ArcStreamMixin {
protected:
  std::unique_ptr<std::streambuf> arc_buffer_;
};

class IArcStream : public IStream, public ArcStreamMixin {
public:
  IArcStream();
  explicit IArcStream(const char* name, int exception_mask = default_exceptions);
  ~IArcStream() override;

  // Opens the name and reads the stream's header (unless the options say it
  // has none). A name that cannot be opened fails the stream, and throws
  // vorsk::io::Failure ending with " ('" + name + "')" when the mask asks.
  void open(const char* name, int exception_mask = default_exceptions);

  std::string name() const override { return name_; }

private:
  std::string name_;
};

} // namespace vorsk::io

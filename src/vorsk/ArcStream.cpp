#include "vorsk/ArcStream.h"

#include "vorsk/ArcFormatsManager.h"
#include "vorsk/FileBuf.h"

namespace vorsk::io {

IArcStream::IArcStream() = default;

IArcStream::IArcStream(const char* name, int exception_mask) { open(name, exception_mask); }

IArcStream::~IArcStream() {
  // The base must not see the buffer once it is gone.
  set_buffer(nullptr);
}

void IArcStream::open(const char* name, int exception_mask) {
  name_ = name ? name : "";
  const ErrorInfo description(name_.c_str());

  if (arc_buffer_) {
    // Keys and type names of the previous file mean nothing in the next one.
    reset_registry();
    set_header_length(0);
  }
  std::unique_ptr<std::streambuf> buffer = ArcFormatsManager::instance().open(name_.c_str());
  if (buffer.get() != arc_buffer_.get()) {
    set_buffer(buffer.get());
    arc_buffer_ = std::move(buffer);
  }

  // The caller's mask decides from the start whether a missing file throws.
  set_state_quietly(arc_buffer_ ? 0 : badbit);
  set_exceptions_quietly(exception_mask);
  if (rdstate() & exceptions()) throw_failure_(&description);

  auto* file_buffer = dynamic_cast<BasicFileBuf*>(arc_buffer_.get());
  const bool is_open = arc_buffer_ && (!file_buffer || file_buffer->is_open());
  if (is_open) {
    if (!(options() & option_no_header)) read_header();
    return;
  }
  const ErrorInfo* own = file_buffer ? file_buffer->error_info() : nullptr;
  setstate(failbit | (arc_buffer_ ? 0 : badbit), own ? own : &description);
}

} // namespace vorsk::io

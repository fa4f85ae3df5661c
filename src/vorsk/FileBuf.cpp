/*
 * Adapts an AbstractFile to a standard stream buffer whose one buffer serves reading or writing,
 * never both. The first underflow or overflow picks the mode and allocates the buffer, and only a
 * seek or close sets it back to neither. Output passes through write_text, and input positions are
 * reckoned in file bytes through text_size. A refused write sets error_; output, flushing and
 * seeking then fail until close. FileBuf embeds its own File and points the base at it.
 */
#include "vorsk/FileBuf.h"

#include <cstring>

namespace vorsk::io {

namespace {
constexpr std::size_t minimum_buffer = 4096;
} // namespace

// Rounds 4096 up to whole pages: page 4096 gives 4096, page 1000 gives 5000, and page 65536 gives
// 65536.
std::size_t BasicFileBuf::default_buffer_size(unsigned page) {
  if (page == 0) page = 4096;
  std::size_t pages = (minimum_buffer + page - 1) / page;
  return pages * page;
}

BasicFileBuf::BasicFileBuf(AbstractFile* file, std::string name)
    : file_(file), locale_(std::locale::classic()), name_(std::move(name)) {}

BasicFileBuf::~BasicFileBuf() { free_buffers(); }

void BasicFileBuf::free_buffers() {
  if (owns_buffer_) delete[] buffer_;
  buffer_ = nullptr;
  buffer_size_ = 0;
  owns_buffer_ = false;
}

bool BasicFileBuf::is_open() const { return file_ && file_->is_open(); }

bool BasicFileBuf::binary() const { return file_ && (file_->mode() & mode_binary); }

const ErrorInfo* BasicFileBuf::error_info() const { return file_ ? file_->last_error() : nullptr; }

// A failed flush fails the result but does not stop the close. The buffer stays allocated, so a
// later open reuses it.
BasicFileBuf* BasicFileBuf::close() {
  bool ok = is_open();
  if (ok && output_ && traits_type::eq_int_type(overflow(traits_type::eof()), traits_type::eof()))
    ok = false;
  if (putback_) leave_putback();
  if (file_ && file_->is_open() && !file_->close()) ok = false;
  setg(nullptr, nullptr, nullptr);
  setp(nullptr, nullptr);
  input_ = output_ = error_ = putback_ = false;
  return ok ? this : nullptr;
}

bool BasicFileBuf::allocate_buffers() {
  if (buffer_) return true;
  // Size 1 gives an empty put area, so each character goes straight through overflow into single_.
  if (unbuffered_) {
    buffer_ = &single_;
    buffer_size_ = 1;
    owns_buffer_ = false;
    return true;
  }
  buffer_size_ = default_buffer_size(page_size());
  buffer_ = new char[buffer_size_];
  owns_buffer_ = true;
  return true;
}

bool BasicFileBuf::switch_to_input() {
  if (input_) return true;
  if (!is_open() || !(file_->mode() & mode_in) || output_ || error_) return false;
  if (!allocate_buffers()) return false;
  setg(buffer_, buffer_, buffer_);
  input_ = true;
  return true;
}

bool BasicFileBuf::switch_to_output() {
  if (output_) return true;
  if (!is_open() || !(file_->mode() & mode_out) || input_ || error_) return false;
  if (!allocate_buffers()) return false;
  // One character stays free for the one overflow receives.
  setp(buffer_, buffer_ + buffer_size_ - 1);
  output_ = true;
  return true;
}

void BasicFileBuf::leave_putback() {
  if (!putback_) return;
  setg(saved_eback_, saved_gptr_, saved_egptr_);
  putback_ = false;
}

// Drops both areas without writing. Callers flush pending output first, and unread input is
// discarded because the file has already been repositioned.
void BasicFileBuf::leave_modes() {
  setg(nullptr, nullptr, nullptr);
  setp(nullptr, nullptr);
  input_ = output_ = error_ = putback_ = false;
}

BasicFileBuf::int_type BasicFileBuf::overflow(int_type c) {
  const int_type eof = traits_type::eof();
  // The bytes the file refused are gone: writing on would leave a hole in the
  // file that a later seek could never report.
  if (error_) return eof;
  if (!output_ && !switch_to_output()) return eof;
  char* end = pptr();
  if (!traits_type::eq_int_type(c, eof)) {
    *end = traits_type::to_char_type(c);
    ++end;
  }
  const auto count = static_cast<std::uint32_t>(end - pbase());
  if (count > 0) {
    // write_text returns source bytes, so the comparison is against the buffered count even when
    // text mode writes more to disk.
    std::uint32_t written = file_->write_text(pbase(), count);
    if (written != count) {
      error_ = true;
      setp(buffer_, buffer_ + buffer_size_ - 1);
      return eof;
    }
  }
  setp(buffer_, buffer_ + buffer_size_ - 1);
  return traits_type::eq_int_type(c, eof) ? traits_type::not_eof(c) : c;
}

BasicFileBuf::int_type BasicFileBuf::underflow() {
  const int_type eof = traits_type::eof();
  if (putback_) {
    leave_putback();
    if (gptr() && gptr() < egptr()) return traits_type::to_int_type(*gptr());
  }
  if (!input_ && !switch_to_input()) return eof;
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  // A read of 0 bytes, at the end or on failure, returns eof; read_failed tells which one
  // happened.
  std::uint32_t n = file_->read(buffer_, static_cast<std::uint32_t>(buffer_size_));
  setg(buffer_, buffer_, buffer_ + n);
  if (n == 0) return eof;
  return traits_type::to_int_type(*gptr());
}

BasicFileBuf::int_type BasicFileBuf::pbackfail(int_type c) {
  const int_type eof = traits_type::eof();
  if (!input_) return eof;
  // Inside the buffer it steps back and overwrites the character if it differs, since the buffer
  // is this object's own.
  if (gptr() && gptr() > eback()) {
    gbump(-1);
    if (traits_type::eq_int_type(c, eof)) return traits_type::not_eof(c);
    if (!traits_type::eq_int_type(traits_type::to_int_type(*gptr()), c))
      *gptr() = traits_type::to_char_type(c);
    return c;
  }
  // Before the buffer's start, one character goes to putback_area_, and the get pointers are saved
  // for underflow to restore. A second putback there, or putting back eof, fails.
  if (traits_type::eq_int_type(c, eof) || putback_) return eof;
  saved_eback_ = eback();
  saved_gptr_ = gptr();
  saved_egptr_ = egptr();
  putback_area_[0] = traits_type::to_char_type(c);
  setg(putback_area_, putback_area_, putback_area_ + 1);
  putback_ = true;
  return c;
}

// The file pointer sits past the buffered bytes, so their on-disk size is subtracted. At 100, with
// 10 unread characters holding 2 LFs in text mode, this gives 100 - 12 = 88.
std::int64_t BasicFileBuf::input_position() {
  std::int64_t at = file_->seek(0, File::current);
  if (at < 0) return -1;
  const char* from = gptr();
  const char* to = egptr();
  std::int64_t pending = 0;
  if (from && to > from) {
    pending =
        binary() ? (to - from) : file_->text_size(from, static_cast<std::uint32_t>(to - from));
  }
  return at - pending;
}

BasicFileBuf::pos_type BasicFileBuf::seekoff(off_type offset, std::ios_base::seekdir origin,
                                             std::ios_base::openmode) {
  const pos_type failed = pos_type(off_type(-1));
  if (!is_open()) return failed;
  // Text-mode offsets are not character counts, so only offset 0 is allowed there.
  if (offset != 0 && !binary()) return failed;
  if (output_ && traits_type::eq_int_type(overflow(traits_type::eof()), traits_type::eof()))
    return failed;
  leave_putback();

  if (origin == std::ios_base::cur) {
    if (input_) {
      std::int64_t here = input_position();
      if (here < 0) return failed;
      // A tell keeps the current mode and buffer, so reading goes on undisturbed.
      if (offset == 0) return pos_type(off_type(here));
      // The seek is from the start because the file pointer is ahead of the reader by the buffered
      // bytes.
      std::int64_t moved = file_->seek(here + offset, File::begin);
      if (moved < 0) return failed;
      leave_modes();
      return pos_type(off_type(moved));
    }
    std::int64_t moved = file_->seek(offset, File::current);
    if (moved < 0) return failed;
    leave_modes();
    return pos_type(off_type(moved));
  }
  int file_origin = origin == std::ios_base::beg ? File::begin : File::end;
  std::int64_t moved = file_->seek(offset, file_origin);
  if (moved < 0) return failed;
  // After a successful move, the next read or write picks its mode afresh; a failed seek keeps the
  // modes.
  leave_modes();
  return pos_type(off_type(moved));
}

BasicFileBuf::pos_type BasicFileBuf::seekpos(pos_type position, std::ios_base::openmode) {
  const pos_type failed = pos_type(off_type(-1));
  if (!is_open()) return failed;
  if (output_ && traits_type::eq_int_type(overflow(traits_type::eof()), traits_type::eof()))
    return failed;
  leave_putback();
  std::int64_t moved = file_->seek(off_type(position), File::begin);
  if (moved < 0) return failed;
  leave_modes();
  return pos_type(off_type(moved));
}

int BasicFileBuf::sync() {
  if (output_ && traits_type::eq_int_type(overflow(traits_type::eof()), traits_type::eof()))
    return -1;
  return 0;
}

std::streamsize BasicFileBuf::showmanyc() {
  // -1 tells callers that no characters are to come. During a putback only the side area is
  // counted; otherwise the count is the file's size less its pointer.
  if (!is_open() || output_ || error_) return -1;
  if (putback_) return egptr() - gptr();
  std::int64_t at = file_->seek(0, File::current);
  if (at < 0) return 0;
  std::int64_t size = file_->size();
  return size > at ? static_cast<std::streamsize>(size - at) : 0;
}

std::streambuf* BasicFileBuf::setbuf(char* chars, std::streamsize count) {
  // Takes effect only before any buffer or mode exists. A null pointer with count 0 asks for no
  // buffering, and other combinations are ignored.
  if (input_ || output_ || error_ || buffer_) return this;
  if (chars && count > 0) {
    buffer_ = chars;
    buffer_size_ = static_cast<std::size_t>(count);
    owns_buffer_ = false;
  } else if (!chars && count == 0) {
    unbuffered_ = true;
  }
  return this;
}

void BasicFileBuf::imbue(const std::locale& locale) {
  // Characters pass unconverted; the locale is only remembered.
  if (!input_ && !output_ && !error_) locale_ = locale;
}

// The base gets null because own_file_ is constructed only after it; set_file points the base at
// own_file_ afterwards.
FileBuf::FileBuf() : BasicFileBuf(nullptr) { set_file(&own_file_); }

FileBuf::FileBuf(platform::files::Handle handle, std::ios_base::openmode mode)
    : BasicFileBuf(nullptr) {
  set_file(&own_file_);
  own_file_.attach(handle, to_open_mode(mode));
}

FileBuf::FileBuf(const std::string& name, std::ios_base::openmode mode)
    : BasicFileBuf(nullptr, name) {
  set_file(&own_file_);
  open(name, mode);
}

// Flushes pending output while own_file_ still exists, since members are destroyed only after this
// body and the base destructor does not flush.
FileBuf::~FileBuf() { close(); }

FileBuf* FileBuf::open(const std::string& name, std::ios_base::openmode mode) {
  if (!own_file_.open(name.c_str(), to_open_mode(mode))) return nullptr;
  return this;
}

} // namespace vorsk::io

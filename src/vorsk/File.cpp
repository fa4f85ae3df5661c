/*
 * Implements the library's file over the platform's handle calls. AbstractFile keeps the open
 * mode, with zero meaning closed, and converts text-mode output. File supplies the handle work
 * through do_open, do_close and the virtual reads, writes and seeks. open_with_attributes turns
 * the mode bits into access, sharing and creation through a table. Each failure stores the system
 * error in error_, and it is logged unless set_failures_unlogged was called.
 */
#include "vorsk/File.h"

#include "platform/process.h"
#include "vorsk/Log.h"

#include <cstring>
#include <string>

namespace vorsk {

namespace fs = platform::files;

static_assert(int(std::ios_base::app) == mode_append && int(std::ios_base::ate) == mode_at_end &&
                  int(std::ios_base::binary) == mode_binary && int(std::ios_base::in) == mode_in &&
                  int(std::ios_base::out) == mode_out && int(std::ios_base::trunc) == mode_truncate,
              "open mode bits differ from the standard library's");

// Keeps only the six standard bits, so mode_no_replace and mode_no_follow can never come from a
// standard mode.
int to_open_mode(std::ios_base::openmode mode) { return int(mode) & 63; }

unsigned page_size() {
  static const unsigned size = [] {
    unsigned n = platform::process::page_size();
    return n ? n : 4096u;
  }();
  return size;
}

AbstractFile::AbstractFile() { page_size(); }

bool AbstractFile::open(const char* name, int mode) {
  if (!do_open(name, mode)) return false;
  mode_ = mode;
  return true;
}

bool AbstractFile::close() {
  if (!is_open()) return false;
  // A handle whose closing failed is gone all the same.
  const bool closed = do_close();
  mode_ = 0;
  return closed;
}

// Builds converted bytes in a stack chunk and writes each chunk whole. A chunk whose write falls
// short ends the loop uncounted, so the result counts only the source bytes of fully written
// chunks.
std::uint32_t AbstractFile::write_text(const char* bytes, std::uint32_t count) {
  if (mode_ & mode_binary) return write(bytes, count);
  char chunk[1024];
  std::uint32_t done = 0;
  while (done < count) {
    std::uint32_t used = 0, taken = 0;
    // Each byte needs two free slots, since an LF takes CR LF: 600 LFs fill the chunk with 512
    // pairs and leave 88 for the next round.
    while (done + taken < count && used + 2 <= sizeof chunk) {
      char c = bytes[done + taken++];
      if (c == '\n') chunk[used++] = '\r';
      chunk[used++] = c;
    }
    if (write(chunk, used) != used) break;
    done += taken;
  }
  return done;
}

std::uint32_t AbstractFile::text_size(const char* bytes, std::uint32_t count) const {
  if (mode_ & mode_binary) return count;
  std::uint32_t n = count;
  for (std::uint32_t i = 0; i < count; ++i)
    if (bytes[i] == '\n') ++n;
  return n;
}

File::File() : error_(fs::last_error()) {}

File::~File() { close(); }

// The mode is taken as given and is not checked against the open table; owns_handle_ false keeps
// do_close from closing the caller's handle.
bool File::attach(fs::Handle handle, int mode) {
  if (is_open() || handle == fs::invalid_handle) return false;
  handle_ = handle;
  owns_handle_ = false;
  mode_ = mode;
  return true;
}

bool File::do_open(const char* name, int mode) {
  return open_with_attributes(name, mode, fs::attribute_normal);
}

bool File::open_with_attributes(const char* name, int mode, std::uint32_t attributes) {
  if (is_open()) return false;
  struct Row {
    int bits;
    unsigned access, share, creation;
    bool truncate;
  };
  static const Row rows[] = {
      {mode_in, fs::access_read, fs::share_read | fs::share_write, fs::open_existing, false},
      {mode_out, fs::access_write, fs::share_read, fs::open_always, false},
      {mode_out | mode_append, fs::access_write, fs::share_read, fs::open_always, false},
      {mode_out | mode_truncate, fs::access_write, fs::share_read, fs::create_always, true},
      {mode_in | mode_out, fs::access_read | fs::access_write, fs::share_read, fs::open_always,
       false},
      {mode_in | mode_out | mode_truncate, fs::access_read | fs::access_write, fs::share_read,
       fs::open_always, true},
  };
  // Bits the table does not decide are cleared before the exact match. mode_in | mode_binary finds
  // the mode_in row, while mode_append without mode_out, or mode_in | mode_truncate, finds no row
  // and fails.
  int bits = mode & ~(mode_at_end | mode_binary | mode_no_replace | mode_no_follow);
  const Row* row = nullptr;
  for (const Row& r : rows)
    if (r.bits == bits) row = &r;
  if (!row) return false;
  // A no-replace open asks for create_new in place of the row's creation and skips truncating,
  // since the file it gets is new.
  const bool fresh = (mode & mode_no_replace) != 0;
  std::uint32_t flags = row->access == fs::access_read ? 0 : attributes;
  if (mode & mode_no_follow) flags |= fs::flag_open_reparse_point;

  fs::Handle h = fs::create_file(name, row->access, row->share,
                                 fresh ? fs::create_new : row->creation, flags);
  bool ok = h != fs::invalid_handle;
  // Truncation happens on the open handle, so in | out | trunc keeps open_always yet still empties
  // the file.
  if (ok && row->truncate && !fresh) ok = fs::set_end_of_file(h);
  if (ok && (mode & mode_at_end)) ok = fs::set_file_pointer(h, 0, fs::origin_end) >= 0;
  // A failed read open is a warning and a failed write open an error. A handle that opened but
  // could not be truncated or positioned is closed before returning.
  if (!ok) {
    error_.set_code();
    std::string text = std::string("'") + (name ? name : "") + "' open failed: ";
    if (mode & mode_in)
      channels::io_warning().entry(1) << text << error_ << std::endl;
    else
      channels::io_error().entry() << text << error_ << std::endl;
    if (h != fs::invalid_handle) fs::close_handle(h);
    return false;
  }
  handle_ = h;
  owns_handle_ = true;
  channels::io_info().entry(5) << "'" << name << "' file opened." << std::endl;
  return true;
}

bool File::do_close() {
  if (!is_open()) return false;
  bool ok = true;
  // The last bytes may be refused only now (a full disk): that is the file's error.
  if (owns_handle_ && !fs::close_handle(handle_)) {
    ok = false;
    fail("closing failed: ");
  }
  handle_ = fs::invalid_handle;
  owns_handle_ = false;
  return ok;
}

void File::fail(const char* what) {
  error_.set_code();
  if (failures_logged_) channels::io_error().entry() << what << error_ << std::endl;
}

std::uint32_t File::size() {
  std::int64_t n = fs::get_file_size(handle_);
  return n < 0 ? 0 : std::uint32_t(n);
}

bool File::flush() {
  if (!is_open()) return false;
  if (!fs::flush_file_buffers(handle_)) {
    fail("flushing failed: ");
    return false;
  }
  return true;
}

std::uint32_t File::read(void* buffer, std::uint32_t count) {
  std::uint32_t got = 0;
  // Set anew by each read, so read_failed describes the latest call; a failed read counts as zero
  // bytes.
  read_failed_ = !fs::read_file(handle_, buffer, count, &got);
  if (read_failed_) {
    fail("reading failed: ");
    got = 0;
  }
  if ((mode_ & mode_binary) || got == 0) return got;

  // Text mode, converted in place.
  char* bytes = static_cast<char*>(buffer);
  // out never passes i, so writing back overwrites only bytes already examined: a, CR, LF, b
  // becomes a, LF, b, and 3 is returned.
  std::uint32_t out = 0;
  for (std::uint32_t i = 0; i < got; ++i) {
    char c = bytes[i];
    if (c == 26) {
      // Ctrl-Z ends the text: later reads stop here too.
      fs::set_file_pointer(handle_, std::int64_t(i) - std::int64_t(got), fs::origin_current);
      break;
    }
    if (c == '\r') {
      if (i + 1 < got) {
        if (bytes[i + 1] == '\n') continue;
      } else {
        // A CR at the buffer's end peeks one byte and steps back so the next read still gets that
        // byte; a CR not followed by an LF is kept.
        char next = 0;
        std::uint32_t n = 0;
        fs::read_file(handle_, &next, 1, &n);
        if (n == 1) fs::set_file_pointer(handle_, -1, fs::origin_current);
        if (n == 1 && next == '\n') continue;
      }
    }
    bytes[out++] = c;
  }
  return out;
}

std::uint32_t File::write(const void* buffer, std::uint32_t count) {
  const char* bytes = static_cast<const char*>(buffer);
  std::uint32_t done = 0;
  while (done < count) {
    if (mode_ & mode_append) fs::set_file_pointer(handle_, 0, fs::origin_end);
    std::uint32_t n = 0;
    bool ok = fs::write_file(handle_, bytes + done, count - done, &n);
    done += n;
    // A write that took no bytes also ends the loop. It records the error, but only an outright
    // failure is logged.
    if (!ok || n == 0) {
      error_.set_code();
      if (!ok && failures_logged_)
        channels::io_error().entry() << "writing failed: " << error_ << std::endl;
      break;
    }
  }
  return done;
}

// Rejects positions before the start: with size 100, seek(-150, end) returns -1 and seek(-100,
// end) reaches 0. Offsets from current pass unchecked.
std::int64_t File::seek(std::int64_t offset, int origin) {
  switch (origin) {
    case begin:
      if (offset < 0) return -1;
      break;
    case current:
      break;
    case end:
      if (offset > 0 || -offset > std::int64_t(size())) return -1;
      break;
    default:
      return -1;
  }
  return fs::set_file_pointer(handle_, offset, origin);
}

} // namespace vorsk

/*
 * Implements binary object streams. Stream holds the buffer, the state bits, the exception mask, a
 * registry that is either owned or borrowed, and lazily created boost tables. OStream writes a
 * header and then object records through the registry's write_reference; when body lengths are on,
 * it can collect an outermost record in memory so that its length is patched in without seeking.
 * IStream reads the header, falling back to a legacy Registry1 when the magic is absent, then
 * reads object and value records, skipping bodies by their length when no factory is known. Texts
 * carry an int32 length prefix and are read in 64 KiB steps, and each object record is optionally
 * traced as XML-like lines.
 */
#include "vorsk/Stream.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <ostream>

#include "vorsk/AbstractFactory.h"
#include "vorsk/Failure.h"
#include "vorsk/FileBuf.h"
#include "vorsk/Log.h"
#include "vorsk/Ptr.h"
#include "vorsk/Registry1.h"
#include "vorsk/Registry2.h"
#include "vorsk/TypeName.h"

namespace vorsk::io {

namespace {

// Texts and vectors are read in steps of this many bytes, so a damaged
// length costs no more memory than the data that is really there.
constexpr std::size_t read_step = 65536;

// Set once the trace's sink has refused text: a sink without a file fails on
// its first character and an ostream that failed stays failed, so from then
// on no trace text is made at all.
std::atomic<bool> trace_unheard{false};

// Called while the entry still holds the sink.
void note_refused(const LogEntry& entry) {
  LogStream* sink = channels::object_trace().sink();
  // The sink is checked only after the text was streamed, so it is the first refused line that
  // sets the flag; the flag guards nothing else, so relaxed ordering is used.
  if (entry.is_open() && sink && !sink->good())
    trace_unheard.store(true, std::memory_order_relaxed);
}

void trace_object_start(const std::string& type_name) {
  if (trace_unheard.load(std::memory_order_relaxed)) return;
  LogEntry entry = channels::object_trace().entry();
  if (!entry.is_open()) return;
  std::string tag;
  // Angle brackets from template type names are escaped so that the tag stays a valid attribute;
  // for example, "Ptr<Unit>" becomes "Ptr&lt;Unit&gt;".
  for (char c : type_name) {
    if (c == '<')
      tag += "&lt;";
    else if (c == '>')
      tag += "&gt;";
    else
      tag += c;
  }
  entry << "<object tag=\"" << tag << "\">" << std::endl;
  note_refused(entry);
}

void trace_line(const char* line) {
  if (trace_unheard.load(std::memory_order_relaxed)) return;
  LogEntry entry = channels::object_trace().entry();
  if (!entry.is_open()) return;
  entry << line << std::endl;
  note_refused(entry);
}

} // namespace

constexpr char Stream::magic[];

void stream::ByteRun::grow(std::size_t count) {
  // Capacity at least doubles, with a floor of 4096, and grows to exactly size_ + count when
  // doubling is not enough. Example: with capacity 4096 and size 4000, count 200 gives 8192, while
  // count 10000 gives 14000.
  std::size_t capacity = std::max<std::size_t>(capacity_ * 2, 4096);
  if (capacity - size_ < count) capacity = size_ + count;
  std::unique_ptr<char[]> data(new char[capacity]);
  if (size_) std::memcpy(data.get(), data_.get(), size_);
  data_ = std::move(data);
  capacity_ = capacity;
}

// ---- Stream -------------------------------------------------------------------

Stream::Stream() { init(nullptr, nullptr); }

Stream::~Stream() {
  drop_boost_tables();
  if (registry_owned_) delete registry_;
}

void Stream::init(std::streambuf* buffer, Registry* registry) {
  set_buffer(buffer);
  // An owned registry is deleted before a borrowed one replaces it; a null buffer starts the
  // stream bad.
  if (registry_owned_) delete registry_;
  registry_ = registry;
  registry_owned_ = false;
  state_ = buffer ? 0 : badbit;
  exceptions_ = default_exceptions;
  options_ = default_options;
  drop_boost_tables();
}

void Stream::set_buffer(std::streambuf* buffer) {
  buffer_ = buffer;
  // source_ is non-null only for StreamBufEx buffers, which can name their file and report the
  // cause of a failure; other buffers get generic messages.
  source_ = dynamic_cast<StreamBufEx*>(buffer);
}

void Stream::setstate(int bits, const ErrorInfo* info) {
  state_ |= bits;
  // A stream without a buffer always becomes bad on any setstate, even when only eofbit was asked
  // for.
  if (!buffer_) state_ |= badbit;
  if (state_ & exceptions_) throw_failure_(info);
}

void Stream::exceptions(int mask) {
  exceptions_ = mask;
  // A new mask that covers a bit already set throws at once.
  if (state_ & exceptions_) throw_failure_();
}

void Stream::set_registry(Registry* registry) {
  // The guard keeps a registry that is set again to itself from being deleted while it is still in
  // use.
  if (registry_owned_ && registry_ != registry) delete registry_;
  registry_ = registry;
  registry_owned_ = false;
}

void Stream::create_registry() {
  if (registry_owned_) delete registry_;
  registry_ = new Registry2();
  registry_owned_ = true;
}

void Stream::reset_registry() {
  drop_boost_tables();
  if (registry_) registry_->reset();
}

void Stream::drop_boost_tables() {
  keep_alive_.reset();
  boost_registry_.reset();
}

stream::BoostRegistry& Stream::boost_registry() {
  if (!boost_registry_) boost_registry_ = std::make_unique<stream::BoostRegistry>();
  return *boost_registry_;
}

stream::KeepAlive& Stream::keep_alive() {
  if (!keep_alive_) keep_alive_ = std::make_unique<stream::KeepAlive>();
  return *keep_alive_;
}

void Stream::throw_failure_(const ErrorInfo* info) {
  TextualErrorInfo io_error("i/o error");
  const ErrorInfo* given = info ? info : &io_error;
  std::string context;
  // Context is filled only when the error has none: the file name of an extended buffer, otherwise
  // the buffer's demangled type name, otherwise the stream's own name.
  if (!given->context() || !*given->context()) {
    if (source_)
      context = source_->name();
    else if (buffer_)
      context = demangled_name(typeid(*buffer_));
    else
      context = name();
  }
  ErrorInfo described(context.empty() ? nullptr : context.c_str(), given);
  throw_reported(FailureLocation{"vorsk/stream", __LINE__, "vorsk::io::Stream::throw_failure_"},
                 Failure(described));
}

const ErrorInfo* Stream::source_error() const { return source_ ? source_->error_info() : nullptr; }

bool Stream::source_write_failed() const { return source_ && source_->write_failed(); }

void Stream::set_ended_early(int bits) {
  // When the file itself failed to read, its cause is reported instead of the plain truncation
  // message.
  if (source_ && source_->read_failed()) {
    setstate(bits, source_->error_info());
    return;
  }
  TextualErrorInfo cut_short("cut short: the data ends too soon");
  setstate(bits, &cut_short);
}

std::int64_t Stream::buffer_tell(std::ios_base::openmode which) const {
  // -1 covers a missing buffer and a failed stream alike, so callers treat both as an unseekable
  // buffer.
  if (!buffer_ || fail()) return -1;
  return static_cast<std::int64_t>(buffer_->pubseekoff(0, std::ios_base::cur, which));
}

std::int64_t Stream::buffer_seek(std::int64_t position, std::ios_base::openmode which) {
  if (!buffer_ || fail() || position < 0) return -1;
  return static_cast<std::int64_t>(buffer_->pubseekpos(std::streampos(position), which));
}

// ---- OStream ------------------------------------------------------------------

OStream::OStream(std::streambuf* buffer) { init(buffer, nullptr); }

OStream::~OStream() = default;

void OStream::write_through(const void* bytes, std::size_t count) {
  // Once any state bit is set, writes are dropped, so a failed record leaves later writes silent.
  if (!good()) return;
  if (!rdbuf()) {
    setstate(badbit | failbit);
    return;
  }
  std::streamsize written = 0;
  try {
    written = rdbuf()->sputn(static_cast<const char*>(bytes), static_cast<std::streamsize>(count));
  } catch (...) {
    // The stream is marked bad and failed before the buffer's exception goes on.
    mark_failed(badbit | failbit);
    throw;
  }
  // A short write is the file's failure (a full disk, say): its cause, not a
  // bare "i/o error", is what the failure reports.
  if (written < static_cast<std::streamsize>(count))
    setstate(eofbit | failbit, source_error());
}

void OStream::collect(const void* bytes, std::size_t count) {
  // A record larger than this goes to the buffer as it is written, its
  // length patched in by seeking.
  constexpr std::size_t most_collected = std::size_t(1) << 20;
  // Past 1 MiB, the collected bytes are handed over and collecting ends, so these bytes and all
  // later ones go straight to the buffer.
  if (pending_.size() + count > most_collected) {
    hand_over(Handover::midway);
    write_through(bytes, count);
    return;
  }
  pending_.append(bytes, count);
}

std::int64_t OStream::tell() const {
  // While collecting, the buffer has not yet seen the pending bytes, so the position is their
  // start plus their size.
  if (collecting_) return fail() ? -1 : pending_start_ + static_cast<std::int64_t>(pending_.size());
  return buffer_tell(std::ios_base::out);
}

std::int64_t OStream::seek(std::int64_t position) {
  // A seek needs the buffer's real position, so the collected bytes are written out first.
  if (collecting_) hand_over(Handover::midway);
  const std::int64_t at = buffer_seek(position, std::ios_base::out);
  // A buffer cannot move once its file refused bytes (the flush before the
  // move fails): the refusal and its cause are the stream's failure.
  if (at == -1 && source_write_failed()) setstate(badbit | failbit, source_error());
  return at;
}

// Collects the bytes of an outermost object record when its body length can
// be patched in afterwards; hands them over when the record is done, or on
// the way out of an exception.
class OStream::Collecting {
public:
  Collecting(OStream& out, bool wanted) : out_(out) {
    // Only the outermost record collects. A nested record finds collecting_ already set and keeps
    // owner_ false, so its finish and its destructor do nothing. An unseekable buffer (start -1)
    // also disables collecting.
    if (!wanted || out.collecting_) return;
    const std::int64_t start = out.buffer_tell(std::ios_base::out);
    if (start == -1) return;
    out.pending_.clear();
    out.pending_start_ = start;
    out.collecting_ = owner_ = true;
  }
  ~Collecting() {
    // Handover::unwinding never throws, which keeps this destructor from throwing while an
    // exception is in flight.
    if (owner_ && out_.collecting_) out_.hand_over(Handover::unwinding);
  }
  Collecting(const Collecting&) = delete;
  Collecting& operator=(const Collecting&) = delete;

  // After the body of the record whose length went in at length_at, or
  // (midway) after a record that had no body.
  void finish(Handover how, std::int64_t length_at = -1) {
    const bool owner = owner_;
    // Ownership is cleared before the hand-over, so the destructor cannot hand over a second time,
    // even when hand_over throws.
    owner_ = false;
    if (owner && out_.collecting_) out_.hand_over(how, length_at);
  }

private:
  OStream& out_;
  bool owner_ = false;
};

void OStream::hand_over(Handover how, std::int64_t length_at) {
  // Collecting mode and the pending bytes are reset before writing, so a throwing sputn still
  // leaves the stream out of collecting mode.
  collecting_ = false;
  const std::size_t size = pending_.size();
  pending_.clear();
  if (size == 0 || !rdbuf()) return;
  std::streamsize written = 0;
  try {
    written = rdbuf()->sputn(pending_.data(), static_cast<std::streamsize>(size));
  } catch (...) {
    mark_failed(badbit | failbit);
    if (how == Handover::unwinding) return;
    throw;
  }
  // While unwinding, a short write is ignored, since an exception is already on its way.
  if (how == Handover::unwinding || written >= static_cast<std::streamsize>(size)) return;
  // The stream ends as if the buffer had refused the byte at the cut as it
  // was written: a failure raised inside the body went out through it (bad),
  // and a body length that could no longer be patched in left it skipped.
  const std::int64_t cut = pending_start_ + written;
  const bool after_body = how == Handover::after_body;
  try {
    setstate(eofbit | failbit, source_error());
  } catch (...) {
    // cut >= length_at + 4 means the whole length word reached the file and the body after it was
    // cut. Example: length_at 112 and cut 120 make the stream bad.
    if (after_body && cut >= length_at + 4) mark_failed(badbit | failbit);
    throw;
  }
  // Without an exception, a cut at or after the length word marks the record skipped; a cut before
  // it leaves only eof and fail.
  if (after_body && cut >= length_at) setstate(skipbit);
}

void OStream::patch_length(std::int64_t pos0, std::int64_t pos1) {
  const std::int64_t end = pending_start_ + static_cast<std::int64_t>(pending_.size());
  // Fast path: both positions lie in the collected bytes, so the length goes into memory without a
  // seek. Example: pending_start_ 100, pos0 112 and pos1 150 store 34 at offset 12.
  if (collecting_ && pos0 >= pending_start_ && pos1 == end && pos1 - pos0 >= 4) {
    const auto length = static_cast<std::int32_t>(pos1 - pos0 - 4);
    std::memcpy(pending_.data() + (pos0 - pending_start_), &length, 4);
    return;
  }
  // Otherwise the length is written by seeking back; if the seek fails, the record keeps the -1
  // placeholder and is marked skipped.
  if (seek(pos0) == -1) {
    setstate(skipbit);
  } else {
    write_int32(static_cast<std::int32_t>(pos1 - pos0 - 4));
    // Failing to return to the end is a failure, because later bytes would land inside the body.
    if (seek(pos1) == -1) setstate(failbit);
  }
}

void OStream::write_header() {
  std::int64_t start = tell();
  // Without positions no body length could be patched in.
  if (start == -1) options(options() & ~option_body_lengths);
  write(magic, magic_size);
  write_int32(static_cast<std::int32_t>(options()));
  set_header_length(static_cast<std::int32_t>(tell() - start));
}

void OStream::write_object(const Object* object, bool untracked) {
  write_object(object, object ? type_name(typeid(*object)) : std::string(), untracked);
}

void OStream::write_object(const Object* object, const std::string& type_name, bool untracked) {
  // A Registry2 is created on first use and owned by the stream.
  if (!registry()) create_registry();
  // An untracked record always carries a body, which no object cannot give.
  if (!object) untracked = false;
  const bool lengths = (options() & option_body_lengths) != 0;
  Collecting collecting(*this, lengths);
  // A false result means only a reference was written and no body follows, so collecting is
  // finished midway.
  if (!registry()->write_reference(*this, object, type_name, untracked)) {
    collecting.finish(Handover::midway);
    trace_line("<reference/>");
    return;
  }
  trace_object_start(type_name);
  auto save_body = [&] {
    try {
      object->save(*this);
    } catch (...) {
      mark_failed(badbit | failbit);
      throw;
    }
  };
  std::int64_t pos0 = -1;
  if (lengths) {
    pos0 = tell();
    // The -1 placeholder is patched once the body is written; the body is left out when writing
    // the placeholder already failed.
    write_int32(std::int32_t(-1));
    if (good()) save_body();
    patch_length(pos0, tell());
  } else {
    save_body();
  }
  collecting.finish(Handover::after_body, pos0);
  trace_line("</object>");
}

void OStream::write_value(const void* value, std::size_t size, const std::string& type_name,
                          bool untracked) {
  if (!registry()) create_registry();
  if (!value) untracked = false;
  // Value records need no patching: their size is known before the bytes are written.
  if (!registry()->write_reference(*this, value, type_name, untracked)) return;
  write_int32(static_cast<std::int32_t>(size));
  write(value, size);
}

// ---- IStream ------------------------------------------------------------------

IStream::IStream(std::streambuf* buffer) { init(buffer, nullptr); }

IStream::~IStream() {
  release_held_blocks();
  delete_legacy_registry();
}

void IStream::hold_block(PtrRefs* block) {
  // Room first, so the counts never change without the block being held.
  if (held_blocks_.size() == held_blocks_.capacity())
    held_blocks_.reserve(std::max<std::size_t>(64, held_blocks_.size() * 2));
  // Raising both the use and weak counts keeps the pointee and the block alive until
  // release_held_blocks.
  ++block->data.use;
  ++block->data.weak;
  held_blocks_.push_back(block);
}

void IStream::release_held_blocks() {
  std::vector<PtrRefs*> blocks;
  // Swapped out first, so held_blocks_ is already empty while the pointees are deleted.
  blocks.swap(held_blocks_);
  adopted_.clear();
  for (PtrRefs* block : blocks) {
    // Use drops first and the pointee goes when it reaches zero; the block itself goes only when
    // its weak count also reaches zero.
    if (--block->data.use <= 0) block->delete_pointee();
    if (--block->data.weak <= 0) block->delete_self();
  }
}

void IStream::reset_registry() {
  drop_boost_tables();
  release_held_blocks();
  Stream::reset_registry();
}

void IStream::delete_legacy_registry() {
  if (!legacy_registry_) return;
  // The borrowed pointer is cleared before deletion, so registry_ never points at a deleted legacy
  // registry.
  if (registry() == legacy_registry_) set_registry(nullptr);
  delete legacy_registry_;
  legacy_registry_ = nullptr;
}

namespace {

// The get area of any buffer. Its members are protected; pointers to them
// formed in a derived class may be used on every buffer.
struct GetArea : std::streambuf {
  static char* next(std::streambuf& b) { return (b.*&GetArea::gptr)(); }
  static char* end(std::streambuf& b) { return (b.*&GetArea::egptr)(); }
  static void advance(std::streambuf& b, int count) { (b.*&GetArea::gbump)(count); }
};

} // namespace

std::streamsize IStream::take(char* to, std::size_t count) {
  std::streambuf& buffer = *rdbuf();
  // Fields come straight from the bytes the buffer holds; the buffer's own
  // (virtual) reading runs only when they run out.
  char* next = GetArea::next(buffer);
  // count must fit in an int because gbump takes an int.
  if (next && count <= static_cast<std::size_t>(GetArea::end(buffer) - next) && count <= INT_MAX) {
    std::memcpy(to, next, count);
    GetArea::advance(buffer, static_cast<int>(count));
    return static_cast<std::streamsize>(count);
  }
  // Otherwise sgetn, which may refill the buffer through its virtual reading.
  return buffer.sgetn(to, static_cast<std::streamsize>(count));
}

std::size_t IStream::read(void* destination, std::size_t count) {
  char* to = static_cast<char*>(destination);
  // The destination is zero-filled on every path that reads nothing, so callers get 0 in their
  // fields instead of stale memory.
  if (!good()) {
    std::fill(to, to + count, 0);
    setstate(failbit);
    return 0;
  }
  if (!rdbuf()) {
    std::fill(to, to + count, 0);
    setstate(badbit | failbit);
    return 0;
  }
  std::streamsize got = 0;
  try {
    got = take(to, count);
  } catch (...) {
    mark_failed(badbit | failbit);
    throw;
  }
  if (got < 0) got = 0;
  if (static_cast<std::size_t>(got) < count) {
    std::fill(to + got, to + count, 0);
    set_ended_early(eofbit | failbit);
  }
  return static_cast<std::size_t>(got);
}

// Unlike read, this neither zero-fills nor uses the get-area fast path. A partial read sets only
// eofbit, and failbit is added only when nothing came: asking for 8 and getting 3 sets eof,
// getting 0 sets eof and fail.
std::size_t IStream::read_count(void* destination, std::size_t count) {
  char* to = static_cast<char*>(destination);
  if (!good()) {
    setstate(failbit);
    return 0;
  }
  if (!rdbuf()) {
    setstate(badbit | failbit);
    return 0;
  }
  std::streamsize got = 0;
  try {
    got = rdbuf()->sgetn(to, static_cast<std::streamsize>(count));
  } catch (...) {
    mark_failed(badbit | failbit);
    throw;
  }
  if (got < 0) got = 0;
  if (static_cast<std::size_t>(got) < count) set_ended_early(got == 0 ? (eofbit | failbit) : eofbit);
  return static_cast<std::size_t>(got);
}

std::int64_t IStream::tell() const { return buffer_tell(std::ios_base::in); }

std::int64_t IStream::seek(std::int64_t position) {
  return buffer_seek(position, std::ios_base::in);
}

void IStream::read_header() {
  std::int64_t start = tell();
  if (start == -1) options(options() & ~option_body_lengths);
  // Both registries are cleared so that the header alone decides which registry reads this stream.
  delete_legacy_registry();
  set_registry(nullptr);

  // The first read never throws: a short file is a legacy stream, not a failure.
  char head[magic_size] = {};
  std::size_t got = 0;
  {
    int saved_state = rdstate();
    int saved_exceptions = exceptions();
    struct Restore {
      IStream& s;
      int state, mask;
      bool armed = true;
      ~Restore() {
        if (armed) s.restore_quietly(state, mask);
      }
    } restore{*this, saved_state, saved_exceptions};
    // Only badbit may throw during the probe. The old state and mask are put back by hand after
    // the read, or by Restore when the read throws.
    exceptions(badbit);
    got = read(head, 4);
    restore.armed = false;
    restore_quietly(saved_state, saved_exceptions);
    exceptions(saved_exceptions);
  }

  if (got == 4 && std::equal(head, head + 4, magic)) {
    std::size_t rest = read_count(head + 4, magic_size - 4);
    if (rest == magic_size - 4 && std::equal(head + 4, head + magic_size, magic + 4)) {
      std::int32_t word = 0;
      read_int32(*this, word);
      if (good()) {
        // The stored word, without its reserved bits, is merged into the current options; the
        // current body-length bit is dropped, so only the stored word decides it.
        options((word & ~option_reserved) | (options() & ~option_body_lengths));
        set_header_length(static_cast<std::int32_t>(tell() - start));
        return;
      }
      return;
    }
    // Four matching bytes followed by nothing end here with read_count's eof and fail, without
    // falling back to legacy.
    if (rest == 0) return;
  }

  // A legacy stream: no header, no body lengths, the old factory records.
  restore_quietly(rdbuf() ? 0 : badbit, exceptions());
  // Reapplying the mask throws at once if the fresh state already has a bit it covers, such as
  // badbit without a buffer.
  exceptions(exceptions());
  legacy_registry_ = new Registry1();
  set_registry(legacy_registry_);
  options(options() & ~option_body_lengths);
  set_header_length(0);
  if (seek(start) == -1) {
    TextualErrorInfo info("Failed to open legacy stream.");
    setstate(failbit, &info);
  }
}

IStream::ObjectRead IStream::read_object_record(AbstractFactory* forced) {
  ObjectRead result;
  if (!registry()) create_registry();
  ReferencePair pair;
  pair.factory = forced;
  pair.kind = RecordKind::object;
  std::int32_t key = 0;
  // A false result means no body follows: the object already bound to the key, possibly null, is
  // returned with created false.
  if (!registry()->read_reference(*this, pair, key)) {
    result.object = static_cast<Object*>(pair.object);
    result.key = key;
    return result;
  }
  AbstractFactory* factory = pair.factory;
  // An unknown type is skipped by its body length, and the result carries no object.
  if (!factory) {
    skip_body(key);
    return result;
  }
  if (factory->record_kind() != RecordKind::object) {
    TextualErrorInfo info("A value type was named for an object.");
    setstate(failbit, &info);
    return result;
  }
  // The depth cap bounds recursion when damaged data nests records endlessly.
  if (depth_ >= max_nesting) {
    TextualErrorInfo info("Objects nested too deeply.");
    setstate(failbit, &info);
    return result;
  }

  const bool lengths = (options() & option_body_lengths) != 0;
  std::int32_t length = -1;
  std::int64_t start = -1;
  if (lengths) {
    read_int32(*this, length);
    if (!good()) return result;
    start = tell();
  }

  auto* object = static_cast<Object*>(factory->create());
  // Bound before loading, so that references to it inside its own body resolve.
  registry()->bind_reference(object, key, RecordKind::object);
  result.object = object;
  result.key = key;
  result.created = true;
  result.factory = factory;

  ++depth_;
  try {
    object->load(*this);
  } catch (...) {
    --depth_;
    // Whatever the body bound is suspect now: nothing more is read from here.
    if (good()) mark_failed(badbit | failbit);
    // The key is unbound and the object destroyed, unless it was adopted.
    drop_orphan(result);
    throw;
  }
  --depth_;

  if (lengths && start >= 0) {
    std::int64_t end = tell();
    // Example: a stored length 20 with 16 bytes consumed logs "loaded less than must", and the
    // stream becomes bad.
    if (end >= 0 && end - start != length) {
      channels::error().entry() << "Object: " << factory->name() << " - "
                                << (end - start < length ? "loaded less than must"
                                                         : "loaded more than must")
                                << std::endl;
      try {
        setstate(badbit | failbit);
      } catch (...) {
        drop_orphan(result);
        throw;
      }
    }
  }
  return result;
}

bool IStream::skip_body(std::int32_t key) {
  // Without body lengths there is nothing to skip by.
  if (!(options() & option_body_lengths)) {
    channels::io_error().entry() << "Failed to skip object." << std::endl;
    setstate(failbit);
    return false;
  }
  std::int32_t length = 0;
  read_int32(*this, length);
  if (!good()) return false;
  // A negative length would move backwards and read the same record again.
  if (length < 0) {
    channels::io_error().entry() << "Data length is not available for skipping." << std::endl;
    setstate(failbit);
    return false;
  }
  std::int64_t here = tell();
  if (here < 0 || seek(here + length) == -1) {
    channels::io_error().entry() << "Seek failed while skipping data." << std::endl;
    setstate(failbit);
    return false;
  }
  // The key is bound to null, so later references to the skipped object resolve to null.
  registry()->bind_reference(nullptr, key, RecordKind::object);
  channels::io_warning().entry() << "Object skipped." << std::endl;
  setstate(skipbit);
  return true;
}

IStream::ValueRead IStream::read_value_record(AbstractFactory* forced) {
  ValueRead result;
  if (!registry()) create_registry();
  ReferencePair pair;
  pair.factory = forced;
  // A forced factory decides the record kind; otherwise the record is read as a raw value.
  pair.kind = forced ? forced->record_kind() : RecordKind::raw_value;
  std::int32_t key = 0;
  if (!registry()->read_reference(*this, pair, key)) {
    result.storage = pair.object;
    result.key = key;
    return result;
  }
  AbstractFactory* factory = pair.factory;
  if (factory && factory->record_kind() == RecordKind::object) {
    TextualErrorInfo info("An object type was named for a value.");
    setstate(failbit, &info);
    return result;
  }
  std::int32_t size = 0;
  read_int32(*this, size);
  if (!good()) return result;

  if (factory) {
    // The stored size must equal the factory's value size exactly.
    if (size < 0 || static_cast<std::size_t>(size) != factory->value_size()) {
      TextualErrorInfo info("Invalid value size.");
      setstate(failbit, &info);
      return result;
    }
    void* storage = factory->create();
    std::size_t got = 0;
    try {
      got = read(storage, static_cast<std::size_t>(size));
    } catch (...) {
      factory->destroy(storage);
      throw;
    }
    if (got != static_cast<std::size_t>(size)) {
      factory->destroy(storage);
      return result;
    }
    registry()->bind_reference(storage, key, factory->record_kind());
    result.storage = storage;
  } else {
    if (size < 0) {
      TextualErrorInfo info("Invalid value size.");
      setstate(failbit, &info);
      return result;
    }
    std::string bytes;
    // The value is read in steps of read_step: 150000 bytes come as 65536, 65536 and 18928.
    while (bytes.size() < static_cast<std::size_t>(size)) {
      std::size_t at = bytes.size();
      std::size_t n = std::min(read_step, static_cast<std::size_t>(size) - at);
      bytes.resize(at + n);
      if (read(&bytes[at], n) != n) return result;
    }
    // Plain storage of the stored size; the caller frees it with delete[].
    char* storage = new char[bytes.size() ? bytes.size() : 1];
    std::copy(bytes.begin(), bytes.end(), storage);
    registry()->bind_reference(storage, key, RecordKind::raw_value);
    result.storage = storage;
  }
  result.key = key;
  result.created = true;
  return result;
}

void IStream::drop_orphan(const ObjectRead& read) noexcept {
  // Only an object this call created is destroyed; the try block keeps the function noexcept.
  if (!read.created || !read.object) return;
  try {
    if (registry()) registry()->unbind_reference(read.key);
    if (!adopted(read.object) && read.factory) read.factory->destroy(read.object);
  } catch (...) {
  }
}

void IStream::restore_quietly(int state, int mask) {
  set_state_quietly(state);
  set_exceptions_quietly(mask);
}

// ---- texts and vectors --------------------------------------------------------

void write_string(OStream& out, const char* bytes, std::size_t count) {
  out.write_int32(static_cast<std::int32_t>(count));
  // The bytes are skipped when the length prefix already failed, and no terminator follows them.
  if (out.good()) out.write(bytes, count);
}

void write_string(OStream& out, const std::string& text) {
  write_string(out, text.data(), text.size());
}

void read_byte(IStream& in, bool& value) {
  std::uint8_t byte = 0;
  in.read(&byte, 1);
  // Any nonzero byte reads as true.
  value = byte != 0;
}

std::int64_t read_length(IStream& in, bool allow_long_form) {
  std::int32_t n = 0;
  read_int32(in, n);
  if (!in.good()) return -1;
  // -2 announces a long form whose real length follows in a second int32, so the words -2, 300
  // give 300. Without the long form, -1 reads as empty, and any other negative value is invalid.
  if (allow_long_form && n == -2) {
    read_int32(in, n);
    if (!in.good()) return -1;
  } else if (!allow_long_form && n == -1) {
    return 0;
  }
  if (n < 0) {
    TextualErrorInfo info("Invalid length.");
    in.setstate(Stream::failbit, &info);
    return -1;
  }
  return n;
}

void read_string(IStream& in, std::string& text) {
  text.clear();
  std::int64_t length = read_length(in, false);
  while (length > 0 && in.good()) {
    std::size_t at = text.size();
    std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(length, read_step));
    text.resize(at + n);
    std::size_t got = in.read(&text[at], n);
    // On a short read, only the bytes that came are kept and reading stops; read has already set
    // the state.
    if (got < n) {
      text.resize(at + got);
      break;
    }
    length -= static_cast<std::int64_t>(n);
  }
}

} // namespace vorsk::io

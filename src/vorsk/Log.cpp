/*
 * Routes log messages from named channels to one log file that is opened only when text is first
 * written. A channel checks the global record "!" and then its own settings record, or "*", before
 * it hands out a LogEntry. open_entry makes the sink on first use under log_lock, takes the sink
 * buffer's lock through a shared Sentry and starts the message header. LogFileBuf collects text in
 * a page-sized buffer. At overflow or sync it opens the file if needed, puts the header first and
 * indents continuation lines, then writes to the file and, for errors and warnings under a
 * debugger, to the debugger. Settings records, the sink and the channels are heap objects that are
 * never freed.
 */
#include "vorsk/Log.h"

#include "platform/process.h"
#include "vorsk/Failure.h"
#include "vorsk/FileSystem.h"
#include "vorsk/PathText.h"

#include <atomic>
#include <map>
#include <mutex>

namespace vorsk {

// ---- settings records -------------------------------------------------------

namespace {
// Process-lifetime objects: never destroyed, so static destructors may still log.
LogSettings& global_record() {
  static LogSettings* r = new LogSettings();
  return *r;
}
LogSettings& default_record() {
  static LogSettings* r = new LogSettings();
  return *r;
}
} // namespace

// Starts with 100 buckets. References to unordered_map elements survive rehashing, so the record
// pointers that channels keep in settings_ stay valid as names are added.
std::unordered_map<std::string, LogSettings>& log_settings_registry() {
  static auto* registry = new std::unordered_map<std::string, LogSettings>(100);
  return *registry;
}

// A name seen for the first time starts as a copy of the current "*" record, marked with inherits
// = 1. The returned reference stays valid for the life of the process.
LogSettings& log_settings(const std::string& name) {
  if (name == "!") return global_record();
  if (name == "*") return default_record();
  auto& registry = log_settings_registry();
  auto it = registry.find(name);
  if (it == registry.end()) {
    LogSettings copy = default_record();
    copy.inherits = 1;
    it = registry.emplace(name, copy).first;
  }
  return it->second;
}

platform::CriticalSection& log_lock() {
  static auto* lock = new platform::CriticalSection();
  return *lock;
}

// Results are cached per ending in a std::map, whose nodes never move, so the returned reference
// stays valid. Only the base name is kept: for an executable at /opt/app/tool the ending ".log"
// gives the bare name "tool.log", which open_with_fallbacks then looks for beside the executable
// first.
const std::string& module_file_path(const char* ending) {
  static std::mutex mutex;
  static auto* cache = new std::map<std::string, std::string>();
  std::lock_guard<std::mutex> guard(mutex);
  auto it = cache->find(ending);
  if (it != cache->end()) return it->second;
  std::string exe = platform::process::executable_path();
  std::string base = "_vorsk";
  if (!exe.empty()) {
    PathPieces pieces = split_path(exe);
    base = pieces.base;
  }
  return cache->emplace(ending, base + ending).first->second;
}

// ---- the sink ---------------------------------------------------------------

LogFileBuf::LogFileBuf() : debugger_(platform::process::debugger_present()) {
  file_.set_failures_unlogged();
}

LogFileBuf::~LogFileBuf() = default;

// Only records the name; the file is opened at the first flush. An empty name sets the mode to 0,
// so overflow refuses every character and the sink writes nothing.
bool LogFileBuf::set_file(const std::string& name, int mode) {
  file_name_ = name;
  mode_ = name.empty() ? 0 : mode;
  return true;
}

std::string LogFileBuf::opened_path() const {
  platform::CriticalSectionGuard guard(const_cast<platform::CriticalSection&>(lock_));
  return opened_path_;
}

// For the channel "vorsk.io" and a warning this gives "[vorsk.io] warning: "; information messages
// carry only the bracketed name.
std::string LogFileBuf::message_header() const {
  std::string h = "[" + name_ + "] ";
  if (category_ == log_error)
    h += "error: ";
  else if (category_ == log_warning)
    h += "warning: ";
  return h;
}

void LogFileBuf::begin_message(const char* name, int category, int level) {
  std::string new_name = name ? name : "";
  // Text still buffered from a message of another channel or category is written first, under its
  // own header. Text of the same channel and category stays in the buffer and goes out together
  // with the new message.
  if (pptr() > pbase() && (category != category_ || new_name != name_)) flush_message(EOF);
  name_ = new_name;
  category_ = category;
  level_ = level;
  header_ = message_header();
  header_pending_ = true;
  at_line_start_ = false;
}

// Without the output bit in the mode, nothing is accepted. The first call only allocates the page
// and stores c; later calls come when the put area is full, and they write it out.
int LogFileBuf::overflow(int c) {
  if (!(mode_ & mode_out)) return EOF;
  if (!buffer_) {
    unsigned size = page_size();
    buffer_.reset(new char[size]);
    setp(buffer_.get(), buffer_.get() + size - 2);
    if (c != EOF) {
      *pptr() = char(c);
      pbump(1);
    }
    return c == EOF ? 0 : c;
  }
  return flush_message(c);
}

// Returns -1, as streambuf expects, when neither the file nor the debugger took the text.
int LogFileBuf::sync() { return flush_message(EOF) == EOF ? -1 : 0; }

int LogFileBuf::flush_message(int c) {
  std::string text(pbase() ? pbase() : "", pbase() ? std::size_t(pptr() - pbase()) : 0);
  if (c != EOF) text.push_back(char(c));
  int ok_result = c == EOF ? 0 : c;
  if (text.empty()) return ok_result;

  // The file is opened at the first text, not when the sink is made. The global record is
  // suspended meanwhile, so messages logged while opening, such as create_unique_file's retry
  // notes, are filtered out instead of coming back into this sink. A failed open clears the name,
  // so later messages do not try again.
  if (!file_.is_open() && !file_name_.empty()) {
    ++log_settings("!").suspend;
    // Never through a link: one in the log's place may be anybody's.
    bool opened =
        open_with_fallbacks(file_, file_name_.c_str(), mode_ | mode_no_follow, &opened_path_);
    --log_settings("!").suspend;
    if (!opened) file_name_.clear();
  }

  // The header goes before the first text of a message, and continuation lines are indented by its
  // width. With the header "[x] ", the text "a\nb\n" becomes "[x] a\n    b\n" and at_line_start_
  // is set, so the message's next flush starts with four spaces.
  std::string out;
  if (header_pending_) {
    out = header_;
    header_pending_ = false;
  } else if (at_line_start_) {
    out.assign(header_.size(), ' ');
    at_line_start_ = false;
  }
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t lf = text.find('\n', pos);
    std::size_t end = lf == std::string::npos ? text.size() : lf + 1;
    out.append(text, pos, end - pos);
    pos = end;
    if (lf != std::string::npos && pos < text.size()) out.append(header_.size(), ' ');
  }
  if (text.back() == '\n') at_line_start_ = true;

  // Counts as success when either the debugger or the file took text; a short write still counts,
  // but it is reported once.
  bool success = false;
  if (debugger_ && (category_ == log_error || category_ == log_warning)) {
    platform::process::debug_output(out);
    success = true;
  }
  if (file_.is_open()) {
    const std::uint32_t written = file_.write_text(out.data(), std::uint32_t(out.size()));
    if (written > 0) success = true;
    if (written < out.size()) tell_write_failure();
  }

  // The put area is reset whether or not writing succeeded, so text that failed is dropped, not
  // retried.
  if (buffer_) setp(buffer_.get(), buffer_.get() + page_size() - 2);
  return success ? ok_result : EOF;
}

// Told once per file, where it can still be read: the failure itself cannot
// go to the log, and every later message would fail the same way.
void LogFileBuf::tell_write_failure() {
  if (write_failure_told_) return;
  write_failure_told_ = true;
  platform::process::write_standard_error(opened_path_ + ": writing failed: " +
                                          file_.last_error()->text() +
                                          " What the log cannot take is dropped.");
}

// ---- the stream -------------------------------------------------------------

LogStream::LogStream(const std::string& file_name, int mode)
    : std::ostream(nullptr), owned_(new LogFileBuf()), buf_(owned_.get()) {
  // The output bit is always added, so any non-empty file name gives a sink that accepts text.
  // Padded fields are left-adjusted.
  buf_->set_file(file_name, mode | mode_out);
  rdbuf(buf_);
  setf(std::ios_base::left, std::ios_base::adjustfield);
}

// Uses a buffer the caller owns; owned_ stays empty, so the buffer is not deleted with the stream.
LogStream::LogStream(LogFileBuf* buffer) : std::ostream(nullptr), buf_(buffer) {
  rdbuf(buf_);
  setf(std::ios_base::left, std::ios_base::adjustfield);
}

LogStream::~LogStream() = default;

LogStream::Sentry::Sentry(LogStream& stream) : stream_(stream) {
  stream_.file_buf()->lock().enter();
}

// The lock is left before the flush, so with unitbuf the text is written after the sink is
// released.
LogStream::Sentry::~Sentry() {
  stream_.file_buf()->lock().leave();
  if (stream_.flags() & std::ios_base::unitbuf) stream_.flush();
}

// ---- entries and channels ---------------------------------------------------

LogEntry& LogEntry::operator<<(const SystemErrorInfo& info) {
  // A closed entry formats nothing; otherwise the description is formatted into a fixed 4096-byte
  // buffer before it is streamed.
  if (stream_) {
    char text[4096];
    info.format(text, sizeof text);
    *stream_ << text;
  }
  return *this;
}

LogEntry& LogEntry::operator<<(const FailureLocation& location) {
  if (stream_) format_location(*stream_, location);
  return *this;
}

namespace {
// Error wins over warning, and warning over information: flags 3 give log_error, and 0 gives
// log_info.
int category_from_flags(int flags) {
  if (flags & log_flag_error) return log_error;
  if (flags & log_flag_warning) return log_warning;
  return log_info;
}

// A suspended record passes nothing. Otherwise a level passes while the category's threshold is at
// least that level, so the default thresholds of 2147483647 pass every level.
bool passes(const LogSettings& s, int category, int level) {
  return s.suspend <= 0 && s.thresholds[category] >= level;
}
} // namespace

// Named channels use the record of their name, looked up once here, and the process's default
// sink.
LogChannel::LogChannel(const char* name, int flags, int level)
    : factory_(&default_log_sink),
      name_(name ? name : ""),
      settings_(&log_settings(name_)),
      category_(category_from_flags(flags)),
      level_(level) {}

// A channel made from a factory or from a sink has no name and no record, so enabled filters it by
// "*".
LogChannel::LogChannel(LogSinkFactory factory, int flags, int level)
    : factory_(factory), category_(category_from_flags(flags)), level_(level) {}

LogChannel::LogChannel(LogStream* sink, int flags, int level)
    : sink_(sink), category_(category_from_flags(flags)), level_(level) {}

// The global record "!" is checked first; a message must pass both it and the channel's record.
bool LogChannel::enabled(int category, int level) const {
  if (!passes(log_settings("!"), category, level)) return false;
  return passes(settings_ ? *settings_ : log_settings("*"), category, level);
}

// The thresholds file is read at the first request on any channel, before any filtering. The
// atomic exchange lets only one caller start the load.
LogEntry LogChannel::entry(int level) {
  static std::atomic<bool> settings_read{false};
  if (!settings_read.exchange(true)) load_log_settings();
  if (!enabled(category_, level)) return LogEntry();
  return open_entry(name_.c_str(), category_, level);
}

// The sink is made on first use, under log_lock. The Sentry takes the sink buffer's lock and is
// shared by every copy of the entry, so the message holds the sink until the last copy is
// destroyed. begin_message runs only after the lock is held.
LogEntry LogChannel::open_entry(const char* name, int category, int level) {
  platform::CriticalSectionGuard guard(log_lock());
  if (!sink_ && factory_) sink_ = factory_();
  if (!sink_) return LogEntry();
  auto sentry = std::make_shared<LogStream::Sentry>(*sink_);
  sink_->file_buf()->begin_message(name, category, level);
  return LogEntry(sink_, std::move(sentry));
}

namespace {
// Both guarded by log_lock().
std::string& chosen_log_file() {
  static auto* path = new std::string();
  return *path;
}
// Set once the default sink exists; from then on the log file can no longer be renamed.
bool default_sink_made = false;
} // namespace

bool set_log_file_path(const std::string& path) {
  platform::CriticalSectionGuard guard(log_lock());
  if (default_sink_made) return false;
  chosen_log_file() = path;
  return true;
}

// The lambda runs once. The sink opens no file yet, because LogFileBuf opens it at the first
// flush; there, truncate mode makes open_with_backup keep the previous log as "<base>.prev<ext>".
LogStream* default_log_sink() {
  platform::CriticalSectionGuard guard(log_lock());
  static LogStream* sink = [] {
    default_sink_made = true;
    const std::string& chosen = chosen_log_file();
    return new LogStream(chosen.empty() ? module_file_path(".log") : chosen,
                         mode_out | mode_truncate);
  }();
  return sink;
}

namespace channels {
namespace {
// An empty name gives mode 0, so these sinks accept no text; each call makes a separate sink.
LogStream* private_sink() { return new LogStream(std::string(), 0); }
} // namespace

// The unnamed channels take the factory, so the default sink and its file are made only at the
// first message that passes.
LogChannel& error() {
  static auto* c = new LogChannel(&default_log_sink, log_flag_error);
  return *c;
}
LogChannel& warning() {
  static auto* c = new LogChannel(&default_log_sink, log_flag_warning);
  return *c;
}
LogChannel& info() {
  static auto* c = new LogChannel(&default_log_sink, log_flag_info);
  return *c;
}
LogChannel& exception() {
  static auto* c = new LogChannel("exception", log_flag_error);
  return *c;
}
LogChannel& io_info() {
  static auto* c = new LogChannel("vorsk.io", log_flag_info);
  return *c;
}
LogChannel& io_warning() {
  static auto* c = new LogChannel("vorsk.io", log_flag_warning);
  return *c;
}
LogChannel& io_error() {
  static auto* c = new LogChannel("vorsk.io", log_flag_error);
  return *c;
}
LogChannel& assertion() {
  static auto* c = new LogChannel("assertion", log_flag_error);
  return *c;
}
LogChannel& assertion_info() {
  static auto* c = new LogChannel("assertion", log_flag_info);
  return *c;
}
LogChannel& silent() {
  static auto* c = new LogChannel(private_sink(), log_flag_info);
  return *c;
}
LogChannel& object_trace() {
  static auto* c = new LogChannel(private_sink(), log_flag_info);
  return *c;
}
} // namespace channels

} // namespace vorsk

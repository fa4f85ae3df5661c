#pragma once
// Named log channels over one log file. A message passes the global filter "!"
// and its channel's thresholds before any text is formatted; its entry holds
// the sink's lock until the last copy of the entry goes.
#include <cstdint>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <unordered_map>

#include "platform/sync.h"
#include "vorsk/File.h"

namespace vorsk {

struct FailureLocation;

enum LogCategory { log_error = 0, log_warning = 1, log_info = 2 };

// Channel flags: bit 0 error, else bit 1 warning, otherwise information.
enum LogFlags { log_flag_error = 1, log_flag_warning = 2, log_flag_info = 4 };

// Thresholds of one name. A message of level L passes a threshold T when T >= L.
struct LogSettings {
  int suspend = 0;
  std::uint8_t inherits = 1;
  int thresholds[3] = {2147483647, 2147483647, 2147483647};
};

// "!" and "*" are the special records; any other name lives in the registry,
// added as a copy of "*" on first request.
LogSettings& log_settings(const std::string& name);
std::unordered_map<std::string, LogSettings>& log_settings_registry();

// Reads the thresholds file once per process (see LogSettingsFile.cpp).
void load_log_settings();

class LogFileBuf : public std::streambuf {
public:
  LogFileBuf();
  ~LogFileBuf() override;

  bool set_file(const std::string& name, int mode);
  void begin_message(const char* name, int category, int level);
  std::string message_header() const;
  // Writes the buffered text out; c is one more character or EOF.
  int flush_message(int c);

  platform::CriticalSection& lock() { return lock_; }
  // The path the file was actually opened at; empty until it is.
  std::string opened_path() const;

protected:
  int overflow(int c) override;
  int sync() override;

private:
  void tell_write_failure();

  platform::CriticalSection lock_;
  bool debugger_;
  File file_;
  int mode_ = 0;
  std::string file_name_;
  std::string opened_path_;
  std::unique_ptr<char[]> buffer_;
  std::string name_;
  int category_ = log_info;
  int level_ = 0;
  std::string header_;
  bool at_line_start_ = false;
  bool header_pending_ = true;
  bool write_failure_told_ = false;
};

class LogStream : public std::ostream {
public:
  LogStream(const std::string& file_name, int mode);
  explicit LogStream(LogFileBuf* buffer);
  ~LogStream() override;

  LogFileBuf* file_buf() { return buf_; }

  // Holds the sink's lock while a message is written.
  class Sentry {
  public:
    explicit Sentry(LogStream& stream);
    ~Sentry();
    Sentry(const Sentry&) = delete;
    Sentry& operator=(const Sentry&) = delete;

  private:
    LogStream& stream_;
  };

private:
  std::unique_ptr<LogFileBuf> owned_;
  LogFileBuf* buf_;
};

class SystemErrorInfo;

// What a channel hands out: values stream into it while it holds the sink.
class LogEntry {
public:
  LogEntry() = default;
  LogEntry(LogStream* stream, std::shared_ptr<LogStream::Sentry> sentry)
      : stream_(stream), sentry_(std::move(sentry)) {}

  bool is_open() const { return stream_ != nullptr; }

  template <class T>
  LogEntry& operator<<(const T& value) {
    if (stream_) *stream_ << value;
    return *this;
  }
  LogEntry& operator<<(std::ostream& (*manip)(std::ostream&)) {
    if (stream_) manip(*stream_);
    return *this;
  }
  LogEntry& operator<<(const SystemErrorInfo& info);
  LogEntry& operator<<(const FailureLocation& location);

private:
  LogStream* stream_ = nullptr;
  std::shared_ptr<LogStream::Sentry> sentry_;
};

using LogSinkFactory = LogStream* (*)();

class LogChannel {
public:
  LogChannel(const char* name, int flags, int level = 0);
  LogChannel(LogSinkFactory factory, int flags, int level = 0);
  LogChannel(LogStream* sink, int flags, int level = 0);

  LogEntry entry() { return entry(level_); }
  LogEntry entry(int level);
  LogEntry default_entry() { return entry(level_); }
  bool enabled(int category, int level) const;
  LogEntry open_entry(const char* name, int category, int level);

  const std::string& name() const { return name_; }
  int category() const { return category_; }
  int level() const { return level_; }
  LogStream* sink() const { return sink_; }

private:
  LogStream* sink_ = nullptr;
  LogSinkFactory factory_ = nullptr;
  std::string name_;
  LogSettings* settings_ = nullptr;
  int category_;
  int level_;
};

// The process's one log file: module_file_path(".log"), output + truncate.
LogStream* default_log_sink();
// Names the process's log file in place of module_file_path(".log"), for a
// program that wants it elsewhere (each test process its own). Possible only
// before the first message; false afterwards.
bool set_log_file_path(const std::string& path);
// The executable's base name followed by the ending ("_vorsk" when unknown).
const std::string& module_file_path(const char* ending);
platform::CriticalSection& log_lock();

// The library's own channels.
namespace channels {
LogChannel& error();      // unnamed, error
LogChannel& warning();    // unnamed, warning
LogChannel& info();       // unnamed, information
LogChannel& exception();  // "exception", error
LogChannel& io_info();    // "vorsk.io", information
LogChannel& io_warning(); // "vorsk.io", warning
LogChannel& io_error();   // "vorsk.io", error
LogChannel& assertion();  // "assertion", error
LogChannel& assertion_info();
LogChannel& silent();       // private sink without a file: writes nothing
LogChannel& object_trace(); // private sink without a file: the stream writer's trace
} // namespace channels

} // namespace vorsk

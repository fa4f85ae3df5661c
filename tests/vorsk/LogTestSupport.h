#pragma once
// A log sink over a temporary file, and reading back what reached it.
#include <memory>
#include <string>

#include "support/TempDir.h"
#include "vorsk/Log.h"

namespace testsupport {

class CapturedLog {
public:
  CapturedLog()
      : stream_(new vorsk::LogStream(dir_.file("captured.log"),
                                     vorsk::mode_out | vorsk::mode_truncate)) {}
  vorsk::LogStream* sink() { return stream_.get(); }
  // What reached the file, with CR LF read back as LF.
  std::string text() const {
    std::string raw = dir_.read("captured.log"), out;
    for (std::size_t i = 0; i < raw.size(); ++i)
      if (!(raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n')) out += raw[i];
    return out;
  }
  std::string raw() const { return dir_.read("captured.log"); }

private:
  TempDir dir_;
  std::unique_ptr<vorsk::LogStream> stream_;
};

// The text of the process's default log file so far.
inline std::string default_log_text() {
  vorsk::LogStream* sink = vorsk::default_log_sink();
  sink->flush();
  std::string path = sink->file_buf()->opened_path();
  std::string raw, out;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) raw.append(buf, n);
    std::fclose(f);
  }
  for (std::size_t i = 0; i < raw.size(); ++i)
    if (!(raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n')) out += raw[i];
  return out;
}

} // namespace testsupport

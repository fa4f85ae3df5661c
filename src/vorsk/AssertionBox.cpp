#include "vorsk/AssertionBox.h"

#include <istream>
#include <sstream>

#include "platform/sync.h"
#include "vorsk/FileBuf.h"
#include "vorsk/Log.h"
#include "vorsk/TypeName.h"

namespace pw = platform::window;

namespace vorsk {

namespace {

struct BoxKind {
  int kind;
  unsigned type;
};
const BoxKind box_kinds[] = {
    {3, pw::mb_retrycancel},
    {7, pw::mb_abortretryignore | pw::mb_defbutton2},
};

struct ButtonAnswer {
  int button;
  int answer;
};
const ButtonAnswer button_answers[] = {
    {pw::idcancel, 1},   {pw::idabort, 1},  {pw::idretry, 2},
    {pw::idtryagain, 2}, {pw::idignore, 4}, {pw::idcontinue, 4},
};

unsigned box_type(int kind) {
  // A kind that accepts neither retry nor ignore is a plain notice.
  if (!(kind & (error_box_retry | error_box_ignore))) kind = 0;
  unsigned type = pw::mb_ok;
  for (const BoxKind& k : box_kinds) {
    if (k.kind == kind) type = k.type;
  }
  return type | pw::mb_iconerror | pw::mb_setforeground | pw::mb_topmost;
}

int answer_of(int button) {
  for (const ButtonAnswer& b : button_answers) {
    if (b.button == button) return b.answer;
  }
  return 0;
}

// The file the log really writes, wherever it ended up; empty while the log
// has written nothing.
std::string log_file_path() {
  LogStream* sink = default_log_sink();
  platform::CriticalSectionGuard guard(sink->file_buf()->lock());
  sink->flush();
  return sink->file_buf()->opened_path();
}

// The box's own lock, re-entrant so that a nested report reaches the nesting
// check instead of waiting for itself; and how deep boxes are open (0 while
// one is).
platform::CriticalSection& box_lock() {
  static auto* lock = new platform::CriticalSection();
  return *lock;
}
int g_nesting = -1;

} // namespace

std::vector<std::string> recent_log_lines(const std::string& path) {
  constexpr int slots = 10;
  constexpr std::streamsize slot_size = 259; // 258 characters and the terminator
  char ring[slots][slot_size] = {};

  io::FileBuf buffer;
  {
    // Opening logs; that line must not show up as the newest one.
    ++log_settings("!").suspend;
    buffer.open(path, std::ios::in); // text mode: CR LF arrives as LF
    --log_settings("!").suspend;
  }
  std::istream in(&buffer);
  int slot = 0;
  for (;; slot = (slot + 1) % slots) {
    ring[slot][0] = 0;
    if (!in.getline(ring[slot], slot_size)) break;
  }

  std::vector<std::string> lines;
  for (int i = 1; i <= slots; ++i) {
    const char* line = ring[(slot + i) % slots];
    if (*line) lines.emplace_back(line);
  }
  return lines;
}

int report_error(const char* text, const char* caption, int kind, pw::Handle parent,
                 const char* extra) {
  try {
    const unsigned type = box_type(kind);
    std::string message;
    if (text) message.append(text).append("\n\n");

    const std::string path = log_file_path();
    if (!path.empty()) {
      message.append("Recent log entries (\"").append(path).append("\"):\n");
      for (const std::string& line : recent_log_lines(path)) message.append(line).append("\n");
      message.append("\n");
    }
    if (extra) message.append(extra);

    return answer_of(pw::message_box(parent, message.c_str(), caption ? caption : "", type));
  } catch (const std::exception& e) {
    channels::error().entry() << "v::report_error() failed with std::exception: " << e.what()
                              << std::endl;
  } catch (...) {
    channels::error().entry() << "v::report_error() failed" << std::endl;
  }
  return 1;
}

int report_exception(const std::exception& e, int kind, pw::Handle parent, const char* extra) {
  std::string caption;
  try {
    caption = demangled_name(typeid(e));
  } catch (...) {
    caption = "std::exception";
  }
  return report_error(e.what(), caption.c_str(), kind, parent, extra);
}

int show_assertion_message(const FailureLocation& location, const char* text) {
  platform::CriticalSectionGuard guard(box_lock());
  if (++g_nesting > 0) {
    // The same thread is already inside a box (its message loop reported
    // again): log it and carry on.
    --g_nesting;
    try {
      channels::assertion().entry()
          << "Nested failed assertion: \n    " << location << (text ? text : "") << std::endl;
    } catch (...) {
    }
    return 1;
  }

  int answer = 2;
  int quit_code = 0;
  bool had_quit = false;
  try {
    const pw::Handle owner = pw::active_popup();
    // A pending quit would close the box at once; keep it for after.
    had_quit = pw::take_quit_message(&quit_code);

    std::ostringstream details;
    if (location.file && *location.file) details << "File:     " << location.file << "\n";
    if (location.line != 0) details << "Line:     " << location.line << "\n";
    if (location.function) details << "Function: " << location.function << "\n";
    details << "\nPress 'Abort'  to stop program execution\n"
               "Press 'Retry'  to debug program\n"
               "Press 'Ignore' to continue program execution\n";

    const int pressed = report_error(text, "Assertion failed!", 7, owner, details.str().c_str());

    answer = pressed == error_box_ignore ? 1 : pressed == error_box_retry ? 0 : 2;
  } catch (...) {
    try {
      channels::assertion().entry()
          << "    " << location << "\n"
          << "    Unexpected exception within v::show_assertion_message()" << std::endl;
    } catch (...) {
    }
    answer = 2;
  }
  if (had_quit) pw::post_quit_message(quit_code);
  --g_nesting;
  return answer;
}

} // namespace vorsk

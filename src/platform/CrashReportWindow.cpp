// The crash report window as a message box: it needs a header, a report to
// read and one way out, which a box gives without a window system of its own.
#include "platform/crash.h"
#include "platform/window.h"

#include <string>

namespace platform::crash {

void show_report_window(const char* caption, const char* header, const char* report) {
  std::string text = header ? header : "";
  text += "\r\n\r\n";
  text += report ? report : "";
  window::message_box(nullptr, text.c_str(), caption ? caption : "",
                      window::mb_ok | window::mb_iconerror | window::mb_setforeground,
                      {"Close Now"});
}

} // namespace platform::crash

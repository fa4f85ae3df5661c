#pragma once
// Modal boxes that show failures to the user: the general error box with the
// last lines of the log, the box for an exception that escaped the run, and
// the assertion box of the failure reporter.
#include <exception>
#include <string>
#include <vector>

#include "platform/window.h"
#include "vorsk/Failure.h"

namespace vorsk {

// Kinds: a mask of the answers the caller accepts. 3 shows Retry and Cancel,
// 7 Abort, Retry and Ignore, anything else OK.
enum ErrorBoxKind { error_box_cancel = 1, error_box_retry = 2, error_box_ignore = 4 };

// Answers: 0 OK (or no box), 1 Cancel or Abort, 2 Retry, 4 Ignore. Never
// throws: a failure of the box itself is logged and answered with 1.
int report_error(const char* text, const char* caption, int kind,
                 platform::window::Handle parent = nullptr, const char* extra = nullptr);

// The exception's text under its class's name.
int report_exception(const std::exception& e, int kind = 0,
                     platform::window::Handle parent = nullptr, const char* extra = nullptr);

// The last lines of a text file, at most nine, empty lines left out; a line
// too long for the box ends the reading and is shown cut.
std::vector<std::string> recent_log_lines(const std::string& path);

// show_assertion_message is declared with the failure reporter.

} // namespace vorsk

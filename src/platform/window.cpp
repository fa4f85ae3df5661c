/*
 * Builds message boxes and shows them through the current driver's window backend, with helpers
 * that map a box type to its buttons and default button, and labels to and from button ids. While
 * the session ends no box is shown: its text goes out as a warning and the default button is
 * answered. A thread-local flag keeps a posted quit and its exit code until the same thread takes
 * it.
 */
#include "platform/window.h"

#include "platform/codepage.h"
#include "platform/crash.h"
#include "platform/driver.h"
#include "platform/process.h"
#include "platform/window_backend.h"

#include <cctype>
#include <cstdlib>

namespace platform::window {

namespace {

struct ButtonSet {
  unsigned type;
  std::vector<int> buttons;
};

const ButtonSet button_sets[] = {
    {mb_ok, {idok}},
    {mb_okcancel, {idok, idcancel}},
    {mb_abortretryignore, {idabort, idretry, idignore}},
    {mb_yesnocancel, {idyes, idno, idcancel}},
    {mb_yesno, {idyes, idno}},
    {mb_retrycancel, {idretry, idcancel}},
    {mb_canceltrycontinue, {idcancel, idtryagain, idcontinue}},
};

struct Label {
  int id;
  const char* text;
};

const Label labels[] = {
    {idok, "OK"},       {idcancel, "Cancel"},      {idabort, "Abort"},
    {idretry, "Retry"}, {idignore, "Ignore"},      {idyes, "Yes"},
    {idno, "No"},       {idtryagain, "Try Again"}, {idcontinue, "Continue"},
};

// What a box not shown says, on one line of the output and of the log.
std::string told_text(const char* caption, const char* text) {
  std::string out = codepage::cp1251_to_utf8(caption ? caption : "");
  out += " (no box while the session ends): ";
  for (char c : codepage::cp1251_to_utf8(text ? text : "")) {
    // Carriage returns are dropped and line feeds become spaces, keeping the text on one line.
    if (c == '\r') continue;
    out += c == '\n' ? ' ' : c;
  }
  return out;
}

// Drops all whitespace and lowercases, so "Try Again" and "tryagain" compare equal.
std::string squeezed_lower(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (!std::isspace(static_cast<unsigned char>(c)))
      out += char(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

struct Quit {
  bool pending = false;
  int exit_code = 0;
};
// Per thread, so a quit posted on one thread is taken only on that thread.
thread_local Quit t_quit;

} // namespace

std::vector<int> message_box_buttons(unsigned type) {
  for (const ButtonSet& set : button_sets) {
    if (set.type == (type & mb_type_mask)) return set.buttons;
  }
  // A type with no known set shows OK alone.
  return {idok};
}

int message_box_default_button(unsigned type) {
  const std::vector<int> buttons = message_box_buttons(type);
  // The default-button field shifted down 8 bits is an index into the set; an index past its end
  // falls back to the first button, as index 3 does on yes/no.
  const std::size_t index = (type & mb_defbutton_mask) >> 8;
  return index < buttons.size() ? buttons[index] : buttons.front();
}

const char* button_label(int id) {
  for (const Label& l : labels) {
    if (l.id == id) return l.text;
  }
  return nullptr;
}

int button_from_text(const std::string& text) {
  const std::string key = squeezed_lower(text);
  if (key.empty()) return 0;
  for (const Label& l : labels) {
    if (squeezed_lower(l.text) == key) return l.id;
  }
  // Text naming no label may be a button number, accepted only when the whole text parses and the
  // number has a label.
  char* end = nullptr;
  const long n = std::strtol(key.c_str(), &end, 10);
  if (*end == 0 && button_label(int(n))) return int(n);
  return 0;
}

int message_box(Handle owner, const char* text, const char* caption, unsigned type) {
  return message_box(owner, text, caption, type, {});
}

int message_box(Handle owner, const char* text, const char* caption, unsigned type,
                const std::vector<std::string>& labels) {
  // Nobody is left to answer once a log-off or a signal ends the session,
  // and the end must not wait: the box is told where it stays and answers
  // what Enter would have.
  if (session_ending()) {
    process::warn(told_text(caption, text));
    return message_box_default_button(type);
  }
  const std::vector<int> buttons = message_box_buttons(type);
  std::vector<std::string> shown;
  // A caller's label replaces the stock one only when it is present and non-empty.
  for (std::size_t i = 0; i < buttons.size(); ++i)
    shown.push_back(i < labels.size() && !labels[i].empty() ? labels[i] : button_label(buttons[i]));
  // A box during a crash report is the report reaching the player.
  crash::report_shown();
  return current_driver().window->message_box(owner, text, caption, type, shown);
}

bool take_quit_message(int* exit_code) {
  // Taking a quit clears it, so each post is taken once.
  if (!t_quit.pending) return false;
  t_quit.pending = false;
  if (exit_code) *exit_code = t_quit.exit_code;
  return true;
}

void post_quit_message(int exit_code) {
  t_quit.pending = true;
  t_quit.exit_code = exit_code;
}

bool quit_message_pending() { return t_quit.pending; }

} // namespace platform::window

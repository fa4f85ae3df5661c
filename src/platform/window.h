#pragma once
// Windows and their messages. For now: the modal message box and the thread's
// pending quit request. Numbers keep their Win32 values, which callers test.
#include <string>
#include <vector>

namespace platform::window {

// An owner window; null for none.
using Handle = void*;

// Message box types: a button set, an icon, the default button and flags.
enum : unsigned {
  mb_ok = 0x0,
  mb_okcancel = 0x1,
  mb_abortretryignore = 0x2,
  mb_yesnocancel = 0x3,
  mb_yesno = 0x4,
  mb_retrycancel = 0x5,
  mb_canceltrycontinue = 0x6,
  mb_type_mask = 0xF,

  mb_iconerror = 0x10,
  mb_iconquestion = 0x20,
  mb_iconwarning = 0x30,
  mb_iconinformation = 0x40,
  mb_icon_mask = 0xF0,

  mb_defbutton1 = 0x000,
  mb_defbutton2 = 0x100,
  mb_defbutton3 = 0x200,
  mb_defbutton_mask = 0xF00,

  mb_setforeground = 0x10000,
  mb_topmost = 0x40000,
};

// The buttons, as a box answers them.
enum : int {
  idok = 1,
  idcancel = 2,
  idabort = 3,
  idretry = 4,
  idignore = 5,
  idyes = 6,
  idno = 7,
  idtryagain = 10,
  idcontinue = 11,
};

// The buttons of a type's set, in the order they are shown (an unknown set
// shows OK alone), and the one the type marks as default.
std::vector<int> message_box_buttons(unsigned type);
int message_box_default_button(unsigned type);
// "OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No", "Try Again",
// "Continue"; null for another number.
const char* button_label(int id);
// The button whose label is the text, ignoring case and blanks ("tryagain",
// "Try Again"); also accepts the number itself. 0 when none.
int button_from_text(const std::string& text);

// Shows a modal box (text and caption in windows-1251) and answers the pressed
// button; 0 when no box could be shown.
int message_box(Handle owner, const char* text, const char* caption, unsigned type);
// The same box with texts of the caller's on its buttons, in the order the type
// shows them; a missing or empty text keeps the usual one. Answers as above.
int message_box(Handle owner, const char* text, const char* caption, unsigned type,
                const std::vector<std::string>& labels);

// The window a modal box belongs to: the active window's last active pop-up.
// Null while this layer has no windows.
Handle active_popup();

// The calling thread's pending quit request. take_quit_message removes it and
// gives its exit code; post_quit_message files one (as the pump will see it).
bool take_quit_message(int* exit_code);
void post_quit_message(int exit_code);
bool quit_message_pending();

} // namespace platform::window

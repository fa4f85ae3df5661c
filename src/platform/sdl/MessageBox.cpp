// Message boxes through SDL, with the Win32 button sets and answers.
#include "platform/codepage.h"
#include "platform/message_box_text.h"
#include "platform/posix/forked_child.h"
#include "platform/sdl/box_watch.h"
#include "platform/sdl/display_window.h"
#include "platform/sdl/services.h"
#include "platform/sdl/windows.h"
#include "platform/sync.h"
#include "platform/window.h"
#include "platform/window_backend.h"

#include <SDL.h>

#include <cstdio>
#include <string>
#include <vector>

namespace platform::sdl {

namespace {

Uint32 icon_flags(unsigned type) {
  switch (type & window::mb_icon_mask) {
    case window::mb_iconwarning:
      return SDL_MESSAGEBOX_WARNING;
    case window::mb_iconinformation:
    case window::mb_iconquestion:
      return SDL_MESSAGEBOX_INFORMATION;
    default:
      return SDL_MESSAGEBOX_ERROR;
  }
}

// The button that Escape or closing the box stands for: Cancel, or OK when
// it is alone; the other sets must be answered with a button.
int escape_button(const std::vector<int>& buttons) {
  for (int id : buttons) {
    if (id == window::idcancel) return id;
  }
  return buttons.size() == 1 ? buttons.front() : 0;
}

// A window manager keeps a box with its parent: a hidden or minimised one
// would take the box out of sight with it.
SDL_Window* in_sight(SDL_Window* w) {
  const Uint32 away = SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED;
  return w != nullptr && (SDL_GetWindowFlags(w) & away) == 0 ? w : nullptr;
}

// Without a window manager nothing keeps a window above a new one, and SDL
// places a box over an unframed parent as far again off its centre as the
// parent lies from the display's corner: no parent then, and the box comes
// centred on the display, where the game's window is centred or spread.
SDL_Window* parent_window(window::Handle owner) {
  SDL_Window* parent = in_sight(sdl_window(owner));
  if (parent == nullptr) parent = in_sight(sdl_window(window::pointer_frame_window()));
  return parent != nullptr && window_manager_running(parent) ? parent : nullptr;
}

// Keys pressed while a box was up were meant for the box: kept are all
// other events, and keys queued before the time given.
int keep_unless_typed_since(void* since, SDL_Event* e) {
  const bool typed =
      e->type == SDL_KEYDOWN || e->type == SDL_TEXTINPUT || e->type == SDL_TEXTEDITING;
  return typed && Sint32(e->common.timestamp - *static_cast<Uint32*>(since)) > 0 ? 0 : 1;
}

} // namespace

int message_box(window::Handle owner, const char* text, const char* caption, unsigned type,
                const std::vector<std::string>& labels) {
  const std::vector<int> ids = window::message_box_buttons(type);
  const int default_id = window::message_box_default_button(type);
  const int escape_id = escape_button(ids);

  std::vector<std::string> utf8_labels;
  for (const std::string& label : labels) utf8_labels.push_back(codepage::cp1251_to_utf8(label));
  std::vector<SDL_MessageBoxButtonData> buttons;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const int id = ids[i];
    Uint32 flags = 0;
    if (id == default_id) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    if (id == escape_id) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    buttons.push_back(SDL_MessageBoxButtonData{flags, id, utf8_labels[i].c_str()});
  }

  // The box grows to its longest line and never wraps by itself.
  const std::string utf8_text = codepage::cp1251_to_utf8(window::wrap_message_text(text ? text : ""));
  const std::string utf8_caption = codepage::cp1251_to_utf8(caption ? caption : "");

  SDL_MessageBoxData data{};
  data.flags = icon_flags(type) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
  // Over its owner, else over the main window: a box without a parent opens
  // below a full-screen window kept on top, centred on the display. SDL
  // windows are touched on the main thread only.
  data.window = is_main_thread() ? parent_window(owner) : nullptr;
  data.title = utf8_caption.c_str();
  data.message = utf8_text.c_str();
  data.numbuttons = int(buttons.size());
  data.buttons = buttons.data();
  data.colorScheme = nullptr;

  // Keys the program's windows got while the box was up (before it took the
  // keyboard, say) are dropped after it; those queued before it stay, told
  // apart by their time.
  const bool own_events = is_main_thread() && SDL_WasInit(SDL_INIT_VIDEO) != 0;
  Uint32 shown_at = 0;
  if (own_events) {
    SDL_PumpEvents();
    shown_at = SDL_GetTicks();
  }
  int pressed = -1;
  int shown = 0;
  {
    // Under X11 the box is a forked child of this thread: it must hold none
    // of the program's files, nor outlive it.
    const BoxWatch watch(utf8_caption);
    const posix::TiedChildren tied;
    shown = SDL_ShowMessageBox(&data, &pressed);
  }
  if (own_events) {
    SDL_PumpEvents();
    SDL_FilterEvents(keep_unless_typed_since, &shown_at);
  }
  if (shown < 0) {
    // Nobody sees the box: its text at least reaches the output.
    std::fprintf(stderr, "SDL message box: %s\n%s: %s\n", SDL_GetError(), utf8_caption.c_str(),
                 utf8_text.c_str());
    return 0;
  }
  // Closed without a button.
  if (pressed < 0) return escape_id;
  return pressed;
}

} // namespace platform::sdl

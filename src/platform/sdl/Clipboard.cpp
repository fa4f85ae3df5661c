// The system clipboard through SDL, in UTF-8.
#include "platform/sdl/services.h"
#include "platform/sdl/windows.h"

namespace platform::sdl {

// False, with *utf8 untouched, when video cannot start, the clipboard holds no text, or SDL
// returns null.
bool clipboard_text(std::string* utf8) {
  if (!ensure_video() || !SDL_HasClipboardText()) return false;
  char* text = SDL_GetClipboardText();
  if (!text) return false;
  *utf8 = text;
  // SDL's copy is freed once the string holds its own.
  SDL_free(text);
  return true;
}

// True only when video is up and SDL reports success.
bool set_clipboard_text(const std::string& utf8) {
  return ensure_video() && SDL_SetClipboardText(utf8.c_str()) == 0;
}

} // namespace platform::sdl

/*
 * Turns an SDL key event into a Win32-style virtual key code. The character the layout gives (the
 * keycode) is tried first, so letters, digits and punctuation follow the user's layout. Then the
 * physical position (the scancode) is tried, so a layout whose keys give non-Latin characters
 * still yields letter, digit, punctuation and navigation codes. Two tables serve the searches: one
 * keyed by character, one keyed by scancode. Codes that nothing matches come out as 0.
 */
#include "platform/sdl/keys.h"

#include "platform/messages.h"

namespace platform::sdl {

namespace {

using namespace platform::window;

// A punctuation character as the layout produces it, paired with its OEM virtual key.
struct Punctuation {
  SDL_Keycode key;
  int vk;
};

const Punctuation punctuation[] = {
    {';', vk_oem_1},      {'=', vk_oem_plus}, {',', vk_oem_comma}, {'-', vk_oem_minus},
    {'.', vk_oem_period}, {'/', vk_oem_2},    {'`', vk_oem_3},     {'[', vk_oem_4},
    {'\\', vk_oem_5},     {']', vk_oem_6},    {'\'', vk_oem_7},
};

// A physical key position paired with its virtual key; left and right modifiers share one code.
struct Position {
  SDL_Scancode scancode;
  int vk;
};

// Keys by where they sit, for layouts whose characters are not Latin.
const Position positions[] = {
    {SDL_SCANCODE_RETURN, vk_return},
    {SDL_SCANCODE_KP_ENTER, vk_return},
    {SDL_SCANCODE_ESCAPE, vk_escape},
    {SDL_SCANCODE_BACKSPACE, vk_back},
    {SDL_SCANCODE_TAB, vk_tab},
    {SDL_SCANCODE_SPACE, vk_space},
    {SDL_SCANCODE_SEMICOLON, vk_oem_1},
    {SDL_SCANCODE_EQUALS, vk_oem_plus},
    {SDL_SCANCODE_COMMA, vk_oem_comma},
    {SDL_SCANCODE_MINUS, vk_oem_minus},
    {SDL_SCANCODE_PERIOD, vk_oem_period},
    {SDL_SCANCODE_SLASH, vk_oem_2},
    {SDL_SCANCODE_GRAVE, vk_oem_3},
    {SDL_SCANCODE_LEFTBRACKET, vk_oem_4},
    {SDL_SCANCODE_BACKSLASH, vk_oem_5},
    {SDL_SCANCODE_RIGHTBRACKET, vk_oem_6},
    {SDL_SCANCODE_APOSTROPHE, vk_oem_7},
    {SDL_SCANCODE_CAPSLOCK, vk_capital},
    {SDL_SCANCODE_PAUSE, vk_pause},
    {SDL_SCANCODE_SCROLLLOCK, vk_scroll},
    {SDL_SCANCODE_NUMLOCKCLEAR, vk_numlock},
    {SDL_SCANCODE_INSERT, vk_insert},
    {SDL_SCANCODE_DELETE, vk_delete},
    {SDL_SCANCODE_HOME, vk_home},
    {SDL_SCANCODE_END, vk_end},
    {SDL_SCANCODE_PAGEUP, vk_prior},
    {SDL_SCANCODE_PAGEDOWN, vk_next},
    {SDL_SCANCODE_LEFT, vk_left},
    {SDL_SCANCODE_RIGHT, vk_right},
    {SDL_SCANCODE_UP, vk_up},
    {SDL_SCANCODE_DOWN, vk_down},
    {SDL_SCANCODE_KP_DIVIDE, vk_divide},
    {SDL_SCANCODE_KP_MULTIPLY, vk_multiply},
    {SDL_SCANCODE_KP_MINUS, vk_subtract},
    {SDL_SCANCODE_KP_PLUS, vk_add},
    {SDL_SCANCODE_KP_PERIOD, vk_decimal},
    {SDL_SCANCODE_LSHIFT, vk_shift},
    {SDL_SCANCODE_RSHIFT, vk_shift},
    {SDL_SCANCODE_LCTRL, vk_control},
    {SDL_SCANCODE_RCTRL, vk_control},
    {SDL_SCANCODE_LALT, vk_menu},
    {SDL_SCANCODE_RALT, vk_menu},
};

} // namespace

// Keycode checks come before scancode checks, so a layout that moves letters is followed: a key
// that types 'z' gives 'Z' (90) wherever it sits.
int virtual_key(SDL_Keycode key, SDL_Scancode sc) {
  // Lowercase keycodes become the uppercase letter codes: 'q' (113) gives 'Q' (81).
  if (key >= 'a' && key <= 'z') return int(key - 'a' + 'A');
  if (key >= '0' && key <= '9') return int(key);
  for (const Punctuation& p : punctuation) {
    if (p.key == key) return p.vk;
  }
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'A' + (sc - SDL_SCANCODE_A);
  // SDL counts 1 to 9, then 0.
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return '1' + (sc - SDL_SCANCODE_1);
  if (sc == SDL_SCANCODE_0) return '0';
  // SDL's keypad scancodes also run 1 to 9, then 0: KP_3 gives vk_numpad0 + 3.
  if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9)
    return vk_numpad0 + 1 + (sc - SDL_SCANCODE_KP_1);
  if (sc == SDL_SCANCODE_KP_0) return vk_numpad0;
  // F1 through F12 are consecutive in SDL, so F5 gives vk_f1 + 4.
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return vk_f1 + (sc - SDL_SCANCODE_F1);
  for (const Position& p : positions) {
    if (p.scancode == sc) return p.vk;
  }
  // Keys in neither table, such as F13 and up, give 0.
  return 0;
}

} // namespace platform::sdl

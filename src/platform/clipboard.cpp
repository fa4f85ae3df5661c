// The clipboard: held open by one owner at a time; what is set reaches the
// system clipboard, in UTF-8, when it is closed.
#include "platform/clipboard.h"

#include "platform/codepage.h"
#include "platform/driver.h"
#include "platform/sync.h"
#include "platform/window_state.h"

#include <mutex>

namespace platform::clipboard {

namespace {

// Shared between the clipboard calls and the pump, always under `mutex`: `open` marks the one
// holder, `emptied`/`has_text`/`has_unicode` say what was staged since that open, and
// `text`/`unicode` hold the staged data.
struct State {
  std::mutex mutex;
  bool open = false;
  bool emptied = false;
  bool has_text = false;
  bool has_unicode = false;
  std::string text;
  std::u16string unicode;
  // Set off the main thread: handed over at the next pump pass.
  bool pending = false;
  std::string pending_utf8;
};

// Created on first use and shared with apply_pending_clipboard below, so every caller sees the
// same staged data.
State& state() {
  static State s;
  return s;
}

// Stops at the first zero or at `size`, whichever comes first; for example "ab\0c" with size 4
// gives "ab".
std::string up_to_zero(const char* p, std::size_t size) {
  std::size_t n = 0;
  while (n < size && p[n] != 0) ++n;
  return std::string(p, n);
}

// Reads little-endian byte pairs; an odd last byte is ignored. For example, bytes 41 00 42 00 00
// 00 give two units, and size 5 also gives two units with the fifth byte dropped.
std::u16string up_to_zero16(const void* data, std::size_t size) {
  const auto* b = static_cast<const unsigned char*>(data);
  std::u16string out;
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    const char16_t c = char16_t(b[i] | (b[i + 1] << 8));
    if (c == 0) break;
    out += c;
  }
  return out;
}

// Called with the lock held. Off the main thread the text waits for the pump, and a later close
// before that pass replaces it, so only the latest text arrives.
void hand_over(State& s, const std::string& utf8) {
  if (is_main_thread()) {
    current_driver().clipboard->set_text(utf8);
  } else {
    s.pending = true;
    s.pending_utf8 = utf8;
  }
}

} // namespace

bool open_clipboard(window::Handle) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  // A second open fails until close; the owner handle is not compared.
  if (s.open) return false;
  s.open = true;
  // Each open starts with nothing staged, so clipboard_text reads the system clipboard until
  // something is set or emptied.
  s.emptied = s.has_text = s.has_unicode = false;
  s.text.clear();
  s.unicode.clear();
  return true;
}

bool close_clipboard() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.open) return false;
  s.open = false;
  // Precedence is UTF-16, then windows-1251, then an emptied clipboard (sent as empty text); with
  // none of these the system clipboard is left as it was.
  if (s.has_unicode)
    hand_over(s, codepage::utf16_to_utf8(s.unicode));
  else if (s.has_text)
    hand_over(s, codepage::cp1251_to_utf8(s.text));
  else if (s.emptied)
    hand_over(s, std::string());
  return true;
}

bool empty_clipboard() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.open) return false;
  // Besides clearing staged text, this makes close send empty text and stops clipboard_text from
  // falling back to the system clipboard.
  s.emptied = true;
  s.has_text = s.has_unicode = false;
  return true;
}

bool set_clipboard_data(unsigned format, const void* data, std::size_t size) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Null data fails even for the formats that are otherwise taken and ignored.
  if (!s.open || !data) return false;
  switch (format) {
    case cf_text:
      s.text = up_to_zero(static_cast<const char*>(data), size);
      s.has_text = true;
      return true;
    case cf_unicodetext:
      s.unicode = up_to_zero16(data, size);
      s.has_unicode = true;
      return true;
    case cf_oemtext:
    case cf_locale:
      return true;
    default:
      return false;
  }
}

bool clipboard_text(std::string* text) {
  if (!text) return false;
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.open) return false;
  if (s.has_unicode) {
    *text = codepage::utf8_to_cp1251(codepage::utf16_to_utf8(s.unicode), '?');
    return true;
  }
  if (s.has_text) {
    *text = s.text;
    return true;
  }
  // The system clipboard is only asked from the main thread; elsewhere, with nothing staged, the
  // answer is false.
  if (s.emptied || !is_main_thread()) return false;
  std::string utf8;
  if (!current_driver().clipboard->text(&utf8)) return false;
  *text = codepage::utf8_to_cp1251(utf8, '?');
  return true;
}

} // namespace platform::clipboard

namespace platform::window::state {

// Run by the pump on the main thread; clearing `pending` first means each handed-over text is set
// once.
void apply_pending_clipboard() {
  auto& s = clipboard::state();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.pending) return;
  s.pending = false;
  current_driver().clipboard->set_text(s.pending_utf8);
}

} // namespace platform::window::state

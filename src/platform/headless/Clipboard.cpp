// The headless system clipboard: a text in memory, as other programs would see it.
#include "platform/headless/clipboard_control.h"
#include "platform/headless/services.h"

#include <mutex>

namespace platform::headless {

namespace {
std::mutex g_mutex;
bool g_has = false;
std::string g_text;
} // namespace

bool clipboard_text(std::string* utf8) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_has) return false;
  *utf8 = g_text;
  return true;
}

bool set_clipboard_text(const std::string& utf8) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_text = utf8;
  g_has = !utf8.empty();
  return true;
}

void set_system_clipboard(const std::string& utf8) { set_clipboard_text(utf8); }

std::string system_clipboard() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_has ? g_text : std::string();
}

void clear_system_clipboard() { set_clipboard_text(std::string()); }

} // namespace platform::headless

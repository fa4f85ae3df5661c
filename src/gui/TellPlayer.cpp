#include "gui/TellPlayer.h"

#include "framework/app/AppBase.h"
#include "platform/window.h"

namespace vorsk::zv::gui {

platform::window::Handle game_window() {
  return Kit::gApplication != nullptr ? Kit::gApplication->mHWnd : nullptr;
}

void tell_player(const std::string& text, const std::string& caption) {
  if (Kit::gApplication != nullptr)
    Kit::gApplication->MessageBox(text, caption, platform::window::mb_iconwarning);
  else
    platform::window::message_box(nullptr, text.c_str(), caption.c_str(),
                                  platform::window::mb_iconwarning);
}

} // namespace vorsk::zv::gui

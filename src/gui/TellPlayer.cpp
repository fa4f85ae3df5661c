/*
 * Warning boxes about the player's save files. A box opens through the running application when
 * there is one, and through the platform's own message box otherwise. For a failed save, the text
 * comes from the application's save-failure notes, and no box opens when that text is empty.
 */
#include "gui/TellPlayer.h"

#include "framework/app/AppBase.h"
#include "platform/window.h"
#include "vorsk/app/App.h"
#include "vorsk/app/SaveFailureNotes.h"

namespace vorsk::zv::gui {

platform::window::Handle game_window() {
  // The handle is null before the application exists or after it is gone, so callers may open
  // boxes that have no owner.
  return Kit::gApplication != nullptr ? Kit::gApplication->mHWnd : nullptr;
}

void tell_player(const std::string& text, const std::string& caption) {
  if (Kit::gApplication != nullptr)
    Kit::gApplication->MessageBox(text, caption, platform::window::mb_iconwarning);
  else
    platform::window::message_box(nullptr, text.c_str(), caption.c_str(),
                                  platform::window::mb_iconwarning);
}

void tell_save_failure(const std::string& caption, const std::string& what, const std::string& path,
                       const std::string& why) {
  // Without the application there is no run to remember in.
  app::SaveFailureNotes alone;
  // Any application that is not an app::App, or no application at all, falls back to the local
  // `alone` notes. These are made fresh on every call, so nothing is remembered from one failure
  // to the next.
  auto* application = dynamic_cast<app::App*>(Kit::gApplication);
  const std::string text =
      (application != nullptr ? application->save_failure_notes() : alone).news(what, path, why);
  // An empty news text suppresses the box completely; only a non-empty text reaches tell_player.
  if (!text.empty()) tell_player(text, caption);
}

void tell_kept_aside(const std::string& caption, const std::string& file, const std::string& path,
                     const std::string& damage, const std::string& copy) {
  tell_player(file + " \"" + path + "\" is damaged (" + damage +
                  "). What could be read is used; the file as it was is kept as \"" + copy + "\".",
              caption);
}

} // namespace vorsk::zv::gui

#include "gui/TellPlayer.h"

#include "Core/DamagedFile.h"
#include "framework/app/AppBase.h"
#include "gui/GameApp.h"
#include "platform/files.h"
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

std::string SaveFailureNotes::news(const std::string& what, const std::string& path,
                                   const std::string& why) {
  static const std::string disk_full = platform::files::format_message(platform::files::error_disk_full);
  const bool full = why.find(disk_full) != std::string::npos;
  if ((full && disk_full_told_) || !told_.insert({path, why}).second) return std::string();
  std::string text = "The " + what + " could not be saved to \"" + path + "\": " + why;
  if (full) {
    disk_full_told_ = true;
    text += " Nothing can be saved while the disk is full.";
  }
  return text;
}

void tell_save_failure(const std::string& caption, const std::string& what, const std::string& path,
                       const std::string& why) {
  // Without the game's application there is no run to remember in.
  SaveFailureNotes alone;
  auto* game = dynamic_cast<GameApp*>(Kit::gApplication);
  const std::string text = (game != nullptr ? game->save_failure_notes() : alone).news(what, path, why);
  if (!text.empty()) tell_player(text, caption);
}

void tell_kept_aside(const std::string& caption, const std::string& file, const std::string& path,
                     const std::string& damage) {
  tell_player(file + " \"" + path + "\" is damaged (" + damage +
                  "). What could be read is used; the file as it was is kept as \"" +
                  core::damaged_copy_path(path) + "\".",
              caption);
}

} // namespace vorsk::zv::gui

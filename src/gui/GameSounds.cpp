#include "gui/GameSounds.h"

#include <set>

#include "vorsk/Log.h"
#include "vorsk/app/Sound.h"
#include "vorsk/app/gui/Skin.h"

namespace vorsk::zv::gui {

namespace {

LogChannel& sound_log() {
  static LogChannel channel("Zelvar.GameSounds", log_flag_warning);
  return channel;
}

} // namespace

int play_game_sound(const std::string& name, bool loop) {
  const std::string section = "menu/game/sounds/" + name;
  app::Skin* skin = app::Skin::instance();
  if (!skin->has_attribute(section, "path")) {
    static std::set<std::string> reported;
    if (reported.insert(name).second)
      sound_log().entry() << "No sound file for \"" << section << "\" in the skin";
    return 0;
  }
  return app::play_sound_file(skin->file_path(section), loop);
}

} // namespace vorsk::zv::gui

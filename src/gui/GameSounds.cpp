/*
 * Plays the play screen's sounds by name through the skin. Each request is first reported to a
 * process-wide listener, then looked up under "menu/game/sounds/" and played from the skin's file
 * path. A missing entry plays nothing and returns 0, and it is logged only the first time that
 * name is missing.
 */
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

std::function<void(const std::string&)>& listener() {
  static std::function<void(const std::string&)> f;
  return f;
}

} // namespace

void set_game_sound_listener(const std::function<void(const std::string&)>& f) { listener() = f; }

int play_game_sound(const std::string& name, bool loop) {
  if (listener()) listener()(name);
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

#pragma once
// The real game in this process brought to its main menu the way a player
// meets it: logos, loading, then the menu, with the players the test sets.
#include <string>
#include <vector>

#include "Core/Profile.h"
#include "Core/Profiles.h"
#include "Core/Session.h"
#include "MenuFixture.h"
#include "gui/MainMenuScreen.h"
#include "gui/ScreenSystem.h"
#include "vorsk/app/ConfigStore.h"

namespace gui_test {

class MainMenuFixture : public MenuFixture {
protected:
  // Nobody logged in, no profile, no profile file: a first start.
  void forget_players() {
    session->logout();
    zv::core::Profiles& profiles = app->profiles();
    while (!profiles.empty()) profiles.remove_at(0);
    set_last_logged("");
    std::remove(game.file("saves/profiles.dat").c_str());
  }
  // The profile list becomes these names, in this order.
  void set_players(const std::vector<std::string>& names) {
    zv::core::Profiles& profiles = app->profiles();
    while (!profiles.empty()) profiles.remove_at(0);
    for (const std::string& name : names)
      profiles.add(boost::shared_ptr<zv::core::Profile>(new zv::core::Profile(name)));
  }
  static void set_last_logged(const std::string& name) {
    vorsk::app::ConfigStore::instance().set<std::string>("profiles/@last_logged", name);
  }
  // Steps until the menu is at the bottom and nothing is queued; the logos,
  // which advance only as they are drawn, are skipped with a key.
  zv::gui::MainMenuScreen* reach_menu() {
    for (int i = 0; i < 2000; ++i) {
      auto* menu = system->stack().empty()
                       ? nullptr
                       : dynamic_cast<zv::gui::MainMenuScreen*>(system->stack().front());
      if (menu != nullptr && system->no_pending_commands()) return menu;
      if (menu == nullptr && i % 8 == 7) key(27);
      step();
    }
    ADD_FAILURE() << "the main menu never showed";
    return nullptr;
  }
  // The catalogue's last level and the last sub-levels of the last and the
  // first level, as a stage beyond the catalogue comes back to.
  struct CatalogueEnd {
    int last, last_of_last, last_of_first;
  };
  CatalogueEnd catalogue_end() const {
    zv::core::Levels& levels = session->levels();
    const int last = int(levels.size()) - 1;
    return {last, int(levels.get(unsigned(last)).sub_level_count()) - 1,
            int(levels.get(0).sub_level_count()) - 1};
  }
  std::string logged_name() const {
    return session->is_logged_in() ? session->profile()->name() : std::string("(nobody)");
  }
};

} // namespace gui_test

#pragma once
// The game's screens: each reaches its screen system and the session
// controller that decides which screen comes next.
#include <memory>
#include <string>

#include "vorsk/app/gui/BasicScreen.h"

namespace vorsk::zv::gui {

class ScreenSystem;
class SessionControllerBase;

class BasicScreen : public app::BasicScreen {
public:
  BasicScreen(ScreenSystem* screen_system, const std::string& section_path);
  ~BasicScreen() override;

  // Null once the system is gone.
  ScreenSystem* screen_system() const;
  // The screen system's current controller; null without one.
  SessionControllerBase* controller() const;
  // Pops the top screen: the Escape answer of most screens and the close
  // callback they hand to their dialogs.
  void close_top();

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A dialog pushed modal over another screen; pushing it modal is the
// caller's job.
class BasicModalScreen : public BasicScreen {
public:
  BasicModalScreen(ScreenSystem* screen_system, const std::string& section_path);
  ~BasicModalScreen() override;
};

} // namespace vorsk::zv::gui

#pragma once
// A screen of the stack with a root control laid out from its skin section
// and, while it is modal and active, a darkened backdrop over the screens
// below it.
#include <memory>
#include <string>

#include "vorsk/app/gui/Control.h"
#include "vorsk/screens/Screen.h"

namespace Kit {
class Graphics;
}

namespace vorsk::app {

class BasicScreen;
class ScreenSystem;

// The root control of a basic screen: it takes every event, answers
// "handled" for the top or a modal screen (so that screens below never act on
// it) and passes Enter and Escape to the top screen.
class ScreenControl : public Control {
public:
  ScreenControl(const std::string& sectionPath, BasicScreen* screen);
  ~ScreenControl() override;

  EventResult accepts(const events::Event& event) override;
  EventResult process(const events::Event& event) override;
  void draw(Kit::Graphics* g) override;

  // True also moves the control to the middle of the window.
  void set_centered(bool centered);
  bool is_centered() const;
  Kit::Image* background() const;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

class BasicScreen : public screens::Screen {
public:
  BasicScreen(ScreenSystem* system, const std::string& sectionPath);
  ~BasicScreen() override;

  void on_activate() override;
  void on_deactivate() override;
  void on_top() override;
  virtual void on_escape();
  virtual void on_enter();
  // Called by the root control after its background.
  virtual void draw(Kit::Graphics* g);

  // Raises a logic error while there is no root control.
  ScreenControl* control() const;
  Size size() const;
  const std::string& section_path() const;
  // Null once the system is gone.
  ScreenSystem* app_screen_system() const;
  Control* backdrop() const;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

} // namespace vorsk::app

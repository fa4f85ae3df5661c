#pragma once
// Buttons of menus and dialogs. A button is "activated" while the cursor is
// over it and "selected" while it is held down; each change plays a state
// sound, switches the cursor and may call the click handler on release.
#include <functional>
#include <memory>
#include <string>

#include "vorsk/app/gui/Control.h"

namespace Kit {
class Image;
}

namespace vorsk::app {

class BasicButton : public Control {
public:
  BasicButton(Control* parent, const std::string& path);
  ~BasicButton() override;

  EventResult accepts(const events::Event& event) override;
  EventResult process(const events::Event& event) override;

  // Subclasses call these first.
  virtual void on_selected();
  virtual void on_deselected();
  virtual void on_activated();
  virtual void on_deactivated();

  void set_on_click(std::function<void()> handler);
  // A file path with "%state%" in it, replaced by the state's name.
  void set_sound_path(const std::string& path);
  const std::string& sound_path() const;
  bool is_pressed() const;
  bool is_activated() const;
  bool has_mask() const;
  bool hit_test(const Point& windowPoint) const;
  void play_state_sound(const std::string& state);

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Four state images stretched to the button.
class ImagePushButton : public BasicButton {
public:
  ImagePushButton(Control* parent, const std::string& path);
  ~ImagePushButton() override;

  void draw(Kit::Graphics* g) override;
  void on_selected() override;
  void on_deselected() override;
  void on_activated() override;
  void on_deactivated() override;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A named style under "menu/buttons/" (size, images, colours, font, sound)
// and a caption from the text table.
class ImageTextPushButton : public BasicButton {
public:
  ImageTextPushButton(Control* parent, const std::string& path);
  ~ImageTextPushButton() override;

  void draw(Kit::Graphics* g) override;
  void on_selected() override;
  void on_deselected() override;
  void on_activated() override;
  void on_deactivated() override;

  const std::string& caption() const;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A check box: eight state images drawn at their own size; every
// "deselected" notification toggles it.
class ImageCheckButton : public BasicButton {
public:
  ImageCheckButton(Control* parent, const std::string& path);
  ~ImageCheckButton() override;

  void draw(Kit::Graphics* g) override;
  void on_selected() override;
  void on_deselected() override;
  void on_activated() override;
  void on_deactivated() override;

  bool is_checked() const;
  void set_checked(bool checked);
  void set_on_change(std::function<void(bool)> handler);
  // The image of the flags as they stand now.
  Kit::Image* current_image() const;
  // The image chosen at the last change, which draw shows.
  Kit::Image* image() const;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

} // namespace vorsk::app

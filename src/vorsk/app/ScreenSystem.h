#pragma once
// The screen stack bound to the framework's widget manager; the application
// hands it the window messages it queued.
#include <cstdint>
#include <memory>

#include "vorsk/screens/ScreenSystem.h"

namespace Kit {
class Widget;
class WidgetManager;
} // namespace Kit

namespace vorsk::app {

class BasicScreen;
class Control;
class ResourceManager;

class ScreenSystem : public vorsk::screens::ScreenSystem {
public:
  ScreenSystem(Kit::WidgetManager* widget_manager, ResourceManager* resource_manager);
  ~ScreenSystem() override;

  Kit::WidgetManager* widget_manager() const;

  // Screens in the stack that were pushed modal.
  std::int32_t modal_count() const;
  // The framework's cursor number; set only when it differs.
  int cursor() const;
  void set_cursor(int number);
  // False remembers the cursor and shows none; true brings it back.
  void hide_cursor(bool visible);
  // The widget manager's popup, placed by the window point and clear of the
  // control it explains (may be null: then its bottom edge is at the point).
  void show_tooltip(const std::shared_ptr<Control>& tooltip, std::int32_t x, std::int32_t y,
                    const Control* explained = nullptr);
  std::shared_ptr<Control> tooltip() const;
  // Takes a screen's root widget and its modal layer out of the widget
  // manager (a re-push, or a screen deleted while stacked).
  void unbind_screen(BasicScreen* screen);

  class Impl;
  Impl* impl() const { return impl_.get(); }

protected:
  void add_screen(vorsk::screens::Screen* screen) override;
  void add_modal_screen(vorsk::screens::Screen* screen) override;
  void remove_top_screen() override;

private:
  std::unique_ptr<Impl> impl_;
};

// Takes a widget's modal layer out of the manager wherever it lies in the
// list of layers.
void remove_modal_layer(Kit::WidgetManager& manager, Kit::Widget* widget);

// One-line calls on the framework's application object.
void app_switch_screen_mode(bool windowed, bool is3d);
void app_enable_custom_cursors(bool enabled);
bool app_3d_recommended();
bool app_is_3d_accelerated();

} // namespace vorsk::app

/*
 * Runs the options dialog. The constructor builds its buttons, bars and boxes under the skin
 * section and wires their handlers, and on_activate copies the stored settings into them. Each
 * handler marks the dialog as changed and records its value in a file-wide pending copy, and
 * update compares that copy with the snapshot taken at construction to decide whether OK is
 * enabled. Volumes reach the settings as soon as a bar moves. The three switches reach them only
 * in on_button for OK, followed by apply. Closing is left to the callback set by the opener.
 */
#include "gui/OptionsScreen.h"

#include <cstdint>

#include "gui/CreditsScreen.h"
#include "gui/ScreenSystem.h"
#include "gui/SessionControllerBase.h"
#include "gui/Settings.h"
#include "vorsk/app/ScreenSystem.h"
#include "vorsk/app/Sound.h"
#include "vorsk/app/gui/BasicButton.h"
#include "vorsk/app/gui/Skin.h"
#include "vorsk/app/gui/Slidebar.h"

namespace vorsk::zv::gui {

namespace {

// The five values the dialog edits. operator!= compares all of them, so OK lights up when any one
// of them differs.
struct Values {
  bool full_screen = false;
  bool acceleration = false;
  bool custom_cursors = false;
  std::int32_t sound = 0;
  std::int32_t music = 0;

  bool operator!=(const Values& o) const {
    return full_screen != o.full_screen || acceleration != o.acceleration ||
           custom_cursors != o.custom_cursors || sound != o.sound || music != o.music;
  }
};

// Shared by every dialog: each new one resets both to the settings.
Values snapshot;
Values pending;

// Reads the five values from the settings in the field order of Values.
Values current(const Settings& s) {
  return Values{s.full_screen(), s.acceleration(), s.custom_cursors(), s.sound_volume(),
                s.music_volume()};
}

} // namespace

struct OptionsScreen::Impl {
  Settings* settings_handle = nullptr;
  std::unique_ptr<Settings> settings;
  CloseCallback close;
  // Controls belong to their maker, not to their parent.
  std::unique_ptr<app::ImageTextPushButton> ok;
  std::unique_ptr<app::ImageTextPushButton> cancel;
  std::unique_ptr<app::ImageTextPushButton> credits;
  std::unique_ptr<app::Slidebar> music;
  std::unique_ptr<app::Slidebar> sound;
  std::unique_ptr<app::ImageCheckButton> full_screen;
  std::unique_ptr<app::ImageCheckButton> acceleration;
  std::unique_ptr<app::ImageCheckButton> custom_cursors;
  bool changed = false;
};

OptionsScreen* OptionsScreen::create(ScreenSystem* system) { return new OptionsScreen(system); }

OptionsScreen::OptionsScreen(ScreenSystem* system)
    : BasicModalScreen(system, "menu/options"), impl_(new Impl) {
  Impl& m = *impl_;
  // Settings receives the address of the handle, which points at the new object only from the next
  // line on.
  m.settings.reset(new Settings(&m.settings_handle, system));
  m.settings_handle = m.settings.get();
  const std::string& s = section_path();
  app::Control* root = control();
  m.ok.reset(new app::ImageTextPushButton(root, s + "/ok"));
  m.cancel.reset(new app::ImageTextPushButton(root, s + "/cancel"));
  m.credits.reset(new app::ImageTextPushButton(root, s + "/credits"));
  m.music.reset(new app::Slidebar(root->widget(), s + "/music"));
  m.sound.reset(new app::Slidebar(root->widget(), s + "/sound"));
  m.full_screen.reset(new app::ImageCheckButton(root, s + "/full-screen"));
  m.acceleration.reset(new app::ImageCheckButton(root, s + "/acceleration"));
  m.custom_cursors.reset(new app::ImageCheckButton(root, s + "/custom-cursors"));
  // Both copies start out equal, so OK stays disabled until a handler changes pending.
  snapshot = pending = current(*m.settings);
  m.ok->set_on_click([this] { on_button(ok); });
  m.cancel->set_on_click([this] { on_button(cancel); });
  m.credits->set_on_click([this] { on_credits(); });
  m.full_screen->set_on_change([this](bool on) { on_full_screen_changed(on); });
  m.acceleration->set_on_change([this](bool on) { on_acceleration_changed(on); });
  m.custom_cursors->set_on_change([this](bool on) { on_custom_cursors_changed(on); });
  m.music->set_on_change([this](std::int32_t p) { on_music_changed(p); });
  m.sound->set_on_change([this](std::int32_t p) { on_sound_changed(p); });
  m.ok->disable();
}

// Never touches the skin: it may be gone by now.
OptionsScreen::~OptionsScreen() = default;

void OptionsScreen::set_close_callback(CloseCallback callback) {
  impl_->close = std::move(callback);
}

void OptionsScreen::on_activate() {
  BasicModalScreen::on_activate();
  Impl& m = *impl_;
  const Settings& s = *m.settings;
  m.full_screen->set_checked(s.full_screen());
  // Without recommended 3-D support, the acceleration box shows unchecked and cannot be changed.
  if (app::app_3d_recommended()) {
    m.acceleration->set_checked(s.acceleration());
  } else {
    m.acceleration->set_checked(false);
    m.acceleration->disable();
  }
  m.custom_cursors->set_checked(s.custom_cursors());
  m.music->set_value_percent(s.music_volume());
  m.sound->set_value_percent(s.sound_volume());
}

void OptionsScreen::update() {
  Impl& m = *impl_;
  // Skips the comparison on frames where no handler ran, and clears the flag after use.
  if (!m.changed) return;
  // Example: moving sound from 50 to 60 and back to 50 leaves pending equal to snapshot, so OK is
  // disabled again.
  m.ok->set_enabled(pending != snapshot);
  m.changed = false;
}

void OptionsScreen::on_escape() {
  // Copied before the call, as in on_button, since the receiver may delete the dialog.
  const CloseCallback close = impl_->close;
  if (close) close(cancel);
}

void OptionsScreen::on_button(ButtonId id) {
  Impl& m = *impl_;
  // Only the switches are written here; the volumes were already stored by their bar handlers.
  if (id == ok) {
    m.settings->set_full_screen(m.full_screen->is_checked());
    m.settings->set_acceleration(m.acceleration->is_checked());
    m.settings->set_custom_cursors(m.custom_cursors->is_checked());
    m.settings->apply();
  }
  // A copy: the receiver may delete this dialog.
  const CloseCallback close = m.close;
  if (close) close(id);
}

void OptionsScreen::on_credits() {
  // Without a controller or a screen system, the credits button does nothing.
  SessionControllerBase* c = controller();
  ScreenSystem* system = screen_system();
  if (c == nullptr || system == nullptr) return;
  system->push_modal_screen(c->show_credits_screen());
}

// The switch handlers only record the choice; the settings change on OK.
void OptionsScreen::on_full_screen_changed(bool on) {
  impl_->changed = true;
  pending.full_screen = on;
}

void OptionsScreen::on_acceleration_changed(bool on) {
  impl_->changed = true;
  pending.acceleration = on;
}

void OptionsScreen::on_custom_cursors_changed(bool on) {
  impl_->changed = true;
  pending.custom_cursors = on;
}

void OptionsScreen::on_music_changed(std::int32_t percent) {
  impl_->changed = true;
  // The music volume takes effect at once, unlike the switches.
  impl_->settings->set_music_volume(percent);
  pending.music = percent;
}

void OptionsScreen::on_sound_changed(std::int32_t percent) {
  Impl& m = *impl_;
  m.changed = true;
  m.settings->set_sound_volume(percent);
  // While the thumb is dragged the level is heard only on release.
  if (!m.sound->mDragging)
    app::play_sound_file(app::Skin::instance()->file_path(section_path() + "/measuring-sound"));
  pending.sound = percent;
}

// These accessors hand out the controls that Impl owns, so they live as long as the dialog.
Settings& OptionsScreen::settings() const { return *impl_->settings; }
app::ImageTextPushButton& OptionsScreen::ok_button() const { return *impl_->ok; }
app::ImageTextPushButton& OptionsScreen::cancel_button() const { return *impl_->cancel; }
app::ImageTextPushButton& OptionsScreen::credits_button() const { return *impl_->credits; }
app::Slidebar& OptionsScreen::music_bar() const { return *impl_->music; }
app::Slidebar& OptionsScreen::sound_bar() const { return *impl_->sound; }
app::ImageCheckButton& OptionsScreen::full_screen_box() const { return *impl_->full_screen; }
app::ImageCheckButton& OptionsScreen::acceleration_box() const { return *impl_->acceleration; }
app::ImageCheckButton& OptionsScreen::custom_cursors_box() const {
  return *impl_->custom_cursors;
}

} // namespace vorsk::zv::gui

/*
 * Provides two player dialogs over the session's profiles. SelectPlayerScreen lists the profiles,
 * preselects the last logged-in one, and logs in, creates or removes players. Creating opens a
 * NewPlayerScreen whose name callback adds the profile and logs in. Removing opens a confirmation
 * whose callback removes the selected profile. NewPlayerScreen only collects a free name and hands
 * it to its callback, passing an empty name on cancel.
 */
#include "gui/PlayerScreens.h"

#include "Core/Session.h"
#include "gui/ConfirmScreens.h"
#include "gui/ScreenSystem.h"
#include "gui/SessionControllerBase.h"
#include "vorsk/app/gui/BasicButton.h"
#include "vorsk/app/gui/EditBox.h"
#include "vorsk/app/gui/ListBox.h"

namespace vorsk::zv::gui {

namespace {

const char* const select_section = "menu/select-player";
const char* const new_section = "menu/new-player";

// Null when the screen has no controller; the session-using methods then return without acting.
core::Session* session_of(const BasicScreen& screen) {
  SessionControllerBase* c = screen.controller();
  return c != nullptr ? c->session() : nullptr;
}

} // namespace

// ---- SelectPlayerScreen

SelectPlayerScreen* SelectPlayerScreen::create(ScreenSystem* system) {
  return new SelectPlayerScreen(system);
}

SelectPlayerScreen::SelectPlayerScreen(ScreenSystem* system)
    : BasicModalScreen(system, select_section) {
  const std::string s = section_path();
  ok_.reset(new app::ImageTextPushButton(control(), s + "/ok"));
  new_player_.reset(new app::ImageTextPushButton(control(), s + "/new-player"));
  remove_.reset(new app::ImageTextPushButton(control(), s + "/remove-player"));
  list_.reset(new app::ListBox(control()->widget(), s + "/list-box"));
  ok_->set_on_click([this] { on_enter(); });
  new_player_->set_on_click([this] { on_new_player(); });
  remove_->set_on_click([this] { on_remove_player(); });
  // Selecting a line logs in at once, the same as OK.
  list_->set_on_select([this](int32_t index) { login_selected(index); });
}

SelectPlayerScreen::~SelectPlayerScreen() = default;

core::Session* SelectPlayerScreen::session() const { return session_of(*this); }

void SelectPlayerScreen::on_top() {
  BasicModalScreen::on_top();
  // Rebuilt each time the dialog comes on top, so it shows profiles added or removed by the
  // dialogs it opened.
  list_->clear();
  core::Session* s = session();
  if (s == nullptr) return;
  const core::Profiles& profiles = *s->profiles();
  for (unsigned i = 0; i < profiles.size(); ++i) list_->add_line(profiles.at(i)->name());
  // By exact name: the list's own search ignores case, and "Ann" and "ann"
  // are two players.
  const std::string last = s->last_logged_name();
  // Falls back to the first profile when the last name is not found; -1 with no profiles leaves
  // nothing selected.
  int32_t chosen = profiles.empty() ? -1 : 0;
  for (unsigned i = 0; i < profiles.size(); ++i)
    if (profiles.at(i)->name() == last) {
      chosen = static_cast<int32_t>(i);
      break;
    }
  // Guards select against a list shorter than the profiles.
  if (chosen >= 0 && chosen < list_->GetLineCount()) list_->select(chosen);
}

void SelectPlayerScreen::update() {
  BasicModalScreen::update();
  const bool selected = list_->selection() >= 0;
  // Checked every frame, because OK and Remove both act on the selection.
  ok_->set_enabled(selected);
  remove_->set_enabled(selected);
}

void SelectPlayerScreen::on_enter() {
  if (list_->selection() >= 0) login_selected(list_->selection());
}

void SelectPlayerScreen::login_selected(int index) {
  core::Session* s = session();
  if (index < 0 || s == nullptr) return;
  boost::shared_ptr<core::Profile> profile = s->profiles()->at(static_cast<unsigned>(index));
  if (!profile) return;
  // The dialog closes before the player changes, and the old profile is logged out first.
  close_top();
  s->logout();
  s->login(profile);
}

void SelectPlayerScreen::on_new_player() {
  SessionControllerBase* c = controller();
  if (c == nullptr) return;
  // True makes this new-player dialog cancellable.
  NewPlayerScreen* dialog = c->show_new_player_screen(true);
  dialog->set_name_callback([this](const std::string& name) { on_new_player_name(name); });
  screen_system()->push_modal_screen(dialog);
}

void SelectPlayerScreen::on_new_player_name(const std::string& name) {
  // Closes the new-player dialog. An empty name is its cancel, which returns here to the player
  // list.
  close_top();
  core::Session* s = session();
  if (name.empty() || s == nullptr) return;
  core::Profiles& profiles = *s->profiles();
  profiles.add(boost::shared_ptr<core::Profile>(new core::Profile(name)));
  // Logs in with the profile just added, found again by its name.
  s->login(profiles.find(name));
  // Both dialogs close in this step.
  close_top();
}

void SelectPlayerScreen::on_remove_player() {
  SessionControllerBase* c = controller();
  core::Session* s = session();
  const int32_t index = list_->selection();
  if (index < 0 || c == nullptr || s == nullptr) return;
  boost::shared_ptr<core::Profile> profile = s->profiles()->at(static_cast<unsigned>(index));
  if (!profile) return;
  ConfirmRemovePlayerScreen* confirm = c->show_confirm_remove_player_screen(profile->name());
  confirm->set_confirm_callback([this] { on_remove_confirmed(); });
  screen_system()->push_modal_screen(confirm);
}

void SelectPlayerScreen::on_remove_confirmed() {
  core::Session* s = session();
  // Reads the selection again when the confirmation arrives, so the profile removed is the one
  // selected at that moment.
  const int32_t index = list_->selection();
  if (index < 0 || s == nullptr) return;
  core::Profiles& profiles = *s->profiles();
  boost::shared_ptr<core::Profile> removed = profiles.at(static_cast<unsigned>(index));
  if (!removed) return;
  // Playing on under a removed profile would lose its record at the next
  // save: the main menu asks for a player instead.
  if (s->profile() == removed) s->logout();
  // Removed by index after any logout; on_top rebuilds the list.
  profiles.remove_at(static_cast<unsigned>(index));
}

// ---- NewPlayerScreen

NewPlayerScreen* NewPlayerScreen::create(ScreenSystem* system, bool cancellable) {
  return new NewPlayerScreen(system, cancellable);
}

NewPlayerScreen::NewPlayerScreen(ScreenSystem* system, bool cancellable)
    : BasicModalScreen(system, new_section), cancellable_(cancellable) {
  const std::string s = section_path();
  edit_.reset(new app::EditBox(control()->widget(), s + "/edit"));
  ok_.reset(new app::ImageTextPushButton(control(), s + "/ok"));
  cancel_.reset(new app::ImageTextPushButton(control(), s + "/cancel"));
  ok_->set_on_click([this] { on_enter(); });
  cancel_->set_on_click([this] { on_escape(); });
  edit_->set_on_change([this] { update_ok(); });
  edit_->set_max_chars(max_name_chars);
  // A dialog that cannot be cancelled centres OK and hides Cancel, and on_escape then does nothing
  // as well.
  if (!cancellable_) {
    const app::Point at = ok_->position();
    ok_->set_position(app::Point{(size().width - ok_->size().width) / 2, at.y});
    cancel_->hide();
  }
  // Stays disabled until the edit box's change handler finds a free name.
  ok_->disable();
}

NewPlayerScreen::~NewPlayerScreen() = default;

void NewPlayerScreen::set_name_callback(std::function<void(const std::string&)> callback) {
  name_callback_ = std::move(callback);
}

void NewPlayerScreen::on_top() {
  BasicModalScreen::on_top();
  edit_->set_focus();
}

bool NewPlayerScreen::name_is_free() const {
  const std::string& name = edit_->text();
  // Without a session, any non-empty name counts as free.
  if (name.empty()) return false;
  core::Session* s = session_of(*this);
  return s == nullptr || !s->profiles()->contains(name);
}

void NewPlayerScreen::update_ok() { ok_->set_enabled(name_is_free()); }

void NewPlayerScreen::on_enter() {
  // Checked again because Enter reaches here without going through the OK button's state.
  if (!name_callback_ || !name_is_free()) return;
  // A copy: the receiver may replace this dialog's callback.
  const std::function<void(const std::string&)> callback = name_callback_;
  const std::string name = edit_->text();
  callback(name);
}

void NewPlayerScreen::on_escape() {
  if (!cancellable_ || !name_callback_) return;
  const std::function<void(const std::string&)> callback = name_callback_;
  // An empty name tells the receiver the dialog was cancelled, which on_new_player_name treats as
  // cancel.
  callback(std::string());
}

} // namespace vorsk::zv::gui

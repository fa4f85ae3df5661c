/*
 * Builds the main menu and routes its buttons to the screens the session controller makes, pushing
 * dialogs as modal screens that callbacks later close with close_top. Each time the menu comes on
 * top, it makes sure a player is logged in, greets that player and applies the debug start
 * options. Play goes through an optional mode choice, then an offer to continue a saved or
 * autosaved game, then the campaign screen, with stages checked against the level catalogue. At
 * construction it also merges default best records from a file into the session's statistics.
 */
#include "gui/MainMenuScreen.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <limits>
#include <vector>

#include "Core/CampaignPlayer.h"
#include "Core/LevelDescriptor.h"
#include "Core/Levels.h"
#include "Core/Session.h"
#include "gui/BestResultsScreen.h"
#include "gui/CampaignScreen.h"
#include "gui/ConfirmScreens.h"
#include "gui/HelpScreen.h"
#include "gui/PlayerScreens.h"
#include "gui/ScreenSystem.h"
#include "gui/SessionControllerBase.h"
#include "gui/TrophyScreen.h"
#include "vorsk/Log.h"
#include "vorsk/TextParams.h"
#include "vorsk/XmlAttributeDocument.h"
#include "vorsk/app/ConfigValue.h"
#include "vorsk/app/gui/BasicButton.h"
#include "vorsk/app/gui/Skin.h"

namespace vorsk::zv::gui {

namespace {

const char* const section = "menu/main";
const char* const records_file = "data/records.xml";

// With usual_start false, start_level and start_sublevel replace the player's stage, and
// open_single_mode unlocks single mode; apply_debug_start applies both.
app::ConfigValueReadOnly<bool> usual_start("debug/@usual_start", true);
app::ConfigValueReadOnly<unsigned> start_level("debug/@start_level", 0u);
app::ConfigValueReadOnly<unsigned> start_sublevel("debug/@start_sublevel", 0u);
app::ConfigValueReadOnly<bool> open_single_mode("debug/@open_single_mode", false);

LogChannel& menu_log() {
  static LogChannel channel("Zelvar.MainMenuScreen", 1);
  return channel;
}

// A save made with a larger catalogue, or a debug start, names a stage this
// one lacks: the last sub-level there is stands in for it. `whose` opens the
// warning ("The saved game's stage").
core::GameStage within_catalogue(core::Levels& levels, const core::GameStage& stage,
                                 const char* whose) {
  // An empty catalogue or a negative index leaves the stage as given.
  if (levels.size() == 0 || stage.level() < 0 || stage.sub_level() < 0) return stage;
  const unsigned last_level = levels.size() - 1;
  const bool beyond = static_cast<unsigned>(stage.level()) > last_level;
  const unsigned level = beyond ? last_level : static_cast<unsigned>(stage.level());
  const unsigned count = levels.get(level).sub_level_count();
  // A level with no sub-levels still yields sub-level 0.
  const unsigned last_sub_level = count > 0 ? count - 1 : 0;
  // With three levels, (5,2) is beyond them and becomes (2, last sub-level of level 2); if level 1
  // has four sub-levels, (1,9) becomes (1,3).
  const unsigned sub_level =
      beyond ? last_sub_level : std::min(static_cast<unsigned>(stage.sub_level()), last_sub_level);
  const core::GameStage clamped(static_cast<std::int32_t>(level), static_cast<std::int32_t>(sub_level));
  // The warning counts from 1, so a stored (5,2) is reported as 6-3; widening to 64 bits lets the
  // int32 maximum plus one print without overflow.
  if (clamped != stage)
    channels::warning().entry() << whose << " " << std::int64_t{stage.level()} + 1 << "-"
                                << std::int64_t{stage.sub_level()} + 1
                                << " lies beyond the levels there are; stage " << level + 1 << "-"
                                << sub_level + 1 << " is taken instead" << std::endl;
  return clamped;
}

// A configured index beyond every catalogue stays beyond it as a stage.
std::int32_t as_index(unsigned value) {
  // Values above the int32 maximum become that maximum instead of wrapping negative, which
  // within_catalogue would pass through unchanged; 4294967295 becomes 2147483647 and then the last
  // level.
  const unsigned most = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::min(value, most));
}

void place_logo(app::ImageSpot& logo, const std::string& path) {
  app::Skin* skin = app::Skin::instance();
  logo.set_image(skin->image(path));
  const app::Skin::Pair at = skin->position(path);
  logo.set_position(app::Point{at.first, at.second});
  logo.set_size(logo.image_size());
  // The logo is sized to its image and then scaled by the skin's scale attribute.
  logo.set_scale(skin->float_attribute(path, "scale"));
}

} // namespace

MainMenuScreen* MainMenuScreen::create(ScreenSystem* system) { return new MainMenuScreen(system); }

MainMenuScreen::MainMenuScreen(ScreenSystem* system) : BasicScreen(system, section) {
  const std::string s = section_path();
  // Each button has the screen's control as parent, but its unique_ptr member owns it.
  auto button = [&](const char* suffix) { return new app::ImagePushButton(control(), s + suffix); };
  play_.reset(button("/play"));
  options_.reset(button("/options"));
  results_.reset(button("/results"));
  exit_.reset(button("/exit"));
  help_.reset(button("/help"));
  logoff_.reset(button("/logoff"));
  trophy_room_.reset(button("/trophy_room"));

  play_->set_on_click([this] { on_play(); });
  options_->set_on_click([this] { on_options(); });
  results_->set_on_click([this] { on_results(); });
  exit_->set_on_click([this] { on_exit(); });
  logoff_->set_on_click([this] { on_logoff(); });
  help_->set_on_click([this] { on_help(); });
  trophy_room_->set_on_click([this] { on_trophy_room(); });

  app::Skin* skin = app::Skin::instance();
  welcome_.set_font(skin->font(s + "/welcome/font"));
  welcome_.set_color(skin->color(s + "/welcome"));
  welcome_.set_angle(0.0f);
  place_logo(publisher_, s + "/publisher");
  place_logo(developer_, s + "/developer");

  // This runs at construction only, and without a controller and session nothing is merged.
  load_default_records();
}

MainMenuScreen::~MainMenuScreen() = default;

core::Session* MainMenuScreen::session() const {
  SessionControllerBase* c = controller();
  return c != nullptr ? c->session() : nullptr;
}

core::CampaignPlayer* MainMenuScreen::player() const {
  core::Session* s = session();
  if (s == nullptr || !s->is_logged_in()) return nullptr;
  // Null unless a session exists and someone is logged in; the menu actions use this to do nothing
  // before login.
  return s->profile()->campaign_player().get();
}

void MainMenuScreen::load_default_records() {
  core::Session* s = session();
  if (s == nullptr) return;
  XmlAttributeDocument document;
  // A file that cannot be read and a file with parse errors are both logged and leave the
  // statistics unchanged.
  if (!document.load(records_file)) {
    menu_log().entry() << "No default records: " << records_file << " cannot be read" << std::endl;
    return;
  }
  if (!document.error().empty()) {
    menu_log().entry() << "No default records: " << records_file << " is damaged: "
                       << document.error() << std::endl;
    return;
  }
  // Every record is read before any is merged, so a damaged file adds none.
  struct Default {
    std::string key;
    core::SubLevelStatistics record;
  };
  std::vector<Default> defaults;
  core::Levels& levels = s->levels();
  try {
    for (unsigned l = 0; l < levels.size(); ++l) {
      const core::LevelDescriptor& level = levels.get(l);
      for (unsigned sub = 0; sub < level.sub_level_count(); ++sub) {
        // One entry per sub-level of every level, keyed by the sub-level's id and loaded for its
        // zero-based stage.
        Default d{level.get(sub).id(), core::SubLevelStatistics()};
        d.record.load_defaults(document, core::GameStage(static_cast<std::int32_t>(l),
                                                         static_cast<std::int32_t>(sub)));
        defaults.push_back(std::move(d));
      }
    }
  } catch (const std::exception& e) {
    menu_log().entry() << "No default records: " << records_file << " is damaged: " << e.what()
                       << std::endl;
    return;
  }
  for (const Default& d : defaults) {
    // Each record is merged as a best into the session-wide statistics and into its own
    // sub-level's statistics.
    s->statistics().merge_best(d.record);
    s->sub_level_statistics(d.key).merge_best(d.record);
  }
}

void MainMenuScreen::on_top() {
  BasicScreen::on_top();
  // check_player runs first, so a player it logs in directly is greeted in this same pass.
  check_player();
  core::Session* s = session();
  if (s == nullptr || !s->is_logged_in()) {
    // Nobody to greet: not a removed player either.
    welcome_.set_text(std::string());
    welcome_.set_size(app::Size{});
    return;
  }
  app::Skin* skin = app::Skin::instance();
  TextParams params;
  params.set("%name%", s->profile()->name().c_str());
  welcome_.set_text(skin->text_with_params(section_path() + "/welcome", params));
  // A greeting wider than the screen shows its start, cut at the screen's edge.
  app::Size extent = welcome_.text_extent();
  // On an 800-wide screen a 300-wide greeting is placed at x = 250; a 1000-wide one is cut to 800
  // and starts at 0.
  extent.width = std::min(extent.width, size().width);
  welcome_.set_size(extent);
  welcome_.set_position(
      app::Point{(size().width - extent.width) / 2, skin->position(section_path() + "/welcome").second});
  // Applied on every return to the menu, after the greeting is set.
  apply_debug_start();
}

void MainMenuScreen::apply_debug_start() {
  core::Session* s = session();
  core::CampaignPlayer* p = player();
  // Does nothing before login, since both settings act on the logged-in player.
  if (p == nullptr) return;
  bool applied = false;
  if (open_single_mode.value()) {
    p->set_single_mode_unlocked(true);
    applied = true;
  }
  if (!usual_start.value()) {
    // Set again at every return to the menu, after a loaded stage was
    // brought into the catalogue: it must hold there too.
    p->set_stage(within_catalogue(
        s->levels(),
        core::GameStage(as_index(start_level.value()), as_index(start_sublevel.value())),
        "The debug start stage"));
    applied = true;
  }
  if (!applied) return;
  // Every sub-level then has data, so the map counts every one as played.
  core::Levels& levels = s->levels();
  for (unsigned l = 0; l < levels.size(); ++l) {
    const core::LevelDescriptor& level = levels.get(l);
    for (unsigned sub = 0; sub < level.sub_level_count(); ++sub) {
      const std::string& key = level.get(sub).id();
      // The same time of 3600 is recorded for each sub-level in both the player's and the
      // session's statistics.
      p->sub_level_statistics(key).update_time(3600.0f);
      s->sub_level_statistics(key).update_time(3600.0f);
    }
  }
}

void MainMenuScreen::check_player() {
  core::Session* s = session();
  SessionControllerBase* c = controller();
  // Returns once someone is logged in, so the dialogs below appear only while nobody is.
  if (s == nullptr || c == nullptr || s->is_logged_in()) return;
  core::Profiles& profiles = *s->profiles();
  // With no profiles it asks for a new name; if the last player is still known it logs in without
  // a dialog; otherwise the user picks a player.
  if (profiles.empty()) {
    NewPlayerScreen* dialog = c->show_new_player_screen(false);
    dialog->set_name_callback([this](const std::string& name) { on_new_player_name(name); });
    screen_system()->push_modal_screen(dialog);
  } else if (profiles.contains(s->last_logged_name())) {
    s->login(profiles.find(s->last_logged_name()));
  } else {
    screen_system()->push_modal_screen(c->show_select_player_screen());
  }
}

void MainMenuScreen::on_new_player_name(const std::string& name) {
  // The name dialog is closed before the profile is added and logged in.
  close_top();
  core::Session* s = session();
  // The dialog sends no empty name here; should one come, on_top asks again.
  if (s == nullptr || name.empty()) return;
  core::Profiles& profiles = *s->profiles();
  profiles.add(boost::shared_ptr<core::Profile>(new core::Profile(name)));
  s->login(profiles.find(name));
}

void MainMenuScreen::on_play() {
  core::CampaignPlayer* p = player();
  SessionControllerBase* c = controller();
  if (p == nullptr || c == nullptr) return;
  // With single mode unlocked, the player first chooses a mode; otherwise campaign mode 0 is taken
  // and play goes on at once.
  if (p->single_mode_unlocked()) {
    SelectGameModeScreen* dialog = c->show_select_game_mode_screen();
    dialog->set_result_callback(
        [this](SelectGameModeScreen::ButtonId id) { on_game_mode_selected(true, id); });
    screen_system()->push_modal_screen(dialog);
    return;
  }
  p->mode = 0;
  route_play();
}

void MainMenuScreen::on_game_mode_selected(bool pop_first, SelectGameModeScreen::ButtonId id) {
  if (pop_first) close_top();
  core::CampaignPlayer* p = player();
  if (p == nullptr) return;
  switch (id) {
    // Mode 0 is the campaign and 1 is single mode; any other choice closes the dialog and starts
    // nothing.
    case SelectGameModeScreen::campaign: p->mode = 0; break;
    case SelectGameModeScreen::single: p->mode = 1; break;
    default: return;
  }
  route_play();
}

void MainMenuScreen::route_play() {
  core::Session* s = session();
  core::CampaignPlayer* p = player();
  SessionControllerBase* c = controller();
  if (p == nullptr || c == nullptr) return;
  const bool autosave = s->has_autosave();
  // Without an autosave, single mode or a stage still at (0,0) opens a fresh campaign, since there
  // is nothing to continue.
  if (!autosave && (p->mode != 0 || p->stage() == core::GameStage(0, 0))) {
    show_campaign(false, false);
    return;
  }
  int score = 0;
  core::GameStage stage;
  if (autosave) {
    // Autosave points and stages are kept per mode, indexed by mode_index().
    score = p->autosave_points[p->mode_index()];
    stage = p->autosave_stage[p->mode_index()];
  } else {
    // Shown from 1, like the saved stage.
    score = p->campaign_carry().points;
    // A stored stage (0,2) is passed to the dialog as (1,3).
    stage = core::GameStage(p->stage().level() + 1, p->stage().sub_level() + 1);
  }
  ContinueSavedGameScreen* dialog = c->show_continue_saved_game_screen();
  dialog->set_result_callback(
      [this](ContinueSavedGameScreen::ButtonId id) { on_continue_result(id); });
  dialog->set_score(score);
  dialog->set_stage(stage);
  screen_system()->push_modal_screen(dialog);
}

void MainMenuScreen::on_continue_result(ContinueSavedGameScreen::ButtonId id) {
  close_top();
  core::Session* s = session();
  core::CampaignPlayer* p = player();
  if (p == nullptr) return;
  // show_campaign gets start_at_once from whether an autosave exists and run_started as true.
  if (id == ContinueSavedGameScreen::load_saved_game) {
    const bool autosave = s->has_autosave();
    if (autosave) {
      // Counted from 1; a stage without numbers (the profile was not saved
      // after the autosave) would turn into (-1, -1): the current one stays.
      const core::GameStage saved = p->autosave_stage[p->mode_index()];
      // A saved (3,2) becomes zero-based (2,1) before the catalogue check.
      if (saved.level() >= 1 && saved.sub_level() >= 1)
        p->set_stage(within_catalogue(s->levels(),
                                      core::GameStage(saved.level() - 1, saved.sub_level() - 1),
                                      "The saved game's stage"));
    }
    show_campaign(autosave, true);
  } else if (id == ContinueSavedGameScreen::start_new_game) {
    show_campaign(false, false);
  }
}

void MainMenuScreen::show_campaign(bool start_at_once, bool run_started) {
  // The campaign screen is pushed as an ordinary screen, not a modal one.
  if (SessionControllerBase* c = controller())
    screen_system()->push_screen(c->show_campaign_screen(start_at_once, run_started));
}

void MainMenuScreen::on_options() {
  SessionControllerBase* c = controller();
  if (c == nullptr) return;
  OptionsScreen* dialog = c->show_options_screen();
  dialog->set_close_callback([this](OptionsScreen::ButtonId id) { on_options_closed(id); });
  screen_system()->push_modal_screen(dialog);
}

// Every button of the options dialog just closes it.
void MainMenuScreen::on_options_closed(OptionsScreen::ButtonId) { close_top(); }

void MainMenuScreen::on_results() {
  if (SessionControllerBase* c = controller())
    screen_system()->push_screen(c->show_best_results_screen());
}

void MainMenuScreen::on_help() {
  SessionControllerBase* c = controller();
  if (c == nullptr) return;
  HelpScreen* help = c->show_help_screen();
  help->set_close_callback([this] { close_top(); });
  screen_system()->push_modal_screen(help);
}

void MainMenuScreen::on_trophy_room() {
  if (SessionControllerBase* c = controller())
    screen_system()->push_screen(c->show_trophy_screen());
}

void MainMenuScreen::on_exit() {
  SessionControllerBase* c = controller();
  if (c == nullptr) return;
  ConfirmCloseGameScreen* confirm = c->show_confirm_close_game_screen();
  confirm->set_confirm_callback([this] { close_top(); });
  screen_system()->push_modal_screen(confirm);
}

void MainMenuScreen::on_logoff() {
  SessionControllerBase* c = controller();
  if (c == nullptr) return;
  // This is the same selection dialog that check_player shows when the last player is unknown.
  screen_system()->push_modal_screen(c->show_select_player_screen());
}

void MainMenuScreen::draw(Kit::Graphics* g) {
  // The base screen draws first, so the greeting and both logos are painted over it.
  BasicScreen::draw(g);
  welcome_.draw(g);
  publisher_.draw(g);
  developer_.draw(g);
}

} // namespace vorsk::zv::gui

/*
 * Runs the campaign map screen. It builds a level button for each catalogue level and a sub-level
 * button for each sub-level. On each return to the top it either jumps straight into the game or
 * refreshes which buttons are lit, reached, open and selected, based on the campaign player. The
 * selection is a stage kept in Impl, clamped into the catalogue. update_selection pushes it to the
 * buttons and enables start only when it lies inside. Starting resets the medal run when no run is
 * under way, may show help first, and then pushes the game screen; mode 0 follows campaign
 * progress and mode 1 lets any stage be chosen.
 */
#include "gui/CampaignScreen.h"

#include <algorithm>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "Core/CampaignPlayer.h"
#include "Core/Profile.h"
#include "Core/Session.h"
#include "gui/CampaignButtons.h"
#include "gui/GameScreen.h"
#include "gui/HelpScreen.h"
#include "gui/ModalScreenWithText.h"
#include "gui/ScreenSystem.h"
#include "gui/SessionControllerBase.h"
#include "gui/StatsScreen.h"
#include "vorsk/app/ConfigValue.h"
#include "vorsk/app/gui/BasicButton.h"
#include "vorsk/app/gui/Skin.h"
#include "vorsk/app/gui/Tooltip.h"

namespace vorsk::zv::gui {

namespace {

// Debug switch. On a refresh before a run starts, it moves the player to the last level and
// records a time of 3600 for every sub-level in both player and session statistics.
app::ConfigValueReadOnly<bool> open_all_levels("debug/@open_all_levels", false);

const char* const section = "menu/campaign";

} // namespace

struct CampaignScreen::Impl {
  // When set, the first on_top pushes the game screen instead of refreshing, then clears the flag.
  bool start_at_once;
  // Once true, refresh uses the run layout, level clicks are ignored, and on_start no longer
  // resets the medal run.
  bool run_started;
  // Controls belong to their maker, not to their parent.
  std::unique_ptr<app::ImageTextPushButton> start;
  std::unique_ptr<app::ImageTextPushButton> back;
  std::unique_ptr<app::ImageTextPushButton> stats;
  std::vector<boost::shared_ptr<LevelButton>> levels;
  std::vector<std::vector<boost::shared_ptr<SubLevelButton>>> sub_levels;
  // The id of every sub-level, as the buttons are laid out.
  std::vector<std::vector<std::string>> ids;
  // Level and sub-level indices into the button vectors. It can lie outside them when the
  // catalogue is empty, which selection_valid catches.
  core::GameStage selected{0, 0};

  // Bounds check used before indexing with any outside coordinates.
  bool contains(int level, int sub_level) const {
    return level >= 0 && level < static_cast<int>(sub_levels.size()) && sub_level >= 0 &&
           sub_level < static_cast<int>(sub_levels[level].size());
  }
  int level_count() const { return static_cast<int>(levels.size()); }
  int sub_level_count(int level) const {
    return level >= 0 && level < level_count() ? static_cast<int>(sub_levels[level].size()) : 0;
  }
  // A level index from the profile or the configuration, moved onto the
  // catalogue's last level when beyond it.
  int clamp_level(long long level) const {
    if (level_count() == 0 || level < 0) return 0;
    // For example, with 5 levels a value of 7 becomes 4. Taking long long lets a wide value be
    // clamped before it is narrowed.
    return static_cast<int>(std::min<long long>(level, level_count() - 1));
  }
  core::GameStage clamp(const core::GameStage& stage) const {
    const int level = clamp_level(stage.level());
    const int count = sub_level_count(level);
    // The sub-level is clamped within the clamped level. Stage (9, 5) on 3 levels whose last has 4
    // sub-levels becomes (2, 3).
    const int sub_level =
        count == 0 || stage.sub_level() < 0 ? 0 : std::min(stage.sub_level(), count - 1);
    return core::GameStage(level, sub_level);
  }
};

CampaignScreen* CampaignScreen::create(ScreenSystem* screen_system, bool start_at_once,
                                       bool run_started) {
  return new CampaignScreen(screen_system, start_at_once, run_started);
}

CampaignScreen::CampaignScreen(ScreenSystem* screen_system, bool start_at_once, bool run_started)
    : BasicScreen(screen_system, section), impl_(new Impl) {
  Impl& m = *impl_;
  m.start_at_once = start_at_once;
  m.run_started = run_started;
  const std::string s = section;
  // The click lambdas capture this. The buttons are owned by Impl, so they go away with the
  // screen.
  m.start.reset(new app::ImageTextPushButton(control(), s + "/start"));
  m.start->set_on_click([this] { on_start(); });
  m.back.reset(new app::ImageTextPushButton(control(), s + "/back"));
  m.back->set_on_click([this] { on_escape(); });
  m.stats.reset(new app::ImageTextPushButton(control(), s + "/stats"));
  m.stats->set_on_click([this] { on_stats(); });

  SessionControllerBase* c = controller();
  core::Session* session = c != nullptr ? c->session() : nullptr;
  // Without a session the screen keeps only its three buttons and empty vectors, so every level
  // loop does nothing.
  if (session == nullptr) return; // nothing to lay out
  std::int32_t mode = 0;
  // The mode is 0 without a profile or campaign player, and it is fixed into each button when the
  // button is built.
  if (const boost::shared_ptr<core::Profile> profile = session->profile())
    if (const boost::shared_ptr<core::CampaignPlayer> player = profile->campaign_player())
      mode = player->mode;
  core::Levels& catalogue = session->levels();
  const unsigned count = catalogue.size();
  m.levels.resize(count);
  m.sub_levels.resize(count);
  m.ids.resize(count);
  // Skin paths follow stage<l> and stage<l>-<j>. For example, level 2, sub-level 1 is
  // .../sublevel-button/stage2-1. The indices are captured as int for the click handlers.
  for (unsigned l = 0; l < count; ++l) {
    const std::string level = std::to_string(l);
    m.levels[l].reset(new LevelButton(control(), s + "/level-button/stage" + level, mode));
    const int li = static_cast<int>(l);
    m.levels[l]->set_on_click([this, li] { on_level_click(li); });
    const core::LevelDescriptor& descriptor = catalogue.get(l);
    const unsigned subs = descriptor.sub_level_count();
    m.sub_levels[l].resize(subs);
    m.ids[l].resize(subs);
    for (unsigned j = 0; j < subs; ++j) {
      m.ids[l][j] = descriptor.get(j).id();
      m.sub_levels[l][j].reset(new SubLevelButton(
          control(), s + "/sublevel-button/stage" + level + "-" + std::to_string(j), mode));
      const int ji = static_cast<int>(j);
      m.sub_levels[l][j]->set_on_click([this, li, ji] { on_sub_level_click(li, ji); });
    }
  }
}

CampaignScreen::~CampaignScreen() = default;

namespace {

core::Session* session_of(const CampaignScreen& screen) {
  SessionControllerBase* c = screen.controller();
  return c != nullptr ? c->session() : nullptr;
}

core::CampaignPlayer* player_of(const CampaignScreen& screen) {
  core::Session* session = session_of(screen);
  if (session == nullptr) return nullptr;
  const boost::shared_ptr<core::Profile> profile = session->profile();
  return profile ? profile->campaign_player().get() : nullptr;
}

} // namespace

void CampaignScreen::on_top() {
  BasicScreen::on_top();
  Impl& m = *impl_;
  if (m.start_at_once) {
    // Cleared before pushing, so returning from the game refreshes the map instead of starting
    // again.
    m.start_at_once = false;
    push_game_screen();
    return;
  }
  refresh();
}

void CampaignScreen::refresh() {
  Impl& m = *impl_;
  core::Session* session = session_of(*this);
  core::CampaignPlayer* player = player_of(*this);
  // Without a player the buttons keep their flags; only the selection is applied again.
  if (session == nullptr || player == nullptr) {
    update_selection();
    return;
  }
  const int n = m.level_count();
  if (open_all_levels && !m.run_started && n > 0) {
    player->set_stage(core::GameStage(n - 1, 0));
    for (const std::vector<std::string>& level : m.ids)
      for (const std::string& key : level) {
        player->sub_level_statistics(key).update_time(3600.0f);
        session->sub_level_statistics(key).update_time(3600.0f);
      }
  }
  // Any non-zero mode lays out as free selection at the player's stage.
  if (player->mode != 0) {
    const core::GameStage g = m.clamp(player->stage());
    select_single(g.level(), g.sub_level());
    return;
  }
  // Before a run the map shows progress by max_level, with that level's first sub-level selected.
  if (!m.run_started) {
    select_level(m.clamp_level(player->max_level));
    return;
  }
  // During a run every level is lit and is reached up to the current level. Sub-levels are open up
  // to and including the stage, and tooltips go only on those strictly before it. At stage (1, 2),
  // level 0 is all open with tooltips, level 1 has 0–2 open and 0–1 with tooltips, and level 2 is
  // not reached.
  const core::GameStage g = m.clamp(player->stage());
  for (int l = 0; l < n; ++l) {
    m.levels[l]->set_lit(true);
    m.levels[l]->set_reached(g.level() >= l);
    for (int s = 0; s < m.sub_level_count(l); ++s) {
      const bool open = l < g.level() || (l == g.level() && s <= g.sub_level());
      const bool before = l < g.level() || (l == g.level() && s < g.sub_level());
      m.sub_levels[l][s]->set_open(open);
      m.sub_levels[l][s]->set_record_holder(is_record_holder(l, s));
      update_tooltip(l, s, before);
    }
  }
  m.selected = g;
  update_selection();
}

// Every level is unlit and is reached up to max_level. Earlier levels are fully open with
// tooltips, and the chosen level opens only its first sub-level. Choosing 1 with max_level 3
// reaches levels 0–3, opens all of level 0, and opens only sub-level 0 of level 1.
void CampaignScreen::select_level(int level) {
  Impl& m = *impl_;
  core::CampaignPlayer* player = player_of(*this);
  const int chosen = m.clamp_level(level);
  m.selected = core::GameStage(chosen, 0);
  const long long reached = player != nullptr ? player->max_level : 0;
  for (int i = 0; i < m.level_count(); ++i) {
    m.levels[i]->set_lit(false);
    m.levels[i]->set_reached(reached >= i);
    for (int j = 0; j < m.sub_level_count(i); ++j) {
      m.sub_levels[i][j]->set_open(i < chosen || (i == chosen && j == 0));
      m.sub_levels[i][j]->set_record_holder(is_record_holder(i, j));
      update_tooltip(i, j, i < chosen);
    }
  }
  update_selection();
}

// Free selection: everything is lit, reached, open and has a tooltip; only the selection moves.
void CampaignScreen::select_single(int level, int sub_level) {
  Impl& m = *impl_;
  m.selected = m.clamp(core::GameStage(level, sub_level));
  for (int i = 0; i < m.level_count(); ++i) {
    m.levels[i]->set_lit(true);
    m.levels[i]->set_reached(true);
    for (int j = 0; j < m.sub_level_count(i); ++j) {
      m.sub_levels[i][j]->set_open(true);
      m.sub_levels[i][j]->set_record_holder(is_record_holder(i, j));
      update_tooltip(i, j, true);
    }
  }
  update_selection();
}

// When the selection is valid, exactly one level button and one sub-level button end up selected.
// Buttons already in the right state do not redraw.
void CampaignScreen::update_selection() {
  Impl& m = *impl_;
  const int level = m.selected.level();
  const int sub_level = m.selected.sub_level();
  for (int i = 0; i < m.level_count(); ++i) {
    if (i == level)
      m.levels[i]->select();
    else
      m.levels[i]->deselect();
    for (int j = 0; j < m.sub_level_count(i); ++j) {
      if (i == level && j == sub_level)
        m.sub_levels[i][j]->select();
      else
        m.sub_levels[i][j]->deselect();
    }
  }
  // Nothing to start from an empty catalogue or a selection outside it.
  m.start->set_enabled(selection_valid());
}

// Compares the session's best-score holder for this sub-level with the profile name. False without
// data, a profile or valid coordinates.
bool CampaignScreen::is_record_holder(int level, int sub_level) const {
  const Impl& m = *impl_;
  core::Session* session = session_of(*this);
  if (session == nullptr || !m.contains(level, sub_level)) return false;
  const boost::shared_ptr<core::Profile> profile = session->profile();
  if (!profile) return false;
  const core::SubLevelStatistics& best = session->sub_level_statistics(m.ids[level][sub_level]);
  return best.has_data() && best.score().name == profile->name();
}

// An empty text removes the tooltip. Otherwise each call fits a fresh TextTooltip.
void CampaignScreen::update_tooltip(int level, int sub_level, bool show) {
  Impl& m = *impl_;
  if (!m.contains(level, sub_level)) return;
  SubLevelButton& button = *m.sub_levels[level][sub_level];
  const std::string text = show ? tooltip_text(level, sub_level) : std::string();
  if (text.empty()) {
    button.set_tooltip(nullptr);
    return;
  }
  auto tooltip =
      std::make_shared<app::TextTooltip>(std::string(section) + "/sublevel-button/tooltip");
  tooltip->set_text(text);
  button.set_tooltip(tooltip);
}

// Two lines. The first is the skin's "your" text and the player's score. The second is the "best"
// text and the session best with its holder, for example "Your 120\nBest 300 (holder)". Empty
// without a session, a player or valid coordinates.
std::string CampaignScreen::tooltip_text(int level, int sub_level) const {
  const Impl& m = *impl_;
  core::Session* session = session_of(*this);
  core::CampaignPlayer* player = player_of(*this);
  if (session == nullptr || player == nullptr || !m.contains(level, sub_level)) return {};
  const std::string& key = m.ids[level][sub_level];
  const app::Skin& skin = *app::Skin::instance();
  const std::string s = section;
  const core::StatisticValue& best = session->sub_level_statistics(key).score();
  return skin.text(s + "/your") + " " +
         std::to_string(player->sub_level_statistics(key).score().value) + "\n" +
         skin.text(s + "/best") + " " + std::to_string(best.value) + " (" + best.name + ")";
}

// Only in mode 0 and before a run. A click on a level up to max_level selects it; any other click
// is ignored.
void CampaignScreen::on_level_click(int level) {
  const Impl& m = *impl_;
  core::CampaignPlayer* player = player_of(*this);
  if (m.run_started || player == nullptr || player->mode != 0) return;
  if (level < 0 || level >= m.level_count() || static_cast<unsigned>(level) > player->max_level)
    return;
  select_level(level);
}

void CampaignScreen::on_sub_level_click(int level, int sub_level) {
  const Impl& m = *impl_;
  core::CampaignPlayer* player = player_of(*this);
  if (player == nullptr || !m.contains(level, sub_level)) return;
  // Clicking the stage already selected starts it. In mode 0, a sub-level of an earlier level
  // re-selects that level. In mode 1, any sub-level becomes the selection.
  if (core::GameStage(level, sub_level) == m.selected) on_start();
  if (player->mode == 0) {
    if (level < m.selected.level()) on_level_click(level);
  } else if (player->mode == 1) {
    select_single(level, sub_level);
  }
}

void CampaignScreen::on_start() {
  Impl& m = *impl_;
  core::Session* session = session_of(*this);
  core::CampaignPlayer* player = player_of(*this);
  if (session == nullptr || player == nullptr || !selection_valid()) return;
  // The autosave is dropped and the stage stored before anything else. A first start clears the
  // campaign flag and resets the medal run of the current mode, also clearing its flags unless
  // starting from (0, 0).
  session->remove_autosave();
  player->set_stage(m.selected);
  if (!m.run_started) {
    player->set_campaign_flag(false);
    core::MedalRun& run = player->medal_runs[player->mode_index()];
    run.reset();
    if (m.selected != core::GameStage(0, 0)) run.clear_flags();
  }
  // Set before help or the game, so a return here uses the run layout and a second start keeps the
  // medal run.
  m.run_started = true;
  SessionControllerBase* c = controller();
  ScreenSystem* system = screen_system();
  // Help, when wanted, goes modal first; the game is pushed only from its close callback.
  if (player->show_help() && c != nullptr && system != nullptr) {
    HelpScreen* help = c->show_help_screen();
    help->set_close_callback([this] { start_after_help(); });
    system->push_modal_screen(help);
    return;
  }
  push_game_screen();
}

void CampaignScreen::start_after_help() {
  // Pops the help screen first, so the game goes over this map and not over help.
  close_top();
  push_game_screen();
}

void CampaignScreen::push_game_screen() {
  SessionControllerBase* c = controller();
  ScreenSystem* system = screen_system();
  if (c == nullptr || system == nullptr) return;
  system->push_screen(c->show_game_screen());
}

void CampaignScreen::on_stats() {
  core::Session* session = session_of(*this);
  core::CampaignPlayer* player = player_of(*this);
  SessionControllerBase* c = controller();
  ScreenSystem* system = screen_system();
  if (session == nullptr || player == nullptr || c == nullptr || system == nullptr) return;
  StatsScreen* stats = c->show_stats_screen();
  // Any stats button just pops the stats screen. The table is given stage (0, 0) and is filled
  // from the player's best and the session's statistics.
  stats->set_result_callback([this](StatsScreen::ButtonId) { close_top(); });
  stats->set_game_stage(true, core::GameStage(0, 0));
  stats->fill_table(true, player->best_statistics, session->statistics());
  system->push_modal_screen(stats);
}

void CampaignScreen::update() {
  BasicScreen::update();
  Impl& m = *impl_;
  ScreenSystem* system = screen_system();
  if (system == nullptr) return;
  // frame_time is scaled by 0.001 into the seconds the buttons expect; 16 becomes 0.016.
  const float dt = static_cast<float>(system->frame_time()) * 0.001f;
  for (const auto& button : m.levels) button->update(dt);
  for (const auto& level : m.sub_levels)
    for (const auto& button : level) button->update(dt);
}

void CampaignScreen::on_escape() {
  // A second Escape or back in the same step would pop the main menu too.
  if (!is_leaving(*this)) close_top();
}

const core::GameStage& CampaignScreen::selected() const { return impl_->selected; }
bool CampaignScreen::start_at_once() const { return impl_->start_at_once; }
bool CampaignScreen::run_started() const { return impl_->run_started; }
// Always false on an empty catalogue, since every stage then fails contains.
bool CampaignScreen::selection_valid() const {
  return impl_->contains(impl_->selected.level(), impl_->selected.sub_level());
}
int CampaignScreen::level_count() const { return impl_->level_count(); }
int CampaignScreen::sub_level_count(int level) const { return impl_->sub_level_count(level); }

// Null for an index outside the catalogue.
LevelButton* CampaignScreen::level_button(int level) const {
  const Impl& m = *impl_;
  return level >= 0 && level < m.level_count() ? m.levels[level].get() : nullptr;
}

SubLevelButton* CampaignScreen::sub_level_button(int level, int sub_level) const {
  return impl_->contains(level, sub_level) ? impl_->sub_levels[level][sub_level].get() : nullptr;
}

app::ImageTextPushButton& CampaignScreen::start_button() const { return *impl_->start; }
app::ImageTextPushButton& CampaignScreen::back_button() const { return *impl_->back; }
app::ImageTextPushButton& CampaignScreen::stats_button() const { return *impl_->stats; }

} // namespace vorsk::zv::gui

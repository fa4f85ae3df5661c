/*
 * Shows the session's best game results as text spots, a name and a score for each line, rebuilt
 * each time the screen comes back on top. on_top reads up to ten entries and loads the default
 * table when the session has none. It then places each line at the skin's start position plus one
 * fixed step per line. draw paints the base and then the spots. Clearing goes through a modal
 * confirmation whose callback empties the session's results.
 */
#include "gui/BestResultsScreen.h"

#include <string>

#include "Core/LevelResult.h"
#include "Core/ResultsManager.h"
#include "Core/Session.h"
#include "gui/ConfirmScreens.h"
#include "gui/ScreenSystem.h"
#include "gui/SessionControllerBase.h"
#include "vorsk/app/gui/BasicButton.h"
#include "vorsk/app/gui/BasicSpot.h"
#include "vorsk/app/gui/Skin.h"

namespace vorsk::zv::gui {

namespace {

// The most entries asked of the session on each refresh.
constexpr std::size_t shown_lines = 10;

// An entry whose result is not a score result shows 0.
std::string score_text(const core::ResultEntry& entry) {
  const auto* score = dynamic_cast<const core::ScoreLevelResult*>(entry.result().get());
  return std::to_string(score != nullptr ? score->score() : 0);
}

// The font comes from path + "/font" and the colour from path itself. The spot is sized to its own
// text extent, so its area follows the font and the text.
std::shared_ptr<app::StringSpot> line_string(const std::string& path, const std::string& text,
                                             const app::Point& at) {
  app::Skin* skin = app::Skin::instance();
  auto spot = std::make_shared<app::StringSpot>();
  spot->set_font(skin->font(path + "/font"));
  spot->set_color(skin->color(path));
  spot->set_text(text);
  spot->set_position(at);
  spot->set_size(spot->text_extent());
  return spot;
}

} // namespace

BestResultsScreen* BestResultsScreen::create(ScreenSystem* system) {
  return new BestResultsScreen(system);
}

BestResultsScreen::BestResultsScreen(ScreenSystem* system)
    : BasicScreen(system, "menu/best-results") {
  cancel_.reset(new app::ImageTextPushButton(control(), section_path() + "/cancel"));
  cancel_->set_on_click([this] { on_escape(); });
  clear_.reset(new app::ImageTextPushButton(control(), section_path() + "/clear"));
  clear_->set_on_click([this] { on_clear(); });
}

// Never touches the skin: it may be gone by now.
BestResultsScreen::~BestResultsScreen() = default;

void BestResultsScreen::on_top() {
  BasicScreen::on_top();
  SessionControllerBase* c = controller();
  core::Session* session = c != nullptr ? c->session() : nullptr;
  std::vector<core::ResultEntry> entries;
  if (session != nullptr) {
    entries = session->game_results(shown_lines);
    // A session with no results gets the default players, then is read a second time.
    if (entries.empty()) {
      core::load_default_best_results(*session);
      entries = session->game_results(shown_lines);
    }
  }
  strings_.clear();
  // With no session, or still no entries, the clear button is disabled and the list stays empty.
  if (entries.empty()) {
    clear_->disable();
    control()->mark_dirty();
    return;
  }
  clear_->set_enabled(true);
  app::Skin* skin = app::Skin::instance();
  const std::string name_path = section_path() + "/name";
  const std::string score_path = section_path() + "/score";
  // Each line moves by the skin offset. With a name position of (100, 50) and a step of (0, 30),
  // names land at y 50, 80, 110 and so on.
  const app::Skin::Pair name_step = skin->offset(name_path);
  const app::Skin::Pair score_step = skin->offset(score_path);
  app::Skin::Pair name_at = skin->position(name_path);
  app::Skin::Pair score_at = skin->position(score_path);
  for (const core::ResultEntry& entry : entries) {
    strings_.push_back(line_string(name_path, entry.name(), {name_at.first, name_at.second}));
    strings_.push_back(
        line_string(score_path, score_text(entry), {score_at.first, score_at.second}));
    name_at.first += name_step.first;
    name_at.second += name_step.second;
    score_at.first += score_step.first;
    score_at.second += score_step.second;
  }
  control()->mark_dirty();
}

void BestResultsScreen::draw(Kit::Graphics* g) {
  BasicScreen::draw(g);
  for (const std::shared_ptr<app::StringSpot>& s : strings_) s->draw(g);
}

// Does nothing once the controller or the system is gone. The confirm callback captures this
// screen.
void BestResultsScreen::on_clear() {
  SessionControllerBase* c = controller();
  ScreenSystem* system = screen_system();
  if (c == nullptr || system == nullptr) return;
  ConfirmRemoveResultsScreen* confirm = c->show_confirm_remove_results_screen();
  confirm->set_confirm_callback([this] { on_clear_confirmed(); });
  system->push_modal_screen(confirm);
}

// Only clears the session's results. The visible lines change at the next on_top.
void BestResultsScreen::on_clear_confirmed() {
  SessionControllerBase* c = controller();
  if (core::Session* session = c != nullptr ? c->session() : nullptr) session->clear_results();
}

} // namespace vorsk::zv::gui

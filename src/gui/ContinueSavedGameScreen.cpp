/*
 * Builds the continue dialog from its skin section: three buttons each report a fixed ButtonId
 * through on_button to one result callback, and two text lines show the saved score and stage. The
 * constructor takes fonts and colours from the skin but leaves both lines empty; set_score and
 * set_stage fill, measure and centre them, and draw paints them over the base dialog. The Impl
 * owns all these parts, so they go with the screen.
 */
#include "gui/ContinueSavedGameScreen.h"

#include "Core/GameStage.h"
#include "vorsk/app/gui/BasicButton.h"
#include "vorsk/app/gui/BasicSpot.h"
#include "vorsk/app/gui/Skin.h"

namespace vorsk::zv::gui {

// Per-dialog state kept behind impl_; the buttons are held through unique_ptr, the two lines by
// value.
struct ContinueSavedGameScreen::Impl {
  boost::function<void(ButtonId)> callback;
  app::StringSpot score;
  app::StringSpot stage;
  // Controls belong to their maker, not to their parent.
  std::unique_ptr<app::ImageTextPushButton> load;
  std::unique_ptr<app::ImageTextPushButton> start_new;
  std::unique_ptr<app::ImageTextPushButton> cancel;
};

ContinueSavedGameScreen* ContinueSavedGameScreen::create(ScreenSystem* screen_system) {
  return new ContinueSavedGameScreen(screen_system);
}

ContinueSavedGameScreen::ContinueSavedGameScreen(ScreenSystem* screen_system)
    : ModalScreenWithText(screen_system, "menu/continue-saved-game"), impl_(new Impl) {
  const std::string& s = dialog_section();
  impl_->load.reset(new app::ImageTextPushButton(control(), s + "/load-saved-game"));
  impl_->load->set_on_click([this] { on_button(load_saved_game); });
  impl_->start_new.reset(new app::ImageTextPushButton(control(), s + "/start-new-game"));
  impl_->start_new->set_on_click([this] { on_button(start_new_game); });
  impl_->cancel.reset(new app::ImageTextPushButton(control(), s + "/cancel"));
  impl_->cancel->set_on_click([this] { on_button(cancel); });
  app::Skin& skin = *app::Skin::instance();
  impl_->score.set_font(skin.font(s + "/score/font"));
  impl_->score.set_color(skin.color(s + "/score"));
  impl_->stage.set_font(skin.font(s + "/game-stage/font"));
  impl_->stage.set_color(skin.color(s + "/game-stage"));
}

ContinueSavedGameScreen::~ContinueSavedGameScreen() = default;

void ContinueSavedGameScreen::set_result_callback(const boost::function<void(ButtonId)>& callback) {
  impl_->callback = callback;
}

void ContinueSavedGameScreen::on_button(ButtonId id) {
  // Answered already: the receiver's pop is queued.
  if (is_leaving(*this)) return;
  // A copy: the receiver may replace this screen while answering.
  const boost::function<void(ButtonId)> callback = impl_->callback;
  // With no callback set a press does nothing, so the dialog stays open.
  if (callback) callback(id);
}

void ContinueSavedGameScreen::on_escape() { on_button(cancel); }

namespace {

// The line centred across the screen by its extent, at the y of the skin
// position.
void place_line(app::StringSpot& line, const std::string& text, int screen_width, int y) {
  line.set_text(text);
  const app::Size extent = line.text_extent();
  line.set_size(extent);
  // For a screen 800 wide and a text 200 wide, x is (800 - 200) / 2 = 300; integer division drops
  // the half pixel on an odd difference.
  line.set_position(app::Point{(screen_width - extent.width) / 2, y});
}

} // namespace

void ContinueSavedGameScreen::set_score(int score) {
  const std::string& s = dialog_section();
  app::Skin& skin = *app::Skin::instance();
  // The skin's label, one space, then the decimal score; only the y of the skin position is used,
  // as x comes from centring.
  place_line(impl_->score, skin.text(s + "/score") + " " + std::to_string(score), size().width,
             skin.position(s + "/score").second);
}

void ContinueSavedGameScreen::set_stage(const core::GameStage& stage) {
  const std::string& s = dialog_section();
  app::Skin& skin = *app::Skin::instance();
  place_line(impl_->stage, skin.text(s + "/stage") + " " + stage.to_text(), size().width,
             skin.position(s + "/game-stage").second);
}

void ContinueSavedGameScreen::draw(Kit::Graphics* g) {
  // The base dialog first, so that the two lines appear on top of it.
  ModalScreenWithText::draw(g);
  impl_->score.draw(g);
  impl_->stage.draw(g);
}

const app::StringSpot& ContinueSavedGameScreen::score_line() const { return impl_->score; }
const app::StringSpot& ContinueSavedGameScreen::stage_line() const { return impl_->stage; }

} // namespace vorsk::zv::gui

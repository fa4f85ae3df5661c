/*
 * Shows the help page as a modal screen with an OK button, a show-again check box and decorative
 * animations read from the skin. Static effects are built once in the constructor, each looping
 * from its own start time. Movable effects are kept per skin path in emitters_ and refilled in
 * every update up to the path's quantity, with spots placed at random around the skin position and
 * moving vertically. update advances and prunes the spots using the screen system's frame time,
 * and draw paints them over the base screen. OK stores the check box in the campaign player's
 * show-help setting, and both OK and Escape hand over to the close callback.
 */
#include "gui/HelpScreen.h"

#include <algorithm>

#include "Core/CampaignPlayer.h"
#include "Core/Profile.h"
#include "Core/Session.h"
#include "gui/MovableAnimationSpot.h"
#include "gui/ScreenSystem.h"
#include "gui/SessionControllerBase.h"
#include "platform/crt.h"
#include "vorsk/app/gui/AnimationSpot.h"
#include "vorsk/app/gui/BasicButton.h"
#include "vorsk/app/gui/Skin.h"

namespace vorsk::zv::gui {

namespace {

constexpr float inverse_rand_max = 3.0518509e-05f;

// Returns rand() times inverse_rand_max. spawn subtracts 0.5 from it to spread durations either
// way.
float draw_unit() { return static_cast<float>(platform::crt::rand()) * inverse_rand_max; }

} // namespace

HelpScreen* HelpScreen::create(ScreenSystem* system) { return new HelpScreen(system); }

HelpScreen::HelpScreen(ScreenSystem* system) : BasicModalScreen(system, "menu/help") {
  const std::string& s = section_path();
  ok_.reset(new app::ImageTextPushButton(control(), s + "/ok"));
  ok_->set_on_click([this] { on_enter(); });
  show_again_.reset(new app::ImageCheckButton(control(), s + "/show-again"));
  app::Skin* skin = app::Skin::instance();
  // Without the counts the page stays still.
  const int statics = skin->int_attribute(s, "static_effects_size");
  // Static effect i reads its image, position, play_time and start_time from "static_effect" plus
  // i under the section; a count of 0 makes none.
  for (int i = 0; i < statics; ++i) {
    const std::string path = s + "/static_effect" + std::to_string(i);
    auto spot = std::make_shared<app::AnimationSpot>();
    spot->set_animation(skin->image(path));
    const app::Skin::Pair at = skin->position(path);
    spot->set_position(app::Point{at.first, at.second});
    spot->set_loop(true);
    spot->set_duration(skin->float_attribute(path, "play_time"));
    spot->restart();
    spot->seek(skin->float_attribute(path, "start_time"));
    static_effects_.push_back(spot);
  }
  const int movables = skin->int_attribute(s, "movable_effects_size");
  // Only the keys are created here, each with an empty spot list; update fills them.
  for (int j = 0; j < movables; ++j) emitters_[s + "/movable_effect" + std::to_string(j)];
  bool show_help = true;
  SessionControllerBase* c = controller();
  if (core::Session* session = c != nullptr ? c->session() : nullptr)
    if (const boost::shared_ptr<core::Profile> profile = session->profile())
      if (const boost::shared_ptr<core::CampaignPlayer> player = profile->campaign_player())
        show_help = player->show_help();
  // Checked means do not show again, so the box holds the opposite of show_help. With no player,
  // show_help stays true and the box starts unchecked.
  show_again_->set_checked(!show_help);
}

// Never touches the skin: it may be gone by now.
HelpScreen::~HelpScreen() = default;

void HelpScreen::set_close_callback(std::function<void()> callback) {
  close_ = std::move(callback);
}

void HelpScreen::update() {
  ScreenSystem* system = screen_system();
  // frame_time times 0.001 gives dt. Without a screen system dt is 0 and the animations stand
  // still.
  const float dt = system != nullptr ? static_cast<float>(system->frame_time() * 0.001) : 0.0f;
  for (const std::shared_ptr<app::AnimationSpot>& spot : static_effects_) spot->update(dt);
  for (auto& emitter : emitters_) {
    auto& spots = emitter.second;
    // Finished and null spots are dropped before the refill below, so each finished spot is
    // replaced in the same update.
    spots.erase(std::remove_if(spots.begin(), spots.end(),
                               [](const std::shared_ptr<MovableAnimationSpot>& spot) {
                                 return !spot || !spot->is_playing();
                               }),
                spots.end());
  }
  app::Skin* skin = app::Skin::instance();
  for (auto& emitter : emitters_) {
    // Refills each emitter up to its skin quantity; a quantity of 0 or less spawns nothing.
    const int quantity = skin->int_attribute(emitter.first, "quantity");
    while (static_cast<int>(emitter.second.size()) < quantity) spawn(emitter.first, emitter.second);
  }
  for (auto& emitter : emitters_)
    for (const std::shared_ptr<MovableAnimationSpot>& spot : emitter.second) spot->update(dt);
  control()->mark_dirty();
}

void HelpScreen::spawn(const std::string& path,
                       std::vector<std::shared_ptr<MovableAnimationSpot>>& spots) {
  app::Skin* skin = app::Skin::instance();
  Kit::Image* image = skin->image(path);
  const auto d = static_cast<float>(skin->int_attribute(path, "random_dispersion"));
  const app::Skin::Pair at = skin->position(path);
  // The y offset is drawn before the x offset.
  const float oy = -d + static_cast<float>(platform::crt::rand()) * (2 * d) * inverse_rand_max;
  const float ox = -d + static_cast<float>(platform::crt::rand()) * (2 * d) * inverse_rand_max;
  const MovableAnimationSpot::Point centre(static_cast<float>(at.first) + ox,
                                           static_cast<float>(at.second) + oy);
  // Up to half a second either way.
  const float duration = skin->float_attribute(path, "play_time") + (draw_unit() - 0.5f);
  auto spot = std::make_shared<MovableAnimationSpot>(image, centre, duration, false, true, false);
  // Spots move only vertically, at the skin's speed_y.
  spot->set_velocity(MovableAnimationSpot::Point(0.0f, skin->float_attribute(path, "speed_y")));
  spot->restart();
  spots.push_back(spot);
}

void HelpScreen::draw(Kit::Graphics* g) {
  BasicModalScreen::draw(g);
  for (const std::shared_ptr<app::AnimationSpot>& spot : static_effects_) spot->draw(g);
  for (const auto& emitter : emitters_)
    for (const std::shared_ptr<MovableAnimationSpot>& spot : emitter.second) spot->draw(g);
}

void HelpScreen::on_enter() {
  SessionControllerBase* c = controller();
  // The check box is written back the same inverted way before the close callback runs.
  if (core::Session* session = c != nullptr ? c->session() : nullptr)
    if (const boost::shared_ptr<core::Profile> profile = session->profile())
      if (const boost::shared_ptr<core::CampaignPlayer> player = profile->campaign_player())
        player->set_show_help(!show_again_->is_checked());
  // A copy: the receiver may delete this screen.
  const std::function<void()> close = close_;
  if (close) close();
}

// Escape closes without storing the check box.
void HelpScreen::on_escape() {
  const std::function<void()> close = close_;
  if (close) close();
}

} // namespace vorsk::zv::gui

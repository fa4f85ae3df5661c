/*
 * Implements the campaign map's level and sub-level buttons. Each keeps its skin images, draw
 * offset, flags and looped additive animations in a private Impl filled by the constructor.
 * Setters change flags and mark the button dirty only on a real change, and update advances the
 * animations and redraws when they report a change. draw picks images from the flags and the game
 * mode. The on_* overrides pass hover and press events to BasicButton only in the states that
 * allow it.
 */
#include "gui/CampaignButtons.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "vorsk/app/ConfigValue.h"
#include "vorsk/app/gui/AnimationSpot.h"
#include "vorsk/app/gui/Skin.h"

namespace vorsk::zv::gui {

namespace {

// Read-only switches. The first picks an animated or a static shine when drawing. The second
// outlines every button for debugging.
app::ConfigValueReadOnly<bool> dynamic_level_shine("campaign_screen/@draw_level_dynamic_shine",
                                                   false);
app::ConfigValueReadOnly<bool> draw_control_rect("debug/@draw_control_rect", false);

// Opaque white outline one pixel inside the control's size.
void draw_outline(Kit::Graphics* g, const app::Size& size) {
  g->SetColor(Kit::Color(255, 255, 255, 255));
  g->DrawRect(0, 0, size.width - 1, size.height - 1);
}

// A looped, additive animation of the skin, drawn at (x, y); `element`
// names the element holding its play time.
void set_up_loop(app::AnimationSpot& spot, app::Skin& skin, const std::string& image,
                 const std::string& element, const char* time_attribute, int x, int y) {
  spot.set_animation(skin.image(image));
  spot.set_loop(true);
  // The duration is an attribute of element, not of image. Both buttons read the shine's time from
  // their /image element.
  spot.set_duration(skin.float_attribute(element, time_attribute));
  spot.set_position(app::Point{x, y});
  spot.set_additive();
}

// Selecting restarts the shine from its first cel, deselecting stops it;
// false when the button already was so.
bool change_selection(bool& selected, app::AnimationSpot& shine, bool on) {
  if (selected == on) return false;
  selected = on;
  if (on) {
    shine.seek(0);
    shine.restart();
  } else {
    shine.stop();
  }
  return true;
}

} // namespace

// ---- LevelButton

struct LevelButton::Impl {
  Kit::Image* light = nullptr;
  Kit::Image* static_shine = nullptr;
  app::AnimationSpot shine;
  int x = 0;
  int y = 0;
  // A fresh level is lit, so it ignores cursor events until set_lit(false). Once reached, it draws
  // its light.
  bool lit = true;
  bool reached = false;
  bool selected = false;
  // 0 means campaign. Any other value makes draw show only the light image.
  std::int32_t game_mode = 0;
};

LevelButton::LevelButton(app::Control* parent, const std::string& path, std::int32_t game_mode)
    : BasicButton(parent, path), impl_(new Impl) {
  Impl& m = *impl_;
  // The flags come first: a missing image ends the set-up below early, and
  // the button must still draw and react in a defined way.
  m.game_mode = game_mode;
  try {
    app::Skin& skin = *app::Skin::instance();
    // Every image and the shine are drawn at this /image position.
    const app::Skin::Pair offset = skin.position(path + "/image");
    m.x = offset.first;
    m.y = offset.second;
    m.light = skin.image(path + "/light_on");
    m.static_shine = skin.image(path + "/shine_static");
    set_up_loop(m.shine, skin, path + "/shine_dynamic", path + "/image", "shine_dynamic_play_time",
                m.x, m.y);
  } catch (const std::exception&) {
    // The images after the missing one stay empty.
  }
}

LevelButton::~LevelButton() = default;

void LevelButton::select() {
  if (change_selection(impl_->selected, impl_->shine, true)) mark_dirty();
}

void LevelButton::deselect() {
  if (change_selection(impl_->selected, impl_->shine, false)) mark_dirty();
}

void LevelButton::set_lit(bool lit) {
  if (impl_->lit == lit) return;
  impl_->lit = lit;
  mark_dirty();
}

void LevelButton::set_reached(bool reached) {
  if (impl_->reached == reached) return;
  impl_->reached = reached;
  mark_dirty();
}

// update reports whether the animation changed; only then is a redraw asked for.
void LevelButton::update(float seconds) {
  if (impl_->shine.update(seconds)) mark_dirty();
}

// Only a reached level that is not lit answers the cursor.
void LevelButton::on_selected() {
  if (!impl_->lit && impl_->reached) BasicButton::on_selected();
}

void LevelButton::on_deselected() {
  if (!impl_->lit && impl_->reached) BasicButton::on_deselected();
}

void LevelButton::on_activated() {
  const Impl& m = *impl_;
  // A selected level skips BasicButton's activation and its redraw.
  if (!m.lit && m.reached && !m.selected) {
    BasicButton::on_activated();
    mark_dirty();
  }
}

void LevelButton::on_deactivated() {
  if (!impl_->lit && impl_->reached) {
    BasicButton::on_deactivated();
    mark_dirty();
  }
}

// In campaign mode an unreached level draws nothing. Reached and selected draws the light, then
// the shine. Reached, lit and unselected draws the light only. Reached, unlit and unselected draws
// the light only while activated, then a faint shine: the static image when the dynamic switch is
// on, otherwise the strip's first cel drawn additively.
void LevelButton::draw(Kit::Graphics* g) {
  Impl& m = *impl_;
  if (draw_control_rect) draw_outline(g, size());
  // Any non-zero mode shows only the light image, whatever the flags.
  if (m.game_mode != 0) {
    g->DrawImage(m.light, m.x, m.y);
    return;
  }
  if (m.reached && (is_activated() || m.selected || m.lit)) g->DrawImage(m.light, m.x, m.y);
  if (!m.reached) return;
  if (m.selected) {
    if (dynamic_level_shine)
      m.shine.draw(g);
    else
      g->DrawImage(m.static_shine, m.x, m.y);
    return;
  }
  if (m.lit) return;
  if (dynamic_level_shine) {
    g->DrawImage(m.static_shine, m.x, m.y);
    return;
  }
  Kit::Image* strip = m.shine.image();
  if (strip == nullptr) return;
  // The previous draw mode is put back so later drawing on this Graphics is not left additive.
  const Kit::DrawMode previous = g->GetDrawMode();
  g->SetDrawMode(Kit::DrawMode::Additive);
  g->DrawImagePart(strip, m.x, m.y, strip->GetCelRect(0));
  g->SetDrawMode(previous);
}

bool LevelButton::is_lit() const { return impl_->lit; }
bool LevelButton::is_reached() const { return impl_->reached; }
bool LevelButton::is_selected() const { return impl_->selected; }
std::int32_t LevelButton::game_mode() const { return impl_->game_mode; }
const app::AnimationSpot& LevelButton::shine_animation() const { return impl_->shine; }

// ---- SubLevelButton

struct SubLevelButton::Impl {
  // Points at normal or record; this is the picture draw shows.
  Kit::Image* current = nullptr;
  Kit::Image* normal = nullptr;
  Kit::Image* record = nullptr;
  Kit::Image* static_shine = nullptr;
  // The selection shine, started and stopped by select and deselect.
  app::AnimationSpot selection;
  // Plays while the button is pressed and finishes its pass after release.
  app::AnimationSpot hover;
  int x = 0;
  int y = 0;
  // Starts closed. In mode 0 a closed button draws no picture, and any closed button ignores
  // presses.
  bool open = false;
  bool selected = false;
  std::int32_t game_mode = 0;
};

SubLevelButton::SubLevelButton(app::Control* parent, const std::string& path,
                               std::int32_t game_mode)
    : BasicButton(parent, path), impl_(new Impl) {
  Impl& m = *impl_;
  // The mode comes first: a missing image ends the set-up below early.
  m.game_mode = game_mode;
  try {
    app::Skin& skin = *app::Skin::instance();
    const app::Skin::Pair offset = skin.position(path + "/image");
    m.x = offset.first;
    m.y = offset.second;
    m.normal = skin.image(path + "/image");
    // The normal picture shows until set_record_holder says otherwise.
    m.current = m.normal;
    m.record = skin.image(path + "/image_record");
    m.static_shine = skin.image(path + "/shine_static");
    set_up_loop(m.selection, skin, path + "/shine_dynamic", path + "/image",
                "shine_dynamic_play_time", m.x, m.y);
    // The hover animation has its own position and reads play_time from its own element.
    const app::Skin::Pair at = skin.position(path + "/animation");
    set_up_loop(m.hover, skin, path + "/animation", path + "/animation", "play_time", at.first,
                at.second);
  } catch (const std::exception&) {
    // The images after the missing one stay empty.
  }
}

SubLevelButton::~SubLevelButton() = default;

void SubLevelButton::select() {
  if (change_selection(impl_->selected, impl_->selection, true)) mark_dirty();
}

void SubLevelButton::deselect() {
  if (change_selection(impl_->selected, impl_->selection, false)) mark_dirty();
}

void SubLevelButton::set_open(bool open) {
  Impl& m = *impl_;
  if (m.open == open) return;
  m.open = open;
  // Closing stops both loops; opening starts neither.
  if (!open) {
    m.selection.stop();
    m.hover.stop();
  }
  mark_dirty();
}

void SubLevelButton::set_record_holder(bool holder) {
  Impl& m = *impl_;
  m.current = holder ? m.record : m.normal;
}

void SubLevelButton::update(float seconds) {
  // Both results are taken before testing them, so the hover animation is advanced even when the
  // selection already reported a change.
  const bool a = impl_->selection.update(seconds);
  const bool b = impl_->hover.update(seconds);
  if (a || b) mark_dirty();
}

// In campaign mode the sub-level buttons are silent and keep the cursor.
void SubLevelButton::on_selected() {
  // Only mode 1 forwards hover events to BasicButton.
  if (impl_->game_mode == 1) BasicButton::on_selected();
}

void SubLevelButton::on_deselected() {
  if (impl_->game_mode == 1) BasicButton::on_deselected();
}

void SubLevelButton::on_activated() {
  Impl& m = *impl_;
  // Presses on a closed button are ignored. An open one loops the hover and starts it from its
  // first frame unless it is already playing, so repeated presses do not cut a running pass short.
  // Only mode 1 also forwards to BasicButton.
  if (!m.open) return;
  if (m.game_mode == 1) BasicButton::on_activated();
  m.hover.set_loop(true);
  if (!m.hover.is_playing()) {
    m.hover.seek(0);
    m.hover.restart();
  }
  mark_dirty();
}

void SubLevelButton::on_deactivated() {
  Impl& m = *impl_;
  if (m.open && m.game_mode == 1) BasicButton::on_deactivated();
  // The pass under way finishes, then the animation ends.
  m.hover.set_loop(false);
}

void SubLevelButton::draw(Kit::Graphics* g) {
  Impl& m = *impl_;
  if (draw_control_rect) draw_outline(g, size());
  // A non-zero mode always draws the picture, plus the static shine when unselected. Mode 0 draws
  // the picture only when open. The selection shine then goes on top when selected, and the hover
  // is drawn last.
  if (m.game_mode != 0) {
    g->DrawImage(m.current, m.x, m.y);
    if (!m.selected) g->DrawImage(m.static_shine, m.x, m.y);
  } else if (m.open) {
    g->DrawImage(m.current, m.x, m.y);
  }
  if (m.selected) m.selection.draw(g);
  m.hover.draw(g);
}

bool SubLevelButton::is_open() const { return impl_->open; }
bool SubLevelButton::is_selected() const { return impl_->selected; }
std::int32_t SubLevelButton::game_mode() const { return impl_->game_mode; }
Kit::Image* SubLevelButton::current_image() const { return impl_->current; }
const app::AnimationSpot& SubLevelButton::selection_animation() const { return impl_->selection; }
const app::AnimationSpot& SubLevelButton::hover_animation() const { return impl_->hover; }

} // namespace vorsk::zv::gui

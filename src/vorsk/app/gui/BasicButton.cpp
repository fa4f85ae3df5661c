/*
 * Buttons driven by cursor events. BasicButton turns position, press and release events into
 * activated, selected and deselected transitions; each transition plays a sound for its state and
 * sets the hand or the arrow cursor. The image buttons override these transitions to pick which
 * skin image they draw. Hovering makes a button activated, a press toggles pressed, and a release
 * over the button calls the click handler. Hit tests use the control's rectangle and, where the
 * skin has an input mask, the mask's pixels. Images come from the global skin by resource path,
 * and missing state images are left null.
 */
#include "vorsk/app/gui/BasicButton.h"

#include <array>

#include "framework/app/AppBase.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "vorsk/TextParams.h"
#include "vorsk/app/Events.h"
#include "vorsk/app/Sound.h"
#include "vorsk/app/gui/Skin.h"

namespace vorsk::app {

namespace {

// Cursor type numbers passed to the application's SetCursorType.
constexpr int kArrowCursor = 0;
constexpr int kHandCursor = 1;

void set_app_cursor(int type) {
  if (Kit::gApplication != nullptr) Kit::gApplication->SetCursorType(type);
}

// The skin's image of a resource id, or null when the id is unknown.
Kit::Image* optional_image(Skin& skin, const std::string& id) {
  // Any std::exception from the lookup counts as a missing image.
  try {
    return skin.image(id);
  } catch (const std::exception&) {
    return nullptr;
  }
}

// Looks the ids up in order; the first missing one leaves it and all later
// images null.
template <std::size_t N>
std::array<Kit::Image*, N> image_run(Skin& skin, const std::string& path,
                                     const std::array<const char*, N>& suffixes) {
  std::array<Kit::Image*, N> images{};
  for (std::size_t i = 0; i < N; ++i) {
    images[i] = optional_image(skin, path + suffixes[i]);
    if (images[i] == nullptr) break;
  }
  return images;
}

// The order fixes the indices the buttons below use: 0 normal, 1 active, 2 selected, 3 disabled.
constexpr std::array<const char*, 4> kStateSuffixes{"/normal", "/active", "/selected",
                                                    "/disabled"};

} // namespace

// ---- BasicButton

struct BasicButton::Impl {
  std::function<void()> onClick;
  // pressed flips on each select press over the button; activated stays true while the pointer is
  // over the button and no control ahead of it took the position event.
  bool pressed = false;
  bool activated = false;
  // Private copy of the skin's input mask, drawn into a memory image so its pixels can be read;
  // null when the skin has none.
  std::unique_ptr<Kit::MemoryImage> mask;
  // May hold %state%, which is replaced by the state name before each play.
  std::string soundPath;
  // Pointer position from the last position event, used to choose the cursor after deselection.
  Point lastCursor;
};

BasicButton::BasicButton(Control* parent, const std::string& path)
    : Control(parent, path), impl_(std::make_unique<Impl>()) {
  Skin& skin = *Skin::instance();
  // The copy has the source image's size, and hit_test reads it with that width.
  if (Kit::Image* source = optional_image(skin, path + "/input_mask")) {
    auto mask = std::make_unique<Kit::MemoryImage>();
    mask->Create(source->GetWidth(), source->GetHeight());
    Kit::Graphics g(mask.get());
    g.DrawImage(source, 0, 0);
    impl_->mask = std::move(mask);
  }
  // Only a skin entry with a path attribute gives a default sound; without one the button stays
  // silent until set_sound_path.
  if (skin.has_attribute(path + "/sound", "path")) impl_->soundPath = skin.file_path(path + "/sound");
}

BasicButton::~BasicButton() = default;

void BasicButton::set_on_click(std::function<void()> handler) { impl_->onClick = std::move(handler); }
void BasicButton::set_sound_path(const std::string& path) { impl_->soundPath = path; }
const std::string& BasicButton::sound_path() const { return impl_->soundPath; }
bool BasicButton::is_pressed() const { return impl_->pressed; }
bool BasicButton::is_activated() const { return impl_->activated; }
bool BasicButton::has_mask() const { return impl_->mask != nullptr; }

// Outside the rectangle is always a miss; without a mask the rectangle alone decides.
bool BasicButton::hit_test(const Point& p) const {
  if (!contains(p)) return false;
  const Kit::MemoryImage* mask = impl_->mask.get();
  if (mask == nullptr) return true;
  const Point a = absolute_position();
  const int32_t x = p.x - a.x;
  const int32_t y = p.y - a.y;
  // Read with the mask's own row length; outside the mask is a miss.
  if (x >= mask->mWidth || y >= mask->mHeight) return false;
  const uint32_t* bits = const_cast<Kit::MemoryImage*>(mask)->GetBits();
  // A pixel whose top byte is 0 counts as a miss.
  return bits != nullptr && (bits[y * mask->mWidth + x] >> 24) != 0;
}

// Example: a sound path 'ui/btn_%state%' with the state 'activated' plays 'ui/btn_activated'; the
// handle is dropped, so this sound cannot be stopped from here.
void BasicButton::play_state_sound(const std::string& state) {
  if (impl_->soundPath.empty()) return;
  std::string file = impl_->soundPath;
  TextParams params;
  params.set("%state%", state.c_str());
  params.apply(file);
  play_sound_file(file, false);
}

// Accepts every cursor event, also one another control has already processed; process decides from
// processed_by.
EventResult BasicButton::accepts(const events::Event& event) {
  return dynamic_cast<const CursorEvent*>(&event) != nullptr;
}

EventResult BasicButton::process(const events::Event& event) {
  Impl& b = *impl_;
  // taken means a control that was offered the event earlier has already handled it.
  const bool taken = event.processed_by() != nullptr;
  const auto* cursor = dynamic_cast<const CursorEvent*>(&event);
  if (cursor == nullptr) return false;
  const Point at = cursor->position();
  if (dynamic_cast<const PositionEvent*>(&event) != nullptr) {
    b.lastCursor = at;
    // Returning true records this button as the handler, so buttons offered the event later see it
    // as taken and drop their hover.
    if (hit_test(at) && !taken) {
      if (!b.activated) {
        b.activated = true;
        on_activated();
      }
      return true;
    }
    if (b.activated) {
      b.activated = false;
      on_deactivated();
    }
    return false;
  }
  if (dynamic_cast<const SelectPressEvent*>(&event) != nullptr) {
    if (taken || !hit_test(at)) return false;
    // A second press while still pressed clears the toggle and deselects without a click.
    b.pressed = !b.pressed;
    if (b.pressed)
      on_selected();
    else
      on_deselected();
    return true;
  }
  if (dynamic_cast<const SelectReleaseEvent*>(&event) != nullptr) {
    // Only a release after a press counts; the click fires only when the pointer is still over the
    // button, and taken plays no part here.
    if (!b.pressed) return false;
    // on_deselected runs while pressed is still true, so overrides that read is_pressed during it
    // see the button as pressed.
    on_deselected();
    if (hit_test(at) && b.onClick) b.onClick();
    b.pressed = false;
    return true;
  }
  return false;
}

void BasicButton::on_selected() { play_state_sound("selected"); }

// Keeps the hand cursor while the last known pointer position is still over the button.
void BasicButton::on_deselected() {
  play_state_sound("deselected");
  if (!hit_test(impl_->lastCursor)) set_app_cursor(kArrowCursor);
}

void BasicButton::on_activated() {
  play_state_sound("activated");
  set_app_cursor(kHandCursor);
}

// While pressed, the hand cursor stays until the deselection decides.
void BasicButton::on_deactivated() {
  play_state_sound("deactivated");
  if (!impl_->pressed) set_app_cursor(kArrowCursor);
}

// ---- ImagePushButton

struct ImagePushButton::Impl {
  std::array<Kit::Image*, 4> images{}; // normal, active, selected, disabled
  // Image for the current hover and press state; null when the skin lacks it.
  Kit::Image* current = nullptr;
};

ImagePushButton::ImagePushButton(Control* parent, const std::string& path)
    : BasicButton(parent, path), impl_(std::make_unique<Impl>()) {
  impl_->images = image_run(*Skin::instance(), path, kStateSuffixes);
  impl_->current = impl_->images[0];
}

ImagePushButton::~ImagePushButton() = default;

void ImagePushButton::on_selected() {
  BasicButton::on_selected();
  impl_->current = impl_->images[2];
  mark_dirty();
}

void ImagePushButton::on_deselected() {
  BasicButton::on_deselected();
  // Back to the active image while hovering, else the normal one.
  impl_->current = is_activated() ? impl_->images[1] : impl_->images[0];
  mark_dirty();
}

void ImagePushButton::on_activated() {
  BasicButton::on_activated();
  // Coming back over the button while pressed shows the selected image again.
  impl_->current = is_pressed() ? impl_->images[2] : impl_->images[1];
  mark_dirty();
}

void ImagePushButton::on_deactivated() {
  BasicButton::on_deactivated();
  impl_->current = impl_->images[0];
  mark_dirty();
}

void ImagePushButton::draw(Kit::Graphics* g) {
  const Size s = size();
  Kit::Image* image = impl_->current;
  // The disabled image replaces the state image only when the skin has one; the chosen image is
  // stretched to the control's size.
  if (!is_enabled() && impl_->images[3] != nullptr) image = impl_->images[3];
  if (image != nullptr) g->DrawImageStretched(image, 0, 0, s.width, s.height);
}

// ---- ImageTextPushButton

namespace {
struct Look {
  Kit::Image* image = nullptr;
  Kit::Color color{0, 0, 0, 255};
};
} // namespace

struct ImageTextPushButton::Impl {
  std::array<Look, 4> looks; // normal, active, selected, disabled
  Look* current = nullptr;
  Kit::Font* font = nullptr;
  std::string caption;
};

ImageTextPushButton::ImageTextPushButton(Control* parent, const std::string& path)
    : BasicButton(parent, path), impl_(std::make_unique<Impl>()) {
  Skin& skin = *Skin::instance();
  // The look comes from a shared style named by the button's type attribute under menu/buttons;
  // the style sets the control's size and may set a sound path over the one BasicButton read.
  const std::string style = "menu/buttons/" + skin.string_attribute(path, "type");
  const auto dimensions = skin.dimensions(style);
  set_size({dimensions.first, dimensions.second});
  if (skin.has_attribute(style, "sound_path")) set_sound_path(skin.string_attribute(style, "sound_path"));
  // Stops at the first missing state image, leaving that look and every later one without an image
  // and with the default colour.
  for (std::size_t i = 0; i < impl_->looks.size(); ++i) {
    Kit::Image* image = optional_image(skin, style + kStateSuffixes[i]);
    if (image == nullptr) break;
    impl_->looks[i].image = image;
    impl_->looks[i].color = skin.color(style + kStateSuffixes[i]);
  }
  impl_->font = skin.font(style + "/font"); // required: its error leaves the constructor
  impl_->caption = skin.text("menu/buttons/" + skin.string_attribute(path, "text_path"));
  impl_->current = &impl_->looks[0];
}

ImageTextPushButton::~ImageTextPushButton() = default;

const std::string& ImageTextPushButton::caption() const { return impl_->caption; }

void ImageTextPushButton::on_selected() {
  BasicButton::on_selected();
  impl_->current = &impl_->looks[2];
  mark_dirty();
}

void ImageTextPushButton::on_deselected() {
  BasicButton::on_deselected();
  impl_->current = is_activated() ? &impl_->looks[1] : &impl_->looks[0];
  mark_dirty();
}

void ImageTextPushButton::on_activated() {
  BasicButton::on_activated();
  impl_->current = is_pressed() ? &impl_->looks[2] : &impl_->looks[1];
  mark_dirty();
}

void ImageTextPushButton::on_deactivated() {
  BasicButton::on_deactivated();
  impl_->current = &impl_->looks[0];
  mark_dirty();
}

void ImageTextPushButton::draw(Kit::Graphics* g) {
  const Size s = size();
  const Look* look = impl_->current;
  if (!is_enabled() && impl_->looks[3].image != nullptr) look = &impl_->looks[3];
  if (look == nullptr || look->image == nullptr) return;
  g->DrawImageStretched(look->image, 0, 0, s.width, s.height);
  if (impl_->caption.empty()) return;
  Kit::Font* font = impl_->font;
  // Centres the caption: a 200 by 40 button with a string 80 pixels wide and a font 20 high with
  // ascent 15 gives x 60 and baseline y 25.
  const int32_t x = (s.width - font->StringWidth(impl_->caption)) / 2;
  const int32_t y = (s.height - font->GetHeight()) / 2 + font->GetAscent();
  // No clipping of its own: the caption is clipped by the context only.
  font->DrawString(g, x, y, impl_->caption, look->color, g->mClipRect);
}

// ---- ImageCheckButton

struct ImageCheckButton::Impl {
  // normal, active, selected, disabled, then the same when checked
  std::array<Kit::Image*, 8> images{};
  Kit::Image* current = nullptr;
  bool checked = false;
  std::function<void(bool)> onChange;
};

ImageCheckButton::ImageCheckButton(Control* parent, const std::string& path)
    : BasicButton(parent, path), impl_(std::make_unique<Impl>()) {
  static constexpr std::array<const char*, 8> kSuffixes{
      "/normal",         "/active",         "/selected",         "/disabled",
      "/checked-normal", "/checked-active", "/checked-selected", "/checked-disabled"};
  Skin& skin = *Skin::instance();
  // Unlike image_run, every id is tried, so a missing image leaves only its own slot null.
  for (std::size_t i = 0; i < kSuffixes.size(); ++i)
    impl_->images[i] = optional_image(skin, path + kSuffixes[i]);
  impl_->current = impl_->images[0];
}

ImageCheckButton::~ImageCheckButton() = default;

bool ImageCheckButton::is_checked() const { return impl_->checked; }
void ImageCheckButton::set_on_change(std::function<void(bool)> handler) {
  impl_->onChange = std::move(handler);
}

// Disabled comes before pressed, and pressed before hover; a checked, hovered, enabled button
// gives 4 + 1, the checked-active image.
Kit::Image* ImageCheckButton::current_image() const {
  const std::size_t group = impl_->checked ? 4 : 0;
  std::size_t state = 0;
  if (!is_enabled())
    state = 3;
  else if (is_pressed())
    state = 2;
  else if (is_activated())
    state = 1;
  return impl_->images[group + state];
}

Kit::Image* ImageCheckButton::image() const { return impl_->current; }

void ImageCheckButton::set_checked(bool checked) {
  // Setting the current value does nothing, so onChange fires only on a real change.
  if (checked == impl_->checked) return;
  impl_->checked = checked;
  impl_->current = current_image();
  mark_dirty();
  if (impl_->onChange) impl_->onChange(checked);
}

void ImageCheckButton::on_selected() {
  BasicButton::on_selected();
  impl_->current = current_image();
  mark_dirty();
}

void ImageCheckButton::on_activated() {
  BasicButton::on_activated();
  impl_->current = current_image();
  mark_dirty();
}

void ImageCheckButton::on_deactivated() {
  BasicButton::on_deactivated();
  impl_->current = current_image();
  mark_dirty();
}

void ImageCheckButton::on_deselected() {
  // Each deselection flips checked and reports the new value: a release, whether or not it is over
  // the button, and a second press while pressed both toggle.
  BasicButton::on_deselected();
  impl_->current = current_image();
  mark_dirty();
  impl_->checked = !impl_->checked;
  impl_->current = current_image();
  mark_dirty();
  if (impl_->onChange) impl_->onChange(impl_->checked);
}

void ImageCheckButton::draw(Kit::Graphics* g) {
  // Unlike the other buttons, images are drawn at their own size at the corner, not stretched.
  if (!is_enabled() && impl_->images[3] != nullptr) {
    g->DrawImage(impl_->images[3], 0, 0);
    return;
  }
  if (impl_->current != nullptr) g->DrawImage(impl_->current, 0, 0);
}

} // namespace vorsk::app

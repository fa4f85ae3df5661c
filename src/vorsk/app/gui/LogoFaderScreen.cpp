/*
 * Shows the logos given to it one after another over an opaque black full-window image. For each
 * logo the phases run fade in, hold, fade out. update() counts the current phase's time down by a
 * fixed step and marks the screen dirty. draw() paints the logo at an alpha worked out from the
 * time left, then calls advance() to move to the next phase once that time is spent. An invisible
 * child control takes select presses and key presses and skips every remaining logo. The finished
 * handler runs at most once, after the last fade out or on a skip. With no logos added, only a
 * skip can run it.
 */
#include "vorsk/app/gui/LogoFaderScreen.h"

#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "vorsk/app/Events.h"
#include "vorsk/app/gui/Skin.h"

namespace vorsk::app {

namespace {

// Idle is the phase before the first update and again after the last logo.
enum Phase : int32_t { Idle = 0, FadingIn = 1, Holding = 2, FadingOut = 3 };

// An invisible target for clicks and keys that skips the logos.
class CancelControl : public Control {
public:
  CancelControl(Control* parent, std::function<void()> handler)
      : Control(parent, std::string()), handler_(std::move(handler)) {}
  ~CancelControl() override = default;

  EventResult accepts(const events::Event& event) override {
    // Only select presses and key presses are accepted; every other event passes by this control.
    return dynamic_cast<const SelectPressEvent*>(&event) != nullptr ||
           dynamic_cast<const KeyPressEvent*>(&event) != nullptr;
  }
  // A key or click a dialog over the logos took is that dialog's alone.
  EventResult process(const events::Event& event) override {
    if (event.processed_by() == nullptr) handler_();
    return false;
  }

private:
  std::function<void()> handler_;
};

} // namespace

struct LogoFaderScreen::Impl {
  std::vector<Kit::Image*> logos;
  std::unique_ptr<Kit::MemoryImage> background;
  // Both times are in seconds. With the default step of 0.032, a 2-second fade runs out after 63
  // updates, because 2 / 0.032 = 62.5.
  float holdTime = 2.0f;
  float fadeTime = 2.0f;
  float remaining = 0.0f;
  uint32_t index = 0;
  int32_t phase = Idle;
  float timePerUpdate = 0.032f;
  std::function<void()> onFinished;
  bool finished = false; // the handler runs once, whether skipped or not
  std::unique_ptr<CancelControl> cancel;

  bool showing() const { return index < logos.size(); }
  void finish() {
    if (finished) return;
    finished = true;
    if (onFinished) onFinished();
  }
  void skip() {
    // The largest uint32_t makes showing() false for any number of logos, so update, draw and
    // advance all stop.
    index = static_cast<uint32_t>(-1);
    finish();
  }
  void advance() {
    // advance is only called from draw, so a phase changes after a frame has been drawn with the
    // time it ended on, not inside update.
    if (!showing() || remaining > 0.0f) return;
    switch (phase) {
    case FadingIn:
      phase = Holding;
      remaining = holdTime;
      break;
    case Holding:
      phase = FadingOut;
      remaining = fadeTime;
      break;
    case FadingOut:
      ++index;
      if (index == logos.size()) {
        phase = Idle;
        // When the last logo has faded out, index equals the logo count, so showing() stays false
        // and the Idle phase set just before cannot start a new fade.
        finish();
      } else {
        phase = FadingIn;
        remaining = fadeTime;
      }
      break;
    default:
      break;
    }
  }
};

LogoFaderScreen::LogoFaderScreen(ScreenSystem* system)
    : BasicScreen(system, std::string()), impl_(std::make_unique<Impl>()) {
  const auto window = Skin::screen_size();
  // The cancel control is a child of the screen's control with an empty layout path, and impl_
  // owns it. Its handler captures this, so it lives no longer than the screen.
  impl_->cancel = std::make_unique<CancelControl>(control(), [this] { impl_->skip(); });
  impl_->background = std::make_unique<Kit::MemoryImage>();
  impl_->background->Create(window.first, window.second);
  impl_->background->Clear();
  impl_->background->FillRect(Kit::Rect(0, 0, window.first, window.second),
                              Kit::Color(0, 0, 0, 255), Kit::DrawMode::Normal);
  control()->set_position({0, 0});
  control()->set_size({window.first, window.second});
}

LogoFaderScreen::~LogoFaderScreen() = default;

void LogoFaderScreen::add_logo(Kit::Image* image) { impl_->logos.push_back(image); }
void LogoFaderScreen::set_on_finished(std::function<void()> handler) {
  impl_->onFinished = std::move(handler);
}
void LogoFaderScreen::set_time_per_update(float seconds) { impl_->timePerUpdate = seconds; }

void LogoFaderScreen::update() {
  Impl& f = *impl_;
  if (!f.showing()) return;
  // The first update after construction starts the first logo's fade in.
  if (f.phase == Idle) {
    f.phase = FadingIn;
    f.remaining = f.fadeTime;
  }
  f.remaining -= f.timePerUpdate;
  // Marking dirty every step makes draw run, and draw is what advances the phases.
  control()->mark_dirty();
}

void LogoFaderScreen::draw(Kit::Graphics* g) {
  Impl& f = *impl_;
  g->DrawImage(f.background.get(), 0, 0);
  if (f.phase == Idle || !f.showing()) return;
  Kit::Image* logo = f.logos[f.index];
  if (f.phase == Holding) {
    g->DrawImage(logo, 0, 0);
  } else {
    // Example: with fadeTime 2 and remaining 0.5, shown is 0.75. Fading in gives alpha 0.75 * 255
    // + 0.5 = 191.75, so 191; fading out gives part 0.25 and alpha 64. A negative remaining pushes
    // part to 1 or more (drawn whole) or to 0 or less (not drawn).
    const double shown = (f.fadeTime - f.remaining) / f.fadeTime;
    const auto part = static_cast<float>(f.phase == FadingIn ? shown : 1.0 - shown);
    if (part >= 1.0f) {
      g->DrawImage(logo, 0, 0);
    } else if (part > 0.0f) {
      const auto alpha = static_cast<int32_t>(part * 255.0f + 0.5f);
      // This blits straight onto the destination image, so the graphics' translation is added by
      // hand; the colour's alpha sets how opaque the logo is.
      g->mDestImage->Blit(logo, static_cast<int32_t>(g->mTransX), static_cast<int32_t>(g->mTransY),
                          Kit::Rect(0, 0, logo->GetWidth(), logo->GetHeight()),
                          Kit::Color(255, 255, 255, alpha), Kit::DrawMode::Normal);
    }
  }
  f.advance();
}

} // namespace vorsk::app

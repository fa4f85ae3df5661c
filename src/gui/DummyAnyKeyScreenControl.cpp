/*
 * Turns a select press or a space-key press into a call of a stored trigger, while accepting every
 * key event so that none passes beyond it.
 */
#include "gui/DummyAnyKeyScreenControl.h"

#include "vorsk/app/Events.h"

namespace vorsk::zv::gui {

namespace {
constexpr std::uint32_t space_key = 32;
} // namespace

DummyAnyKeyScreenControl::DummyAnyKeyScreenControl(app::Control* parent) {
  // Without a parent the control is left unattached.
  if (parent != nullptr) parent->add_child(this);
}

DummyAnyKeyScreenControl::~DummyAnyKeyScreenControl() = default;

void DummyAnyKeyScreenControl::set_on_trigger(std::function<void()> trigger) {
  trigger_ = std::move(trigger);
}

app::EventResult DummyAnyKeyScreenControl::accepts(const app::events::Event& event) {
  return dynamic_cast<const app::SelectPressEvent*>(&event) != nullptr ||
         dynamic_cast<const app::KeyEvent*>(&event) != nullptr;
}

app::EventResult DummyAnyKeyScreenControl::process(const app::events::Event& event) {
  const auto* key = dynamic_cast<const app::KeyPressEvent*>(&event);
  const bool handled = dynamic_cast<const app::SelectPressEvent*>(&event) != nullptr ||
                       (key != nullptr && key->key() == space_key);
  // A copy: the trigger may delete this control's screen.
  if (handled && trigger_) {
    const std::function<void()> trigger = trigger_;
    trigger();
  }
  // Other keys are accepted but reported unhandled; a space press with no trigger set is unhandled
  // as well.
  return handled;
}

} // namespace vorsk::zv::gui

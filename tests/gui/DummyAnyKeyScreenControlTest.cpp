// The invisible any-key control: which events it takes, which fire it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "gui/DummyAnyKeyScreenControl.h"
#include "vorsk/app/Events.h"

namespace {

namespace app = vorsk::app;
using vorsk::zv::gui::DummyAnyKeyScreenControl;

// Accepting and firing are checked separately: escape, enter, A and a space release are taken
// without firing, while typed characters, other mouse buttons, moves and the wheel are not
// accepted at all. A space press fires whether or not it is a repeat.
TEST(DummyAnyKeyScreenControl, ALeftPressOrASpacePressFiresItOtherKeysAreOnlyTaken) {
  struct Case {
    const char* event;
    std::function<std::unique_ptr<app::events::Event>()> make;
    bool accepted;
    bool fires;
  };
  const Case cases[] = {
      {"left press", [] { return std::make_unique<app::SelectPressEvent>(nullptr); }, true, true},
      {"space press", [] { return std::make_unique<app::KeyPressEvent>(nullptr, 32, 0); }, true, true},
      {"space repeat", [] { return std::make_unique<app::KeyPressEvent>(nullptr, 32, 1); }, true, true},
      {"escape press", [] { return std::make_unique<app::KeyPressEvent>(nullptr, 27, 0); }, true, false},
      {"enter press", [] { return std::make_unique<app::KeyPressEvent>(nullptr, 13, 0); }, true, false},
      {"A press", [] { return std::make_unique<app::KeyPressEvent>(nullptr, 'A', 0); }, true, false},
      {"space release", [] { return std::make_unique<app::KeyReleaseEvent>(nullptr, 32); }, true, false},
      {"space typed", [] { return std::make_unique<app::CharEvent>(nullptr, ' ', 0); }, false, false},
      {"left release", [] { return std::make_unique<app::SelectReleaseEvent>(nullptr); }, false, false},
      {"left double", [] { return std::make_unique<app::OpenEvent_>(nullptr); }, false, false},
      {"right press", [] { return std::make_unique<app::ContextPressEvent>(nullptr); }, false, false},
      {"middle press", [] { return std::make_unique<app::MiddlePressEvent>(nullptr); }, false, false},
      {"move", [] { return std::make_unique<app::PositionEvent>(nullptr, 3, 4); }, false, false},
      {"wheel", [] { return std::make_unique<app::WheelEvent>(nullptr, 120); }, false, false},
  };
  app::Control parent;
  DummyAnyKeyScreenControl control(&parent);
  EXPECT_EQ(control.parent(), &parent);
  int fired = 0;
  control.set_on_trigger([&fired] { ++fired; });
  for (const Case& c : cases) {
    // Reset per case, so a count of 1 belongs to this event alone.
    fired = 0;
    const std::unique_ptr<app::events::Event> event = c.make();
    EXPECT_EQ(bool(control.accepts(*event)), c.accepted) << c.event;
    // process reports the event as handled exactly when the control fires.
    EXPECT_EQ(bool(control.process(*event)), c.fires) << c.event << ": handled";
    EXPECT_EQ(fired, c.fires ? 1 : 0) << c.event;
  }
}

TEST(DummyAnyKeyScreenControl, WithoutATriggerAPressIsStillHandled) {
  // A null parent is enough here, and with no trigger set a left press is still reported as
  // handled.
  DummyAnyKeyScreenControl control(nullptr);
  app::SelectPressEvent press(nullptr);
  EXPECT_TRUE(control.process(press));
}

} // namespace

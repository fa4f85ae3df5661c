// The screen system's dispatch: window messages become events offered to the
// controls of every screen, topmost screen first and children before their
// parents; the first control that handles an event is recorded for the ones
// after it. Screens are bound to the widget manager as layers.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "gui/GuiWorld.h"
#include "gui/Probe.h"
#include "vorsk/app/Events.h"

namespace {

using guitest::GuiWorld;
using guitest::KeyScreen;
using guitest::Offer;
using guitest::Probe;
namespace win = platform::window;

// push passes "menu/lower" or "menu/dialog" as the section giving a screen its position and size.
const char* kSkin = R"(<menu>
  <lower position="0 0" dimensions="320 240"/>
  <dialog position="5 5" dimensions="100 60"/>
</menu>)";

class Dispatch : public ::testing::Test {
protected:
  Dispatch() : world(kSkin) {}
  ~Dispatch() override {
    // Probes are destroyed before the screens whose controls they hang from, and screens are reset
    // from first to last.
    probes.clear();
    for (auto& s : screens) s.reset();
  }

  // Each push is followed by world.step(), and the tests do the same after pops, so stack changes
  // are in effect before the next check.
  KeyScreen* push(const char* section, bool modal) {
    screens.push_back(std::make_unique<KeyScreen>(world.system.get(), section));
    if (modal)
      world.system->push_modal_screen(screens.back().get());
    else
      world.system->push_screen(screens.back().get());
    world.step();
    return screens.back().get();
  }
  // handles sets whether the probe claims the events offered to it; every offer is appended to
  // log.
  Probe* probe(vorsk::app::Control* parent, const char* name, bool handles = false) {
    probes.push_back(std::make_unique<Probe>(parent, name, &log, handles));
    return probes.back().get();
  }
  // Returns the offers recorded so far and leaves the log empty for the next check.
  std::vector<Offer> take() {
    std::vector<Offer> out;
    out.swap(log);
    return out;
  }

  GuiWorld world;
  std::vector<Offer> log;
  std::vector<std::unique_ptr<KeyScreen>> screens;
  std::vector<std::unique_ptr<Probe>> probes;
};

TEST_F(Dispatch, TopScreenFirstChildrenFirstAndEveryTargetCalled) {
  KeyScreen* lower = push("menu/lower", false);
  Probe* a = probe(lower->control(), "a");
  probe(a, "a-child");
  KeyScreen* dialog = push("menu/dialog", true);
  Probe* b = probe(dialog->control(), "b", true);
  probe(b, "b-top-child");
  probe(dialog->control(), "c"); // added last: above b

  // The modal dialog's controls come first, the last-added sibling first and children before
  // parents, then the lower screen's. b handled the press, so every offer after it names b as the
  // handler.
  world.press();
  const std::vector<Offer> expected{
      {"c", "SelectPress", ""},          {"b-top-child", "SelectPress", ""},
      {"b", "SelectPress", ""},          {"a-child", "SelectPress", "b"},
      {"a", "SelectPress", "b"},
  };
  EXPECT_EQ(expected, take());
}

TEST_F(Dispatch, TheRootOfTheTopScreenHandlesWhatNoControlTook) {
  KeyScreen* lower = push("menu/lower", false);
  probe(lower->control(), "a");
  KeyScreen* dialog = push("menu/dialog", true);
  probe(dialog->control(), "b");
  world.press();
  // No probe handled the press, so after the top screen's controls its root counts as the handler
  // and a sees "root".
  const std::vector<Offer> expected{{"b", "SelectPress", ""}, {"a", "SelectPress", "root"}};
  EXPECT_EQ(expected, take());
}

TEST_F(Dispatch, DisabledAndHiddenSubtreesAreSkipped) {
  KeyScreen* screen = push("menu/lower", false);
  Probe* disabled = probe(screen->control(), "disabled");
  probe(disabled, "under-disabled");
  Probe* hidden = probe(screen->control(), "hidden");
  probe(hidden, "under-hidden");
  probe(screen->control(), "plain");
  disabled->disable();
  hidden->hide();
  world.press();
  // Neither the disabled nor the hidden probe, nor anything under them, is offered the press.
  const std::vector<Offer> expected{{"plain", "SelectPress", ""}};
  EXPECT_EQ(expected, take());
}

TEST_F(Dispatch, MessagesBecomeEventsInOrder) {
  KeyScreen* screen = push("menu/lower", false);
  probe(screen->control(), "p");
  world.move(30, 40);
  // Each later move carries the change from the previous position: (25,50) minus (30,40) gives
  // (-5,10).
  world.move(25, 50);
  // A double click gives SelectPress followed by Open.
  world.double_click();
  world.release();
  // A right double click gives ContextPress followed by ContextOpen.
  world.message(win::wm_rbuttondblclk, 2, 0);
  world.message(win::wm_rbuttonup, 0, 0);
  world.message(win::wm_mbuttondown, 16, 0);
  world.message(win::wm_mbuttonup, 0, 0);
  // The wheel delta is the high word read as a signed 16-bit number: 0xFF88 gives -120.
  world.message(win::wm_mousewheel, 0xFF880000u, 0); // one notch towards the user
  world.key_down(65);
  // The second argument marks a repeat, shown as r1 in the event.
  world.key_down(65, true);
  world.key_up(65);
  // 0x1E1 keeps its low byte 0xE1, which is 225; bit 30 of the last argument gives r1.
  world.message(win::wm_char, 0x1E1, 1 << 30); // only the low byte counts
  // A system key down comes out as an ordinary KeyPress.
  world.message(win::wm_syskeydown, 18, 0);
  // These message ids produce no events; the expected list ends with the system key.
  for (uint32_t ignored : {0x103u, 0x107u, 0x108u, 0x209u, 0x8000u, 0xC123u}) world.message(ignored, 1, 1);

  std::vector<std::string> events;
  for (const Offer& o : take()) events.push_back(o.event);
  const std::vector<std::string> expected{
      "Position 30,40", // the first move: from (0, 0)
      "Position -5,10",  "SelectPress",      "Open",        "SelectRelease",
      "ContextPress",    "ContextOpen",      "ContextRelease", "MiddlePress",
      "MiddleRelease",   "Wheel -120",       "KeyPress 65 r0", "KeyPress 65 r1",
      "KeyRelease 65 r0", "Char 225 r1",     "KeyPress 18 r0",
  };
  EXPECT_EQ(expected, events);
}

// A control that reads the input record while the event is dispatched.
class InputReader : public vorsk::app::Control {
public:
  explicit InputReader(vorsk::app::Control* parent) : Control(parent, std::string()) {}
  // The reader accepts every event and handles none, so it is offered all of them and reads the
  // input state during dispatch.
  vorsk::app::EventResult accepts(const vorsk::app::events::Event&) override { return true; }
  vorsk::app::EventResult process(const vorsk::app::events::Event& e) override {
    if (auto* k = dynamic_cast<const vorsk::app::KeyEvent*>(&e))
      keyWasDown.push_back(k->input()->is_key_down(k->key()));
    if (auto* c = dynamic_cast<const vorsk::app::CursorEvent*>(&e))
      positions.push_back(c->position());
    return false;
  }
  std::vector<bool> keyWasDown;
  std::vector<vorsk::app::Point> positions;
};

TEST_F(Dispatch, KeyTableChangesAfterTheEventAndMouseEventsCarryTheLastMove) {
  KeyScreen* screen = push("menu/lower", false);
  InputReader reader(screen->control());
  world.key_down(32);
  world.key_down(32, true);
  world.key_up(32);
  // The first press sees the key still up, because the key table changes after the event is
  // dispatched; the repeat and the release see it down.
  EXPECT_EQ((std::vector<bool>{false, true, true}), reader.keyWasDown);
  // Once the release has been dispatched, the table shows the key up.
  EXPECT_FALSE(world.system->impl()->input.is_key_down(32));
  world.move(12, 34);
  world.press();
  world.message(win::wm_mousewheel, 120u << 16, 0);
  ASSERT_EQ(3u, reader.positions.size());
  // The move, the press and the wheel all report (12,34), the position of the last move.
  for (const auto& p : reader.positions) EXPECT_EQ((vorsk::app::Point{12, 34}), p);
}

TEST_F(Dispatch, EnterAndEscapeReachOnlyTheTopScreenEvenWhenAControlHandledThem) {
  KeyScreen* lower = push("menu/lower", false);
  KeyScreen* dialog = push("menu/dialog", true);
  probe(dialog->control(), "greedy", true);
  world.key_down(13);
  world.key_down(27);
  world.key_down(27, true);
  world.key_down(65);
  // Enter and Escape reach the top screen's own handlers even though greedy handled each key; the
  // repeated Escape counts as a second one.
  EXPECT_EQ(1, dialog->enters);
  EXPECT_EQ(2, dialog->escapes);
  EXPECT_EQ(0, lower->enters);
  EXPECT_EQ(0, lower->escapes);
  world.system->pop_screen();
  world.step();
  world.key_down(13);
  // After the pop, lower is the top screen and gets the next Enter.
  EXPECT_EQ(1, lower->enters);
  EXPECT_EQ(1, dialog->enters);
}

TEST_F(Dispatch, ScreensBecomeLayersOfTheWidgetManagerAndLeaveWithThePop) {
  Kit::WidgetManager& manager = world.manager();
  KeyScreen* lower = push("menu/lower", false);
  // A plain screen's root widget becomes the manager's base modal widget.
  EXPECT_EQ(lower->control()->widget(), manager.mBaseModalWidget);
  KeyScreen* dialog = push("menu/dialog", true);
  EXPECT_EQ(1, world.system->modal_count());
  EXPECT_EQ(dialog->control()->widget(), manager.mBaseModalWidget);
  EXPECT_EQ(dialog->control()->widget(), manager.mWidgets.back());
  // Each stacked screen adds one pre-modal entry: two after two pushes, one again after the pop.
  EXPECT_EQ(2u, manager.mPreModalInfoList.size());
  world.system->pop_screen();
  world.step();
  EXPECT_EQ(0, world.system->modal_count());
  EXPECT_EQ(lower->control()->widget(), manager.mBaseModalWidget);
  EXPECT_EQ(1u, manager.mPreModalInfoList.size());
  // The popped screen's widget is detached from any parent.
  EXPECT_EQ(nullptr, dialog->control()->widget()->mParent);
}

TEST_F(Dispatch, AScreenPushedAgainReturnsOnTopWithOneLayer) {
  Kit::WidgetManager& manager = world.manager();
  KeyScreen* first = push("menu/lower", false);
  KeyScreen* second = push("menu/dialog", false);
  // Pushing the bottom screen again moves its layer to the top rather than adding a second one.
  world.system->push_screen(first);
  world.step();
  EXPECT_EQ(first->control()->widget(), manager.mWidgets.back());
  EXPECT_EQ(first->control()->widget(), manager.mBaseModalWidget);
  EXPECT_EQ(2u, manager.mPreModalInfoList.size());
  EXPECT_EQ(1, std::count(manager.mWidgets.begin(), manager.mWidgets.end(),
                          first->control()->widget()));
  // Popping it now uncovers the other screen's layer.
  world.system->pop_screen();
  world.step();
  EXPECT_EQ(second->control()->widget(), manager.mBaseModalWidget);
}

TEST_F(Dispatch, AModalScreenPushedAgainIsCountedOnce) {
  push("menu/lower", false);
  KeyScreen* dialog = push("menu/dialog", true);
  // Pushing the modal dialog again leaves the modal count at 1.
  world.system->push_modal_screen(dialog);
  world.step();
  EXPECT_EQ(1, world.system->modal_count());
  world.system->pop_screen();
  world.step();
  EXPECT_EQ(0, world.system->modal_count());
}

TEST_F(Dispatch, AModalScreenPushedAgainAsAPlainOneIsNoLongerCounted) {
  push("menu/lower", false);
  KeyScreen* dialog = push("menu/dialog", true);
  world.system->push_screen(dialog); // still flagged modal, but a plain layer now
  world.step();
  EXPECT_EQ(0, world.system->modal_count());
  world.system->pop_screen();
  world.step();
  EXPECT_EQ(0, world.system->modal_count());
}

TEST_F(Dispatch, AScreenDeletedWhileStackedLeavesNoLayerBehind) {
  Kit::WidgetManager& manager = world.manager();
  KeyScreen* lower = push("menu/lower", false);
  push("menu/dialog", true);
  // Destroying a stacked screen removes its layer and its modal count at once, before any step.
  screens.back().reset();
  EXPECT_EQ(0, world.system->modal_count());
  EXPECT_EQ(lower->control()->widget(), manager.mBaseModalWidget);
  world.step(); // the queued pop removes the null entry
  EXPECT_EQ(lower, world.system->top_screen());
  world.press(); // nothing dangles
}

TEST_F(Dispatch, TheCursorIsSetOnlyWhenItChangesAndHidingRemembersIt) {
  vorsk::app::ScreenSystem& system = *world.system;
  system.set_cursor(1);
  EXPECT_EQ(1, system.cursor());
  // From cursor 1, hide_cursor(false) sets 11 and hide_cursor(true) restores the remembered 1.
  system.hide_cursor(false);
  EXPECT_EQ(11, system.cursor());
  system.hide_cursor(true);
  EXPECT_EQ(1, system.cursor());
  push("menu/lower", false); // a screen on top brings the arrow back
  EXPECT_EQ(0, system.cursor());
}

TEST_F(Dispatch, TheApplicationWrappersFollowTheApplication) {
  // The wrappers read and write the application's own fields, so a change on either side shows at
  // once.
  world.display.display().mIs3D = true;
  EXPECT_TRUE(vorsk::app::app_is_3d_accelerated());
  world.display.display().mIs3D = false;
  EXPECT_FALSE(vorsk::app::app_is_3d_accelerated());
  vorsk::app::app_enable_custom_cursors(true);
  EXPECT_TRUE(world.app().mCustomCursorsEnabled);
}

} // namespace

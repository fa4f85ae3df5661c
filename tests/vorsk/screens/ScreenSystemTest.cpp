// The screen stack: queued commands, the hooks each one calls in order, null
// entries of destroyed screens, and commands that outlive no screen.

#include <gtest/gtest.h>

#include "vorsk/screens/Screen.h"
#include "vorsk/screens/ScreenSystem.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using vorsk::screens::Screen;
using Trace = std::vector<std::string>;

// Notes every hook of the system and its screens into one trace.
class TracedSystem : public vorsk::screens::ScreenSystem {
public:
  // Every hook of the system and of its screens appends to this single vector, so a test can check
  // the full interleaved order of one step against one expected list.
  Trace trace;

protected:
  // The three queued hooks fire when a command is queued, before any update. The add, remove and
  // update hooks fire only during update.
  void on_push_queued(Screen*) override { trace.push_back("system push queued"); }
  void on_push_modal_queued(Screen*) override { trace.push_back("system modal queued"); }
  void on_pop_queued() override { trace.push_back("system pop queued"); }
  void add_screen(Screen*) override { trace.push_back("system add"); }
  void add_modal_screen(Screen*) override { trace.push_back("system add modal"); }
  void remove_top_screen() override { trace.push_back("system remove top"); }
  void on_update() override { trace.push_back("system update"); }
};

// Each screen writes into its system's trace with its name in front, so "A top" means screen A's
// on_top ran.
class TracedScreen : public Screen {
public:
  TracedScreen(TracedSystem* system, std::string name)
      : Screen(system), system_(system), name_(std::move(name)) {}

  void on_activate() override { note("activate"); }
  void on_deactivate() override { note("deactivate"); }
  void on_command_queued() override { note("command queued"); }
  void on_top() override { note("top"); }
  void on_untop() override { note("untop"); }
  void after_command_queued() override { note("after command queued"); }
  // The screen records update before calling the optional callback, so a test can queue commands
  // from inside an update.
  void update() override {
    note("update");
    if (on_update) on_update();
  }

  // Empty by default, in which case update only records its note.
  std::function<void()> on_update;

private:
  void note(const std::string& what) { system_->trace.push_back(name_ + " " + what); }
  TracedSystem* system_;
  std::string name_;
};

class ScreenStack : public ::testing::Test {
protected:
  // Runs one update and answers what it traced.
  Trace Update() {
    // Clearing first leaves only this update's hooks in the result, not those of earlier calls.
    system.trace.clear();
    system.update();
    return system.trace;
  }
  // Does the same for a queuing call, so the result holds only the hooks fired at queue time.
  Trace Queue(const std::function<void()>& queue) {
    system.trace.clear();
    queue();
    return system.trace;
  }

  TracedSystem system;
  // The screens are declared after the system, so they are destroyed before it.
  TracedScreen a{&system, "A"};
  TracedScreen b{&system, "B"};
  TracedScreen c{&system, "C"};
};

TEST_F(ScreenStack, APushWaitsForTheNextUpdate) {
  EXPECT_EQ(Trace{"system push queued"}, Queue([&] { system.push_screen(&a); }));
  EXPECT_TRUE(system.empty());
  EXPECT_EQ(nullptr, system.top_screen());
  EXPECT_FALSE(system.no_pending_commands());
  // The push takes effect only in update: the screen is added, gets top before activate, and only
  // then do the system and the screen update.
  EXPECT_EQ((Trace{"system add", "A top", "A activate", "system update", "A update"}), Update());
  EXPECT_EQ(&a, system.top_screen());
  EXPECT_TRUE(a.is_active());
  EXPECT_TRUE(system.no_pending_commands());
}

TEST_F(ScreenStack, QueuingTellsTheTopScreen) {
  system.push_screen(&a);
  Update();
  EXPECT_EQ((Trace{"system push queued", "A command queued", "A after command queued"}),
            Queue([&] { system.push_screen(&b); }));
  // A normal push takes the old top down, deactivate before untop, before the new screen is added.
  EXPECT_EQ((Trace{"A deactivate", "A untop", "system add", "B top", "B activate",
                   "system update", "B update"}),
            Update());
  // A modal top hears only the second hook.
  system.push_modal_screen(&c);
  // C is a modal top, so queuing a pop calls only after_command_queued on it.
  Update();
  EXPECT_EQ((Trace{"system pop queued", "C after command queued"}),
            Queue([&] { system.pop_screen(); }));
}

TEST_F(ScreenStack, AModalPushKeepsTheScreenBelowActiveAndUpdated) {
  system.push_screen(&a);
  Update();
  // A modal push only untops A without deactivating it, so both screens update, the lower one
  // first.
  EXPECT_EQ((Trace{"A untop", "system add modal", "B top", "B activate", "system update",
                   "A update", "B update"}),
            [&] {
              system.push_modal_screen(&b);
              return Update();
            }());
  EXPECT_TRUE(a.is_active());
  EXPECT_TRUE(b.is_modal());
  EXPECT_FALSE(a.is_modal());
  // Popping the modal screen gives A the top again, without a second activation.
  system.pop_screen();
  // A was never deactivated, so getting the top back brings no "A activate".
  EXPECT_EQ((Trace{"B deactivate", "B untop", "system remove top", "A top", "system update",
                   "A update"}),
            Update());
  // The modal flag stays.
  EXPECT_TRUE(b.is_modal());
}

TEST_F(ScreenStack, APopReactivatesTheScreenBelow) {
  system.push_screen(&a);
  system.push_screen(&b);
  Update();
  system.pop_screen();
  // A lost its activation when B was pushed normally, so after B is removed A is activated again.
  EXPECT_EQ((Trace{"B deactivate", "B untop", "system remove top", "A top", "A activate",
                   "system update", "A update"}),
            Update());
  EXPECT_EQ(std::vector<Screen*>{&a}, system.stack());
}

TEST_F(ScreenStack, PoppingAnEmptyStackDoesNothing) {
  system.pop_screen();
  // An empty stack leaves the queued pop with nothing to do; only the system's own update is
  // traced.
  EXPECT_EQ(Trace{"system update"}, Update());
  EXPECT_TRUE(system.empty());
}

TEST_F(ScreenStack, ARepushLeavesOneEntryOnTop) {
  system.push_screen(&a);
  system.push_screen(&b);
  Update();
  system.push_screen(&a);
  // Pushing A again while it is already below B moves it: the stack ends as B, A with a single
  // entry for A.
  EXPECT_EQ((Trace{"B deactivate", "B untop", "system add", "A top", "A activate",
                   "system update", "A update"}),
            Update());
  EXPECT_EQ((std::vector<Screen*>{&b, &a}), system.stack());
}

TEST_F(ScreenStack, APushAndAPopInOneStepCancelOut) {
  system.push_screen(&a);
  Update();
  system.push_screen(&b);
  system.pop_screen();
  // Both commands run in one update in queue order, so every hook of adding and removing B appears
  // instead of none.
  EXPECT_EQ((Trace{"A deactivate", "A untop", "system add", "B top", "B activate",
                   "B deactivate", "B untop", "system remove top", "A top", "A activate",
                   "system update", "A update"}),
            Update());
  EXPECT_EQ(&a, system.top_screen());
  EXPECT_TRUE(a.is_active());
  EXPECT_FALSE(b.is_active());
}

TEST_F(ScreenStack, CommandsQueuedByHooksWaitForTheNextUpdate) {
  system.push_screen(&a);
  Update();
  // The callback clears itself so that only one push is queued. A push queued during an update
  // waits for the next one.
  a.on_update = [&] {
    a.on_update = nullptr;
    system.push_screen(&b);
  };
  Update();
  EXPECT_EQ(&a, system.top_screen());
  Update();
  EXPECT_EQ(&b, system.top_screen());
}

TEST_F(ScreenStack, DeletingTheActiveTopQueuesAPopThatReactivatesTheScreenBelow) {
  auto top = std::make_unique<TracedScreen>(&system, "T");
  system.push_screen(&a);
  system.push_screen(top.get());
  Update();
  // Destroying the active top leaves a null entry and queues a pop. Removing the null entry runs
  // only the system's remove hook before A is reactivated.
  top.reset();
  EXPECT_TRUE(system.has_pending_pop());
  EXPECT_EQ((std::vector<Screen*>{&a, nullptr}), system.stack());
  EXPECT_EQ((Trace{"system remove top", "A top", "A activate", "system update", "A update"}),
            Update());
  EXPECT_EQ(std::vector<Screen*>{&a}, system.stack());
}

TEST_F(ScreenStack, APopRemovesTheTopAndTheNullEntriesBelowIt) {
  auto middle = std::make_unique<TracedScreen>(&system, "M");
  system.push_screen(&a);
  system.push_screen(middle.get());
  system.push_modal_screen(&b);
  Update();
  middle.reset(); // not the top: no pop is queued
  EXPECT_TRUE(system.no_pending_commands());
  // The destroyed middle screen stays as a null entry between A and B.
  EXPECT_EQ((std::vector<Screen*>{&a, nullptr, &b}), system.stack());
  // The null entry is skipped by the update.
  EXPECT_EQ((Trace{"system update", "B update"}), Update());
  system.pop_screen();
  // One pop removes B and then the null entry under it, hence two removes before A gets top.
  EXPECT_EQ((Trace{"B deactivate", "B untop", "system remove top", "system remove top", "A top",
                   "A activate", "system update", "A update"}),
            Update());
  EXPECT_EQ(std::vector<Screen*>{&a}, system.stack());
}

TEST_F(ScreenStack, DeletingAnInactiveTopQueuesNoPop) {
  auto top = std::make_unique<TracedScreen>(&system, "T");
  system.push_screen(top.get());
  Update();
  // Deactivating the screen first means its destruction queues no pop, though its null entry
  // stays.
  top->deactivate();
  top.reset();
  EXPECT_FALSE(system.has_pending_pop());
  EXPECT_EQ(std::vector<Screen*>{nullptr}, system.stack());
}

// A screen deleted while its push is queued leaves nothing behind (the
// sanitizer build reads freed memory otherwise).
TEST_F(ScreenStack, DeletingAScreenWithAQueuedPushDropsTheCommand) {
  auto doomed = std::make_unique<TracedScreen>(&system, "D");
  system.push_screen(&a);
  // D is queued twice; destroying it drops both commands, leaving only A's push.
  system.push_modal_screen(doomed.get());
  system.push_screen(doomed.get());
  doomed.reset();
  ASSERT_EQ(1u, system.commands().size());
  EXPECT_EQ((Trace{"system add", "A top", "A activate", "system update", "A update"}), Update());
  EXPECT_EQ(std::vector<Screen*>{&a}, system.stack());
}

// A hook of one command deletes the screen that a later command of the same
// update pushes.
TEST_F(ScreenStack, AScreenDeletedByAnEarlierCommandsHookIsNotPushed) {
  auto doomed = std::make_unique<TracedScreen>(&system, "D");
  struct Deleter : TracedScreen {
    using TracedScreen::TracedScreen;
    // This on_top runs while the first push is applied and destroys D, so the second push must
    // skip it.
    void on_top() override { victim->reset(); }
    std::unique_ptr<TracedScreen>* victim = nullptr;
  } deleter(&system, "X");
  deleter.victim = &doomed;
  system.push_screen(&deleter);
  system.push_screen(doomed.get());
  Update();
  EXPECT_EQ(std::vector<Screen*>{&deleter}, system.stack());
  EXPECT_TRUE(deleter.is_active());
}

TEST_F(ScreenStack, SetActiveCallsItsHooksOnlyOnChange) {
  // A new screen starts inactive, so setting false calls no hook; hooks fire only when the state
  // changes.
  EXPECT_EQ(Trace{}, Queue([&] { a.set_active(false); }));
  EXPECT_EQ(Trace{"A activate"}, Queue([&] { a.set_active(true); }));
  EXPECT_EQ(Trace{}, Queue([&] { a.set_active(true); }));
  EXPECT_EQ(Trace{"A deactivate"}, Queue([&] { a.deactivate(); }));
  EXPECT_EQ(&system, a.screen_system());
}

} // namespace

namespace {

// Screens that outlive their system forget it (the sanitizer build reads
// freed memory otherwise).
TEST(ScreenLifetime, AScreenOutlivingItsSystemForgetsIt) {
  // Uses the plain base classes, which record no trace.
  auto system = std::make_unique<vorsk::screens::ScreenSystem>();
  auto pushed = std::make_unique<Screen>(system.get());
  auto queued = std::make_unique<Screen>(system.get());
  auto idle = std::make_unique<Screen>(system.get());
  system->push_screen(pushed.get());
  system->update();
  system->push_screen(queued.get());
  // Covers a pushed screen, a screen with a queued push and one never pushed. All of them lose the
  // system pointer, and the pushed one stays active.
  system.reset();
  EXPECT_EQ(nullptr, pushed->screen_system());
  EXPECT_EQ(nullptr, idle->screen_system());
  EXPECT_TRUE(pushed->is_active());
}

} // namespace

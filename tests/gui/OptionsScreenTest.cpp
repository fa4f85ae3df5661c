// The options dialog on the real game: OK follows the difference from the
// opening values, volumes are heard at once, the switches wait for OK.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "MenuFixture.h"
#include "framework/graphics/Image.h"
#include "framework/widgets/WidgetManager.h"
#include "gui/OptionsScreen.h"
#include "gui/ScreenSystem.h"
#include "gui/SessionControllerBase.h"
#include "gui/Settings.h"
#include "platform/headless/audio.h"
#include "platform/headless/d3d_control.h"
#include "platform/headless/registry_control.h"
#include "platform/messages.h"
#include "support/TempDir.h"
#include "vorsk/app/ConfigStore.h"
#include "vorsk/app/gui/BasicButton.h"
#include "vorsk/app/gui/Slidebar.h"

namespace {

using namespace gui_test;
namespace gui = vorsk::zv::gui;
namespace headless = platform::headless;
using vorsk::app::ConfigStore;

// Volumes are stored as whole percentages, while the dialog's bars hold 0 to 1, so a stored 30
// shows as 0.3.
void store_settings(bool full_screen, bool acceleration, bool cursors, int sound, int music) {
  ConfigStore& store = ConfigStore::instance();
  store.set_bool("screen/@full_screen", full_screen);
  store.set_bool("screen/@acceleration_3d", acceleration);
  store.set_bool("screen/@custom_cursors", cursors);
  store.set_int("sound/@volume", sound);
  store.set_int("music/@volume", music);
}

// Sounds playing now: every play of a sound is a buffer of its own.
int playing_buffers() {
  // Counts only playing voices of kind "buffer". Other buffers may already be playing, so tests
  // compare the count before and after an action rather than checking an absolute number.
  int n = 0;
  for (const headless::AudioVoice& v : headless::audio_voices())
    if (v.kind == "buffer" && v.playing) ++n;
  return n;
}

// Each sample is widened to int before std::abs, so -32768 gives 32768 without overflow. An empty
// block gives 0, which the tests read as silence.
int peak(const std::vector<std::int16_t>& samples) {
  int p = 0;
  for (std::int16_t s : samples) p = std::max(p, std::abs(int(s)));
  return p;
}

class OptionsScreenTest : public MenuFixture {
protected:
  // One step runs after the push, so the dialog has been updated once before the test touches it.
  gui::OptionsScreen* open() {
    gui::OptionsScreen* s = controller->show_options_screen();
    system->push_modal_screen(s);
    step();
    return s;
  }
  Kit::WidgetManager& manager() { return *app->mWidgetManager; }
  // The bar's point at the given share of its width, on its middle line.
  static int bar_x(const vorsk::app::Slidebar& bar, double share) {
    // Truncates toward zero: a bar with mX 100 and mWidth 200 at share 0.25 gives 150. Share 1.0
    // gives mX + mWidth, one past the bar's last pixel.
    return bar.mX + static_cast<int>(bar.mWidth * share);
  }
  static int bar_y(const vorsk::app::Slidebar& bar) { return bar.mY + bar.mHeight / 2; }
  // The pointer is moved there before the press and release of button 1, so the widget under it
  // gets the whole click at a single point.
  void click_bar(vorsk::app::Slidebar& bar, double share) {
    manager().MouseMove(bar_x(bar, share), bar_y(bar));
    manager().MouseDown(bar_x(bar, share), bar_y(bar), 1);
    manager().MouseUp(bar_x(bar, share), bar_y(bar), 1);
  }
  // Takes the thumb and moves it through the shares; released unless hold.
  void drag_bar(vorsk::app::Slidebar& bar, const std::vector<double>& shares, bool hold = false) {
    // GetThumbX is added to mX, so it is taken relative to the bar. Two pixels in, the press lands
    // on the thumb itself and not on the bar beside it. Unless hold is set, shares must not be
    // empty, because the release uses shares.back().
    const int x = bar.mX + bar.GetThumbX() + 2;
    manager().MouseMove(x, bar_y(bar));
    manager().MouseDown(x, bar_y(bar), 1);
    for (double s : shares) manager().MouseMove(bar_x(bar, s), bar_y(bar));
    if (!hold) manager().MouseUp(bar_x(bar, shares.back()), bar_y(bar), 1);
  }
};

TEST_F(OptionsScreenTest, OkIsEnabledExactlyWhileAValueDiffersFromTheOpening) {
  // Volumes of 50 and switches all off make each undo below return exactly to the opening values.
  store_settings(false, false, false, 50, 50);
  step();
  gui::OptionsScreen* s = open();
  step();
  // OK is only decided when the screen steps, so every check of it below comes after a step().
  EXPECT_FALSE(s->ok_button().is_enabled()) << "at opening";
  struct Change {
    const char* name;
    void (*make)(gui::OptionsScreen&);
    void (*undo)(gui::OptionsScreen&);
  };
  // Each undo sets back the opening value, not just some other value, so a disabled OK proves the
  // comparison is made against the opening values.
  const Change changes[] = {
      {"full screen", [](gui::OptionsScreen& o) { o.on_full_screen_changed(true); },
       [](gui::OptionsScreen& o) { o.on_full_screen_changed(false); }},
      {"acceleration", [](gui::OptionsScreen& o) { o.on_acceleration_changed(true); },
       [](gui::OptionsScreen& o) { o.on_acceleration_changed(false); }},
      {"custom cursors", [](gui::OptionsScreen& o) { o.on_custom_cursors_changed(true); },
       [](gui::OptionsScreen& o) { o.on_custom_cursors_changed(false); }},
      {"music", [](gui::OptionsScreen& o) { o.on_music_changed(80); },
       [](gui::OptionsScreen& o) { o.on_music_changed(50); }},
      {"sound", [](gui::OptionsScreen& o) { o.on_sound_changed(10); },
       [](gui::OptionsScreen& o) { o.on_sound_changed(50); }},
  };
  for (const Change& c : changes) {
    c.make(*s);
    // The change has not been stepped yet, so OK must still show the old state.
    EXPECT_FALSE(s->ok_button().is_enabled()) << c.name << ": decided at the step";
    step();
    EXPECT_TRUE(s->ok_button().is_enabled()) << c.name;
    c.undo(*s);
    step();
    EXPECT_FALSE(s->ok_button().is_enabled()) << c.name << " undone";
  }
  // Through the check box itself.
  click(s->full_screen_box());
  // A second click unchecks the box again, which matches the opening value, so OK turns off.
  step();
  EXPECT_TRUE(s->ok_button().is_enabled());
  click(s->full_screen_box());
  step();
  EXPECT_FALSE(s->ok_button().is_enabled());
}

TEST_F(OptionsScreenTest, TheBoxesAndBarsShowTheStoredSettings) {
  store_settings(true, true, true, 30, 70);
  step();
  gui::OptionsScreen* s = open();
  EXPECT_TRUE(s->full_screen_box().is_checked());
  EXPECT_TRUE(s->acceleration_box().is_checked());
  // With the default device the acceleration box is enabled; compare OptionsWithout3D, where the
  // device fails the test.
  EXPECT_TRUE(s->acceleration_box().is_enabled());
  EXPECT_TRUE(s->custom_cursors_box().is_checked());
  EXPECT_DOUBLE_EQ(s->sound_bar().mVal, 0.3);
  EXPECT_DOUBLE_EQ(s->music_bar().mVal, 0.7);
  // A step is needed before OK is checked, since its state is computed there.
  step();
  EXPECT_FALSE(s->ok_button().is_enabled()) << "showing the settings is no change";
}

TEST_F(OptionsScreenTest, VolumesAreHeardWhileTheBarsMove) {
  store_settings(false, false, false, 100, 100);
  step();
  gui::OptionsScreen* s = open();
  step();
  // The first 2048 samples are pulled and dropped, so the peak is taken from a later block.
  headless::pull_audio(2048);
  const int loud = peak(headless::pull_audio(4096));
  ASSERT_GT(loud, 0) << "the menu music plays";
  // The button is kept down, so the volume is read during the drag. The 0.02 tolerance covers the
  // whole-pixel rounding in bar_x.
  drag_bar(s->music_bar(), {0.5, 0.2}, true);
  EXPECT_NEAR(app->GetMusicVolume(), 0.2, 0.02) << "while dragging";
  const int quiet = peak(headless::pull_audio(4096));
  EXPECT_LT(quiet, loud);
  // This drag ends with a release at share 0, so the music volume is 0.
  drag_bar(s->music_bar(), {0.0});
  EXPECT_EQ(peak(headless::pull_audio(4096)), 0) << "music at 0 is silent";

  // The measuring sound, playing, follows the sound bar at once.
  click_bar(s->sound_bar(), 0.98);
  const int full = peak(headless::pull_audio(1024));
  ASSERT_GT(full, 0) << "the measuring sound at 100 %";
  // The measuring sound from the click is still playing, and its level drops while the thumb is
  // held at 0.3.
  drag_bar(s->sound_bar(), {0.9, 0.3}, true);
  EXPECT_NEAR(app->GetSfxVolume(), 0.3, 0.02);
  const int lower = peak(headless::pull_audio(1024));
  EXPECT_GT(lower, 0);
  EXPECT_LT(lower, full);
  // Releasing leaves the widget manager with no button held down for the fixture's teardown.
  manager().MouseUp(bar_x(s->sound_bar(), 0.3), bar_y(s->sound_bar()), 1);
}

TEST_F(OptionsScreenTest, TheMeasuringSoundPlaysOncePerClickAndOnceAtTheEndOfADrag) {
  step();
  gui::OptionsScreen* s = open();
  // Buffers may already be playing when the dialog opens, so counts are taken relative to this
  // one.
  const int at_start = playing_buffers();
  click_bar(s->sound_bar(), 0.8);
  EXPECT_EQ(playing_buffers(), at_start + 1) << "a click";
  // The drag starts with a press on the thumb, yet the count stays the same until the release.
  drag_bar(s->sound_bar(), {0.7, 0.5, 0.3, 0.2}, true);
  EXPECT_EQ(playing_buffers(), at_start + 1) << "silent while dragging";
  manager().MouseUp(bar_x(s->sound_bar(), 0.2), bar_y(s->sound_bar()), 1);
  EXPECT_EQ(playing_buffers(), at_start + 2) << "the release";
  // The music bar has no measuring sound.
  drag_bar(s->music_bar(), {0.1, 0.6});
  click_bar(s->music_bar(), 0.9);
  EXPECT_EQ(playing_buffers(), at_start + 2);
}

TEST_F(OptionsScreenTest, OkSwitchesTheModeOnlyForFullScreenOr3DAndStoresTheFiveValues) {
  struct Case {
    const char* change;
    bool full_screen, acceleration, cursors;
    // The number of mode changes the application should record when OK is clicked: 0 or 1.
    int switches;
  };
  const Case cases[] = {
      {"custom cursors alone", false, false, true, 0},
      {"full screen", true, false, false, 1},
      {"3-D", false, true, false, 1},
      {"all three", true, true, true, 1},
  };
  step();
  for (const Case& c : cases) {
    // Every case starts from the same opening (all off, 50 and 50), and the switch record is
    // cleared.
    store_settings(false, false, false, 50, 50);
    app->switches.clear();
    gui::OptionsScreen* s = open();
    int answers = 0;
    // Counts the answers, so a second call or none at all fails the check below.
    s->set_close_callback([&](gui::OptionsScreen::ButtonId id) {
      ++answers;
      EXPECT_EQ(id, gui::OptionsScreen::ok) << c.change;
    });
    if (c.full_screen) click(s->full_screen_box());
    if (c.acceleration) click(s->acceleration_box());
    if (c.cursors) click(s->custom_cursors_box());
    // Both volumes change in every case, so even the cursors-only case checks that all five values
    // are stored.
    s->on_music_changed(65);
    s->on_sound_changed(35);
    // One step enables OK before it is clicked.
    step();
    click(s->ok_button());
    EXPECT_EQ(answers, 1) << c.change;
    ASSERT_EQ(int(app->switches.size()), c.switches) << c.change;
    if (c.switches == 1) {
      // The switch records windowed, the opposite of full screen.
      EXPECT_EQ(app->switches[0].windowed, !c.full_screen) << c.change;
      EXPECT_EQ(app->switches[0].is3d, c.acceleration) << c.change;
    }
    const ConfigStore& store = ConfigStore::instance();
    // Each default is the opposite of the expected value, so a missing key fails the check.
    EXPECT_EQ(store.get_bool("screen/@full_screen", !c.full_screen), c.full_screen) << c.change;
    EXPECT_EQ(store.get_bool("screen/@acceleration_3d", !c.acceleration), c.acceleration)
        << c.change;
    EXPECT_EQ(store.get_bool("screen/@custom_cursors", !c.cursors), c.cursors) << c.change;
    EXPECT_EQ(store.get_int("sound/@volume", 0), 35) << c.change;
    EXPECT_EQ(store.get_int("music/@volume", 0), 65) << c.change;
    // After OK the dialog is still on top; the test pops it itself before the next case.
    EXPECT_EQ(top_screen(), s) << "the receiver pops, not the dialog";
    system->pop_screen();
    step();
  }
}

TEST_F(OptionsScreenTest, CancelAndEscapeStoreNothingButTheVolumesHoldUntilTheNextDialog) {
  step();
  // The first pass closes with the Cancel button, the second with Escape; both must answer cancel.
  for (const bool escape : {false, true}) {
    store_settings(false, false, false, 50, 40);
    app->switches.clear();
    gui::OptionsScreen* s = open();
    int answers = 0;
    s->set_close_callback([&](gui::OptionsScreen::ButtonId id) {
      ++answers;
      EXPECT_EQ(id, gui::OptionsScreen::cancel);
    });
    click(s->full_screen_box());
    click(s->acceleration_box());
    click(s->custom_cursors_box());
    // These are applied at once, so they are heard before any button is clicked.
    s->on_music_changed(90);
    s->on_sound_changed(10);
    step();
    if (escape)
      key(platform::window::vk_escape);
    else
      click(s->cancel_button());
    EXPECT_EQ(answers, 1) << escape;
    EXPECT_TRUE(app->switches.empty()) << escape;
    const ConfigStore& store = ConfigStore::instance();
    EXPECT_FALSE(store.get_bool("screen/@full_screen", true)) << escape;
    EXPECT_FALSE(store.get_bool("screen/@acceleration_3d", true)) << escape;
    EXPECT_FALSE(store.get_bool("screen/@custom_cursors", true)) << escape;
    EXPECT_EQ(store.get_int("sound/@volume", 0), 50) << escape;
    EXPECT_EQ(store.get_int("music/@volume", 0), 40) << escape;
    // Heard for the rest of the run...
    EXPECT_NEAR(app->GetMusicVolume(), 0.9, 1e-9) << escape;
    EXPECT_NEAR(app->GetSfxVolume(), 0.1, 1e-9) << escape;
    system->pop_screen();
    step();
    // ...until the next dialog applies the stored ones again.
    gui::OptionsScreen* again = open();
    // Opening the dialog sets the stored 40 % and 50 % again, as 0.4 and 0.5.
    EXPECT_NEAR(app->GetMusicVolume(), 0.4, 1e-9) << escape;
    EXPECT_NEAR(app->GetSfxVolume(), 0.5, 1e-9) << escape;
    EXPECT_FALSE(again->full_screen_box().is_checked()) << escape;
    system->pop_screen();
    step();
  }
}

// The software device of this profile fails the capability test; a registry
// of its own, so that no result cached by an earlier test stands in for it.
struct FailingProfile {
  // FailingProfile is listed first among OptionsWithout3D's bases, so this runs before
  // OptionsScreenTest builds the application, which therefore meets the failing device.
  FailingProfile() {
    headless::D3DProfile profile;
    EXPECT_TRUE(headless::find_d3d_profile("texture-alpha-ignored", &profile));
    headless::apply_d3d_profile(profile);
    // The registry file lies in this object's own temporary folder.
    headless::use_registry_file(registry.file("registry.dat"));
  }
  // Bases are destroyed in reverse order, so this runs after the OptionsScreenTest part has been
  // torn down.
  ~FailingProfile() {
    headless::use_registry_file("");
    headless::reset_d3d_profile();
  }
  testsupport::TempDir registry;
};

class OptionsWithout3D : public FailingProfile, public OptionsScreenTest {};

TEST_F(OptionsWithout3D, TheAccelerationBoxIsUncheckedAndDisabled) {
  // Acceleration is stored as on, but the box shows off because the device fails.
  store_settings(false, true, false, 50, 50);
  step();
  gui::OptionsScreen* s = open();
  EXPECT_FALSE(s->acceleration_box().is_checked());
  EXPECT_FALSE(s->acceleration_box().is_enabled());
  click(s->acceleration_box());
  EXPECT_FALSE(s->acceleration_box().is_checked()) << "a click does nothing";
  // OK stores the box as it stands.
  click(s->custom_cursors_box());
  step();
  ASSERT_TRUE(s->ok_button().is_enabled());
  click(s->ok_button());
  // The default is true, so a false result proves false was actually stored.
  EXPECT_FALSE(ConfigStore::instance().get_bool("screen/@acceleration_3d", true));
}

} // namespace

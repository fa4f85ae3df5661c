/*
 * Tests the settings object, which reads full screen, 3-D acceleration, custom cursors and the two
 * volumes from the configuration store when constructed. Volume changes are heard at once, whereas
 * apply writes every value back and asks the application to switch screen mode only when full
 * screen or 3-D changed. ModeApp records the switch requests instead of carrying them out.
 */
#include <gtest/gtest.h>

#include <vector>

#include "gui/Settings.h"
#include "vorsk/app/ConfigStore.h"
#include "vorsk/app/TestApp.h"

namespace {

using vorsk::app::ConfigStore;
using vorsk::zv::gui::Settings;

// Records the screen-mode switches the settings ask for.
class ModeApp : public testsupport::TestApp {
public:
  ModeApp() : TestApp("ZvSettings") {}
  // Only the first two arguments are checked by the tests; force is recorded but never compared.
  void SwitchScreenMode(bool windowed, bool is3d, bool force) override {
    switches.push_back({windowed, is3d, force});
  }
  struct Switch {
    bool windowed, is3d, force;
  };
  std::vector<Switch> switches;
};

// The store is written before each Settings is constructed, since the constructor is where the
// values are read.
void store_settings(bool full_screen, bool acceleration, bool cursors, int sound, int music) {
  ConfigStore& store = ConfigStore::instance();
  store.set_bool("screen/@full_screen", full_screen);
  store.set_bool("screen/@acceleration_3d", acceleration);
  store.set_bool("screen/@custom_cursors", cursors);
  store.set_int("sound/@volume", sound);
  store.set_int("music/@volume", music);
}

TEST(Settings, LoadsTheStoredValues) {
  store_settings(true, false, true, 30, 70);
  Settings* handle = nullptr;
  Settings settings(&handle, nullptr);
  EXPECT_TRUE(settings.full_screen());
  EXPECT_FALSE(settings.acceleration());
  EXPECT_TRUE(settings.custom_cursors());
  EXPECT_EQ(settings.sound_volume(), 30);
  EXPECT_EQ(settings.music_volume(), 70);
}

TEST(Settings, TheStoredVolumesAreHeardOnceLoaded) {
  ModeApp app;
  store_settings(false, false, false, 30, 70);
  Settings* handle = nullptr;
  Settings settings(&handle, nullptr);
  // Stored volumes run from 0 to 100 and the application's run from 0 to 1: 30 gives 0.3 and 70
  // gives 0.7.
  EXPECT_NEAR(app.GetSfxVolume(), 0.3, 1e-6);
  EXPECT_NEAR(app.GetMusicVolume(), 0.7, 1e-6);
}

TEST(Settings, ApplySwitchesTheModeOnlyForFullScreenOr3D) {
  struct Case {
    const char* change;
    bool full_screen, acceleration, cursors;
    int switches;
  };
  const Case cases[] = {
      {"nothing", false, false, false, 0},
      {"custom cursors alone", false, false, true, 0},
      {"full screen", true, false, false, 1},
      {"3-D", false, true, false, 1},
      {"full screen and 3-D", true, true, true, 1},
  };
  for (const Case& c : cases) {
    ModeApp app;
    // All three flags start false, so a case that sets full screen or 3-D to true is a change of
    // mode.
    store_settings(false, false, false, 50, 50);
    Settings* handle = nullptr;
    Settings settings(&handle, nullptr);
    settings.set_full_screen(c.full_screen);
    settings.set_acceleration(c.acceleration);
    settings.set_custom_cursors(c.cursors);
    settings.set_sound_volume(20);
    settings.set_music_volume(80);
    // Volume setters take effect immediately, before apply is called.
    EXPECT_NEAR(app.GetSfxVolume(), 0.2, 1e-6) << c.change << ": heard before apply";
    EXPECT_NEAR(app.GetMusicVolume(), 0.8, 1e-6) << c.change;
    settings.apply();
    ASSERT_EQ(int(app.switches.size()), c.switches) << c.change;
    if (c.switches == 1) {
      // The switch takes windowed, the inverse of full screen: full screen true asks for windowed
      // false.
      EXPECT_EQ(app.switches[0].windowed, !c.full_screen) << c.change;
      EXPECT_EQ(app.switches[0].is3d, c.acceleration) << c.change;
    }
    const ConfigStore& store = ConfigStore::instance();
    // Each default is the opposite of the expected value, so a key apply failed to write makes the
    // check fail.
    EXPECT_EQ(store.get_bool("screen/@full_screen", !c.full_screen), c.full_screen) << c.change;
    EXPECT_EQ(store.get_bool("screen/@acceleration_3d", !c.acceleration), c.acceleration) << c.change;
    EXPECT_EQ(store.get_bool("screen/@custom_cursors", !c.cursors), c.cursors) << c.change;
    EXPECT_EQ(store.get_int("sound/@volume", 0), 20) << c.change;
    EXPECT_EQ(store.get_int("music/@volume", 0), 80) << c.change;
  }
}

} // namespace

// Basic screens drawn by the widget manager: a modal dialog over a screen
// with its darkened backdrop and centring, and the logo fader's steps and
// skip.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "GuiWorld.h"
#include "Probe.h"
#include "framework/app/LookupRecorder.h"
#include "framework/graphics/MemoryImage.h"
#include "vorsk/app/gui/BasicStatic.h"
#include "vorsk/app/gui/LogoFaderScreen.h"

namespace {

using guitest::GuiWorld;
using guitest::KeyScreen;
using guitest::near;
using vorsk::app::BasicScreen;
using vorsk::app::LogoFaderScreen;

// Dialog and small have positions away from the centre, so centring a modal screen shows in its
// position.
const char* kSkin = R"(<menu>
  <lower position="0 0" dimensions="320 240"/>
  <dialog position="5 5" dimensions="100 60"/>
  <small position="7 9" dimensions="20 20"/>
</menu>)";

class Screens : public ::testing::Test {
protected:
  // Backgrounds are registered under section + "/background": lower is solid red over the whole
  // screen, and the dialog's 10x10 blue must be stretched to fill its 100x60.
  Screens() : world(kSkin) {
    world.add_image("menu/lower/background", 320, 240, 0xFFFF0000u);
    world.add_image("menu/dialog/background", 10, 10, 0xFF0000FFu); // stretched
  }
  // Destroys the screens first to last, before the world and its screen system go.
  ~Screens() override {
    for (auto& s : screens) s.reset();
  }
  // The vector owns the screen; the system gets only the raw pointer.
  KeyScreen* make(const char* section) {
    screens.push_back(std::make_unique<KeyScreen>(world.system.get(), section));
    return screens.back().get();
  }
  // Both push calls only queue the screen; step runs the queue, so the screen is stacked when push
  // returns.
  void push(BasicScreen* s, bool modal) {
    if (modal)
      world.system->push_modal_screen(s);
    else
      world.system->push_screen(s);
    world.step();
  }
  // The alpha of the backdrop a screen made.
  static uint32_t backdrop_alpha(BasicScreen* s) {
    // Assumes the backdrop is a StaticImage over a MemoryImage; the alpha is the top byte of its
    // first pixel.
    auto* image = static_cast<vorsk::app::StaticImage*>(s->backdrop())->image();
    return static_cast<Kit::MemoryImage*>(image)->GetBits()[0] >> 24;
  }

  GuiWorld world;
  std::vector<std::unique_ptr<KeyScreen>> screens;
};

TEST_F(Screens, AModalDialogIsCentredOverItsBackdropWhileActive) {
  push(make("menu/lower"), false);
  KeyScreen* dialog = make("menu/dialog");
  world.draw();
  EXPECT_TRUE(near(0xFF0000u, world.rgb(10, 10))); // built, not pushed: no backdrop
  push(dialog, true);
  // Centred: (320 - 100) / 2 = 110 and (240 - 60) / 2 = 90, not the skin's 5 5.
  EXPECT_EQ((vorsk::app::Point{110, 90}), dialog->control()->position());
  world.draw();
  // Red 255 under black of alpha 128: 255 x (1 - 128/255) = 127, 0x7F.
  EXPECT_TRUE(near(0x7F0000u, world.rgb(10, 10)));  // darkened by black of alpha 128
  EXPECT_TRUE(near(0x0000FFu, world.rgb(150, 110))); // the dialog, its background stretched
  // One pixel left of the dialog: still backdrop.
  EXPECT_TRUE(near(0x7F0000u, world.rgb(109, 90)));
  world.system->pop_screen();
  world.step();
  world.draw();
  EXPECT_TRUE(near(0xFF0000u, world.rgb(10, 10)));
  EXPECT_TRUE(near(0xFF0000u, world.rgb(150, 110)));
}

TEST_F(Screens, EachModalScreenAlreadyStackedMakesTheNextBackdropLighter) {
  push(make("menu/lower"), false);
  KeyScreen* first = make("menu/dialog");
  // The alpha is fixed when the screen is made, from the modal screens already stacked: 128 with
  // none, 64 with one, 42 with two (128 / 3 rounded down).
  EXPECT_EQ(128u, backdrop_alpha(first));
  push(first, true);
  KeyScreen* second = make("menu/small");
  EXPECT_EQ(64u, backdrop_alpha(second));
  push(second, true);
  KeyScreen* third = make("menu/small");
  EXPECT_EQ(42u, backdrop_alpha(third));
  world.draw();
  // Red under both backdrops: 255 x (1 - 128/255) x (1 - 64/255).
  EXPECT_TRUE(near(0x5F0000u, world.rgb(1, 1))) << std::hex << world.rgb(1, 1);
}

TEST_F(Screens, AScreenThatIsNotModalKeepsItsSkinPosition) {
  push(make("menu/lower"), false);
  KeyScreen* plain = make("menu/small");
  push(plain, false);
  // Not modal: the skin's 7 9 stands and the backdrop stays hidden.
  EXPECT_EQ((vorsk::app::Point{7, 9}), plain->control()->position());
  EXPECT_FALSE(plain->backdrop()->is_visible());
}

TEST_F(Screens, ItsSizeIsThatOfItsRootControl) {
  KeyScreen* s = make("menu/lower");
  EXPECT_EQ((vorsk::app::Size{320, 240}), s->size());
}

TEST_F(Screens, AScreenOutlivingItsSystemLetsGoOfItsWidgetsAlone) {
  KeyScreen* lower = make("menu/lower");
  push(lower, false);
  // The screen outlives its system; it must drop its pointer to it.
  world.system.reset();
  EXPECT_EQ(nullptr, lower->app_screen_system());
  screens.clear(); // nothing reaches the destroyed system
  // The widget manager is left with no widgets and no modal state.
  EXPECT_TRUE(world.manager().mWidgets.empty());
  EXPECT_TRUE(world.manager().mPreModalInfoList.empty());
  EXPECT_EQ(nullptr, world.manager().mBaseModalWidget);
}

class LogoFader : public Screens {
protected:
  // Each logo is a full-screen solid green image under id logoN.
  LogoFaderScreen* make_fader(int logos) {
    fader = std::make_unique<LogoFaderScreen>(world.system.get());
    for (int i = 0; i < logos; ++i)
      fader->add_logo(world.add_image("logo" + std::to_string(i), 320, 240, 0xFF00FF00u));
    fader->set_on_finished([this] { ++finished; });
    // Sets how far each update moves the fade; at 0.5 the test below sees the green change by
    // quarters.
    fader->set_time_per_update(0.5f);
    push(fader.get(), false);
    return fader.get();
  }
  ~LogoFader() override { fader.reset(); }
  std::unique_ptr<LogoFaderScreen> fader;
  int finished = 0;
};

// With no section the background key would be "/background".
TEST_F(LogoFader, WithoutASkinSectionNothingIsLookedUpForItsBackground) {
  Kit::LookupRecorder::Clear();
  Kit::LookupRecorder::SetEnabled(true);
  make_fader(1);
  const auto entries = Kit::LookupRecorder::Entries();
  Kit::LookupRecorder::SetEnabled(false);
  Kit::LookupRecorder::Clear();
  for (const auto& e : entries) EXPECT_NE(e.key, "/background");
}

TEST_F(LogoFader, FadesEachLogoInHoldsItAndFadesItOut) {
  make_fader(2);
  world.draw(); // the step that pushed it updated it once: a quarter in
  EXPECT_TRUE(near(64u << 8, world.rgb(50, 50))) << std::hex << world.rgb(50, 50);
  // Logo one: 64 at push, then 128, 191, 255, four more 255s held, then 191, 128, 64, 0, which is
  // 12 updates; the last 64 is logo two starting. Logo two needs 11 more updates to reach 0 and
  // finish.
  const uint32_t greens[] = {128, 191, 255, 255, 255, 255, 255, 191, 128, 64, 0, 64};
  int index = 0;
  for (uint32_t green : greens) {
    SCOPED_TRACE(index++);
    world.step();
    world.draw();
    EXPECT_TRUE(near(green << 8, world.rgb(50, 50))) << std::hex << world.rgb(50, 50);
  }
  EXPECT_EQ(0, finished);
  for (int i = 0; i < 11; ++i) {
    world.step();
    world.draw();
  }
  EXPECT_EQ(1, finished);
  EXPECT_EQ(0u, world.rgb(50, 50));
  // Finished is called once; a click after the end does not call it again.
  world.press(); // after the end, a click does nothing more
  EXPECT_EQ(1, finished);
}

TEST_F(LogoFader, AClickOrAKeySkipsOnce) {
  make_fader(2);
  world.step();
  world.draw();
  // A key press counts as a skip even when flagged as a repeat.
  world.key_down(32, true);
  EXPECT_EQ(1, finished);
  // The second input is not a second skip.
  world.press();
  world.step();
  world.draw();
  EXPECT_EQ(1, finished);
  EXPECT_EQ(0u, world.rgb(50, 50)); // black from now on
}

// Without logos updates never finish; only a click does.
TEST_F(LogoFader, WithoutLogosItStaysBlackUntilAClick) {
  make_fader(0);
  for (int i = 0; i < 5; ++i) world.step();
  world.draw();
  EXPECT_EQ(0u, world.rgb(10, 10));
  EXPECT_EQ(0, finished);
  world.press();
  EXPECT_EQ(1, finished);
}

} // namespace

/*
 * Drives GameDesktop's draw loop with trace renderers that record each shadow and body pass and
 * each update. The tests check layer order, the removal of finished renderers, paused frames and
 * the queue of bonus-name labels. A second fixture draws a level-tree frame into an 800 x 600
 * memory image. It probes pixels of the background, a rock, the frame sprite and the display's
 * life icon, with 3-D on and off.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DesktopFixture.h"
#include "LevelTreeFixture.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "gui/ImageRenderer.h"
#include "gui/Interface.h"
#include "gui/TextRenderer.h"
#include "logic/Platform.h"

namespace {

using namespace gui_test;
using Trace = std::vector<std::string>;

// Writes its name into the trace for each pass; finishes when told.
class TraceRenderer : public gui::BasicRenderer {
public:
  TraceRenderer(gui::GameDesktop* d, int layer, std::string name, Trace& trace,
                bool while_paused = false)
      : BasicRenderer(d, layer), name_(std::move(name)), trace_(trace), paused_(while_paused) {}
  // With the default finish_at_update_ of 1 << 30 the update count never gets there in these
  // tests, so only the flag ends a renderer unless a test lowers the limit.
  bool is_finished() const override { return finished_ || finish_at_update_ <= updates_; }
  void draw(Kit::Graphics*) override { trace_.push_back("body " + name_); }
  void draw_shadow(Kit::Graphics*) override { trace_.push_back("shadow " + name_); }
  void update(float dt) override {
    ++updates_;
    // Each dt is kept so a test can see what a paused frame hands down.
    dts.push_back(dt);
  }
  bool draw_while_paused() const override { return paused_; }

  bool finished_ = false;
  int finish_at_update_ = 1 << 30;
  int updates_ = 0;
  std::vector<float> dts;

private:
  std::string name_;
  Trace& trace_;
  bool paused_;
};

class DesktopDrawTest : public DesktopFixture {
protected:
  DesktopDrawTest() {
    set_config("debug/@draw_ways", false);
    set_config("debug/@draw_stats", false);
    set_config("debug/@draw_medals_stats", false);
  }
  // The renderer shares this test's trace and is registered through add_renderer. The returned
  // pointer lets a test set its flags or read its counts.
  boost::shared_ptr<TraceRenderer> add(int layer, const std::string& name, bool paused = false) {
    boost::shared_ptr<TraceRenderer> r(new TraceRenderer(desktop.get(), layer, name, trace, paused));
    desktop->add_renderer(r);
    return r;
  }
  // A null graphics is passed; the trace renderers ignore the graphics they are given.
  void draw() { desktop->draw(nullptr); }
  Trace trace;
};

TEST_F(DesktopDrawTest, LayersDrawUpwardsWithEveryShadowUnderItsLayersBodies) {
  start_game();
  // Clearing drops whatever the started game registered, so the trace holds only the renderers
  // added here.
  renderers().clear();
  add(2000, "a");
  add(0, "b");
  add(2000, "c");
  auto hidden = add(-1, "d");
  draw();
  // Layer -1 is left out, so three drawn renderers give two entries each.
  ASSERT_EQ(trace.size(), 6u);
  EXPECT_EQ(trace[0], "shadow b");
  EXPECT_EQ(trace[1], "body b");
  // Within a layer the order is not promised; the passes are.
  const Trace top_shadows(trace.begin() + 2, trace.begin() + 4);
  const Trace top_bodies(trace.begin() + 4, trace.end());
  // a and c may come in either order within a pass, but both shadows at layer 2000 must come
  // before both bodies.
  for (const auto& [kind, pass] : {std::make_pair(std::string("shadow "), top_shadows),
                                   std::make_pair(std::string("body "), top_bodies)}) {
    EXPECT_TRUE((pass == Trace{kind + "a", kind + "c"}) || (pass == Trace{kind + "c", kind + "a"}))
        << pass[0] << ", " << pass[1];
  }
  // The same draw call updates every renderer once, even one that is never drawn.
  EXPECT_EQ(hidden->updates_, 1) << "layer -1 is updated, never drawn";
}

TEST_F(DesktopDrawTest, FinishedRenderersLeaveWithoutBeingDrawn) {
  start_game();
  renderers().clear();
  auto before = add(1, "before");
  before->finished_ = true;
  auto during = add(1, "during");
  // A limit of 1 makes this renderer finish after the update done inside this same draw. It is
  // updated once, yet never drawn.
  during->finish_at_update_ = 1;
  add(1, "stays");
  draw();
  EXPECT_EQ(trace, (Trace{"shadow stays", "body stays"}));
  EXPECT_EQ(before->updates_, 0);
  EXPECT_EQ(during->updates_, 1);
  // Both finished renderers leave the list, leaving only "stays".
  EXPECT_EQ(renderers().size(), 1u);
}

TEST_F(DesktopDrawTest, APausedFrameShowsOnlyWhatDrawsWhilePausedAndStandsStill) {
  start_game();
  renderers().clear();
  auto still = add(3, "image", true);
  auto moving = add(3, "ball");
  // The 0.25 s game step is what the first draw hands to the renderers, as dts[0] shows. After
  // pause_game the next draw hands 0 to the moving and the still renderer alike.
  impl().game.update(0.25f);
  draw();
  desktop->pause_game();
  trace.clear();
  draw();
  EXPECT_EQ(trace, (Trace{"shadow image", "body image"}));
  EXPECT_EQ(renderers().size(), 2u) << "the hidden one stays";
  EXPECT_FLOAT_EQ(moving->dts[0], 0.25f);
  EXPECT_FLOAT_EQ(moving->dts[1], 0.0f);
  EXPECT_FLOAT_EQ(still->dts[1], 0.0f);
}

TEST_F(DesktopDrawTest, BonusNamesShowOneAfterAnother) {
  start_game();
  renderers().clear();
  impl().bonus_names = {"Slow", "Stop"};
  // The first call starts a label renderer and keeps a weak pointer to it in current_bonus_name.
  impl().update_bonus_names();
  ASSERT_EQ(renderers().size(), 1u);
  auto first = impl().current_bonus_name.lock();
  ASSERT_TRUE(first);
  // Not before the first has been shown for two seconds.
  impl().update_bonus_names();
  EXPECT_EQ(renderers().size(), 1u);
  first->update(1.9f);
  impl().update_bonus_names();
  EXPECT_EQ(renderers().size(), 1u);
  // 1.9 + 0.1 brings the first label to two seconds of updates. The next call then starts the
  // second label as a new renderer and empties the queue.
  first->update(0.1f);
  impl().update_bonus_names();
  EXPECT_EQ(renderers().size(), 2u);
  EXPECT_TRUE(impl().bonus_names.empty());
  EXPECT_NE(impl().current_bonus_name.lock(), first);
}

TEST_F(DesktopDrawTest, ALabelGoneFromTheListLetsTheNextStart) {
  start_game();
  renderers().clear();
  impl().bonus_names = {"Slow", "Stop"};
  impl().update_bonus_names();
  // Clearing the list drops the current label's renderer, so the next call starts the next name
  // without waiting two seconds.
  renderers().clear();
  impl().update_bonus_names();
  EXPECT_EQ(renderers().size(), 1u);
}

// A frame of the level tree drawn into an 800 x 600 picture.
class DesktopFrameTest : public LevelTreeFixture {
protected:
  DesktopFrameTest() {
    set_config("debug/@draw_ways", false);
    set_config("debug/@draw_stats", false);
    set_config("debug/@draw_medals_stats", false);
  }
  // Blending may round a channel by one.
  ::testing::AssertionResult near(int x, int y, std::uint32_t want) const {
    // frame_bits is row-major and 800 pixels wide. Shifts 0, 8 and 16 compare the three low bytes
    // and leave the top byte out, so 0xFF804021 passes for 0xFF804020.
    const std::uint32_t got = frame_bits[y * 800 + x];
    for (int shift : {0, 8, 16}) {
      const int a = static_cast<int>((got >> shift) & 0xFF);
      const int b = static_cast<int>((want >> shift) & 0xFF);
      if (a - b > 1 || b - a > 1)
        return ::testing::AssertionFailure() << std::hex << "at (" << std::dec << x << ", " << y
                                             << ") 0x" << std::hex << got << ", not 0x" << want;
    }
    return ::testing::AssertionSuccess();
  }
  void draw_frame() {
    // The image is made fresh for each frame, and the desktop draws before the display so the
    // display lies on top. frame_bits points into this image until the next draw_frame replaces
    // it.
    frame.reset(new Kit::MemoryImage(&app));
    frame->Create(800, 600);
    Kit::Graphics g(frame.get());
    desktop->draw(&g);
    hud().draw(&g);
    frame_bits = frame->GetBits();
  }
  std::unique_ptr<Kit::MemoryImage> frame;
  const std::uint32_t* frame_bits = nullptr;
};

TEST_F(DesktopFrameTest, BackgroundSpritesAndTheDisplayLieInTheirPlaces) {
  // Each placement is checked once with 3-D drawing and once without. The game is stopped after
  // each pass so the next start_game begins fresh.
  for (bool three_d : {false, true}) {
    set_3d(three_d);
    desktop->start_game();
    draw_frame();
    // The background at (14, 10).
    EXPECT_TRUE(near(14 + 30, 10 + 25, background_pixel(30, 25))) << three_d;
    EXPECT_TRUE(near(14 + 35, 10 + 5, background_pixel(35, 5))) << three_d;
    // The rock at (34, 40): its white half shows the background, its right
    // half keeps its own colour.
    EXPECT_TRUE(near(34 + 2, 40 + 2, background_pixel(22, 32))) << three_d;
    EXPECT_TRUE(near(34 + 7, 40 + 2, 0xFF804020u)) << three_d;
    // The frame sprite at (0, 0) stays white over the background's corner.
    EXPECT_TRUE(near(14 + 1, 10 + 1, 0xFFFFFFFFu)) << three_d;
    // The display's life icon at (20, 5) lies over the background.
    EXPECT_TRUE(near(20 + 8, 5 + 8, solid_colour)) << three_d;
    desktop->stop_game();
  }
}

} // namespace

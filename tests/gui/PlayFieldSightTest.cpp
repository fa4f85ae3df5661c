// What the player must always be able to see on the generated data set's play
// field: the shooter's balls over the medals earned in the game, the heads-up
// figures and the floating texts over whatever lies under them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "Core/GameStage.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/MemoryImage.h"
#include "gui/GameDesktop.h"
#include "gui/GameDesktop_Impl_.h"
#include "gui/Interface.h"
#include "gui/MedalRenderer.h"
#include "gui/TextRenderer.h"
#include "logic/Ball.h"
#include "logic/Game.h"
#include "logic/Medals.h"
#include "logic/Platform.h"
#include "support/BuiltProgram.h"
#include "support/DesktopGame.h"
#include "support/TempDir.h"
#include "vorsk/app/ConfigStore.h"
#include "vorsk/app/gui/Skin.h"

namespace {

namespace core = vorsk::zv::core;
namespace gui = vorsk::zv::gui;
namespace logic = vorsk::zv::logic;
using testsupport::DesktopGame;
using vorsk::app::Skin;

constexpr int width = 800;
constexpr int height = 600;

int channel(std::uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); }

// The largest difference of one colour channel: 0 for the same colour.
int contrast(std::uint32_t p, const Kit::Color& c) {
  return std::max({std::abs(channel(p, 16) - c.mRed), std::abs(channel(p, 8) - c.mGreen),
                   std::abs(channel(p, 0) - c.mBlue)});
}

struct Box {
  int left, top, right, bottom; // right and bottom excluded
};

class PlayFieldSight : public ::testing::Test {
protected:
  PlayFieldSight() {
    testsupport::prepare_run_folder(run.path(), testsupport::built_program("../game"), false);
    play = std::make_unique<DesktopGame>(run.path(), DesktopGame::Options{});
  }

  gui::GameDesktop::Impl_& desk() { return *play->desktop().impl(); }

  // The frame filled with one colour, for drawing a single thing onto it.
  Kit::MemoryImage& plain_frame(const Kit::Color& c) {
    Kit::MemoryImage& frame = play->draw_frame();
    const std::uint32_t p = 0xFF000000u | std::uint32_t(c.mRed) << 16 | std::uint32_t(c.mGreen) << 8 |
                            std::uint32_t(c.mBlue);
    std::fill(frame.GetBits(), frame.GetBits() + width * height, p);
    return frame;
  }

  // Pixels inside the box that stand out from the background by at least
  // a third of the channel range.
  static int standing_out(Kit::MemoryImage& frame, Box b, const Kit::Color& background) {
    int n = 0;
    for (int y = std::max(b.top, 0); y < std::min(b.bottom, height); ++y)
      for (int x = std::max(b.left, 0); x < std::min(b.right, width); ++x)
        if (contrast(frame.GetBits()[y * width + x], background) >= 85) ++n;
    return n;
  }

  testsupport::TempDir run;
  std::unique_ptr<DesktopGame> play;
};

// The medal row shares the foot of the field with the shooter's rail: with
// every kind of medal earned, the loaded ball and the next one look the same
// as without any medal, wherever the shooter stands.
TEST_F(PlayFieldSight, TheShootersBallsShowOverAFullMedalRowAnywhereOnTheRail) {
  play->start(core::GameStage(0, 0), 5);
  play->run(90);
  logic::Game& game = play->game();
  const boost::shared_ptr<logic::Platform> platform = game.platform();
  ASSERT_TRUE(platform);
  ASSERT_TRUE(platform->loaded()) << "the shooter has loaded";
  ASSERT_NE(platform->current_ball(), nullptr) << "the next ball shows in the cradles";

  for (int kind = 0; kind < logic::medal_kind_count; ++kind) {
    desk().fly_medal(kind, 0);
    desk().on_medal_arrived(kind, 0);
  }
  // Only the medals at rest: the flights end elsewhere on the screen.
  std::vector<boost::shared_ptr<gui::BasicRenderer>> medals;
  for (auto it = desk().renderers.begin(); it != desk().renderers.end();) {
    gui::BasicRenderer* r = it->get();
    if (dynamic_cast<gui::MedalStaticRenderer*>(r)) medals.push_back(*it);
    if (dynamic_cast<gui::MedalStaticRenderer*>(r) || dynamic_cast<gui::MedalDynamicRenderer*>(r))
      it = desk().renderers.erase(it);
    else
      ++it;
  }
  ASSERT_EQ(medals.size(), std::size_t(logic::medal_kind_count));

  // Where the cradles hold the next ball: two slots from the shooter's
  // picture's top-left, each the size of the cradle's ball picture.
  Skin* skin = Skin::instance();
  Kit::Image* shooter = skin->image("platform");
  Kit::Image* cradle_ball = skin->image("platform_ball_red");
  const vorsk::app::ConfigStore& config = vorsk::app::ConfigStore::instance();
  const float slots[2][2] = {
      {config.get_float("render/@platform_ball0_x", 35), config.get_float("render/@platform_ball0_y", 13)},
      {config.get_float("render/@platform_ball1_x", 100), config.get_float("render/@platform_ball1_y", 13)}};
  const auto around = [](int x, int y) { return Box{x - 5, y - 5, x + 6, y + 6}; };

  std::vector<int> covered_at;
  const int left = static_cast<int>(platform->rail_left());
  const int right = static_cast<int>(platform->rail_right());
  for (int x = left; x <= right + 19; x += 20) {
    platform->move_to(static_cast<float>(std::min(x, right)));
    const auto at = platform->position();
    const int top_left_x = static_cast<int>(at.x) - shooter->GetCelWidth() / 2;
    const int top_left_y = static_cast<int>(at.y) - shooter->GetCelHeight() / 2;
    std::vector<Box> balls;
    const auto loaded = platform->loaded()->position();
    balls.push_back(around(static_cast<int>(loaded.x), static_cast<int>(loaded.y)));
    for (const auto& slot : slots)
      balls.push_back(around(top_left_x + static_cast<int>(slot[0]) + cradle_ball->GetCelWidth() / 2,
                             top_left_y + static_cast<int>(slot[1]) + cradle_ball->GetCelHeight() / 2));

    Kit::MemoryImage& bare = play->draw_frame();
    const std::vector<std::uint32_t> without(bare.GetBits(), bare.GetBits() + width * height);
    desk().renderers.insert(desk().renderers.end(), medals.begin(), medals.end());
    Kit::MemoryImage& with = play->draw_frame();
    bool differs = false;
    for (const Box& b : balls)
      for (int y = b.top; y < b.bottom; ++y)
        for (int px = b.left; px < b.right; ++px)
          if (((with.GetBits()[y * width + px] ^ without[y * width + px]) & 0xFFFFFF) != 0) differs = true;
    if (differs) covered_at.push_back(x);
    for (const auto& m : medals) desk().renderers.remove(m);
  }
  EXPECT_TRUE(covered_at.empty()) << "a medal covers the shooter's balls at " << covered_at.size()
                                  << " places on the rail, the first at x " << covered_at.front();
}

// Balls of every colour roll under the display: each figure reads even on a
// background of its own colour.
TEST_F(PlayFieldSight, TheDisplaysFiguresReadOnABackgroundOfTheirOwnColour) {
  using Part = gui::Interface::Part;
  play->start(core::GameStage(0, 0), 5);
  gui::Interface& hud = play->desktop().interface();
  hud.set_lives(3);
  hud.set_coins(12);
  hud.set_score(45678);
  hud.set_stage(core::GameStage(2, 3));
  struct Case {
    Part part;
    const char* name;
  };
  const Case cases[] = {{Part::lives, "lives"}, {Part::coins, "coins"}, {Part::score, "score"},
                        {Part::stage, "stage"}};
  const std::string section = "menu/game/interface/";
  for (const Case& c : cases) {
    const Kit::Color colour = Skin::instance()->color(section + c.name);
    Kit::MemoryImage& frame = plain_frame(colour);
    Kit::Graphics g(&frame);
    hud.draw(&g);
    // The text itself, inside the spot's margins of 10 on each side.
    const vorsk::app::Point p = hud.part_position(c.part);
    const vorsk::app::Size s = hud.part_size(c.part);
    ASSERT_GT(s.width, 20) << c.name;
    const int left = c.part == Part::coins ? p.x : p.x - s.width / 2;
    const Box text{left + 10, p.y, left + s.width - 10, p.y + s.height};
    EXPECT_GE(standing_out(frame, text, colour), 10)
        << c.name << " \"" << hud.part_text(c.part) << "\" vanishes on its own colour";
  }
}

// Points and bonus names rise over the way, balls and bonuses: the text
// reads on its own colour, on the way's brown, on white and on black.
TEST_F(PlayFieldSight, FloatingTextsReadOnAnyBackground) {
  play->start(core::GameStage(0, 0), 5);
  Kit::Font* font = Skin::instance()->font("Points");
  const Kit::Color red = Skin::instance()->color("menu/game/text_colors/red");
  const std::string text = "Combo x3";
  struct Case {
    const char* what;
    Kit::Color background;
  };
  const Case cases[] = {{"its own colour", red},
                        {"the way's brown", Kit::Color(150, 104, 60)},
                        {"white", Kit::Color(255, 255, 255)},
                        {"black", Kit::Color(0, 0, 0)}};
  const int x = 400, baseline = 300;
  const int half = font->StringWidth(text) / 2;
  const Box box{x - half - 2, baseline - font->GetAscent() - 2, x + half + 2,
                baseline - font->GetAscent() + font->GetHeight() + 2};
  for (const Case& c : cases) {
    Kit::MemoryImage& frame = plain_frame(c.background);
    Kit::Graphics g(&frame);
    gui::TextRenderer label(&play->desktop(), {text}, gui::TextRenderer::Point(x, baseline), font, red);
    label.draw(&g);
    EXPECT_GE(standing_out(frame, box, c.background), 40) << "\"" << text << "\" on " << c.what;
  }
}

} // namespace

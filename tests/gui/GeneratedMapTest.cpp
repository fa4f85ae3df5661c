// The generated catalogue on the campaign map of the real game: three levels
// of three sub-levels, each with its button placed by its own skin section
// inside the screen, none over another, a fresh player's first sub-level open
// and selected, and every button's picture drawn over the map.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/CampaignPlayer.h"
#include "MenuFixture.h"
#include "gui/CampaignButtons.h"
#include "gui/CampaignScreen.h"
#include "gui/ScreenSystem.h"
#include "gui/SessionControllerBase.h"

namespace {

using gui_test::MenuFixture;
namespace gui = vorsk::zv::gui;
namespace app = vorsk::app;

struct Box {
  int x, y, w, h;
  std::string name;
};

Box box_of(const app::Control& c, const std::string& name) {
  const app::Point at = c.absolute_position();
  const app::Size size = c.size();
  return {at.x, at.y, size.width, size.height, name};
}

bool overlap(const Box& a, const Box& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

class GeneratedMap : public MenuFixture {};

TEST_F(GeneratedMap, TheCatalogueShowsOnTheMapWithAButtonForEveryLevelAndSubLevel) {
  // As the main menu opens it.
  system->push_screen(controller->show_campaign_screen(false, false));
  step(3);
  gui::CampaignScreen* map = top<gui::CampaignScreen>();
  ASSERT_NE(map, nullptr) << "the map is not on top";
  ASSERT_EQ(map->level_count(), 3);
  std::vector<Box> boxes;
  for (int l = 0; l < 3; ++l) {
    ASSERT_EQ(map->sub_level_count(l), 3) << "level " << l + 1;
    const gui::LevelButton* level = map->level_button(l);
    ASSERT_NE(level, nullptr) << "level " << l + 1;
    EXPECT_TRUE(level->is_visible()) << "level " << l + 1;
    boxes.push_back(box_of(*level, "level " + std::to_string(l + 1)));
    for (int s = 0; s < 3; ++s) {
      const gui::SubLevelButton* sub = map->sub_level_button(l, s);
      ASSERT_NE(sub, nullptr) << l + 1 << "-" << s + 1;
      EXPECT_TRUE(sub->is_visible()) << l + 1 << "-" << s + 1;
      EXPECT_NE(sub->current_image(), nullptr) << l + 1 << "-" << s + 1 << " has no picture";
      // A fresh campaign: only the first sub-level is open, and it is selected.
      const bool first = l == 0 && s == 0;
      EXPECT_EQ(sub->is_open(), first) << l + 1 << "-" << s + 1;
      EXPECT_EQ(sub->is_selected(), first) << l + 1 << "-" << s + 1;
      boxes.push_back(box_of(*sub, std::to_string(l + 1) + "-" + std::to_string(s + 1)));
    }
  }
  EXPECT_TRUE(map->level_button(0)->is_reached());
  EXPECT_TRUE(map->selection_valid());
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const Box& b = boxes[i];
    EXPECT_GT(b.w, 0) << b.name;
    EXPECT_GT(b.h, 0) << b.name;
    EXPECT_TRUE(b.x >= 0 && b.y >= 0 && b.x + b.w <= 800 && b.y + b.h <= 600)
        << b.name << " at (" << b.x << ", " << b.y << ") " << b.w << " x " << b.h << " leaves the screen";
    for (std::size_t j = i + 1; j < boxes.size(); ++j)
      EXPECT_FALSE(overlap(b, boxes[j])) << b.name << " lies over " << boxes[j].name;
  }
  // Start, back and statistics lie on the map too, clear of the buttons.
  for (const auto& [control, name] : {std::make_pair(&map->start_button(), "start"),
                                      std::make_pair(&map->back_button(), "back"),
                                      std::make_pair(&map->stats_button(), "stats")}) {
    const Box b = box_of(*control, name);
    EXPECT_TRUE(b.w > 0 && b.h > 0 && b.x >= 0 && b.y >= 0 && b.x + b.w <= 800 && b.y + b.h <= 600) << name;
    for (const Box& other : boxes) EXPECT_FALSE(overlap(b, other)) << name << " lies over " << other.name;
  }
}

} // namespace

#pragma once
// The statistics table: after a won sub-level that game's figures beside the
// best ones (mission-complete mode), from the campaign map the player's
// overall figures beside the game-wide best (statistics mode). Only its OK
// button leaves it, and the opener pops it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Color.h"
#include "gui/BasicScreen.h"
#include "vorsk/app/gui/BasicSpot.h"
#include "vorsk/app/gui/Geometry.h"

namespace Kit {
class Font;
} // namespace Kit

namespace vorsk::app {
class Control;
class ImageTextPushButton;
} // namespace vorsk::app

namespace vorsk::zv::core {
class GameStage;
class SubLevelStatistics;
} // namespace vorsk::zv::core

namespace vorsk::zv::gui {

class StatsScreen : public BasicModalScreen {
public:
  enum ButtonId { ok_button = 0 };
  using ResultCallback = std::function<void(ButtonId)>;

  // One line of the caption, titles or table, with the text it shows.
  struct Line {
    std::shared_ptr<app::StringSpot> spot;
    std::string text;
  };
  // An invisible control over a value cell, carrying its tooltip.
  struct TooltipArea {
    std::shared_ptr<app::Control> control;
    std::string text;
  };

  static StatsScreen* create(ScreenSystem* screen_system);
  explicit StatsScreen(ScreenSystem* screen_system);
  ~StatsScreen() override;

  void set_result_callback(ResultCallback callback);
  // The caption: the fixed statistics text, or the completed stage's.
  void set_game_stage(bool statistics_mode, const core::GameStage& stage);
  // The title row, the twelve rows and their tooltips; once, before the push.
  void fill_table(bool statistics_mode, const core::SubLevelStatistics& yours,
                  const core::SubLevelStatistics& best);
  void on_button(ButtonId id);
  // The caption, the titles, the table.
  void draw(Kit::Graphics* g) override;

  // "MM:SS" of whole seconds, minutes unbounded; negative or NaN is "00:00".
  static std::string format_time(float seconds);

  const app::StringSpot& caption() const { return caption_; }
  const std::string& caption_text() const { return caption_text_; }
  const std::vector<Line>& titles() const { return titles_; }
  const std::vector<Line>& table() const { return table_; }
  const std::vector<TooltipArea>& tooltip_areas() const { return tooltip_areas_; }

private:
  void add_string(std::vector<Line>& lines, const std::string& text, int x, int y, bool centred,
                  Kit::Font* font, const Kit::Color& colour);
  void add_row(std::vector<Line>& lines, const std::string& name, const std::string& yours,
               bool your_flag, const std::string& best, bool best_flag, Kit::Font* font,
               const Kit::Color& colour, int base_y);
  void add_tooltip_area(const std::string& text, const app::Point& position);

  ResultCallback result_;
  // Controls belong to their maker, not to their parent.
  std::unique_ptr<app::ImageTextPushButton> ok_;
  app::StringSpot caption_;
  std::string caption_text_;
  std::vector<Line> titles_;
  std::vector<Line> table_;
  std::vector<TooltipArea> tooltip_areas_;
};

} // namespace vorsk::zv::gui

// The statistics screen: caption per mode, the twelve rows with "-" for a
// record without data, the tooltip areas per mode, the time text.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Core/GameStage.h"
#include "Core/SubLevelStatistics.h"
#include "DialogSkinFixture.h"
#include "gui/SessionControllerBase.h"
#include "gui/StatsScreen.h"
#include "platform/messages.h"
#include "vorsk/app/ScreenSystem_Impl_.h"
#include "vorsk/app/gui/BasicScreen.h"

namespace {

using namespace gui_test;
using core::GameStage;
using core::SubLevelStatistics;
using gui::StatsScreen;

// Row titles in table order; the first column of the table must read exactly these.
const char* const row_names[] = {"Score",  "Chains",        "Combos",        "Indirect",
                                 "Sniper", "Coins",         "Words",         "Longest chain",
                                 "Longest combo", "Most indirect", "Lives spent", "Time"};

// A record with data: figure k (in row order) is base + k, the time 75.9 s;
// every figure reached at the stage by the player.
SubLevelStatistics record(std::uint32_t base, const GameStage& stage, const std::string& name) {
  // Figure k is base plus k, so a column read back shows its order: with base 5, Score reads 5 and
  // Lives spent reads 15.
  SubLevelStatistics r;
  r.update_time(0.0f);
  r.score().value = base;
  r.chain_num().value = base + 1;
  r.combo_num().value = base + 2;
  r.indirect_num().value = base + 3;
  r.sniper_num().value = base + 4;
  r.coins_num().value = base + 5;
  r.words_num().value = base + 6;
  r.chain_max().value = base + 7;
  r.combo_max().value = base + 8;
  r.indirect_max().value = base + 9;
  r.lifes_expend().value = base + 10;
  // The time is not whole, so the display's truncation to whole seconds gets checked: 75.9 s shows
  // as "01:15".
  r.time_expend().value = 75.9f;
  r.set_stage(stage);
  r.set_player_name(name);
  return r;
}

class StatsScreenTest : public DialogSkinFixture {
protected:
  StatsScreen& show() { return *controller->show_stats_screen(); }

  // Ann's and Bob's records, shown modal over another screen.
  StatsScreen& show_two_records() {
    // A plain screen is kept beneath so the stats screen is pushed modal over another screen; the
    // member outlives the test body.
    below_ = std::make_unique<vorsk::app::BasicScreen>(system.get(), "");
    system->push_screen(below_.get());
    StatsScreen& s = show();
    s.set_game_stage(true, GameStage(1, 1));
    s.fill_table(true, record(5, GameStage(1, 2), "Ann"), record(9, GameStage(2, 1), "Bob"));
    system->push_modal_screen(&s);
    step();
    return s;
  }

  // The texts of a column: 0 names, 1 yours, 2 best.
  static std::vector<std::string> column(const StatsScreen& s, int c) {
    std::vector<std::string> texts;
    // The table is flat and row-major with three cells per row, so column c is every third cell
    // from c: column 1 is cells 1, 4, 7 and so on.
    for (std::size_t i = c; i < s.table().size(); i += 3) texts.push_back(s.table()[i].text);
    return texts;
  }
  static std::vector<std::string> area_texts(const StatsScreen& s, int x) {
    std::vector<std::string> texts;
    // Areas are told apart by their left edge: yours start half a tooltip width left of
    // stats_column1, best's half a width left of stats_column2.
    for (const StatsScreen::TooltipArea& a : s.tooltip_areas())
      if (a.control->position().x == x) texts.push_back(a.text);
    return texts;
  }

private:
  std::unique_ptr<vorsk::app::BasicScreen> below_;
};

TEST(StatsScreenFormatTime, MinutesAndSecondsOfWholeSeconds) {
  struct Case {
    float seconds;
    const char* text;
  };
  // Time is shown in whole seconds, truncated (59.99 gives "00:59"), and minutes are not capped at
  // 60 (7507 s gives 125:07). Negative values, NaN and minus infinity show "00:00". Plus infinity
  // saturates at 4294967295 s, which is 71582788 min and 15 s.
  const Case cases[] = {
      {5.0f, "00:05"},     {75.9f, "01:15"},   {3600.0f, "60:00"},
      {7507.0f, "125:07"}, {0.0f, "00:00"},    {59.99f, "00:59"},
      {60.0f, "01:00"},    {599.0f, "09:59"},  {600.0f, "10:00"},
      {-3.0f, "00:00"},    {-0.5f, "00:00"},
      {std::numeric_limits<float>::quiet_NaN(), "00:00"},
      {-std::numeric_limits<float>::infinity(), "00:00"},
      {std::numeric_limits<float>::infinity(), "71582788:15"}, // the largest count of seconds
  };
  for (const Case& c : cases)
    EXPECT_EQ(StatsScreen::format_time(c.seconds), c.text) << c.seconds;
}

TEST_F(StatsScreenTest, TheCaptionIsCentredAndNamesTheModesText) {
  struct Case {
    bool statistics_mode;
    const char* text;
  };
  const Case cases[] = {{true, "Statistics"}, {false, "Stage 2-3 complete"}};
  for (const Case& c : cases) {
    StatsScreen& s = show();
    s.set_game_stage(c.statistics_mode, GameStage(2, 3));
    EXPECT_EQ(s.caption_text(), c.text);
    // Each letter is letter_width wide and the caption adds 20, 10 on each side. The caption is
    // centred when its left edge plus 10 plus half the text width meets the middle of the screen.
    const int width = letter_width * int(std::string(c.text).size());
    EXPECT_EQ(s.caption().size().width, width + 20);
    EXPECT_EQ(s.caption().position().x + 10 + width / 2, stats_width / 2) << c.text;
    EXPECT_EQ(s.caption().position().y, stats_caption_y) << "the x of the skin is not used";
  }
}

TEST_F(StatsScreenTest, RowsShowBothRecordsInTheirOrderWithTheTitlesAbove) {
  StatsScreen& s = show();
  // False selects mission-complete mode; the rows and titles are the same in either mode.
  s.fill_table(false, record(100, GameStage(1, 1), "Ann"), record(200, GameStage(3, 2), "Bob"));
  ASSERT_EQ(s.titles().size(), 3u);
  EXPECT_EQ(s.titles()[0].text, "Type");
  EXPECT_EQ(s.titles()[1].text, "Yours");
  EXPECT_EQ(s.titles()[2].text, "Best");
  EXPECT_EQ(s.titles()[0].spot->position(), (vorsk::app::Point{stats_table_x, stats_titles_y}));
  ASSERT_EQ(s.table().size(), 36u);
  std::vector<std::string> yours, best;
  // The first eleven rows are plain counts, base plus row index; only the twelfth, Time, is
  // formatted.
  for (int k = 0; k < 11; ++k) {
    yours.push_back(std::to_string(100 + k));
    best.push_back(std::to_string(200 + k));
  }
  yours.push_back("01:15");
  best.push_back("01:15");
  EXPECT_EQ(column(s, 0), std::vector<std::string>(std::begin(row_names), std::end(row_names)));
  EXPECT_EQ(column(s, 1), yours);
  EXPECT_EQ(column(s, 2), best);
  // Names from the table's x, values centred on their columns, a row apart.
  for (int row = 0; row < 12; ++row) {
    const int y = stats_table_y + row * stats_row_height;
    const StatsScreen::Line* cells = &s.table()[3 * row];
    EXPECT_EQ(cells[0].spot->position(), (vorsk::app::Point{stats_table_x, y})) << row;
    for (int c = 1; c <= 2; ++c) {
      const vorsk::app::Point p = cells[c].spot->position();
      EXPECT_EQ(p.y, y) << row;
      // Each value cell is centred on its column: a three-letter value "100" starts at the column
      // minus (3 * letter_width + 20) / 2.
      EXPECT_EQ(p.x, (c == 1 ? stats_column1 : stats_column2) -
                         (letter_width * int(cells[c].text.size()) + 20) / 2)
          << row << " column " << c;
    }
  }
}

TEST_F(StatsScreenTest, ARecordWithoutDataShowsDashesAndGetsNoTooltips) {
  struct Case {
    bool statistics_mode;
    bool yours_has_data;
    bool best_has_data;
    std::size_t your_areas;
    std::size_t best_areas;
  };
  // Completion mode gives tooltips only to the best column, and only when it has data. Statistics
  // mode gives twelve to each column that has data. A column without data shows "-" in every row.
  const Case cases[] = {
      {false, false, true, 0, 12}, {false, true, false, 0, 0}, {false, false, false, 0, 0},
      {true, false, true, 0, 12},  {true, true, false, 12, 0}, {true, false, false, 0, 0},
  };
  const std::vector<std::string> dashes(12, "-");
  for (const Case& c : cases) {
    StatsScreen& s = show();
    // A default-made record is the record without data.
    const SubLevelStatistics empty;
    const SubLevelStatistics ann = record(5, GameStage(1, 2), "Ann");
    const SubLevelStatistics bob = record(9, GameStage(2, 1), "Bob");
    s.fill_table(c.statistics_mode, c.yours_has_data ? ann : empty,
                 c.best_has_data ? bob : empty);
    const std::string label = std::string(c.statistics_mode ? "statistics" : "complete") +
                              (c.yours_has_data ? " yours" : "") + (c.best_has_data ? " best" : "");
    EXPECT_EQ(column(s, 1) == dashes, !c.yours_has_data) << label;
    EXPECT_EQ(column(s, 2) == dashes, !c.best_has_data) << label;
    const int w2 = stats_tooltip_width / 2;
    EXPECT_EQ(area_texts(s, stats_column1 - w2).size(), c.your_areas) << label;
    EXPECT_EQ(area_texts(s, stats_column2 - w2).size(), c.best_areas) << label;
    EXPECT_EQ(s.tooltip_areas().size(), c.your_areas + c.best_areas) << label;
  }
}

TEST_F(StatsScreenTest, MissionCompleteTooltipsNameTheHolderOfEachBestFigure) {
  StatsScreen& s = show();
  SubLevelStatistics best = record(9, GameStage(2, 1), "Bob");
  // A figure's own holder name replaces the record's player name in that row's tooltip.
  best.combo_num().name = "Cid";
  best.time_expend().name = "Dee";
  s.fill_table(false, record(5, GameStage(1, 2), "Ann"), best);
  // Index 2 is the Combos row and index 11 the Time row.
  std::vector<std::string> expected(12, "Bob");
  expected[2] = "Cid";
  expected[11] = "Dee";
  EXPECT_EQ(area_texts(s, stats_column2 - stats_tooltip_width / 2), expected);
  EXPECT_TRUE(area_texts(s, stats_column1 - stats_tooltip_width / 2).empty());
}

TEST_F(StatsScreenTest, StatisticsTooltipsNameTheStageAndTheBestOneItsHolder) {
  StatsScreen& s = show();
  SubLevelStatistics yours = record(5, GameStage(1, 2), "Ann");
  // A figure's own stage replaces the record's stage. Your tooltips name only the stage; best ones
  // add the holder on a second line.
  yours.score().stage = GameStage(4, 4);
  SubLevelStatistics best = record(9, GameStage(2, 1), "Bob");
  best.time_expend().stage = GameStage(3, 3);
  best.time_expend().name = "Dee";
  s.fill_table(true, yours, best);
  std::vector<std::string> your_tips(12, "Stage 1-2"), best_tips(12, "Stage 2-1\nBob");
  your_tips[0] = "Stage 4-4";
  best_tips[11] = "Stage 3-3\nDee";
  EXPECT_EQ(area_texts(s, stats_column1 - stats_tooltip_width / 2), your_tips);
  EXPECT_EQ(area_texts(s, stats_column2 - stats_tooltip_width / 2), best_tips);
  // Each pair over its row, the size of a cell.
  for (std::size_t i = 0; i < s.tooltip_areas().size(); ++i) {
    const vorsk::app::Control& area = *s.tooltip_areas()[i].control;
    // Areas alternate yours then best within each row, so i / 2 is the row: areas 4 and 5 sit on
    // row 2.
    EXPECT_EQ(area.position().y, stats_table_y + int(i / 2) * stats_row_height) << i;
    EXPECT_EQ(area.size(), (vorsk::app::Size{stats_tooltip_width, stats_row_height})) << i;
    EXPECT_EQ(area.parent(), s.control()) << i;
    ASSERT_NE(area.tooltip(), nullptr) << i;
  }
}

TEST_F(StatsScreenTest, HoveringAValueCellFindsItsTooltip) {
  StatsScreen& s = show_two_records();
  ASSERT_EQ(system->top_screen(), &s);
  const vorsk::app::Point origin = s.control()->position();
  // By that alternating order, index 5 is row 2's best area.
  const StatsScreen::TooltipArea& third_best = s.tooltip_areas()[5];
  // The point lies on the best column's centre, 5 pixels into row 2.
  const auto found = system->impl()->find_tooltip_control(
      origin.x + stats_column2, origin.y + stats_table_y + 2 * stats_row_height + 5);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found, third_best.control->tooltip()) << "the third row's best tooltip";
  // Between the columns there is none.
  const auto none = system->impl()->find_tooltip_control(
      origin.x + (stats_column1 + stats_column2) / 2, origin.y + stats_table_y + 5);
  EXPECT_EQ(none, nullptr);
}

// The player points into a value; its tooltip must leave that value's text
// in sight, in the first row as in any other.
TEST_F(StatsScreenTest, AValuesTooltipLeavesTheValueInSight) {
  StatsScreen& s = show_two_records();
  const vorsk::app::Point origin = s.control()->position();
  // The first row, a middle row and the last row.
  for (const int row : {0, 2, 11}) {
    SCOPED_TRACE(row);
    const int x = origin.x + stats_column2 + 3;
    const int y = origin.y + stats_table_y + row * stats_row_height + stats_row_height / 2;
    // The message packs y into the high 16 bits and x into the low 16.
    message(platform::window::wm_mousehover, 0, static_cast<std::int32_t>((y << 16) | x));
    const std::shared_ptr<vorsk::app::Control> tip = system->tooltip();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip, s.tooltip_areas()[2 * row + 1].control->tooltip());
    const vorsk::app::StringSpot& value = *s.table()[3 * row + 2].spot;
    const int value_top = origin.y + value.position().y;
    const int value_bottom = value_top + value.size().height;
    const int tip_top = tip->position().y;
    const int tip_bottom = tip_top + tip->size().height;
    // The tooltip must lie wholly above or wholly below the value's text rows, never across them.
    EXPECT_TRUE(tip_bottom <= value_top || tip_top >= value_bottom)
        << "tooltip rows " << tip_top << ".." << tip_bottom << ", value rows " << value_top
        << ".." << value_bottom;
  }
}

TEST_F(StatsScreenTest, OnlyOkAnswersAndTheScreenStaysForItsOpenerToPop) {
  auto below = std::make_unique<vorsk::app::BasicScreen>(system.get(), "");
  system->push_screen(below.get());
  StatsScreen& s = show();
  std::vector<int> answers;
  s.set_result_callback([&answers](StatsScreen::ButtonId id) { answers.push_back(id); });
  s.set_game_stage(false, GameStage(1, 1));
  s.fill_table(false, record(5, GameStage(1, 1), "Ann"), record(9, GameStage(1, 1), "Ann"));
  system->push_modal_screen(&s);
  step();
  // 27 is Escape and 13 is Enter; neither produces an answer.
  key(27);
  key(13);
  step();
  EXPECT_TRUE(answers.empty()) << "Escape and Enter do nothing";
  const vorsk::app::Point origin = s.control()->position();
  // The point (280, 385) within the screen lies on the OK button, as the answer after the click
  // shows.
  message(platform::window::wm_mousemove, 0,
          std::int32_t(std::uint32_t(origin.y + 385) << 16 | std::uint32_t(origin.x + 280)));
  left_click();
  step();
  EXPECT_EQ(answers, std::vector<int>{StatsScreen::ok_button});
  // The answer does not pop the screen itself; its opener must do that.
  EXPECT_EQ(system->top_screen(), &s);
}

TEST_F(StatsScreenTest, ADoubleClickOnOkReachesAPoppingOpenerOnce) {
  auto below = std::make_unique<vorsk::app::BasicScreen>(system.get(), "");
  system->push_screen(below.get());
  StatsScreen& s = show();
  int answers = 0;
  s.set_result_callback([&](StatsScreen::ButtonId) {
    ++answers;
    // The opener pops in its callback, so the second click arrives after the screen has been
    // popped.
    system->pop_screen();
  });
  // Records without data are enough here: only the button is exercised.
  s.fill_table(false, SubLevelStatistics(), SubLevelStatistics());
  system->push_modal_screen(&s);
  step();
  const vorsk::app::Point origin = s.control()->position();
  message(platform::window::wm_mousemove, 0,
          std::int32_t(std::uint32_t(origin.y + 385) << 16 | std::uint32_t(origin.x + 280)));
  left_click();
  left_click();
  step();
  // The second click reaches no callback, and the screen below is on top again.
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(system->top_screen(), below.get());
}

} // namespace

/*
 * Builds the statistics modal: a caption, a title row and twelve table rows, each row three string
 * spots (name, yours, best) with invisible tooltip controls over the value cells. Layout comes
 * from the skin section below and texts from both sections. fill_table walks the row table through
 * member-function pointers so every figure passes through one lambda, and add_row finds its y from
 * how many lines its vector already holds. The OK button hands its id to the result callback.
 */
#include "gui/StatsScreen.h"

#include <cstdint>

#include "Core/GameStage.h"
#include "Core/SubLevelStatistics.h"
#include "gui/ModalScreenWithText.h"
#include "vorsk/TextParams.h"
#include "vorsk/app/gui/BasicButton.h"
#include "vorsk/app/gui/Control.h"
#include "vorsk/app/gui/Skin.h"
#include "vorsk/app/gui/Tooltip.h"

namespace vorsk::zv::gui {

namespace {

// Positions, fonts, colours and the table's attributes come from this section; the title and
// row-name texts from the next.
const std::string screen_section = "menu/mission-complete";
const std::string text_section = "menu/stats-screen";

using core::StatisticValue;
using core::SubLevelStatistics;

// The whole-number rows in display order; the time row comes last.
struct Row {
  const char* suffix;
  // A pointer to a const getter, called on either statistics object as (stats.*figure)().
  const StatisticValue& (SubLevelStatistics::*figure)() const;
};
const Row number_rows[] = {
    {"/score", &SubLevelStatistics::score},
    {"/chains_number", &SubLevelStatistics::chain_num},
    {"/combos_number", &SubLevelStatistics::combo_num},
    {"/indirect_number", &SubLevelStatistics::indirect_num},
    {"/sniper_number", &SubLevelStatistics::sniper_num},
    {"/coins_number", &SubLevelStatistics::coins_num},
    {"/words_number", &SubLevelStatistics::words_num},
    {"/chain_max", &SubLevelStatistics::chain_max},
    {"/combo_max", &SubLevelStatistics::combo_max},
    {"/indirect_max", &SubLevelStatistics::indirect_max},
    {"/lifes_expend", &SubLevelStatistics::lifes_expend},
};
const char* const time_row = "/time_expend";

// Tooltip text naming the stage a figure was reached in, filled into the skin's "%stage%"
// template.
std::string stage_text(const core::GameStage& stage) {
  TextParams params;
  params.set("%stage%", stage.to_text().c_str());
  return app::Skin::instance()->text_with_params(screen_section + "/game-stage", params);
}

// Pads only to two digits: 5 gives "05", 125 stays "125".
std::string two_digits(std::uint32_t n) { return (n < 10 ? "0" : "") + std::to_string(n); }

} // namespace

StatsScreen* StatsScreen::create(ScreenSystem* screen_system) {
  return new StatsScreen(screen_system);
}

StatsScreen::StatsScreen(ScreenSystem* screen_system)
    : BasicModalScreen(screen_system, screen_section) {
  // The button is owned here; its click reports ok_button through on_button.
  ok_ = std::make_unique<app::ImageTextPushButton>(control(), screen_section + "/ok");
  ok_->set_on_click([this] { on_button(ok_button); });
}

StatsScreen::~StatsScreen() = default;

void StatsScreen::set_result_callback(ResultCallback callback) { result_ = std::move(callback); }

void StatsScreen::set_game_stage(bool statistics_mode, const core::GameStage& stage) {
  const app::Skin& skin = *app::Skin::instance();
  const std::string line = screen_section + "/game-stage";
  caption_.set_font(skin.font(line + "/font"));
  caption_.set_color(skin.color(line));
  if (statistics_mode) {
    caption_text_ = skin.text(text_section + "/statistics");
  } else {
    TextParams params;
    params.set("%stage%", stage.to_text().c_str());
    caption_text_ = skin.text_with_params(screen_section + "/game-stage-complete", params);
  }
  caption_.set_text(caption_text_);
  // The caption is sized to its text extent so that the centring below works on its real width; a
  // screen 800 wide and a caption 200 wide give x 300.
  const app::Size extent = caption_.text_extent();
  caption_.set_size(extent);
  // By the extent, whose text starts 10 pixels in: the visible text is centred.
  caption_.set_position({(size().width - extent.width) / 2, skin.position(line).second});
}

void StatsScreen::fill_table(bool statistics_mode, const SubLevelStatistics& yours,
                             const SubLevelStatistics& best) {
  const app::Skin& skin = *app::Skin::instance();
  const std::string titles = screen_section + "/titles";
  // The title row is the first triple in titles_, so add_row places it at the titles' own y.
  add_row(titles_, skin.text(text_section + "/type"), skin.text(text_section + "/your"), true,
          skin.text(text_section + "/best"), true, skin.font(titles + "/font"), skin.color(titles),
          skin.position(titles).second);

  const std::string table = screen_section + "/table";
  Kit::Font* font = skin.font(table + "/font");
  const Kit::Color colour = skin.color(table);
  const app::Skin::Pair at = skin.position(table);
  // Rows are string_height apart; tooltip areas are tooltip_width wide and centred on column1 and
  // column2.
  const int h = skin.int_attribute(table, "string_height");
  const int w = skin.int_attribute(table, "tooltip_width");
  const int column1 = skin.int_attribute(table, "column1");
  const int column2 = skin.int_attribute(table, "column2");

  // One row: its texts, its tooltips, then its tooltip areas.
  int row = 0;
  // row counts the rows added here, the same index add_row gets from table_.size() / 3, so each
  // tooltip area lands on the row its texts went to.
  const auto add = [&](const char* suffix, const std::string& your_text, const core::GameStage& your_stage,
                       const std::string& best_text, const core::GameStage& best_stage,
                       const std::string& holder) {
    std::string your_tip, best_tip;
    // In statistics mode both cells name their stage and the best cell also its holder; after a
    // game only the best cell names its holder. A side without data gets an empty tip, which adds
    // no area, and add_row shows "-" there.
    if (statistics_mode) {
      if (yours.has_data()) your_tip = stage_text(your_stage);
      if (best.has_data()) best_tip = stage_text(best_stage) + "\n" + holder;
    } else if (best.has_data()) {
      best_tip = holder;
    }
    add_row(table_, skin.text(text_section + suffix), your_text, yours.has_data(), best_text,
            best.has_data(), font, colour, at.second);
    // Example: table y 200, string height 24, third row (row 2) gives y 248.
    const int y = at.second + row * h;
    add_tooltip_area(your_tip, {column1 - w / 2, y});
    add_tooltip_area(best_tip, {column2 - w / 2, y});
    ++row;
  };
  // The rows go in number_rows order; the time row is added last, so it gets the final y.
  for (const Row& r : number_rows) {
    const StatisticValue& mine = (yours.*r.figure)();
    const StatisticValue& top = (best.*r.figure)();
    add(r.suffix, std::to_string(mine.value), mine.stage, std::to_string(top.value), top.stage,
        top.name);
  }
  add(time_row, format_time(yours.time_expend().value), yours.time_expend().stage,
      format_time(best.time_expend().value), best.time_expend().stage, best.time_expend().name);
}

void StatsScreen::on_button(ButtonId id) {
  // A screen already leaving ignores further clicks.
  if (is_leaving(*this)) return;
  // A copy: the callback may replace this screen, and with it the stored one.
  const ResultCallback callback = result_;
  if (callback) callback(id);
}

void StatsScreen::draw(Kit::Graphics* g) {
  caption_.draw(g);
  for (const Line& line : titles_) line.spot->draw(g);
  for (const Line& line : table_) line.spot->draw(g);
}

std::string StatsScreen::format_time(float seconds) {
  // Also false for NaN; the cap keeps the conversion defined.
  std::uint32_t s = 0;
  if (seconds >= 4294967295.0f)
    s = 4294967295u;
  else if (seconds > 0.0f)
    s = static_cast<std::uint32_t>(seconds);
  // Example: 125.7 seconds becomes 125, then "02:05"; 3600 gives "60:00".
  return two_digits(s / 60) + ":" + two_digits(s % 60);
}

void StatsScreen::add_string(std::vector<Line>& lines, const std::string& text, int x, int y,
                             bool centred, Kit::Font* font, const Kit::Color& colour) {
  auto spot = std::make_shared<app::StringSpot>();
  spot->set_font(font);
  spot->set_color(colour);
  spot->set_text(text);
  const app::Size extent = spot->text_extent();
  spot->set_size(extent);
  // For centred columns x is the text's middle: x 400 with a width of 60 starts the text at 370.
  if (centred) x -= extent.width / 2;
  spot->set_position({x, y});
  lines.push_back(Line{spot, text});
}

void StatsScreen::add_row(std::vector<Line>& lines, const std::string& name,
                          const std::string& yours, bool your_flag, const std::string& best,
                          bool best_flag, Kit::Font* font, const Kit::Color& colour, int base_y) {
  const app::Skin& skin = *app::Skin::instance();
  const std::string table = screen_section + "/table";
  const int x0 = skin.position(table).first;
  const int h = skin.int_attribute(table, "string_height");
  // Each row adds three lines, so lines.size() / 3 is the index of the row about to be added: with
  // two rows present, y = base_y + 2h.
  const int y = base_y + static_cast<int>(lines.size() / 3) * h;
  add_string(lines, name, x0, y, false, font, colour);
  add_string(lines, your_flag ? yours : "-", skin.int_attribute(table, "column1"), y, true, font,
             colour);
  add_string(lines, best_flag ? best : "-", skin.int_attribute(table, "column2"), y, true, font,
             colour);
}

void StatsScreen::add_tooltip_area(const std::string& text, const app::Point& position) {
  // Cells without tooltip text get no area.
  if (text.empty()) return;
  const app::Skin& skin = *app::Skin::instance();
  const std::string table = screen_section + "/table";
  // The area is a nameless child of the screen's control, held in tooltip_areas_ together with its
  // text.
  auto area = std::make_shared<app::Control>(control(), std::string());
  area->set_position(position);
  area->set_size({skin.int_attribute(table, "tooltip_width"),
                  skin.int_attribute(table, "string_height")});
  auto tooltip = std::make_shared<app::TextTooltip>(screen_section + "/tooltip");
  tooltip->set_text(text);
  area->set_tooltip(tooltip);
  tooltip_areas_.push_back(TooltipArea{area, text});
}

} // namespace vorsk::zv::gui
